/*
 * Sets up an oscillator in which one sine both drives the motion and modulates its damping; the
 * linear and cubic stiffness are fixed at 1, not parameters.
 */
#include "systems/Duffing4.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = -x - x^3 + (p1 + p2*x^2 +", "p3*x*sin(p5*t))*y +", "p4*sin(p5*t)"},
    .Params = {0.0472L, -0.008L, 0.0487L, 2, 4},
    .FrequencyParam = 5,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-6, 6}, {-20, 22}, {-6, 6}, {-20, 22}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{
            .TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 5, .Iterations = 1000, .Division = 100},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 50, .EscapeRadius = 2},
};

} // namespace

TDuffing4System::TDuffing4System() {
    SetBuiltInData(*this, Row);
}

void TDuffing4System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    // Shared by the direct drive and the damping factor, so both keep the same frequency and
    // phase.
    const long double forcing = std::sin(Params[5] * t);
    dx[0] = y;
    // With the sine at 0, the factor on y is 0.0472 − 0.008·x² by default: it feeds energy in up
    // to |x| ≈ 2.43 and removes it beyond.
    dx[1] =
        Params[4] * forcing + (Params[3] * x * forcing + Params[1] + Params[2] * x * x) * y - x - x * x * x;
}

} // namespace tv
