// Heat conduction in the plane: u_t = P1 (Laplacian of u).
#pragma once

#include "pde/PDESys.h"

namespace tv {

class TThermalConductEq2DSystem final : public TParabolic2DSystem {
public:
    TThermalConductEq2DSystem();
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override;
    TGridDerivatives DerivativesCallback() override;
};

} // namespace tv
