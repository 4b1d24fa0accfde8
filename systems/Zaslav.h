// "Zaslavsky": the web map of a kicked oscillator, u = x + P1·sin y, then the rotation by α = 2π/P2:
// x' = u·cos α + y·sin α, y' = −u·sin α + y·cos α. It preserves area; it has no basins.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "core/MapSystem.h"

namespace tv {

class TZaslavskySystem : public TInlineMapSteps<TZaslavskySystem, TMapSystem> {
public:
    TZaslavskySystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;

    // cos and sin of 2π/P2, brought up to date whenever the map is applied with another P2 than the one
    // they were computed from. P2 = 0 is a division by zero, which every application reports through the
    // floating-point flags.
    long double SinAngle = 0;
    long double CosAngle = 1;

private:
    void RefreshAngle();
    long double AngleParam_ = 0;
};

} // namespace tv
