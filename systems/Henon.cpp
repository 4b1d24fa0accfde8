#include "systems/Henon.h"

#include <cmath>
#include <numbers>

#include "systems/BuiltInAxes.h"

namespace tv {

THenonSystem::THenonSystem() {
    Name = "Henon 1";
    SetDimension(2);
    Text = {" Xn+1 = -(Yn - Xn^2) * Sin(2*Pi/P1) +", "Xn*Cos(2*Pi/P1)",
            " Yn+1 = (Yn - Xn^2) * Cos(2*Pi/P1) +", "Xn*Sin(2*Pi/P1)"};
    NParam = 1;
    Params[1] = 6;
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetBuiltInAxes(*this, DrawTypes::Map, {{"x", 1, -1, 1}, {"y", 2, -1, 1}});
    SetPlottedAxes(*this, DrawTypes::Map, {1, 2});
    X[1] = 0;
    X[2] = 0;
    Iterations = 500;
    Graph->StepsForBoundaryCalc = 5000;
    Graph->EscapeRadius = 1.5L;
    RefreshAngle();
    SetDefaults();
}

void THenonSystem::RefreshAngle() {
    const long double angle = 2 * std::numbers::pi_v<long double> / Params[1];
    SinAngle = std::sin(angle);
    CosAngle = std::cos(angle);
    AngleParam_ = Params[1];
}

void THenonSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    if (!(Params[1] == AngleParam_) || !std::isfinite(SinAngle))
        RefreshAngle();
    // The point is read before the image is written: the two may share their cells.
    const long double x1 = x[0];
    const long double v = x[1] - x1 * x1;
    y[0] = -v * SinAngle + x1 * CosAngle;
    y[1] = v * CosAngle + x1 * SinAngle;
}

} // namespace tv
