// "Pendulum Varnak": a pendulum with a periodically modulated, angle-dependent friction,
// x'' = (1 + P4·sin(P5·t))·(P1 + P2·cos(P3·x))·x' − sin x, ω = P5.
#pragma once

#include "systems/Pendulum.h"

namespace tv {

class TPendulum2System : public TCompiledRightSide<TPendulum2System, TPendulumSystem> {
public:
    TPendulum2System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
