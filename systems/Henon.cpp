/*
 * Applies a shear and then a rotation, keeping the sine and cosine between calls and renewing them
 * when ApplyMap finds that P1 has changed.
 */
#include "systems/Henon.h"

#include <cmath>
#include <numbers>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Henon 1",
    .Text = {" Xn+1 = -(Yn - Xn^2) * Sin(2*Pi/P1) +", "Xn*Cos(2*Pi/P1)",
             " Yn+1 = (Yn - Xn^2) * Cos(2*Pi/P1) +", "Xn*Sin(2*Pi/P1)"},
    .Params = {6},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1, 1}, {"y", 2, -1, 1}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 5000, .EscapeRadius = 1.5L},
};

} // namespace

THenonSystem::THenonSystem() {
    SetBuiltInData(*this, Row);
    // Must follow the row, which sets the P1 that the angle is computed from.
    RefreshAngle();
}

void THenonSystem::RefreshAngle() {
    const long double angle = 2 * std::numbers::pi_v<long double> / Params[1];
    SinAngle = std::sin(angle);
    CosAngle = std::cos(angle);
    AngleParam_ = Params[1];
}

void THenonSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // After P1 = 0 the stored parameter matches but the sine is not a number, so the second test
    // repeats the division on every call.
    if (!(Params[1] == AngleParam_) || !std::isfinite(SinAngle))
        RefreshAngle();
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0];
    const long double v = x[1] - x1 * x1;
    y[0] = -v * SinAngle + x1 * CosAngle;
    y[1] = v * CosAngle + x1 * SinAngle;
}

} // namespace tv
