// "Julia 3D": the quadratic map of three variables
//
//     x' = x² − y² − v² + P1,   y' = 2·x·y + P2,   v' = 2·x·v + P3,
//
// drawn as the voxel set of the start points (x, y, v) whose orbits stay within EscapeRadius. With v = 0
// and P3 = 0 it is the map z² + c of the plane, z = x + i·y, c = P1 + i·P2.
#pragma once

#include <cstdint>
#include <span>

#include "systems/Fractal3D.h"

namespace tv {

// 1 when none of the first `iterations` images of (x[1], x[2], x[3]) lies farther than `radius` from the
// origin (an image at exactly that distance stays), else 0; an orbit that overflows has escaped. x is
// left at the last image within the radius. The fault flags are as before the call.
std::uint8_t QuadraticOrbitStays(std::span<long double, TSystem::MaxDimension + 1> x,
                                 const std::array<long double, TSystem::MaxParams + 1>& p,
                                 std::int32_t iterations, long double radius);

// The map above on (x[0], x[1], x[2]) into y.
void QuadraticMap3D(std::span<const long double, TSystem::MaxDimension> x,
                    std::span<long double, TSystem::MaxDimension> y,
                    const std::array<long double, TSystem::MaxParams + 1>& p);

class TJulia3DSystem : public TFractal3DSystem {
public:
    TJulia3DSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    // The start point is the state X[1..3].
    std::uint8_t PointInSet() override;
};

} // namespace tv
