/*
 * Iterates a polynomial map of three coordinates that has no parameters, so the start point alone
 * decides the orbit.
 */
#include "systems/Meiss.h"

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Dimension = 3,
    .Text = {" Xn+1 = -Yn + 2*Xn*Zn", " Yn+1 = Zn", " Zn+1 = -Xn - 2*Yn*Zn + 4*Xn*Zn^2"},
    .WindowDim = 3,
    .Axes = {{DrawTypes::Map, {{"X", 1, -1, 1}, {"Y", 2, -1, 1}, {"Z", 3, -1, 1}}}},
    .Plotted = {1, 2, 3},
    .X = {0, 0, 0},
    .Counting = TMapCounting{.Iterations = 300},
};

} // namespace

TMeissGomezSystem::TMeissGomezSystem() {
    SetBuiltInData(*this, Row);
}

void TMeissGomezSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                 std::span<long double, MaxDimension> y) {
    // Copies first: the image may be written over the point itself.
    const long double x1 = x[0], x2 = x[1], x3 = x[2];
    y[0] = 2 * x1 * x3 - x2;
    y[1] = x3;
    // Equals 2·x3·y[0] - x1, written out in the old coordinates. The point (1, 2, 3) goes to (4,
    // 3, 23): -1 - 12 + 36 = 23, and likewise 2·3·4 - 1.
    y[2] = -x1 - 2 * x2 * x3 + 4 * x1 * (x3 * x3);
}

} // namespace tv
