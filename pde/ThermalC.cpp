#include "pde/ThermalC.h"

namespace tv {

TThermalConductEq2DSystem::TThermalConductEq2DSystem() {
    SetDimension(1);
    SetNodeCount(60);
    SetAreaWidth(10);
    Text = {"dUij/dt = p1*(Delta U)ij"};
    NParam = 1;
    Params[1] = 1;
    TimeInterval = 1;
    TimeStep = 0.001L;
    IntegrFault = 0.001L;
    StepsBeforePaint = 5;
    PeriodicalBoundCond = false;
    DrawRegime = 0;
    SetColorAxis(1, "U", 0, 1, RGBColor(255, 255, 255), RGBColor(0, 0, 0), 255);
}

void TThermalConductEq2DSystem::NodeRightHandSide(const long double*, long double, long double* DX) {
    DX[0] = Params[1] * Delta(1);
}

TGridDerivatives TThermalConductEq2DSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<TThermalConductEq2DSystem>>(*this);
}

} // namespace tv
