/*
 * Integrates a quadratic oscillator pushed by a squared sine, and keeps the sampling frequency of
 * its map in step with the forcing parameter.
 */
#include "systems/ModelHH.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = - p1*x - p2*x^2 + p3*(sin(p4*t))^2"},
    .Params = {1, -1, -0.1L, 1},
    .DrawType = DrawTypes::Map,
    .Axes = PlanarForcedAxes({-1, 1.5L}, {-1, 1}, {-0.7L, 1}, {-0.7L, 0.7L}),
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.02L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 100},
};

} // namespace

TModelHHSystem::TModelHHSystem() {
    SetBuiltInData(*this, Row);
    // Must follow SetBuiltInData, since it reads Params[4]; the default 1 gives the frequency 2.
    SetForcingFrequency();
}

void TModelHHSystem::SetForcingFrequency() {
    ForcingFrequency = 2 * Params[4];
    // The map's frequency is this field, not a parameter: slides and dialogs show it as a number.
    FrequencyByParam = false;
    FrequencyParam = 0;
    Frequency = &ForcingFrequency;
}

std::int16_t TModelHHSystem::DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) {
    // Has to precede the base drawing, which would otherwise sample at the old frequency: after P4
    // is edited from 1 to 1.5, the field must go from 2 to 3.
    SetForcingFrequency();
    return TDiffEq3_2System::DrawPoincareMap(canvas1, canvas2);
}

void TModelHHSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0];
    const long double forcing = std::sin(Params[4] * t);
    dx[0] = X[1];
    // The squared sine is never negative, so the push keeps the sign of P3.
    dx[1] = forcing * (Params[3] * forcing) - Params[1] * x - Params[2] * x * x;
}

} // namespace tv
