#include "systems/Mira2.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Mira2",
    .Text = {" Xn+1 = p1*Xn + Yn", " Yn+1 = p2 + Xn^2"},
    .Params = {1, -0.5952L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.6L, 1.2L}, {"y", 2, -0.8L, 1.6L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 300, .EscapeRadius = 2},
};

} // namespace

TMira2System::TMira2System() {
    SetBuiltInData(*this, Row);
}

void TMira2System::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = Params[1] * x1 + y1;
    y[1] = x1 * x1 + Params[2];
}

} // namespace tv
