#include "systems/Brus.h"

#include "systems/BuiltInAxes.h"

namespace tv {

TBrSystem::TBrSystem() {
    SetDimension(2);
    Text = {" x' = p1-p2*x+x^2*y-x", " y' = p2*x-x^2*y"};
    NParam = 2;
    Params[1] = 0.5L;
    Params[2] = 0;
    DrawType = DrawTypes::Traject;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Traject, {{"t", 3, 0, 20}, {"x", 1, -0.3L, 4}, {"y", 2, 0, 4}}, &T,
                   &TPrev);
    SetPlottedAxes(*this, DrawTypes::Traject, {2, 3});
    T = 0;
    X[1] = 0.5L;
    X[2] = 0;
    Method = RungeKutta4Method;
    TimeStep = 0.01L;
    IntegrFault = 0.001L;
    TimeInterval = 10;
    SetDefaults();
}

void TBrSystem::RightSide(const long double* x, long double, long double* dx) {
    const long double xxy = x[0] * x[0] * x[1];
    dx[0] = Params[1] - Params[2] * x[0] + xxy - x[0];
    dx[1] = Params[2] * x[0] - xxy;
}

} // namespace tv
