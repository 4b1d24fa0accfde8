#include "systems/Cathala.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Cathala",
    .Text = {" Xn+1 = p1*Xn + Yn", " Yn+1 = p2 + Xn^2"},
    .Params = {0.7L, -0.82L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.6L, 1}, {"y", 2, -1, 1.5L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 1000},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 500, .EscapeRadius = 2},
};

} // namespace

TCathalaSystem::TCathalaSystem() {
    SetBuiltInData(*this, Row);
}

void TCathalaSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                              std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = Params[1] * x1 + y1;
    y[1] = x1 * x1 + Params[2];
}

} // namespace tv
