// "PendulumPoly": a forced pendulum with a third harmonic in its restoring force,
// x'' = P3·sin(P4·t) − P1·sin x − P2·sin 3x, ω = P4.
#pragma once

#include "systems/Pendulum.h"

namespace tv {

class TPendulum3System : public TCompiledRightSide<TPendulum3System, TPendulumSystem> {
public:
    TPendulum3System();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
