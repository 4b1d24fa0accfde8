/*
 * Sets up an oscillator with two independent sine drives and computes its velocity and
 * acceleration from the current Params.
 */
#include "systems/Duffing3.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// P1 = −1 and P2 = 1 make the undriven force x − x³, with stable rests at ±1 and an unstable one
// at 0.
const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*x - p2*x^3 + ", "p3*sin(p5*t) + p4*sin(p6*t)"},
    .Params = {-1, 1, 0.06L, 0.2L, 1, 3},
    .FrequencyParam = 5,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-3, 3}, {-3, 3}, {-3, 3}, {-3, 3}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 200},
};

} // namespace

TDuffing3System::TDuffing3System() {
    SetBuiltInData(*this, Row);
}

void TDuffing3System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // At the default start and t = 0 both sines are 0, leaving 0.5 − 0.125 = 0.375, towards the
    // rest at x = 1.
    dx[1] = Params[4] * std::sin(Params[6] * t) + Params[3] * std::sin(Params[5] * t) - Params[1] * x -
            Params[2] * x * x * x;
}

} // namespace tv
