/*
 * Holds the starting settings of a two-variable system on a line and computes both derivatives at
 * one node.
 */
#include "pde/BrusPDE.h"

namespace tv {

namespace {
const TPDEBuiltInRow Row{
    .Dim = 2,
    .NodeCount = 200,
    .AreaWidth = 20,
    .Text = {"DU/Dt + p3*DU/Dx = p1 - p2*U - U + V*U^2 + p4*Delta(U)",
             "DV/Dt + p3*DV/Dx = p2*U - V*U^2 + Delta(V)"},
    .Params = {1, 3, 1, 0.25L},
    .TimeInterval = 10,
    .TimeStep = 0.001L,
    .StepsBeforePaint = 5,
    .Periodic = false,
    .DrawRegime = 1,
    .Axes = {{"U", -1, 5, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256},
             {"V", -1, 6, RGBColor(128, 0, 128), RGBColor(255, 0, 0), 256}},
};
} // namespace

TBrusselatorPDESystem::TBrusselatorPDESystem() {
    Configure(Row);
}

void TBrusselatorPDESystem::NodeRightHandSide(const long double* X, long double, long double* DX) {
    // X counts from 0, Params and Delta from 1. With p1 = 1 and p2 = 3, u = 1 and v = 3 make the
    // reaction terms zero: 1 - 4 + 3.
    const long double u = X[0], v = X[1];
    // The base class is named because the parameter DX hides its member.
    DX[0] = Params[4] * Delta(1) + Params[1] - (Params[2] + 1) * u + u * u * v -
            Params[3] * TParabolic1DSystem::DX(1);
    DX[1] = Delta(2) + Params[2] * u - u * u * v - Params[3] * TParabolic1DSystem::DX(2);
}

} // namespace tv
