/*
 * Sets up an oscillator whose damping depends on position and computes its velocity and
 * acceleration from the current Params.
 */
#include "systems/Duffing1.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// With P5 = 0 the sine term vanishes, so the default motion is unforced although P6 is still named
// as the frequency.
const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*x - p2*x^3 + ", "(p3 + p4*x^2)*y + p5*sin(p6*t)"},
    .Params = {1, 2, 0.1L, -0.3L, 0, 4},
    .FrequencyParam = 6,
    .DrawType = DrawTypes::Traject,
    .Axes = PlanarForcedAxes({-3, 3}, {-3, 3}, {-3, 3}, {-3, 3}),
    .Plotted = {2, 3},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 300},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 50, .EscapeRadius = 2},
};

} // namespace

TDuffing1System::TDuffing1System() {
    SetBuiltInData(*this, Row);
}

void TDuffing1System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // A positive factor on y feeds energy in, a negative one removes it: by default 0.1 − 0.3·x²
    // changes sign at |x| ≈ 0.577.
    dx[1] = Params[5] * std::sin(Params[6] * t) - Params[1] * x - Params[2] * x * x * x +
            (Params[3] + Params[4] * x * x) * y;
}

} // namespace tv
