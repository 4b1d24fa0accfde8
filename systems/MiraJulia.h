// "Mira3 fractal": the escape-time picture of the quadratic map
//     x' = x² − y² + P1·x + P2,   y' = 2·x·y − 2.5·P1·y + P3,
// started at the pixel's point; an orbit escapes when x² + y² > 100. With P3 = 0 the map commutes with
// y -> −y, so the picture is symmetric about the x axis.
#pragma once

#include <cstdint>
#include <span>

#include "systems/Julia.h"

namespace tv {

class TMiraJuliaSystem : public TInlineMapSteps<TMiraJuliaSystem, TJuliaFamilySystem> {
public:
    TMiraJuliaSystem();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

} // namespace tv
