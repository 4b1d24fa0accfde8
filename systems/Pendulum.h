// "Pendulum": the forced pendulum x'' + sin x = P1·sin(P2·t), ω = P2, on the cylinder: the angle x is kept
// in [−π, π]. Without forcing y²/2 − cos x is conserved. The base of the other built-in pendulums.
#pragma once

#include "systems/Cyl2Pi.h"

namespace tv {

class TPendulumSystem : public TCompiledRightSide<TPendulumSystem, TDiffEq3_2OnCyl2PiSystem> {
public:
    TPendulumSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
