// "Julia inverse": the two branches of the inverse of z ↦ z² + c in the plane, c = P1 + i·P2. Iterating
// both branches level by level fills the Julia set of c with points.
#pragma once

#include "systems/AmbigMap.h"

namespace tv {

class TJuliaInvSystem : public TAmbigMapSystem {
public:
    TJuliaInvSystem();
    // Image 1 is the principal square root of z − c, image 2 its negative. On the half-line
    // y = P2, x ≤ P1 the root is 0 and the division 0/0 is an invalid operation.
    using TAmbigMapSystem::ApplyMap;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxAmbigValues> y) override;
};

} // namespace tv
