/*
 * Holds the Brusselator's table row and equations; RightSide reads its state from index 0 but the
 * parameters from index 1.
 */
#include "systems/Brus.h"

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// At p1 = 0.5, p2 = 0 the start (0.5, 0) is the equilibrium: both derivatives are 0.
const TBuiltInData Row{
    .Text = {" x' = p1-p2*x+x^2*y-x", " y' = p2*x-x^2*y"},
    .Params = {0.5L, 0},
    .DrawType = DrawTypes::Traject,
    .Axes = {{DrawTypes::Traject, {{"t", 3, 0, 20}, {"x", 1, -0.3L, 4}, {"y", 2, 0, 4}}}},
    .Plotted = {2, 3},
    .X = {0.5L, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10},
};

} // namespace

TBrSystem::TBrSystem() {
    SetBuiltInData(*this, Row);
}

void TBrSystem::RightSide(const long double* x, long double, long double* dx) {
    const long double xxy = x[0] * x[0] * x[1];
    dx[0] = Params[1] - Params[2] * x[0] + xxy - x[0];
    dx[1] = Params[2] * x[0] - xxy;
}

} // namespace tv
