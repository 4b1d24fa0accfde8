// "Mandelbrot 3D": the map of "Julia 3D" with the orbit always starting at the origin, drawn as the voxel
// set of the parameters (P1, P2, P3) for which it stays within EscapeRadius. With P3 = 0 the orbit stays
// in the plane v = 0, and the set is the Mandelbrot set of z² + c, c = P1 + i·P2.
#pragma once

#include <cstdint>
#include <span>

#include "systems/Fractal3D.h"

namespace tv {

class TMandelbrot3DSystem : public TFractal3DSystem {
public:
    // The voxel variables are the parameters P1..P10.
    TMandelbrot3DSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
    // Starts the orbit at X = 0 with the voxel as the map's constant.
    std::uint8_t PointInSet() override;
};

} // namespace tv
