/*
 * Holds the built-in data and the flow of a time-modulated system on the torus; the constructor
 * loads the row and RightSide works from the current Params.
 */
#include "systems/HamTorus.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Torus",
    .Text = {" x' = -sin(y)*(1 + P1*cos(P2*t))", " y' = sin(x)*(1 - P1*cos(P2*t))"},
    .Params = {0.5L, 3.142L},
    .FrequencyParam = 2,
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes(AngleRange, AngleRange, AngleRange, AngleRange),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 100},
};

} // namespace

THamiltonTorusSystem::THamiltonTorusSystem() {
    SetBuiltInData(*this, Row);
}

void THamiltonTorusSystem::RightSide(const long double* x, long double t, long double* dx) {
    // One factor serves both lines with opposite signs: at t = 0 and P1 = 0.5 the speeds scale by
    // 1.5 and 0.5.
    const long double modulation = Params[1] * std::cos(Params[2] * t);
    dx[0] = -std::sin(x[1]) * (1 + modulation);
    dx[1] = std::sin(x[0]) * (1 - modulation);
}

} // namespace tv
