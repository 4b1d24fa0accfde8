/*
 * Loads a forced oscillator's defaults at construction and evaluates it as two first-order
 * equations, with time entering only through the sine.
 */
#include "systems/Duffing.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// FrequencyParam is the 1-based number of the parameter that multiplies t in RightSide; the two
// must agree.
const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*x - p2*x^3 + ", "       + p3*sin(p4*t)"},
    .Params = {1, -1, 0.1L, 1},
    .FrequencyParam = 4,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-1.2L, 1.2L}, {-1.2L, 0.8L}, {-1.2L, 1.2L}, {-1.2L, 0.8L}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 200},
};

} // namespace

TDuffingSystem::TDuffingSystem() {
    SetBuiltInData(*this, Row);
}

void TDuffingSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // At the default start and t = 0 this is 0 − 0.5 + 0.125 = −0.375.
    dx[1] = Params[3] * std::sin(Params[4] * t) - Params[1] * x - Params[2] * x * x * x;
}

} // namespace tv
