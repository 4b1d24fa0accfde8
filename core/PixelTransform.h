// Pixels of world points without a call per point: the plane view's affine map read once, and the
// rounding of a position to its pixel inline. Both give what TSystem::GetScreenPointF and the checked
// roundings give, to the last bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/Axis.h"
#include "core/GraphSettings.h"
#include "core/System.h"
#include "platform/Canvas.h"

namespace tv {

// The pixel of a position: rounded with halves to even (the rounding mode is never changed), a finite
// position beyond the int range held at its end. False, with `pixel` unchanged, for a position that is
// not a finite number.
inline bool PixelOfPosition(long double v, int& pixel) {
    constexpr long double Low = std::numeric_limits<int>::min();
    constexpr long double High = std::numeric_limits<int>::max();
    constexpr long double Largest = std::numeric_limits<long double>::max();
    if (v >= Low && v <= High) [[likely]] {
#if defined(__x86_64__) || defined(__i386__)
        // The x87 store rounds in the current mode (to nearest, halves to even) without a library call.
        std::int32_t r;
        asm("fistpl %0" : "=m"(r) : "t"(v) : "st");
        pixel = r;
#else
        pixel = static_cast<int>(std::lrint(v));
#endif
        return true;
    }
    if (v > High && v <= Largest) {
        pixel = std::numeric_limits<int>::max();
        return true;
    }
    if (v < Low && v >= -Largest) {
        pixel = std::numeric_limits<int>::min();
        return true;
    }
    return false;
}

// The plane view's map from the plotted values to positions, read from the plotted axes, the scale and
// the plot rectangle: the same operations in the same order as GetScreenPointF. Read it again after
// anything that may rescale the picture (an event pass).
struct TPlaneTransform {
    long double Min1 = 0, Scale1 = 0, Left = 0;
    long double Max2 = 0, Scale2 = 0, Top = 0;

    static TPlaneTransform Of(const TSystem& system) {
        const TAxis& a1 = system.PlottedAxis(1);
        const TAxis& a2 = system.PlottedAxis(2);
        return {a1.Min, system.Scale[1], static_cast<long double>(GraphSettings.PlotRect.Left),
                a2.Max, system.Scale[2], static_cast<long double>(GraphSettings.PlotRect.Top)};
    }

    long double PositionX(long double v1) const { return (v1 - Min1) * Scale1 + Left; }
    long double PositionY(long double v2) const { return (Max2 - v2) * Scale2 + Top; }
    // The pixel of the point (v1, v2); false when a position is not a finite number.
    bool Pixel(long double v1, long double v2, TPoint& pixel) const {
        const bool x = PixelOfPosition(PositionX(v1), pixel.X);
        const bool y = PixelOfPosition(PositionY(v2), pixel.Y);
        return x && y;
    }
};

} // namespace tv
