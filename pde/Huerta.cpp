/*
 * Supplies the default set-up and the three rate equations of one reaction-diffusion system, in
 * which the third variable follows the first very slowly.
 */
#include "pde/Huerta.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 3,
    .NodeCount = 60,
    .AreaWidth = 60,
    .Text = {"dUij/dt = Vij + 3*Uij^2 -     Uij^3 - Zij + p1*Rnd(1)*0.05 +    p2*(Delta U)ij",
             "dVij/dt = 1 - 5*Uij^2 - Vij", "dZij/dt = p3*( -Zij +        p4*(Uij + 1.6))"},
    .Params = {3.281L, 1.5L, 0.0021L, 4},
    .TimeInterval = 100,
    .TimeStep = 0.02L,
    .StepsBeforePaint = 3,
    .Periodic = true,
    .DrawRegime = 0,
    .Axes = {{"U", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256},
             {"V", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256},
             {"Z", -2, 2, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256}},
};
} // namespace

THuertaBazhenovRSystem::THuertaBazhenovRSystem() {
    Configure(Row);
}

void THuertaBazhenovRSystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    const long double u = X[0], v = X[1], z = X[2];
    // Params counts from 1 as in the displayed text, where p1 belongs to the noise term, so
    // diffusion takes Params[2].
    DX[0] = v + 3 * u * u - u * u * u - z + Params[2] * Delta(1);
    DX[1] = 1 - 5 * u * u - v;
    // z relaxes towards Params[4] * (u + 1.6) at the rate Params[3], by default 0.0021, or about
    // 476 time units. At u = -1 the target is 2.4.
    DX[2] = Params[3] * (-z + Params[4] * (u + 1.6L));
}

TGridDerivatives THuertaBazhenovRSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivativesOf<THuertaBazhenovRSystem>>(*this);
}

} // namespace tv
