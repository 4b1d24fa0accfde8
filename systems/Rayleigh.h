// "Rayleigh": a Rayleigh oscillator in the potential −x²/2 + P1·x³/3 with a parametric push,
// x'' = P3·x·sin(P4·t) + x − P1·x² + P2·(1 − x'²/3)·x', ω = P4.
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TRayleighSystem : public TCompiledRightSide<TRayleighSystem, TDiffEq3_2System> {
public:
    TRayleighSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
