// "Cathala": x' = P1·x + y, y' = x² + P2 (the map of "Mira2" with other defaults).
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class TCathalaSystem : public TInlineMapSteps<TCathalaSystem, TFrBoundMapSystem> {
public:
    TCathalaSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
