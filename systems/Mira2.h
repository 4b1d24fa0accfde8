// "Mira2": x' = P1·x + y, y' = x² + P2, a quadratic map of the plane (the map of "Cathala" with other
// defaults).
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class TMira2System : public TInlineMapSteps<TMira2System, TFrBoundMapSystem> {
public:
    TMira2System();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
