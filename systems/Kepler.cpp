/*
 * Writes a second-order equation with a periodic push as two first-order ones, position and
 * velocity. Time enters through the sine alone, and the default P3 = 0 switches that term off.
 */
#include "systems/Kepler.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1/x^2 + p2/y^3 + ", "       + p3*sin(p4*t)"},
    .Params = {1, 1, 0, 1},
    .FrequencyParam = 4,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({0, 4}, {-2, 2}, {0, 4}, {-2, 2}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.02L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 200},
};

} // namespace

TKeplerSystem::TKeplerSystem() {
    SetBuiltInData(*this, Row);
}

void TKeplerSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // At the default start x = 0.5, y = 0 this is 0 - 1/0.25 + 1/0.125 = 4, so the motion begins
    // outward.
    dx[1] = Params[3] * std::sin(Params[4] * t) - Params[1] / (x * x) + Params[2] / (x * x * x);
}

} // namespace tv
