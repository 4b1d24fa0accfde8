// "PendulumParam": a pendulum with a vibrating suspension and damping,
// x'' = P1·cos(P4·t)·sin x − sin x + (P2 + P3·cos x)·x', ω = P4.
#pragma once

#include "systems/Pendulum.h"

namespace tv {

class TPendulum1System : public TCompiledRightSide<TPendulum1System, TPendulumSystem> {
public:
    TPendulum1System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
