/*
 * Supplies the derivatives of a two-variable system in which time plays no part, with defaults for
 * drawing it as a trajectory.
 */
#include "systems/KV.h"

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = x*(1 - x^2)/(1 + x^2)", "- P1*y*x/(1 + x^2)", " y' = y*(P2*x^2 - 1)/(x^2 + 1)"},
    .Params = {2, 2, 4},
    .DrawType = DrawTypes::Traject,
    .Axes = {{DrawTypes::Traject, {{"t", 3, 0, 20}, {"x", 1, -0.4L, 4}, {"y", 2, 0, 4}}}},
    .Plotted = {2, 3},
    .X = {0.5L, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10},
};

} // namespace

TKVSystem::TKVSystem() {
    SetBuiltInData(*this, Row);
}

void TKVSystem::RightSide(const long double* x, long double, long double* dx) {
    // Both quotients divide by 1 + x², which is at least 1 and so cannot vanish. At the default
    // start (0.5, 0), x2 = 0.25 and dx = (0.5·3.75/1.25, 0) = (1.5, 0).
    const long double x2 = x[0] * x[0];
    dx[0] = x[0] * (Params[3] - x2) / (1 + x2) - Params[1] * x[1] * x[0] / (1 + x2);
    dx[1] = x[1] * (Params[2] * x2 - 1) / (x2 + 1);
}

} // namespace tv
