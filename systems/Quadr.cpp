/*
 * Supplies the defaults and the equation of motion of a forced oscillator with a quadratic
 * restoring force and position-dependent damping.
 */
#include "systems/Quadr.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*x - p2*x^2 + ", "       + (p3 + p4*x^2)*y + ", "       + p5*sin(p6*t)"},
    .Params = {1, -1, 0, 0, -0.1L, 2},
    .FrequencyParam = 6,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-1, 1.5L}, {-1, 1}, {-0.7L, 1}, {-0.7L, 0.7L}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.02L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 100},
};

} // namespace

TQuadrSystem::TQuadrSystem() {
    SetBuiltInData(*this, Row);
}

void TQuadrSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // Without forcing, rest is possible at x = 0 and x = −P1/P2, which is 1 by default. Positive
    // P3 + P4·x² feeds energy in, negative brakes.
    dx[1] = Params[5] * std::sin(Params[6] * t) - Params[1] * x - Params[2] * x * x +
            (Params[3] + Params[4] * x * x) * y;
}

} // namespace tv
