// "DuffingType": a Duffing oscillator with a quintic term, x'' = P4·sin(P5·t) − P1·x − P2·x³ − P3·x⁵,
// ω = P5; without forcing y²/2 + P1·x²/2 + P2·x⁴/4 + P3·x⁶/6 is conserved.
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TDuffing2System : public TCompiledRightSide<TDuffing2System, TDiffEq3_2System> {
public:
    TDuffing2System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
