// The chlorite-iodide-malonic acid reaction in the Lengyel-Epstein model, which forms Turing patterns.
#pragma once

#include "pde/PDESys.h"

namespace tv {

class TDiffusionCimaSystem final : public TParabolic2DSystem {
public:
    TDiffusionCimaSystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
    TGridDerivatives DerivativesCallback() override;
};

} // namespace tv
