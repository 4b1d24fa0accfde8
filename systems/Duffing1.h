// "DuffingVanDerPole": a Duffing oscillator with the van der Pol damping (P3 + P4·x²)·y, forced at
// ω = P6: x'' = P5·sin(P6·t) − P1·x − P2·x³ + (P3 + P4·x²)·x'. With basins of attraction.
#pragma once

#include "systems/FrBound.h"

namespace tv {

class TDuffing1System : public TCompiledRightSide<TDuffing1System, TDiffEq3_2FrBoundSystem> {
public:
    TDuffing1System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
