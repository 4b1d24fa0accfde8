// Orbits of maps drawn point by point, written once over a system's one step: the map itself for maps,
// one forcing period for forced equations, one section step for the sections on an energy level. The
// record of an orbit holds, after the branch's header, the start point and every iterate, each as its
// first `components` coordinates.
#pragma once

#include <algorithm>
#include <cfenv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <span>
#include <type_traits>
#include <vector>

#include "core/DrawingLoop.h"
#include "core/Globals.h"
#include "core/PixelTransform.h"
#include "core/Saver.h"
#include "core/System.h"
#include "platform/Canvas.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"

namespace tv {

// How a map with a short step is drawn in batches of steps. Within a batch the iterates are computed
// straight into the record's room (or a buffer where it has none), as the record stores them, without the
// fault check, the pump or the painting, and their pixels on the way or in a pass of their own; after that,
// one look at the flags of the faults a map reports (division by zero, overflow, invalid operation). A clean
// batch is stored in one write, the pump runs once, its pixels are painted with one call per canvas (none
// when a repaint has replayed them already), then Esc and the gauge. (The room is the record's only when the
// batch is stored: what a batch that goes back leaves there is written over.) A batch with a fault flag, an
// unsure pixel or an exception goes back to its start and is drawn again step by step, so that the faulty
// point, the message, the record and the picture are those of the step by step drawing. The step must be a
// function of the state alone (no counters, no random numbers), so that a batch taken again gives the same
// iterates.
//
//   Size                      steps per batch (1: step by step);
//   BeginBatch()              before each batch: reads what the pixels need (the transform, the ranges);
//   Iterate(bytes, size, done, TPoint* pixels) -> up to `size` steps without the fault check, the
//                             components of each iterate written to `bytes` as the record stores them
//                             (ExtendedSize bytes each), `done` counting them as they come (an exception
//                             leaves it at the steps before); ended early by Esc asked for by a step; the
//                             last iterate is then the point and the previous point. Returns the number of
//                             pixels it found on the way, as Pixels finds them (written to `pixels`), or -1
//                             when it has none (Pixels then finds them);
//   Pixels(bytes, count, TPoint* pixels) -> the number of pixels of `count` iterates (as Iterate wrote
//                             them) written to `pixels`, those outside the picture left out; -1 when a
//                             pixel is unsure;
//   PaintPixels(span<TPoint>) paints the pixels of a batch.
template <class Begin, class Iterates, class PixelOf, class Paint> struct TOrbitBatch {
    std::int32_t Size;
    Begin BeginBatch;
    Iterates Iterate;
    PixelOf Pixels;
    Paint PaintPixels;
};
template <class Begin, class Iterates, class PixelOf, class Paint>
TOrbitBatch(std::int32_t, Begin, Iterates, PixelOf, Paint) -> TOrbitBatch<Begin, Iterates, PixelOf, Paint>;

// Step by step: the drawing of forced equations and sections, whose step is long and pumps inside.
struct TOrbitSteps {};

// A record reserves room for the whole orbit ahead, up to this much: a huge count ended early by Esc
// must not ask for gigabytes.
inline constexpr std::size_t OrbitReserveLimit = std::size_t{64} << 20;

// The stored points of record `record` after its header, with the start point X already written:
// `iterations` steps, each wrapped and stored, its pixel painted (`paintPoint`), with the pump, Esc and
// the gauge between steps. `step` advances X by one step (faults raised); `keepPrevious` makes the
// current state the previous one (XPrev, and the time where the branch has one). A repaint during the
// drawing replays the records through the state: the point is taken back from this record. With a
// TOrbitBatch the steps go in batches as described there; step by step is what its batches fall back to.
template <class Step, class PaintPoint, class KeepPrevious, class Batch = TOrbitSteps>
void OrbitPoints(TSystem& s, TSaver& saver, std::int32_t record, std::int32_t components,
                 std::int32_t iterations, TDrawingLoop& loop, Step step, PaintPoint paintPoint,
                 KeepPrevious keepPrevious, Batch batch = {}) {
    constexpr bool Batched = !std::is_same_v<Batch, TOrbitSteps>;
    const std::int32_t pointSize = ExtendedSize * components;
    unsigned char point[ExtendedSize * TSystem::MaxDimension];

    // Room for the orbit ahead; memory that is not there is only found when the points come.
    if (iterations > 0 && pointSize > 0) {
        const std::size_t ahead = std::min(
            static_cast<std::size_t>(iterations) * static_cast<std::size_t>(pointSize), OrbitReserveLimit);
        try {
            saver.Reserve(
                record, std::min(MaxStreamSize, static_cast<std::size_t>(saver.StreamSize(record)) + ahead));
        } catch (const std::bad_alloc&) {
            // The record grows as the points come.
        }
    }
    // An orbit ended early (Esc, a fault) gives back most of the room it did not use.
    struct TTrim {
        TSaver& Saver;
        std::int32_t Record;
        ~TTrim() {
            try {
                if (Record < Saver.Count())
                    Saver.Trim(Record, std::size_t{1} << 20);
            } catch (const std::bad_alloc&) {
                // The record keeps its room.
            }
        }
    } trim{saver, record};

    const auto takeBackPoint = [&] {
        const unsigned char* last = saver.StreamMemory(record) + saver.StreamSize(record) - pointSize;
        for (std::int32_t j = 0; j < components; ++j)
            s.X[static_cast<std::size_t>(j) + 1] = GetExtended(last + ExtendedSize * j);
    };

    // Where a batch's iterates go when the record has no room for them.
    std::vector<unsigned char> batchBytes;
    std::vector<TPoint> batchPixels;
    if constexpr (Batched) {
        const auto most = static_cast<std::size_t>(std::max(batch.Size, 1));
        batchBytes.resize(most * static_cast<std::size_t>(pointSize));
        batchPixels.resize(most);
    }

    // The batch `b` from step `it` on: true when it was drawn (`it` moves past it); false when it goes back
    // to its start, with the number of steps to take one by one and the exception to raise after them.
    const auto drawBatch = [&](auto& b, std::int64_t& it, std::int64_t& stepwise,
                               std::exception_ptr& raised) {
        bool failure = false; // a step threw
        bool runtime = false; // ... a formula's run-time error, its message held
        const std::int64_t size = std::min<std::int64_t>(b.Size, iterations - it + 1);
        const auto x0 = s.X;
        const auto xPrev0 = s.XPrev;
        // The fault flags to put back when the batch is drawn again. Mostly none is raised (the check
        // after every batch ends the drawing on one, an event pass clears them), and that is read inline.
        const bool raisedAtStart = RaisedFpFaults() != 0;
        std::fexcept_t flags0{};
        if (raisedAtStart) [[unlikely]]
            std::fegetexceptflag(&flags0, FpFaultFlags);
        b.BeginBatch();
        unsigned char* const room = saver.AppendRoom(static_cast<std::int32_t>(size * pointSize));
        unsigned char* const bytes = room ? room : batchBytes.data();
        std::int64_t done = 0;
        std::ptrdiff_t found = -1;
        try {
            const FormulaRuntimeMessagesHeld held;
            found = b.Iterate(bytes, size, done, batchPixels.data());
        } catch (const EFormulaRuntime&) {
            failure = runtime = true;
        } catch (...) {
            failure = true;
            raised = std::current_exception();
        }
        // The pixels, where the steps did not find them, in a pass of their own, which keeps what they
        // need at hand; before the flags are read, as a position that overflows is unsure anyway.
        const std::ptrdiff_t pixels = failure      ? -1
                                      : found >= 0 ? found
                                                   : b.Pixels(bytes, done, batchPixels.data());
        if (pixels < 0 || RaisedFpFaults()) [[unlikely]] {
            // Step by step from the start again, with the flags it found, or the whole b. A formula's
            // run-time error: up to and with the step that failed, which fails again then and reports
            // (its message was held in the batch; an earlier fault found on the way ends the drawing
            // without it). Anything else (a formula that does not compile has spoken already): up to the
            // step that threw, and then the same exception.
            s.X = x0;
            s.XPrev = xPrev0;
            if (raisedAtStart)
                std::fesetexceptflag(&flags0, FpFaultFlags);
            else
                ClearFpFaults();
            stepwise = runtime ? done + 1 : failure ? done : std::max<std::int64_t>(done, 1);
            return false;
        }
        const auto stored = static_cast<std::int32_t>(done * pointSize);
        if (room)
            saver.Appended(stored);
        else
            saver.Write(batchBytes.data(), stored);
        it += done;
        // A repaint has replayed the whole batch from the record, on a picture rescaled maybe: nothing
        // is left to paint.
        if (loop.Pump()) {
            takeBackPoint();
            keepPrevious();
        } else {
            b.PaintPixels(std::span<const TPoint>(batchPixels.data(), static_cast<std::size_t>(pixels)));
        }
        TDrawingLoop::TestStop();
        loop.Progress(RoundRatio((it - 1) * 100, iterations));
        return true;
    };

    // 64 bits: the largest count must not overflow the counter.
    for (std::int64_t it = 1; it <= iterations;) {
        std::int64_t stepwise = 1; // the steps to take one by one from `it` on
        std::exception_ptr raised;
        if constexpr (Batched)
            if (batch.Size > 1 && drawBatch(batch, it, stepwise, raised))
                continue;
        for (const std::int64_t end = it + stepwise; it < end; ++it) {
            step();
            for (std::int32_t j = 0; j < components; ++j)
                PutExtended(s.X[static_cast<std::size_t>(j) + 1], point + ExtendedSize * j);
            saver.Write(point, pointSize);
            if (loop.Pump()) {
                keepPrevious();
                takeBackPoint();
            }
            paintPoint();
            TDrawingLoop::TestStop();
            loop.Progress(RoundRatio(it * 100, iterations));
            keepPrevious();
        }
        if (raised)
            std::rethrow_exception(raised);
    }
}

} // namespace tv
