/*
 * Supplies the defaults and the equation of motion of a pendulum whose friction depends on angle
 * and time.
 */
#include "systems/Pend2.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// FrequencyParam must name the parameter that multiplies t in RightSide. With P4 = 0 the
// modulation is off by default.
const TBuiltInData Row{
    .Text = {" x' = y", " y' = - sin(x)", "  + y*(p1 + p2*cos(p3*x))*", "  (1 + p4*sin(p5*t))"},
    .Params = {-0.0285L, 1, 3, 0, 1},
    .FrequencyParam = 5,
    .DrawType = DrawTypes::Traject,
    .Axes = PlanarForcedAxes(AngleRange, AngleRange, AngleRange, AngleRange),
    .Plotted = {2, 3},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.03L, .IntegrFault = 0.0005L, .TimeInterval = 10, .Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 5, .EscapeRadius = 1.6L},
};

} // namespace

TPendulum2System::TPendulum2System() {
    SetBuiltInData(*this, Row);
}

void TPendulum2System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // A positive friction factor feeds energy in: by default it is 0.9715 at x = 0 and −1.0285 at
    // x = π/3.
    dx[1] =
        (1 + Params[4] * std::sin(Params[5] * t)) * (Params[1] + Params[2] * std::cos(Params[3] * x)) * y -
        std::sin(x);
}

} // namespace tv
