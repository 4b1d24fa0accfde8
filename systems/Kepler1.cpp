/*
 * Supplies the derivatives of a three-variable system in which one time-dependent factor, computed
 * once per call, acts on both the velocity and z.
 */
#include "systems/Kepler1.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

// FrequencyParam = 5 names the parameter that multiplies t in the sine of RightSide, so the two
// have to change together.
const TBuiltInData Row{
    .Name = "Kepler1",
    .Dimension = 3,
    .Text = {" x' = y", " y' = z^2/x^3 - p1/x^2 - p2*y*F_kepl", " z' = -p2*z*F_kepl", "",
             " F_kepl = p3 - (p4 + sin(p5*t))/x"},
    .Params = {1, 0, 0, 0, 1},
    .FrequencyParam = 5,
    .DrawType = DrawTypes::Traject,
    .Axes = {{DrawTypes::Traject, {{"t", 0, 0, 20}, {"x", 1, 0, 4}, {"y", 2, -2, 2}, {"z", 3, -2, 2}}},
             {DrawTypes::Map, {{"x", 1, 0, 4}, {"y", 2, -2, 2}, {"z", 3, 0.9L, 1.1L}}}},
    .Plotted = {2, 3},
    .X = {0.5L, 0, 1},
    .Counting =
        TForcedCounting{.TimeStep = 0.02L, .IntegrFault = 0.001L, .TimeInterval = 10, .Iterations = 200},
};

} // namespace

TKepler1System::TKepler1System() {
    SetBuiltInData(*this, Row);
}

void TKepler1System::RightSide(const long double* X, long double t, long double* dx) {
    const long double x = X[0], y = X[1], z = X[2];
    // The factor has no fixed sign: where P2·f is positive it shrinks y and z, where negative it
    // feeds them. It divides by x, so x must not be 0 even when P2 is 0.
    const long double f = Params[3] - (std::sin(Params[5] * t) + Params[4]) / x;
    dx[0] = y;
    dx[1] = z * z / (x * x * x) - Params[1] / (x * x) - f * (Params[2] * y);
    dx[2] = f * (-Params[2] * z);
}

TSpareItemTable TKepler1System::SpareItems() const {
    // Static storage keeps the row alive after the call returns.
    static const TSpareItem rows[] = {ReverseTimeItem};
    return {rows, TSeparators::Shown};
}

} // namespace tv
