#include "systems/Lorenz.h"

#include "systems/BuiltInAxes.h"

namespace tv {

TLorenzSystem::TLorenzSystem() {
    SetDimension(3);
    Text = {" x1' = - p1*(x1 - x2)", " x2' = - x1*x3 - x2 + p2*x1", " x3' = - p3*x3 + x2*x1"};
    NParam = 3;
    Params[1] = 10;
    Params[2] = 28;
    Params[3] = 2.6L;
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
    TimeInterval = 5;
    SetDefaults();
}

void TLorenzSystem::RightSide(const long double* x, long double, long double* dx) {
    dx[0] = -Params[1] * (x[0] - x[1]);
    dx[1] = -x[0] * x[2] - x[1] + Params[2] * x[0];
    dx[2] = -Params[3] * x[2] + x[1] * x[0];
}

} // namespace tv
