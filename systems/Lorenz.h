// "Lorenz": x1' = −σ·(x1 − x2), x2' = r·x1 − x2 − x1·x3, x3' = −b·x3 + x1·x2 with σ = P1, r = P2, b = P3.
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TLorenzSystem : public TCompiledRightSide<TLorenzSystem, TDiffEqSystem> {
public:
    TLorenzSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
