// The escape count of the plane's escape-time pictures, written once for every map: the step n (1, 2,
// ...) at which the squared modulus of the orbit first exceeds the bound, when that happens before the
// last of the given steps; 0 when the orbit stays within the bound (a squared modulus equal to the bound
// stays) or leaves it only at the last step, and for no steps at all. A step that returns false (a pole:
// the image is infinite) is an escape at that step. An orbit that ends as not a number has no index
// (NoIndex): it is never taken for "inside".
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>

#include "core/DrawingLoop.h"
#include "core/System.h"
#include "systems/EscapeTimeRenderer.h"

namespace tv {

// The count of an orbit that may take more than LongLoopCheckSteps steps. An inside pixel of a huge count
// looks at Esc after every block of steps; the blocks keep the call out of the inner loop, whose values
// then stay in registers. Out of line, so that the short orbits of EscapeCount keep their values in
// registers too.
template <class Step>
[[gnu::noinline]] std::int32_t LongEscapeCount(const Step& step, long double x, long double y,
                                               long double bound, std::int32_t iterations) {
    long double r2 = 0;
    // 64 bits, so that the largest count ends.
    std::int64_t n = 1;
    for (;;) {
        const std::int64_t blockEnd = std::min<std::int64_t>(iterations, n + LongLoopCheckSteps - 1);
        for (; n <= blockEnd; ++n) {
            if (!step(x, y))
                return n < iterations ? static_cast<std::int32_t>(n) : 0;
            r2 = x * x + y * y;
            if (r2 > bound)
                return n < iterations ? static_cast<std::int32_t>(n) : 0;
        }
        if (n > iterations)
            break;
        LongLoopCheckpoint();
    }
    if (!(r2 <= bound)) [[unlikely]]
        return NoIndex;
    return 0;
}

template <class Step>
inline std::int32_t EscapeCount(const Step& step, long double x, long double y, long double bound,
                                std::int32_t iterations) {
    if (iterations > LongLoopCheckSteps) [[unlikely]]
        return LongEscapeCount(step, x, y, bound, iterations);
    // One block: the loop calls nothing, and the count never needs more than 32 bits.
    long double r2 = 0;
    for (std::int32_t n = 1; n <= iterations; ++n) {
        if (!step(x, y))
            return n < iterations ? n : 0;
        r2 = x * x + y * y;
        if (r2 > bound)
            return n < iterations ? n : 0;
    }
    if (!(r2 <= bound)) [[unlikely]]
        return NoIndex;
    return 0;
}

// z -> z² + c in place, c = Cx + i·Cy: the map of "Julia" and of "Mandelbrot".
struct SquarePlusC {
    long double Cx, Cy;
    bool operator()(long double& x, long double& y) const {
        const long double nx = x * x - y * y + Cx;
        y = 2 * x * y + Cy;
        x = nx;
        return true;
    }
};

// One step of `step` from (in[0], in[1]) into (out[0], out[1]): the maps' ApplyMap, bit for bit the step
// of their pictures.
template <class Step>
void ApplyStep(const Step& step, std::span<const long double, TSystem::MaxDimension> in,
               std::span<long double, TSystem::MaxDimension> out) {
    long double x = in[0], y = in[1];
    step(x, y);
    out[0] = x;
    out[1] = y;
}

} // namespace tv
