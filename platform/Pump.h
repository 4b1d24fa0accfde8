// The message pump of long computations: they call ProcessMessages() at every step, so the window stays
// responsive, while pending events are processed only every PumpInterval and the steps stay fast.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace tv {

constexpr std::chrono::milliseconds PumpInterval{15};
// The clock is read at least once in this many calls (at every call while steps take a millisecond or
// more), so events wait at most PumpInterval or this many steps, whichever is longer.
constexpr int PumpMaxStride = 16;

namespace pump_detail {
inline int countdown = 1;        // calls left before the next look at the clock
inline std::uint64_t passes = 0; // event passes made so far
void Check();
} // namespace pump_detail

// Processes pending window events when PumpInterval has passed since the last pass. Costs a decrement
// per call and a coarse clock read every few calls. The stop flags are the callers' business: they test
// them at every step, so a stop never waits for the pump.
inline void ProcessMessages() {
    if (--pump_detail::countdown <= 0)
        pump_detail::Check();
}

// Processes pending window events now (a status text must show before a long operation starts, ...).
void ProcessMessagesNow();

// While it lives, `paint` runs right before every event pass, wherever the pass is made from (the loop's
// own pump call or one deep inside a long computation): a drawing that keeps its painting back puts it on
// the canvases then, the only time the window can show them. The innermost one runs; the one before it
// comes back when it ends.
class PaintBeforeEventPasses {
public:
    explicit PaintBeforeEventPasses(std::function<void()> paint);
    ~PaintBeforeEventPasses();
    PaintBeforeEventPasses(const PaintBeforeEventPasses&) = delete;
    PaintBeforeEventPasses& operator=(const PaintBeforeEventPasses&) = delete;

    void Paint() const { paint_(); }

private:
    std::function<void()> paint_;
    PaintBeforeEventPasses* outer_;
};

// The number of event passes made so far (drawing loops compare it at every step).
inline std::uint64_t PumpPasses() {
    return pump_detail::passes;
}

// Replaces the clock that throttles the pump (monotonic nanoseconds); an empty function restores the
// system's coarse monotonic clock. Resets the throttle: the next pass comes PumpInterval after the call.
// For tests.
void SetPumpClock(std::function<std::int64_t()> nowNanoseconds);

} // namespace tv
