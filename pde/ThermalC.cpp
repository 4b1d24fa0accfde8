/*
 * Configures a plane heat equation from one table row of defaults and hands its right-hand side to
 * the base class's grid derivative code.
 */
#include "pde/ThermalC.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 1,
    .NodeCount = 60,
    .AreaWidth = 10,
    .Text = {"dUij/dt = p1*(Delta U)ij"},
    .Params = {1},
    .TimeInterval = 1,
    .TimeStep = 0.001L,
    .StepsBeforePaint = 5,
    .Periodic = false,
    .DrawRegime = 0,
    .Axes = {{"U", 0, 1, RGBColor(255, 255, 255), RGBColor(0, 0, 0), 255}},
};
} // namespace

TThermalConductEq2DSystem::TThermalConductEq2DSystem() {
    Configure(Row);
}

void TThermalConductEq2DSystem::NodeRightHandSide(const long double*, long double, long double* DX) {
    // Params and Delta count from 1 but DX from 0, so equation 1 writes DX[0].
    DX[0] = Params[1] * Delta(1);
}

TGridDerivatives TThermalConductEq2DSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<TThermalConductEq2DSystem>>(*this);
}

} // namespace tv
