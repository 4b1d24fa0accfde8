// "Mira3": x' = x² − y² + P1·x + P2, y' = 2·x·y − 5·P1·y/2, z² + P1·z + P2 in z = x + i·y with the
// linear term of the imaginary part weighted −5/2 in place of 1.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class TMira3System : public TInlineMapSteps<TMira3System, TFrBoundMapSystem> {
public:
    TMira3System();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
