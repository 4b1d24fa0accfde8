#include "systems/Mira1.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Mira1",
    .Text = {" Xn+1 = (1-p1)*Xn + Yn", " Yn+1 = p1*p2*Xn + p3*Yn - p1*Xn^3"},
    .Params = {2.68L, -0.1L, 0.9L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.5L, 1.5L}, {"y", 2, -2, 2}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 50, .EscapeRadius = 1.6L},
};

} // namespace

TMira1System::TMira1System() {
    SetBuiltInData(*this, Row);
}

void TMira1System::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = (1 - Params[1]) * x1 + y1;
    y[1] = Params[1] * Params[2] * x1 + Params[3] * y1 - Params[1] * (x1 * x1 * x1);
}

} // namespace tv
