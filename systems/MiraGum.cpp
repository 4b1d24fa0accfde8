/*
 * Supplies the defaults and the single step of a plane map built around one rational function.
 * That function is applied twice in a step, first to the old x and then to the new one.
 */
#include "systems/MiraGum.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Mira-Gumowski",
    .Text = {" Xn+1 = P2*Yn + F(Xn)", " Yn+1 = -Xn + F(Xn+1)", "", " F(X)=P1*X + (1-P1)*2X^2 / (1+X^2)"},
    .Params = {-0.1L, 1},
    .Axes = {{DrawTypes::Map, {{"x", 1, -24, 24}, {"y", 2, -18, 18}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 300, .EscapeRadius = 1},
};

} // namespace

TMiraGumowskiSystem::TMiraGumowskiSystem() {
    SetBuiltInData(*this, Row);
}

void TMiraGumowskiSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                   std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double p1 = Params[1];
    // The denominator is at least 1, so no real u divides by zero.
    const auto f = [p1](long double u) { return p1 * u + 2 * (1 - p1) * (u * u) / (1 + u * u); };
    const long double x1 = x[0], y1 = x[1];
    const long double xNext = Params[2] * y1 + f(x1);
    y[0] = xNext;
    // The order matters: −x1 is the old x, while f takes the new one. With the defaults (0, 1)
    // goes to (1, 1).
    y[1] = -x1 + f(xNext);
}

} // namespace tv
