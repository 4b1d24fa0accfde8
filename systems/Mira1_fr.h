// "Mira1 fractal": the escape-time picture of the cubic map of "Mira1",
//     x' = (1 − P1)·x + y,   y' = P1·P2·x + P3·y − P1·x³,
// started at the pixel's point; an orbit escapes when x² + y² > 100. The map is odd, so the picture is
// symmetric about the origin.
#pragma once

#include <cstdint>
#include <span>

#include "systems/Julia.h"

namespace tv {

class TMira1_frSystem : public TInlineMapSteps<TMira1_frSystem, TJuliaFamilySystem> {
public:
    TMira1_frSystem();
    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    std::int32_t EscapeIndex(long double x, long double y, bool coarse) const override;
};

} // namespace tv
