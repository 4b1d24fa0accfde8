/*
 * Colours the parameter plane by how soon the orbit of zero escapes. The picture and the
 * single-point query go through the same index function, so they agree for a given iteration
 * limit. There the constant comes from the pixel, whereas ApplyMap takes it from P1 and P2.
 */
#include "systems/Mandel.h"

#include "systems/BuiltInData.h"
#include "systems/EscapeCount.h"

namespace tv {

namespace {

// Compared with |z|², so it stands for a radius of 2.
constexpr long double MandelbrotBound = 4;

const TBuiltInData MandelbrotRow{
    .Name = "Mandelbrot",
    .Text = {" Xn+1 = Xn^2 - Yn^2 + P1", " Yn+1 = 2*Xn*Yn + P2"},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"p1", 1, -2.25L, 1.3L}, {"p2", 2, -1.8L, 1.8L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = 56},
};

// For c = 1 the orbit is 1, 2, 5: |z|² = 4 at step 2 does not exceed the bound, 25 does, and the
// index is 3.
inline std::int32_t MandelbrotIndex(long double x, long double y, std::int32_t iterations) {
    return EscapeCount(SquarePlusC{x, y}, 0, 0, MandelbrotBound, iterations);
}

} // namespace

TMandelbrotSystem::TMandelbrotSystem() {
    SetBuiltInData(*this, MandelbrotRow);
}

void TMandelbrotSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                 std::span<long double, MaxDimension> y) {
    ApplyStep(SquarePlusC{Params[1], Params[2]}, x, y);
}

std::int32_t TMandelbrotSystem::EscapeIndex(long double x, long double y, bool) const {
    return MandelbrotIndex(x, y, Iterations);
}

std::int16_t TMandelbrotSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // Read once, so that one limit holds for the whole picture.
    const std::int32_t iterations = Iterations;
    return DrawPicture(canvas1, canvas2,
                       [&](long double x, long double y) { return MandelbrotIndex(x, y, iterations); });
}

} // namespace tv
