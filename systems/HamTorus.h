// "Hamilton Torus": the Hamiltonian flow x' = −∂H/∂y, y' = ∂H/∂x of H = −cos x − cos y on the torus, with
// the two halves of the Hamiltonian modulated in opposite phase:
//   x' = −sin y · (1 + P1·cos(P2·t)),  y' = sin x · (1 − P1·cos(P2·t)).
// For P1 = 0 it is autonomous and cos x + cos y is conserved; P2 is the forcing frequency.
#pragma once

#include "systems/Cyl2Pi.h"

namespace tv {

class THamiltonTorusSystem : public TCompiledRightSide<THamiltonTorusSystem, TDiffEq3_2OnTorus2PiSystem> {
public:
    THamiltonTorusSystem();
    void RightSide(const long double* x, long double t, long double* dx) override;
};

} // namespace tv
