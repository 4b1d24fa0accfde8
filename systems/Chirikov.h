// "Chirikov": the standard map of the kicked rotor on the cylinder, y' = y + P1·sin x, x' = x + y'. It
// preserves area; x is the angle and wraps into [−π, π] in the drawings (not in the basin steps).
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/Cyl2Pi.h"

namespace tv {

class TChirikovSystem : public TInlineMapSteps<TChirikovSystem, TMapOnCylinder2PiSystem> {
public:
    TChirikovSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
