/*
 * Supplies the derivatives of a three-variable system without explicit time, with defaults for
 * drawing its trajectory in a three-dimensional window.
 */
#include "systems/Lorenz.h"

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Dimension = 3,
    .Text = {" x1' = - p1*(x1 - x2)", " x2' = - x1*x3 - x2 + p2*x1", " x3' = - p3*x3 + x2*x1"},
    .Params = {10, 28, 2.6L},
    .DrawType = DrawTypes::Traject,
    .WindowDim = 3,
    .Axes = {{DrawTypes::Traject,
              {{"t", 0, 0, 20}, {"x1", 1, -30, 30}, {"x2", 2, -30, 30}, {"x3", 3, -10, 50}}}},
    .Plotted = {2, 3, 4},
    .X = {10, 0, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 5},
};

} // namespace

TLorenzSystem::TLorenzSystem() {
    SetBuiltInData(*this, Row);
}

// The products x[0]·x[2] and x[1]·x[0] are the nonlinear part; the rest is linear in the state. At
// the default start (10, 0, 0) dx = (-100, 280, 0), while at the origin it is zero.
void TLorenzSystem::RightSide(const long double* x, long double, long double* dx) {
    dx[0] = -Params[1] * (x[0] - x[1]);
    dx[1] = -x[0] * x[2] - x[1] + Params[2] * x[0];
    dx[2] = -Params[3] * x[2] + x[1] * x[0];
}

} // namespace tv
