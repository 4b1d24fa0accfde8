// "Kolmogorov-Volterra": a predator-prey system of Kolmogorov's type with a limited prey,
//   x' = x·(K − x²)/(1 + x²) − a·x·y/(1 + x²),   y' = y·(b·x² − 1)/(x² + 1)
// with a = P1, b = P2 and K = P3. The lines shown in the parameters dialog write 1 where K stands.
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TKVSystem : public TCompiledRightSide<TKVSystem, TDiffEqSystem> {
public:
    TKVSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
