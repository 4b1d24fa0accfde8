#include "systems/Julia3D.h"

#include <cfenv>
#include <cmath>
#include <limits>

#include "systems/BuiltInData.h"

namespace tv {

namespace {

struct Image {
    long double X, Y, V;
};

// The one step every caller goes through, so the map, the orbits and the voxels get the same bits.
inline Image Step(long double x, long double y, long double v, long double p1, long double p2,
                  long double p3) {
    return {x * x - y * y - v * v + p1, 2 * x * y + p2, 2 * x * v + p3};
}

const TBuiltInData Julia3DRow{
    .Name = "Julia 3D",
    .Dimension = 3,
    .Text = {" Xn+1 = Xn^2 - Yn^2 - Vn^2 + P1", " Yn+1 = 2*Xn*Yn + P2", " Vn+1 = 2*Xn*Vn + P3"},
    .Params = {0.1L, 0.5L, 0.2L},
    .DrawType = DrawTypes::Fractal,
    .WindowDim = 3,
    .Axes = {{DrawTypes::Fractal, {{"X", 1, -1.5L, 1.5L}, {"Y", 2, -1, 1}, {"V", 3, -1.5L, 1.5L}}},
             {DrawTypes::Map, {{"X", 1, -2, 2}, {"Y", 2, -2, 2}, {"V", 3, -2, 2}}}},
    .Plotted = {1, 2, 3},
    .X = {0, 0, 0},
    .Counting = TFractalCounting{.Iterations = 50, .EscapeRadius = 10},
};

} // namespace

void QuadraticMap3D(std::span<const long double, TSystem::MaxDimension> x,
                    std::span<long double, TSystem::MaxDimension> y,
                    const std::array<long double, TSystem::MaxParams + 1>& p) {
    const Image image = Step(x[0], x[1], x[2], p[1], p[2], p[3]);
    y[0] = image.X;
    y[1] = image.Y;
    y[2] = image.V;
}

std::uint8_t QuadraticOrbitStays(std::span<long double, TSystem::MaxDimension + 1> x,
                                 const std::array<long double, TSystem::MaxParams + 1>& p,
                                 std::int32_t iterations, long double radius) {
    // The map only multiplies and adds, so from a finite point the one fault it can raise is an
    // overflow, and an overflow anywhere in a step leaves its norm infinite or not a number. Testing
    // the norm costs nothing; saving and restoring the fault flags around every voxel would cost a
    // third of the scan.
    const int before = std::fetestexcept(FE_OVERFLOW | FE_INVALID);
    long double x1 = x[1], x2 = x[2], x3 = x[3];
    std::uint8_t result = 1;
    for (std::int32_t n = 1; n <= iterations; ++n) {
        const Image image = Step(x1, x2, x3, p[1], p[2], p[3]);
        const long double norm = std::sqrt(image.X * image.X + image.Y * image.Y + image.V * image.V);
        if (!(norm <= radius) || norm == std::numeric_limits<long double>::infinity()) [[unlikely]] {
            result = 0;
            // An overflow is an escape, not a fault: the caller's flags stay as they were.
            const int raised = std::fetestexcept(FE_OVERFLOW | FE_INVALID) & ~before;
            if (raised)
                std::feclearexcept(raised);
            break;
        }
        x1 = image.X;
        x2 = image.Y;
        x3 = image.V;
    }
    x[1] = x1;
    x[2] = x2;
    x[3] = x3;
    return result;
}

TJulia3DSystem::TJulia3DSystem() {
    SetBuiltInData(*this, Julia3DRow);
}

void TJulia3DSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                              std::span<long double, MaxDimension> y) {
    QuadraticMap3D(x, y, Params);
}

std::uint8_t TJulia3DSystem::PointInSet() {
    return QuadraticOrbitStays(X, Params, Iterations, EscapeRadius);
}

} // namespace tv
