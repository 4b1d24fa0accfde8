#include "systems/Chirikov.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Chirikov",
    .Text = {" Yn+1 = Yn + P1*sin(Xn)", " Xn+1 = Xn + Yn+1"},
    .Params = {0.7L},
    .Axes = {{DrawTypes::Map, {{"x", 1, -3.1415926L, 3.1415926L}, {"y", 2, -5, 5}}}},
    .Plotted = {1, 2},
    .X = {0.5L, 0},
    .Counting = TMapCounting{.Iterations = 300},
};

} // namespace

TChirikovSystem::TChirikovSystem() {
    SetBuiltInData(*this, Row);
}

void TChirikovSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                               std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0];
    const long double y1 = x[1] + Params[1] * std::sin(x1);
    y[1] = y1;
    y[0] = x1 + y1;
}

} // namespace tv
