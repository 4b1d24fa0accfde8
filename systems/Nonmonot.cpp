#include "systems/Nonmonot.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Text = {" Yn+1 = Yn + p1*p2*sin(Xn)", " Xn+1 = Xn + p1*(Yn+1)^2 + p3*Yn+1"},
    .Params = {0.4L, 1, 0},
    .Axes = {{DrawTypes::Map, {{"x", 1, -3.1415926L, 3.1415926L}, {"y", 2, -4, 4}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 1000},
};

} // namespace

TNonmonotTwistMapSystem::TNonmonotTwistMapSystem() {
    SetBuiltInData(*this, Row);
}

void TNonmonotTwistMapSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                       std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0];
    const long double y1 = x[1] + Params[1] * Params[2] * std::sin(x1);
    y[1] = y1;
    y[0] = x1 + Params[1] * (y1 * y1) + Params[3] * y1;
}

} // namespace tv
