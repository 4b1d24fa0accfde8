// "Meiss-Gomez": a quadratic map of three-space that preserves volume (its Jacobian determinant is 1
// everywhere) and has the polynomial inverse x = 2·X·Y − Z, y = 2·x·Y − X, z = Y of (X, Y, Z) = F(x, y, z).
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "core/MapSystem.h"

namespace tv {

class TMeissGomezSystem : public TInlineMapSteps<TMeissGomezSystem, TMapSystem> {
public:
    TMeissGomezSystem();
    // Xn+1 = 2·Xn·Zn − Yn, Yn+1 = Zn, Zn+1 = −Xn − 2·Yn·Zn + 4·Xn·Zn², all from the old point.
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
