// The Brusselator on a line, with diffusion and a drift at speed P3.
#pragma once

#include "pde/PDESys.h"

namespace tv {

class TBrusselatorPDESystem final : public TParabolic1DSystem {
public:
    TBrusselatorPDESystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
};

} // namespace tv
