// Separatrices of plane maps, written once over a system's one step: the map itself (ApplyMap) for maps,
// one forcing period for forced equations, one section step for the sections on an energy level.
//
// A separatrix of D division points and sub-harmonic order m starts from the segment between the current
// point P0 and its m-th image P1: the D points divide it, P1 being the last. Each pass replaces every
// point by its m-th image and draws, for every sub-step k, the segment from the k-th image of the
// neighbouring point to the k-th image of the point; the images carry the neighbour across from the last
// point of one pass to the first point of the next, so that consecutive drawings form one curve. The
// records keep, after their header, P0 and P1 (new separatrices only) and then the segment pairs
// (start x, start y, end x, end y) by pass, point and sub-step; a continuation reads its points and
// images back from the end of the record before it. The record headers of the branches differ; these
// functions write and read only what follows them.
#pragma once

#include <cstdint>
#include <vector>

#include "core/DrawingLoop.h"
#include "core/DrawingReplay.h"
#include "core/Saver.h"
#include "core/System.h"
#include "platform/Extended.h"

namespace tv {

// Where a separatrix stands: its division points and the images of the neighbouring point, one per
// sub-step.
struct TSeparatrixState {
    std::vector<long double>& PointsX;
    std::vector<long double>& PointsY;
    std::vector<long double> ImagesX;
    std::vector<long double> ImagesY;
};

// The one step of the system on X[1], X[2] (faults raised), what a wrap of the point may raise, and
// the segment painter (cylinder systems split at the seam).
template <class Step, class CheckFaults, class Segment> struct TSeparatrixSteps {
    Step StepPoint;
    CheckFaults Check;
    Segment DrawSegment;
};
template <class Step, class CheckFaults, class Segment>
TSeparatrixSteps(Step, CheckFaults, Segment) -> TSeparatrixSteps<Step, CheckFaults, Segment>;

// The images P0 .. P1 of a new separatrix: m steps from the current point, each wrapped; X is P1
// afterwards. `beforeStep` runs before each (a map looks at the pump there: m may be large).
template <class Steps, class BeforeStep>
void SeparatrixImages(TSystem& s, std::int32_t m, TSeparatrixState& state, Steps& steps,
                      BeforeStep beforeStep) {
    state.ImagesX.assign(static_cast<std::size_t>(m), 0.0L);
    state.ImagesY.assign(static_cast<std::size_t>(m), 0.0L);
    for (std::int32_t k = 0; k < m; ++k) {
        beforeStep();
        steps.StepPoint();
        s.WrapPoint();
        steps.Check();
        state.ImagesX[static_cast<std::size_t>(k)] = s.X[1];
        state.ImagesY[static_cast<std::size_t>(k)] = s.X[2];
    }
}

// The initial segment from P0 (XPrev) to P1 (X): painted, P1 stored, and divided into the D points.
template <class Steps>
void DivideInitialSegment(TSystem& s, TSaver& saver, std::int32_t d, TSeparatrixState& state, Steps& steps,
                          Canvas* canvas1, Canvas* canvas2) {
    // P0 itself is no separatrix point: the image cells stand for it.
    s.DrawSegmentOnCanvases(canvas1, canvas2);
    WriteExtended(saver, s.X[1]);
    WriteExtended(saver, s.X[2]);
    state.PointsX.assign(static_cast<std::size_t>(d), 0.0L);
    state.PointsY.assign(static_cast<std::size_t>(d), 0.0L);
    const long double x0 = s.XPrev[1], y0 = s.XPrev[2];
    state.PointsX[static_cast<std::size_t>(d - 1)] = s.X[1];
    state.PointsY[static_cast<std::size_t>(d - 1)] = s.X[2];
    for (std::int32_t j = 0; j + 1 < d; ++j) {
        state.PointsX[static_cast<std::size_t>(j)] = x0 + (j + 1) * (s.X[1] - x0) / d;
        state.PointsY[static_cast<std::size_t>(j)] = y0 + (j + 1) * (s.X[2] - y0) / d;
    }
    steps.Check();
}

// The points and images of a continuation from the end of record `previous`, a whole separatrix of D
// points and order m: the last pass holds, per point, its m segments; the end of the last segment of a
// point is its position, and the segment ends of the last point are the images.
void ReadSeparatrixEnd(const TSaver& saver, std::int32_t previous, std::int32_t d, std::int32_t m,
                       TSeparatrixState& state);

// The progress after point j (0-based) of pass `pass` of `passes` over D points:
// Round(((j + 1)·passes + pass) / (passes·D) · 100), halves to even. It passes 100 near the end of each
// pass; the gauge keeps it at its maximum.
std::int32_t SeparatrixProgress(std::int32_t j, std::int64_t pass, std::int32_t d, std::int32_t passes);

// `passes` passes over the D points of the state, each pair painted and appended to the record being
// written. `atPoint` runs before the steps of each point; the loop looks at the pump and Esc there and
// shows the progress.
template <class Steps, class AtPoint>
void SeparatrixPasses(TSystem& s, TSaver& saver, std::int32_t d, std::int32_t m, std::int32_t passes,
                      TSeparatrixState& state, Steps& steps, TDrawingLoop& loop, AtPoint atPoint,
                      Canvas* canvas1, Canvas* canvas2) {
    unsigned char pair[4 * ExtendedSize];
    for (std::int64_t it = 1; it <= passes; ++it) {
        for (std::int32_t j = 0; j < d; ++j) {
            // A repaint changes the pens; the points come from the lists anyway.
            loop.Step();
            atPoint();
            s.X[1] = state.PointsX[static_cast<std::size_t>(j)];
            s.X[2] = state.PointsY[static_cast<std::size_t>(j)];
            for (std::size_t k = 0; k < static_cast<std::size_t>(m); ++k) {
                steps.StepPoint();
                const long double reachedX = s.X[1], reachedY = s.X[2];
                // The segment runs from the k-th image of the neighbouring point to this one's.
                s.X[1] = state.ImagesX[k];
                s.X[2] = state.ImagesY[k];
                s.WrapPoint();
                s.XPrev[1] = s.X[1];
                s.XPrev[2] = s.X[2];
                s.X[1] = reachedX;
                s.X[2] = reachedY;
                steps.Check();
                steps.DrawSegment(canvas1, canvas2);
                s.WrapPoint();
                steps.Check();
                state.ImagesX[k] = s.X[1];
                state.ImagesY[k] = s.X[2];
                PutExtended(s.XPrev[1], pair);
                PutExtended(s.XPrev[2], pair + ExtendedSize);
                PutExtended(s.X[1], pair + 2 * ExtendedSize);
                PutExtended(s.X[2], pair + 3 * ExtendedSize);
                saver.Write(pair, sizeof pair);
            }
            state.PointsX[static_cast<std::size_t>(j)] = s.X[1];
            state.PointsY[static_cast<std::size_t>(j)] = s.X[2];
            loop.Progress(SeparatrixProgress(j, it, d, passes));
        }
    }
}

} // namespace tv
