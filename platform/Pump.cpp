#include "platform/Pump.h"

#include <QCoreApplication>
#include <algorithm>
#include <limits>
#include <time.h>
#include <utility>

namespace tv {

namespace {

using Ns = std::int64_t;

constexpr Ns kInterval = std::chrono::duration_cast<std::chrono::nanoseconds>(PumpInterval).count();
// Steps slower than this are checked at every call.
constexpr Ns kSlowStep = 1'000'000;

// The coarse clock (a few milliseconds of resolution, plenty for a 15 ms throttle) reads a value the
// kernel keeps up to date, several times cheaper than the precise clock.
Ns SystemNow() {
#ifdef CLOCK_MONOTONIC_COARSE
    timespec ts;
    if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) == 0)
        return Ns(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
#endif
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct PumpState {
    std::function<Ns()> clock;
    Ns lastPass = std::numeric_limits<Ns>::min() / 2; // the first look processes at once
    Ns lastCheck = 0;
    int stride = 1;

    Ns Now() const { return clock ? clock() : SystemNow(); }
};

PumpState& State() {
    static PumpState state;
    return state;
}

PaintBeforeEventPasses*& Painter() {
    static PaintBeforeEventPasses* painter = nullptr;
    return painter;
}

} // namespace

PaintBeforeEventPasses::PaintBeforeEventPasses(std::function<void()> paint)
    : paint_(std::move(paint)), outer_(Painter()) {
    Painter() = this;
}

PaintBeforeEventPasses::~PaintBeforeEventPasses() {
    Painter() = outer_;
}

namespace {

void Pass(PumpState& s) {
    if (PaintBeforeEventPasses* painter = Painter())
        painter->Paint();
    // Marked before processing: a handler that runs a loop of its own does not pass again at once.
    s.lastPass = s.Now();
    ++pump_detail::passes;
    if (QCoreApplication::instance())
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    s.lastPass = s.Now(); // a modal dialog may have run inside
}

} // namespace

namespace pump_detail {

void Check() {
    PumpState& s = State();
    const Ns now = s.Now();
    const Ns sinceCheck = now - s.lastCheck;
    s.lastCheck = now;
    if (now - s.lastPass >= kInterval)
        Pass(s);
    // Judge the steps by their mean time since the last look: the coarse clock moves in jumps of a few
    // milliseconds, and one jump spread over several fast steps must not send the stride back to 1.
    // The mean is compared without a division: this runs every few steps of the fastest loops.
    s.stride = sinceCheck >= kSlowStep * s.stride ? 1 : std::min(s.stride * 2, PumpMaxStride);
    countdown = s.stride;
}

} // namespace pump_detail

void ProcessMessagesNow() {
    Pass(State());
}

void SetPumpClock(std::function<std::int64_t()> nowNanoseconds) {
    PumpState& s = State();
    s.clock = std::move(nowNanoseconds);
    s.lastPass = s.lastCheck = s.Now();
    s.stride = 1;
    pump_detail::countdown = 1;
}

} // namespace tv
