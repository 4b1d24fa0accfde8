#include "systems/HamTorus.h"

#include <cmath>

#include "core/IntegrateMethod.h"
#include "systems/BuiltInAxes.h"

namespace tv {

THamiltonTorusSystem::THamiltonTorusSystem() {
    Name = "Torus";
    SetDimension(2);
    Text = {" x' = -sin(y)*(1 + P1*cos(P2*t))", " y' = sin(x)*(1 - P1*cos(P2*t))"};
    NParam = 2;
    Params[1] = 0.5L;
    Params[2] = 3.142L;
    SetFrequencyParam(2);
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Traject,
                   {{"t", 3, 0, 20}, {"x", 1, -3.14159L, 3.14159L}, {"y", 2, -3.14159L, 3.14159L}}, &T,
                   &TPrev);
    SetBuiltInAxes(*this, DrawTypes::Map, {{"x", 1, -3.14159L, 3.14159L}, {"y", 2, -3.14159L, 3.14159L}});
    SetPlottedAxes(*this, DrawTypes::Map, {1, 2});
    T = 0;
    X[1] = 0.5L;
    X[2] = 0;
    Method = RungeKutta4Method;
    TimeStep = 0.01L;
    IntegrFault = 0.001L;
    Iterations = 100;
    TimeInterval = 10;
    SetDefaults();
}

void THamiltonTorusSystem::RightSide(const long double* x, long double t, long double* dx) {
    const long double modulation = Params[1] * std::cos(Params[2] * t);
    dx[0] = -std::sin(x[1]) * (1 + modulation);
    dx[1] = std::sin(x[0]) * (1 - modulation);
}

} // namespace tv
