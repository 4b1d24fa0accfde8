/*
 * Supplies the default set-up and the two rate equations of one reaction-diffusion system; the
 * constructor passes the set-up to Configure, and the callback binds the inherited grid routine to
 * this class.
 */
#include "pde/Fitz.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 2,
    .NodeCount = 61,
    .AreaWidth = 30,
    .Text = {"dUij/dt = p1*(Delta U)ij+(U-U^3/3-V)/p4", "dVij/dt = p4*(U-p3*V+p2)"},
    .Params = {1, 0.2L, 0.5L, 0.2L},
    .TimeInterval = 1,
    .TimeStep = 0.03L,
    .StepsBeforePaint = 5,
    .Periodic = true,
    .DrawRegime = 0,
    .Axes = {{"U", -2.5L, 2.5L, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 100},
             {"V", -1, 1, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 100}},
};
} // namespace

TFitzSystem::TFitzSystem() {
    Configure(Row);
}

void TFitzSystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    const long double u = X[0], v = X[1];
    // Only u diffuses. Params and Delta count from 1, X and DX from 0. Params[4] divides here, so
    // it must not be zero; at the default 0.2 it speeds u up fivefold and slows v down by the same
    // factor.
    DX[0] = Params[1] * Delta(1) + (u - u * u * u / 3 - v) / Params[4];
    DX[1] = Params[4] * (u - Params[3] * v + Params[2]);
}

TGridDerivatives TFitzSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<TFitzSystem>>(*this);
}

} // namespace tv
