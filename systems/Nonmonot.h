// "Nonmonoton": a nonmonotone twist map of the cylinder, y' = y + P1·P2·sin x, x' = x + P1·y'² + P3·y'.
// Its twist, the derivative 2·P1·y' + P3 of the rotation per step, changes sign at y' = −P3/(2·P1), where
// invariant curves reconnect and meander. x wraps into [−π, π] in the drawings.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/Cyl2Pi.h"

namespace tv {

class TNonmonotTwistMapSystem : public TInlineMapSteps<TNonmonotTwistMapSystem, TMapOnCylinder2PiSystem> {
public:
    TNonmonotTwistMapSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
