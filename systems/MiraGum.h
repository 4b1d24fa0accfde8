// "Mira & Gumowski": x' = P2·y + F(x), y' = −x + F(x') with F(u) = P1·u + 2·(1 − P1)·u²/(1 + u²).
// The origin and (1, 0) are fixed for every P1 and P2, since F(0) = 0 and F(1) = 1.
#pragma once

#include <span>

#include "core/MapIterates.h"
#include "systems/FrBound.h"

namespace tv {

class TMiraGumowskiSystem : public TInlineMapSteps<TMiraGumowskiSystem, TFrBoundMapSystem> {
public:
    TMiraGumowskiSystem();
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override;
};

} // namespace tv
