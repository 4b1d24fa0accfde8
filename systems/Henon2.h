// "Henon2": the Hénon map x' = P1·x² + y + 1, y' = P2·x (the classic attractor at P1 = −1.4, P2 = 0.3).
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class THenon2System : public TInlineMapSteps<THenon2System, TFrBoundMapSystem> {
public:
    THenon2System();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
