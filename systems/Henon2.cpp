#include "systems/Henon2.h"

#include <cmath>

#include "systems/BuiltInAxes.h"

namespace tv {

THenon2System::THenon2System() {
    Name = "Henon 2";
    SetDimension(2);
    Text = {" Xn+1 = Yn + 1 + P1*Xn^2", " Yn+1 = P2*Xn"};
    NParam = 2;
    Params[1] = -1.4L;
    Params[2] = 0.3L;
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Map, {{"x", 1, -1.6L, 1.6L}, {"y", 2, -0.6L, 0.6L}});
    SetPlottedAxes(*this, DrawTypes::Map, {1, 2});
    X[1] = 0;
    X[2] = 0;
    Iterations = 500;
    Graph->StepsForBoundaryCalc = 50;
    Graph->EscapeRadius = 1.5L;
    SetDefaults();
}

void THenon2System::ApplyMap(std::span<const long double, MaxDimension> x,
                             std::span<long double, MaxDimension> y) {
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0], y1 = x[1];
    y[0] = Params[1] * (x1 * x1) + y1 + 1;
    y[1] = Params[2] * x1;
}

} // namespace tv
