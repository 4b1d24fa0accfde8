// "Quadratical": an oscillator with a quadratic restoring force (potential P1·x²/2 + P2·x³/3), the damping
// (P3 + P4·x²)·y, forced at ω = P6: x'' = P5·sin(P6·t) − P1·x − P2·x² + (P3 + P4·x²)·x'.
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TQuadrSystem : public TCompiledRightSide<TQuadrSystem, TDiffEq3_2System> {
public:
    TQuadrSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
