/*
 * Fills the system from one constant table at construction and computes three derivatives from the
 * current Params; time does not enter them.
 */
#include "systems/Chua.h"

#include <cmath>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

const TBuiltInData Row{
    .Dimension = 3,
    .Text = {" x1' = p1*(x2 - p4*x1 -", "(p3-p4)*[|x1+1| - |x1-1|])", " x2' = x1 - x2 + x3", " x3' = -p2*x2"},
    .Params = {9.85L, 14.3L, -0.14L, 0.28L},
    .DrawType = DrawTypes::Traject,
    .WindowDim = 3,
    .Axes = {{DrawTypes::Traject, {{"t", 0, 0, 20}, {"x1", 1, -3, 3}, {"x2", 2, -3, 3}, {"x3", 3, -3, 3}}}},
    .Plotted = {2, 3, 4},
    .X = {1, 0, 0},
    .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 5},
};

} // namespace

TChuaSystem::TChuaSystem() {
    SetBuiltInData(*this, Row);
}

void TChuaSystem::RightSide(const long double* x, long double, long double* dx) {
    // This is 2·x1 for |x1| ≤ 1 and ±2 beyond, which gives slope P3 inside and P4 outside. At the
    // default start (1, 0, 0) it is 2, so dx[0] = 9.85·(−0.28 + 0.42) = 1.379.
    const long double diode = std::fabs(x[0] + 1) - std::fabs(x[0] - 1);
    dx[0] = Params[1] * (x[1] - Params[4] * x[0] - 0.5L * (Params[3] - Params[4]) * diode);
    dx[1] = x[0] - x[1] + x[2];
    dx[2] = -Params[2] * x[1];
}

} // namespace tv
