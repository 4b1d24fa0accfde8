/*
 * Iterates a quadratic map of the plane and paints how soon its orbits escape. ApplyMap,
 * EscapeIndex and DrawFractal share one step functor filled from the current Params, so a change
 * to the formula reaches all three.
 */
#include "systems/MiraJulia.h"

#include "systems/BuiltInData.h"
#include "systems/EscapeCount.h"

namespace tv {

namespace {

// Compared with x² + y², which puts the escape radius at 10.
constexpr long double MiraJuliaBound = 100;

struct MiraJuliaStep {
    long double P1, P2, P3;
    bool operator()(long double& x, long double& y) const {
        const long double nx = x * x - y * y + P1 * x + P2;
        // Here x must still be the old value. With the defaults the origin goes to (−0.22, −0.74),
        // and that point to (−0.9392, 1.4356).
        y = 2 * x * y - 2.5L * P1 * y + P3;
        x = nx;
        return true;
    }
};

const TBuiltInData MiraJuliaRow{
    .Name = "MiraJulia",
    .Text = {" Xn+1 = Xn^2 - Yn^2 +", "P1*Xn + P2", " Yn+1 = 2*Xn*Yn -", "5/2*P1*Yn + P3"},
    .Params = {1, -0.22L, -0.74L},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2.5L, 2.5L}, {"y", 2, -2.5L, 2.5L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = 56},
};

} // namespace

TMiraJuliaSystem::TMiraJuliaSystem() {
    SetBuiltInData(*this, MiraJuliaRow);
}

void TMiraJuliaSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                std::span<long double, MaxDimension> y) {
    ApplyStep(MiraJuliaStep{Params[1], Params[2], Params[3]}, x, y);
}

std::int32_t TMiraJuliaSystem::EscapeIndex(long double x, long double y, bool) const {
    return EscapeCount(MiraJuliaStep{Params[1], Params[2], Params[3]}, x, y, MiraJuliaBound, Iterations);
}

std::int16_t TMiraJuliaSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // The step is built once for the whole picture, not once per pixel, and has to outlive
    // DrawPicture because the lambda captures it by reference.
    const MiraJuliaStep step{Params[1], Params[2], Params[3]};
    const std::int32_t iterations = Iterations;
    return DrawPicture(canvas1, canvas2, [&](long double x, long double y) {
        return EscapeCount(step, x, y, MiraJuliaBound, iterations);
    });
}

} // namespace tv
