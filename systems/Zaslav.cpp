/*
 * Iterates a plane map that kicks x by a sine and then rotates the point, keeping the sine and
 * cosine of the angle between calls.
 */
#include "systems/Zaslav.h"

#include <cmath>
#include <numbers>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Zaslavsky",
    .Text = {" Xn+1 = (Xn + P1*sin(Yn))*", "cos(2*Pi/P2) +", "Yn*sin(2*Pi/P2)", " Yn+1 = -(Xn + P1*sin(Yn))*",
             "sin(2*Pi/P2) +", "Yn*cos(2*Pi/P2)"},
    .Params = {0.8L, 3},
    .Axes = {{DrawTypes::Map, {{"x", 1, -50, 50}, {"y", 2, -50, 50}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
};

} // namespace

TZaslavskySystem::TZaslavskySystem() {
    SetBuiltInData(*this, Row);
    // Must come after the data are loaded, since the angle is computed from Params[2].
    RefreshAngle();
}

void TZaslavskySystem::RefreshAngle() {
    const long double angle = 2 * std::numbers::pi_v<long double> / Params[2];
    SinAngle = std::sin(angle);
    CosAngle = std::cos(angle);
    AngleParam_ = Params[2];
}

void TZaslavskySystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                std::span<long double, MaxDimension> y) {
    // With P2 = 0 the sine is NaN, so the second test repeats the division, and raises its flag,
    // on every call.
    if (!(Params[2] == AngleParam_) || !std::isfinite(SinAngle))
        RefreshAngle();
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    const long double u = x1 + Params[1] * std::sin(y1);
    // With P2 = 4, a quarter turn, (u, y) goes to (y, −u).
    y[0] = u * CosAngle + y1 * SinAngle;
    y[1] = -u * SinAngle + y1 * CosAngle;
}

} // namespace tv
