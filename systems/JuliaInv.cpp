/*
 * Inverts the squaring map in two steps: ApplyMap takes the constant off the point, then
 * InverseJuliaImages takes both square roots of the difference. The root routine gets the number
 * of coordinates from the length of d, which lets it serve points of more than two coordinates.
 */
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

// d needs at least one entry, and 2n values must fit in y.
void InverseJuliaImages(std::span<const long double> d, std::span<long double, MaxAmbigValues> y) {
    const std::size_t n = d.size();
    long double squares = 0;
    for (const long double v : d)
        squares += v * v;
    // For d = (3, 4) the length is 5 and u = √((5 + 3)/2) = 2, so the images are (2, 1) and (-2,
    // -1).
    const long double u = std::sqrt((std::sqrt(squares) + d[0]) / 2);
    y[0] = u;
    y[n] = -u;
    for (std::size_t k = 1; k < n; ++k) {
        y[k] = d[k] / (2 * u);
        // y[n] already holds -u, so this quotient is the negative of y[k].
        y[n + k] = d[k] / (2 * y[n]);
    }
}

TJuliaInvSystem::TJuliaInvSystem() {
    SetBuiltInData(*this, Row);
}

void TJuliaInvSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                               std::span<long double, MaxAmbigValues> y) {
    const long double d[] = {x[0] - Params[1], x[1] - Params[2]};
    InverseJuliaImages(d, y);
}

} // namespace tv
