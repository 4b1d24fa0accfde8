/*
 * Gives a three-variable flow its starting data in the constructor and its derivatives on each
 * later call, which depend on the state and c but not on time.
 */
#include "systems/Roessler.h"

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Dimension = 3,
    .Text = {" x1' = - (x2 + x3)", " x2' = x1 + 1/5*x2", " x3' = 1/5 + x3*(x1 - p1)"},
    .Params = {5.7L},
    .DrawType = DrawTypes::Traject,
    .WindowDim = 3,
    .Axes = {{DrawTypes::Traject,
              {{"t", 0, 0, 20}, {"x1", 1, -30, 30}, {"x2", 2, -30, 30}, {"x3", 3, -10, 50}}}},
    .Plotted = {2, 3, 4},
    .X = {10, 0, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10},
};

} // namespace

TRoesslerSystem::TRoesslerSystem() {
    SetBuiltInData(*this, Row);
}

// dx must not overlap x, since x[0] is read again after dx[0] is written.
void TRoesslerSystem::RightSide(const long double* x, long double, long double* dx) {
    dx[0] = -(x[1] + x[2]);
    dx[1] = x[0] + 0.2L * x[1];
    dx[2] = 0.2L + x[2] * (x[0] - Params[1]);
}

} // namespace tv
