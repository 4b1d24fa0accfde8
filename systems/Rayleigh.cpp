/*
 * Supplies the defaults and the equation of motion of a self-excited oscillator with a parametric
 * push.
 */
#include "systems/Rayleigh.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" x' = y", " y' = x - p1*x^2 + ", "   p2*(1 - (y^2)/3)*y +", "   p3*x*sin(p4*t)"},
    .Params = {0.2L, 0.1L, 0, 3},
    .FrequencyParam = 4,
    .DrawType = DrawTypes::Traject,
    .Axes = PlanarForcedAxes({-0.5L, 8.5L}, {-4, 4}, {-0.2L, 6.5L}, {-4, 4}),
    .Plotted = {2, 3},
    .X = {0, 0},
    .Counting =
        TForcedCounting{.TimeStep = 0.005L, .IntegrFault = 0.0001L, .TimeInterval = 3, .Iterations = 300},
};

} // namespace

TRayleighSystem::TRayleighSystem() {
    SetBuiltInData(*this, Row);
}

void TRayleighSystem::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1];
    dx[0] = y;
    // The P2 term drives while |y| < √3 and brakes beyond: with P2 = 0.1 it is about 0.067 at y =
    // 1 and −0.6 at y = 3. The push scales with x, so the origin stays at rest.
    dx[1] = Params[3] * x * std::sin(Params[4] * t) + x - Params[1] * x * x + Params[2] * (1 - y * y / 3) * y;
}

} // namespace tv
