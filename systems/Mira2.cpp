#include "systems/Mira2.h"

#include <cmath>

#include "systems/BuiltInAxes.h"

namespace tv {

TMira2System::TMira2System() {
    Name = "Mira2";
    SetDimension(2);
    Text = {" Xn+1 = p1*Xn + Yn", " Yn+1 = p2 + Xn^2"};
    NParam = 2;
    Params[1] = 1;
    Params[2] = -0.5952L;
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Map, {{"x", 1, -1.6L, 1.2L}, {"y", 2, -0.8L, 1.6L}});
    SetPlottedAxes(*this, DrawTypes::Map, {1, 2});
    X[1] = 0;
    X[2] = 0;
    Iterations = 500;
    Graph->StepsForBoundaryCalc = 300;
    Graph->EscapeRadius = 2;
    SetDefaults();
}

void TMira2System::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = Params[1] * x1 + y1;
    y[1] = x1 * x1 + Params[2];
}

} // namespace tv
