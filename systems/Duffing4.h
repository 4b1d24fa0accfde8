// "DuffingParam": a Duffing oscillator with parametric damping,
// x'' = P4·sin(P5·t) + (P3·x·sin(P5·t) + P1 + P2·x²)·x' − x − x³, ω = P5. With basins of attraction.
#pragma once

#include "systems/FrBound.h"

namespace tv {

class TDuffing4System : public TCompiledRightSide<TDuffing4System, TDiffEq3_2FrBoundSystem> {
public:
    TDuffing4System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
