// Two diffusively coupled layers of bistable neurons ("Neuron Model 1").
#pragma once

#include "pde/PDESys.h"

namespace tv {

class TNekorkinSystem final : public TParabolic2DSystem {
public:
    TNekorkinSystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
    TGridDerivatives DerivativesCallback() override;
};

} // namespace tv
