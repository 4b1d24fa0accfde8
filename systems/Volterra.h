// "Volterra": a predator-prey system in logarithmic coordinates (x, y the logarithms of the two
// populations), with q = P2·(eˣ − 1)/(e²ˣ + P2):
//   x' = (eʸ − 1) + eʸ·q,   y' = P1·((1 − eˣ) − eˣ·q).
// With P2 = 0 it is the classical Lotka-Volterra system, which keeps H = P1·(eˣ − x) + (eʸ − y); in
// general dH/dt = P1·q·(eˣ − eʸ).
#pragma once

#include "core/DiffEqSystem.h"

namespace tv {

class TVolterraSystem : public TCompiledRightSide<TVolterraSystem, TDiffEqSystem> {
public:
    TVolterraSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
