// The FitzHugh-Nagumo excitable medium: a diffusing activator u and a local recovery variable v.
#pragma once

#include "pde/PDESys.h"

namespace tv {

class TFitzSystem final : public TParabolic2DSystem {
public:
    TFitzSystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
    TGridDerivatives DerivativesCallback() override;
};

} // namespace tv
