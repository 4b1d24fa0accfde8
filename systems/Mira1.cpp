#include "systems/Mira1.h"

#include <cmath>

#include "systems/BuiltInAxes.h"

namespace tv {

TMira1System::TMira1System() {
    Name = "Mira1";
    SetDimension(2);
    Text = {" Xn+1 = (1-p1)*Xn + Yn", " Yn+1 = p1*p2*Xn + p3*Yn - p1*Xn^3"};
    NParam = 3;
    Params[1] = 2.68L;
    Params[2] = -0.1L;
    Params[3] = 0.9L;
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Map, {{"x", 1, -1.5L, 1.5L}, {"y", 2, -2, 2}});
    SetPlottedAxes(*this, DrawTypes::Map, {1, 2});
    X[1] = 0;
    X[2] = 0;
    Iterations = 500;
    Graph->StepsForBoundaryCalc = 50;
    Graph->EscapeRadius = 1.6L;
    SetDefaults();
}

void TMira1System::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = (1 - Params[1]) * x1 + y1;
    y[1] = Params[1] * Params[2] * x1 + Params[3] * y1 - Params[1] * (x1 * x1 * x1);
}

} // namespace tv
