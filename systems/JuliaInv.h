// "Julia inverse": the two branches of the inverse of z ↦ z² + c in the plane, c = P1 + i·P2. Iterating
// both branches level by level fills the Julia set of c with points.
#pragma once

#include "systems/AmbigMap.h"

namespace tv {

// The two square roots of d = (a, b, ...) taken as a + i·b in each plane through the first axis: with
// r = |d| and u = √((r + a)/2), image 1 is (u, b/2u, ...) and image 2 its negative, written to y[0..2n).
// u is 0 (and the division 0/0 invalid) when every coordinate but the first is 0 and a ≤ 0.
void InverseJuliaImages(std::span<const long double> d, std::span<long double, MaxAmbigValues> y);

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
