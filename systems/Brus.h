// "Brusselator": the autocatalytic reaction x' = A − B·x + x²·y − x, y' = B·x − x²·y with A = P1 and
// B = P2; its one equilibrium is (A, B/A).
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TBrSystem : public TCompiledRightSide<TBrSystem, TDiffEqSystem> {
public:
    TBrSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
