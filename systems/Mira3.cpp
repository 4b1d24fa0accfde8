/*
 * Supplies the defaults and the single step of a quadratic map of the plane. The constructor loads
 * the row, and ApplyMap reads its parameters from Params at each step.
 */
#include "systems/Mira3.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Mira3",
    .Text = {" Xn+1 = Xn^2 - Yn^2 +", "       P1*Xn + P2", " Yn+1 = 2*Xn*Yn -", "       5*P1*Yn/2"},
    .Params = {-0.95126L, -0.8788L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.3L, 1.3L}, {"y", 2, -1.5L, 1.5L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 300, .EscapeRadius = 1},
};

} // namespace

TMira3System::TMira3System() {
    SetBuiltInData(*this, Row);
}

void TMira3System::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = x1 * x1 - y1 * y1 + Params[1] * x1 + Params[2];
    // Both terms carry the factor y1, so the x axis maps into itself. With the defaults the origin
    // goes to (−0.8788, 0) and its orbit stays on the axis.
    y[1] = 2 * x1 * y1 - 5 * Params[1] * y1 / 2;
}

} // namespace tv
