/*
 * Supplies the defaults and the equation of motion of a forced pendulum with two sine terms in its
 * restoring force.
 */
#include "systems/Pend3.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*sin(x) -", "p2*sin(3*x) + p3*sin(p4*t)"},
    .Params = {0.2L, -1, 0.1L, 1},
    .FrequencyParam = 4,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes(AngleRange, AngleRange, AngleRange, AngleRange),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 300},
};

} // namespace

TPendulum3System::TPendulum3System() {
    SetBuiltInData(*this, Row);
}

void TPendulum3System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // Near x = 0 the two sines act as −(P1 + 3·P2)·x. The defaults make this +2.8·x, so without
    // forcing the hanging position is unstable.
    dx[1] = Params[3] * std::sin(Params[4] * t) - Params[1] * std::sin(x) - Params[2] * std::sin(3 * x);
}

} // namespace tv
