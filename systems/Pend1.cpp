/*
 * Supplies the defaults and the equation of motion of a damped pendulum whose restoring force is
 * modulated in time.
 */
#include "systems/Pend1.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - sin(x)", "+ p1*cos(p4*t)*sin(x)", "+ (p2+p3*cos(x))*y"},
    .Params = {0.1L, 0, 0, 2},
    .FrequencyParam = 4,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes(AngleRange, AngleRange, AngleRange, AngleRange),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{
            .TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 300, .Division = 100},
};

} // namespace

TPendulum1System::TPendulum1System() {
    SetBuiltInData(*this, Row);
}

void TPendulum1System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // The sine terms combine to (P1·cos(P4·t) − 1)·sin x, so at P1 = 0.1 the factor swings between
    // −1.1 and −0.9. Rest at x = 0 stays rest under this forcing.
    dx[1] = Params[1] * std::cos(Params[4] * t) * std::sin(x) - std::sin(x) +
            (Params[2] + Params[3] * std::cos(x)) * y;
}

} // namespace tv
