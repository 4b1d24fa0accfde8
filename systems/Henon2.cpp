#include "systems/Henon2.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Henon 2",
    .Text = {" Xn+1 = Yn + 1 + P1*Xn^2", " Yn+1 = P2*Xn"},
    .Params = {-1.4L, 0.3L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.6L, 1.6L}, {"y", 2, -0.6L, 0.6L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 500},
    .Basin = TBasinSettings{.StepsForBoundaryCalc = 50, .EscapeRadius = 1.5L},
};

} // namespace

THenon2System::THenon2System() {
    SetBuiltInData(*this, Row);
}

void THenon2System::ApplyMap(std::span<const long double, MaxDimension> x,
                             std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = Params[1] * (x1 * x1) + y1 + 1;
    y[1] = Params[2] * x1;
}

} // namespace tv
