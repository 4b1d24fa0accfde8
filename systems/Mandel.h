// "Mandelbrot": the escape-time picture of the parameter plane of z -> z² + c. Pixel (x, y) stands for
// c = x + i·y; the orbit starts at z = 0 and escapes when |z|² > 4.
#pragma once

#include <cstdint>
#include <span>

#include "systems/Julia.h"

namespace tv {

class TMandelbrotSystem : public TInlineMapSteps<TMandelbrotSystem, TJuliaFamilySystem> {
public:
    TMandelbrotSystem();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    // z² + c with z = (X1, X2) and c = (P1, P2).
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    // The escape index of c = x + i·y.
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

} // namespace tv
