#include "pde/Huerta.h"

namespace tv {

THuertaBazhenovRSystem::THuertaBazhenovRSystem() {
    SetDimension(3);
    SetNodeCount(60);
    SetAreaWidth(60);
    Text = {"dUij/dt = Vij + 3*Uij^2 -     Uij^3 - Zij + p1*Rnd(1)*0.05 +    p2*(Delta U)ij",
            "dVij/dt = 1 - 5*Uij^2 - Vij", "dZij/dt = p3*( -Zij +        p4*(Uij + 1.6))"};
    NParam = 4;
    Params[1] = 3.281L;
    Params[2] = 1.5L;
    Params[3] = 0.0021L;
    Params[4] = 4;
    TimeInterval = 100;
    TimeStep = 0.02L;
    IntegrFault = 0.001L;
    StepsBeforePaint = 3;
    PeriodicalBoundCond = true;
    DrawRegime = 0;
    SetColorAxis(1, "U", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256);
    SetColorAxis(2, "V", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256);
    SetColorAxis(3, "Z", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256);
}

void THuertaBazhenovRSystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    const long double u = X[0], v = X[1], z = X[2];
    DX[0] = v + 3 * u * u - u * u * u - z + Params[2] * Delta(1);
    DX[1] = 1 - 5 * u * u - v;
    DX[2] = Params[3] * (-z + Params[4] * (u + 1.6L));
}

TGridDerivatives THuertaBazhenovRSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<THuertaBazhenovRSystem>>(*this);
}

} // namespace tv
