// "Chua": the circuit with the piecewise-linear diode characteristic
//   x1' = α·(x2 − m1·x1 − (m0 − m1)·(|x1 + 1| − |x1 − 1|)/2),  x2' = x1 − x2 + x3,  x3' = −β·x2
// with α = P1, β = P2, the inner slope m0 = P3 and the outer slope m1 = P4. The lines shown in the
// parameters dialog leave the factor 1/2 out; the computation has it.
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TChuaSystem : public TCompiledRightSide<TChuaSystem, TDiffEqSystem> {
public:
    TChuaSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
