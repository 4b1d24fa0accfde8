// "Duffing": the forced Duffing oscillator x'' + P1·x + P2·x³ = P3·sin(P4·t), ω = P4. With the defaults
// (P1 = 1, P2 = −1) the spring softens and the potential x²/2 − x⁴/4 has its saddles at x = ±1; without
// forcing (P3 = 0) y²/2 + P1·x²/2 + P2·x⁴/4 is conserved.
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TDuffingSystem : public TCompiledRightSide<TDuffingSystem, TDiffEq3_2System> {
public:
    TDuffingSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
