/*
 * Supplies the default set-up and the rate equations of two identical fields that diffuse
 * separately and pull each other together at every node.
 */
#include "pde/Nekorkin.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 2,
    .NodeCount = 120,
    .AreaWidth = 120,
    .Text = {"dUij/dt = -U*(2*p1*U^4-p1*U^2+1)+p2*(Delta U)ij+p3*(V-U)",
             "dVij/dt = -V*(2*p1*V^4-p1*V^2+1)+p2*(Delta V)ij+p3*(U-V)"},
    .Params = {10.4L, 0.06L, 0.6L},
    .TimeInterval = 1,
    .TimeStep = 0.01L,
    .StepsBeforePaint = 5,
    .Periodic = true,
    .DrawRegime = 0,
    .Axes = {{"U", 0, 1, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 100},
             {"V", 0, 1, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 100}},
};
} // namespace

TNekorkinSystem::TNekorkinSystem() {
    Configure(Row);
}

void TNekorkinSystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    const long double u = X[0], v = X[1];
    // Without coupling, the default Params[1] of 10.4 gives stable states at 0 and about ±0.61,
    // parted by thresholds near ±0.36. The nonzero states exist only while Params[1] exceeds 8.
    // The Params[3] term vanishes when u equals v.
    DX[0] = Params[2] * Delta(1) - u * (2 * Params[1] * u * u * u * u - Params[1] * u * u + 1) +
            Params[3] * (v - u);
    DX[1] = Params[2] * Delta(2) - v * (2 * Params[1] * v * v * v * v - Params[1] * v * v + 1) +
            Params[3] * (u - v);
}

TGridDerivatives TNekorkinSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<TNekorkinSystem>>(*this);
}

} // namespace tv
