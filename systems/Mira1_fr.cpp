/*
 * Iterates a cubic map of the plane and paints how soon its orbits escape. A single step functor,
 * built from the current Params, holds the formula, so ApplyMap, EscapeIndex and DrawFractal
 * cannot drift apart.
 */
#include "systems/Mira1_fr.h"

#include "systems/BuiltInData.h"
#include "systems/EscapeCount.h"

namespace tv {

namespace {

// The bound is on x² + y², so an orbit escapes beyond the radius 10.
constexpr long double Mira1Bound = 100;

// Both components from the old point.
struct Mira1Step {
    long double P1, P2, P3;
    bool operator()(long double& x, long double& y) const {
        const long double nx = (1 - P1) * x + y;
        // This line still needs the old x, so nx is stored only afterwards. With the default
        // parameters (1, 0) goes to (−1.68, −2.948).
        y = P1 * P2 * x + P3 * y - P1 * (x * x * x);
        x = nx;
        return true;
    }
};

const TBuiltInData Mira1FractalRow{
    .Name = "Mira1_fr",
    .Text = {" Xn+1 = (1-P1)*Xn + Yn ", " Yn+1 = P1*P2*Xn + P3*Yn - P1*Xn^3"},
    .Params = {2.68L, -0.1L, 0.9L},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2, 2}, {"y", 2, -3, 3}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = 56},
};

} // namespace

TMira1_frSystem::TMira1_frSystem() {
    SetBuiltInData(*this, Mira1FractalRow);
}

void TMira1_frSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                               std::span<long double, MaxDimension> y) {
    ApplyStep(Mira1Step{Params[1], Params[2], Params[3]}, x, y);
}

std::int32_t TMira1_frSystem::EscapeIndex(long double x, long double y, bool) const {
    return EscapeCount(Mira1Step{Params[1], Params[2], Params[3]}, x, y, Mira1Bound, Iterations);
}

std::int16_t TMira1_frSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // Parameters and iteration limit are read once, so all pixels share them. The lambda refers to
    // these locals, which must live until DrawPicture returns.
    const Mira1Step step{Params[1], Params[2], Params[3]};
    const std::int32_t iterations = Iterations;
    return DrawPicture(canvas1, canvas2, [&](long double x, long double y) {
        return EscapeCount(step, x, y, Mira1Bound, iterations);
    });
}

} // namespace tv
