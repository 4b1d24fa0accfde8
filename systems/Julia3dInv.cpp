/*
 * Finds the two preimages of a point by handing its offset from the parameters to the root formula
 * shared with the planar inverse map. The constructor loads the default settings from the row.
 */
#include "systems/Julia3dInv.h"

#include "systems/BuiltInData.h"
#include "systems/JuliaInv.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Name = "Julia 3D inverse",
    .Dimension = 3,
    .Text = {" Xn+1 = +- Sqrt((Xn-P1+", "      + Sqrt((Xn-P1)^2", "      + (Yn-P2)^2)+Rn-P3)^2)/2)",
             " Yn+1 = (Yn-P2)/(2*Xn+1)", " Rn+1 = (Rn-P3)/(2*Xn+1)"},
    .Params = {-0.2L, -0.8L, 0.2L},
    .WindowDim = 2,
    .Axes = {{DrawTypes::Map, {{"x", 1, -1.5L, 1.5L}, {"y", 2, -2, 2}, {"r", 3, -2, 2}}}},
    .Plotted = {1, 2, 3},
    .X = {0, 0, 0},
    .Counting = TMapCounting{.Iterations = 1},
};

} // namespace

TJulia3dInvSystem::TJulia3dInvSystem() {
    SetBuiltInData(*this, Row);
}

void TJulia3dInvSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                 std::span<long double, MaxAmbigValues> y) {
    // Three entries make InverseJuliaImages write y[0..2] and y[3..5]. The default start (0, 0, 0)
    // gives d = (0.2, 0.8, -0.2).
    const long double d[] = {x[0] - Params[1], x[1] - Params[2], x[2] - Params[3]};
    InverseJuliaImages(d, y);
}

} // namespace tv
