// A field of excitable neurons coupled by diffusion of the membrane potential ("Neuron Model 2").
// The noise term of its first equation draws integers below 1, which are always 0, so it adds nothing
// and is not computed.
#pragma once

#include "pde/PDESys.h"

namespace tv {

class THuertaBazhenovRSystem final : public TParabolic2DSystem {
public:
    THuertaBazhenovRSystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
    TGridDerivatives DerivativesCallback() override;
};

} // namespace tv
