/*
 * Supplies the starting data and the right-hand side of a forced oscillator; the constructor loads
 * the row, and each evaluation then works from Params as they stand.
 */
#include "systems/Goodwin.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = p1*x*(1-x^2) +", "   p2*y*(x^2-p3)/(x^2+1) +", "   p4*sin(p5*t)"},
    .Params = {0.5L, 1, 0.6L, 0, 4},
    .FrequencyParam = 5,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-2, 2}, {-1.5L, 1.5L}, {-2, 2}, {-1.5L, 1.5L}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.0001L, .TimeInterval = 5, .Iterations = 300},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 30, .EscapeRadius = 0.3L},
};

} // namespace

TGoodwinSystem::TGoodwinSystem() {
    SetBuiltInData(*this, Row);
}

void TGoodwinSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // For P2 > 0 the velocity term brakes while x² < P3 and drives beyond that, levelling off near
    // P2·y for large |x|.
    dx[1] = Params[4] * std::sin(Params[5] * t) + Params[1] * x * (1 - x * x) +
            Params[2] * (x * x - Params[3]) / (x * x + 1) * y;
}

} // namespace tv
