// "Mira1": x' = (1 − P1)·x + y, y' = P1·P2·x + P3·y − P1·x³, a cubic map of the plane.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class TMira1System : public TInlineMapSteps<TMira1System, TFrBoundMapSystem> {
public:
    TMira1System();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
