// "Henon1": Hénon's area-preserving quadratic map, a rotation by α = 2π/P1 after the shear
// (x, y) → (x, y − x²):  x' = x·cos α − (y − x²)·sin α,  y' = x·sin α + (y − x²)·cos α.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class THenonSystem : public TInlineMapSteps<THenonSystem, TFrBoundMapSystem> {
public:
    THenonSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;

    // cos and sin of 2π/P1, brought up to date whenever the map is applied with another P1 than the one
    // they were computed from (so orbits, separatrices and basins all rotate by the current angle). P1 = 0
    // is a division by zero, which every application reports through the floating-point flags.
    long double SinAngle = 0;
    long double CosAngle = 1;

private:
    void RefreshAngle();
    long double AngleParam_ = 0;
};

} // namespace tv
