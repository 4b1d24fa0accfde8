/*
 * Holds the starting settings of a two-variable system on a grid, computes both derivatives at one
 * node and supplies the grid callback.
 */
#include "pde/CIMA.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 2,
    .NodeCount = 100,
    .AreaWidth = 75,
    .Text = {"dUij/dt = P1-Uij - 4*Uij*Vij/(1+Uij^2) + (Delta U)ij",
             "dVij/dt = P2(P3(Uij -  UijVij/(1+Uij^2)) + P4(Delta V)ij)"},
    .Params = {12, 11, 0.5L, 1.5L},
    .TimeInterval = 1,
    .TimeStep = 0.003L,
    .StepsBeforePaint = 5,
    .Periodic = true,
    .DrawRegime = 0,
    .Axes = {{"U", 1.9L, 2.7L, RGBColor(0, 0, 160), RGBColor(255, 255, 255), 100},
             {"V", 6, 7.5L, RGBColor(0, 0, 160), RGBColor(255, 255, 255), 100}},
};
} // namespace

TDiffusionCimaSystem::TDiffusionCimaSystem() {
    Configure(Row);
}

void TDiffusionCimaSystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    const long double u = X[0], v = X[1];
    // The divisor is at least 1. With p1 = 12 the reaction terms of both equations vanish at u =
    // 2.4, v = 1 + u * u = 6.76.
    DX[0] = Delta(1) + (Params[1] - u) - 4 * u * v / (1 + u * u);
    // Params[2] scales the diffusion too: 11 and 1.5 put a factor of 16.5 on Delta(2).
    DX[1] = Params[2] * (Params[3] * (u - u * v / (1 + u * u)) + Params[4] * Delta(2));
}

TGridDerivatives TDiffusionCimaSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<TDiffusionCimaSystem>>(*this);
}

} // namespace tv
