// "Julia 3D inverse": the root formula of the inverse Julia map applied to three coordinates, with the
// point-cloud box counting of its base.
#pragma once

#include "systems/AmbigMap3D.h"

namespace tv {

class TJulia3dInvSystem : public TFractal3DAmbigMapSystem {
public:
    TJulia3dInvSystem();
    // With a = x − P1, b = y − P2, c = r − P3 and u = √((√(a² + b² + c²) + a)/2): the images
    // (u, b/2u, c/2u) and (−u, −b/2u, −c/2u), the preimages of (x, y, r) under
    // (x² − y² − r² + P1, 2xy + P2, 2xr + P3).
    using TFractal3DAmbigMapSystem::ApplyMap;
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxAmbigValues> y) override;
};

} // namespace tv
