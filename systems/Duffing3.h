// "DuffingPolyHarm": a Duffing oscillator driven by two harmonics,
// x'' = P4·sin(P6·t) + P3·sin(P5·t) − P1·x − P2·x³. The map samples at the period 2π/P5, so the picture
// is a Poincaré section only when P6 is a whole multiple of P5 (3 with the defaults).
#pragma once

#include "core/ForcedSystem.h"

namespace tv {

class TDuffing3System : public TCompiledRightSide<TDuffing3System, TDiffEq3_2System> {
public:
    TDuffing3System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
