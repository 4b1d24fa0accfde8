// Orbits of maps drawn point by point, written once over a system's one step: the map itself for maps,
// one forcing period for forced equations, one section step for the sections on an energy level. The
// record of an orbit holds, after the branch's header, the start point and every iterate, each as its
// first `components` coordinates.
#pragma once

#include <cstdint>

#include "core/DrawingLoop.h"
#include "core/Saver.h"
#include "core/System.h"
#include "platform/Extended.h"

namespace tv {

// The stored points of record `record` after its header, with the start point X already written:
// `iterations` steps, each wrapped and stored, its pixel painted (`paintPoint`), with the pump, Esc and
// the gauge between steps. `step` advances X by one step (faults raised); `keepPrevious` makes the
// current state the previous one (XPrev, and the time where the branch has one). A repaint during the
// drawing replays the records through the state: the point is taken back from this record.
template <class Step, class PaintPoint, class KeepPrevious>
void OrbitPoints(TSystem& s, TSaver& saver, std::int32_t record, std::int32_t components,
                 std::int32_t iterations, TDrawingLoop& loop, Step step, PaintPoint paintPoint,
                 KeepPrevious keepPrevious) {
    const std::int32_t pointSize = ExtendedSize * components;
    unsigned char point[ExtendedSize * TSystem::MaxDimension];
    // 64 bits: the largest count must not overflow the counter.
    for (std::int64_t it = 1; it <= iterations; ++it) {
        step();
        for (std::int32_t j = 0; j < components; ++j)
            PutExtended(s.X[static_cast<std::size_t>(j) + 1], point + ExtendedSize * j);
        saver.Write(point, pointSize);
        if (loop.Pump()) {
            keepPrevious();
            const unsigned char* last = saver.StreamMemory(record) + saver.StreamSize(record) - pointSize;
            for (std::int32_t j = 0; j < components; ++j)
                s.X[static_cast<std::size_t>(j) + 1] = GetExtended(last + ExtendedSize * j);
        }
        paintPoint();
        TDrawingLoop::TestStop();
        loop.Progress(RoundRatio(it * 100, iterations));
        keepPrevious();
    }
}

} // namespace tv
