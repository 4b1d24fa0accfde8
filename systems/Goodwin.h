// "Goodwin": a forced oscillator with a double-well restoring force and a saturating damping,
// x'' = P4·sin(P5·t) + P1·x·(1 − x²) + P2·(x² − P3)/(x² + 1)·x', ω = P5. With basins of attraction.
#pragma once

#include "systems/FrBound.h"

namespace tv {

class TGoodwinSystem : public TCompiledRightSide<TGoodwinSystem, TDiffEq3_2FrBoundSystem> {
public:
    TGoodwinSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
