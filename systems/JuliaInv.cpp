#include "systems/JuliaInv.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Julia inverse",
    .Dimension = 2,
    .Text = {" Xn+1 = +- Sqrt((Xn-P1+", "       + Sqrt((Xn-P1)^2", "       + (Yn-P2)^2))/2)",
             " Yn+1 = (Yn-P2)/(2*Xn+1)"},
    .Params = {0, 1},
    .WindowDim = 2,
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.5L, 1.5L}, {"y", 2, -2, 2}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TMapCounting{.Iterations = 1},
};

} // namespace

TJuliaInvSystem::TJuliaInvSystem() {
    SetBuiltInData(*this, Row);
}

void TJuliaInvSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                               std::span<long double, MaxAmbigValues> y) {
    const long double a = x[0] - Params[1];
    const long double b = x[1] - Params[2];
    const long double r = std::sqrt(a * a + b * b);
    const long double u = std::sqrt((r + a) / 2);
    y[0] = u;
    y[1] = b / (2 * u);
    y[2] = -u;
    y[3] = b / (2 * y[2]);
}

} // namespace tv
