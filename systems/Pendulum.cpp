/*
 * Supplies the defaults and the equation of motion of a sinusoidally forced pendulum without
 * damping.
 */
#include "systems/Pendulum.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - sin(x) + p1*sin(p2*t)"},
    .Params = {0.5L, 1},
    .FrequencyParam = 2,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes(AngleRange, AngleRange, AngleRange, AngleRange),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 100},
};

} // namespace

TPendulumSystem::TPendulumSystem() {
    SetBuiltInData(*this, Row);
}

void TPendulumSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // The equation has the period 2π in x, so wrapping the angle leaves the motion unchanged. The
    // default peak force 0.5 is balanced at x = π/6.
    dx[1] = Params[1] * std::sin(Params[2] * t) - std::sin(x);
}

} // namespace tv
