#include "systems/Roessler.h"

#include "systems/BuiltInAxes.h"

namespace tv {

TRoesslerSystem::TRoesslerSystem() {
    SetDimension(3);
    Text = {" x1' = - (x2 + x3)", " x2' = x1 + 1/5*x2", " x3' = 1/5 + x3*(x1 - p1)"};
    NParam = 1;
    Params[1] = 5.7L;
    DrawType = DrawTypes::Traject;
    WindowDim = 3;
    SetBuiltInAxes(*this, DrawTypes::Traject,
                   {{"t", 0, 0, 20}, {"x1", 1, -30, 30}, {"x2", 2, -30, 30}, {"x3", 3, -10, 50}}, &T, &TPrev);
    SetPlottedAxes(*this, DrawTypes::Traject, {2, 3, 4});
    T = 0;
    X[1] = 10;
    X[2] = 0;
    X[3] = 0;
    Method = RungeKutta4Method;
    TimeStep = 0.01L;
    IntegrFault = 0.001L;
    TimeInterval = 10;
    SetDefaults();
}

void TRoesslerSystem::RightSide(const long double* x, long double, long double* dx) {
    dx[0] = -(x[1] + x[2]);
    dx[1] = x[0] + 0.2L * x[1];
    dx[2] = 0.2L + x[2] * (x[0] - Params[1]);
}

} // namespace tv
