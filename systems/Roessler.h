// "Roessler": x1' = −(x2 + x3), x2' = x1 + a·x2, x3' = b + x3·(x1 − c) with a = b = 1/5 and c = P1.
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TRoesslerSystem : public TCompiledRightSide<TRoesslerSystem, TDiffEqSystem> {
public:
    TRoesslerSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
