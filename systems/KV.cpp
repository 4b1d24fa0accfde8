#include "systems/KV.h"

#include "systems/BuiltInAxes.h"

namespace tv {

TKVSystem::TKVSystem() {
    SetDimension(2);
    Text = {" x' = x*(1 - x^2)/(1 + x^2)", "- P1*y*x/(1 + x^2)", " y' = y*(P2*x^2 - 1)/(x^2 + 1)"};
    NParam = 3;
    Params[1] = 2;
    Params[2] = 2;
    Params[3] = 4;
    DrawType = DrawTypes::Traject;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Traject, {{"t", 3, 0, 20}, {"x", 1, -0.4L, 4}, {"y", 2, 0, 4}}, &T,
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

void TKVSystem::RightSide(const long double* x, long double, long double* dx) {
    const long double x2 = x[0] * x[0];
    dx[0] = x[0] * (Params[3] - x2) / (1 + x2) - Params[1] * x[1] * x[0] / (1 + x2);
    dx[1] = x[1] * (Params[2] * x2 - 1) / (x2 + 1);
}

} // namespace tv
