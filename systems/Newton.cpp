/*
 * Runs Newton's iteration for z^p = 1 and measures how many steps a start point needs to reach a
 * root. TNewtonCount tabulates the roots once and then repeats NewtonPolarStep. DrawFractal gives
 * one counter to the renderer for all pixels, while EscapeIndex builds one for a single point.
 * ApplyMap makes one step, with shortcuts for two exponents.
 */
#include "systems/Newton.h"

#include <cmath>
#include <numbers>

#include "core/DrawingLoop.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "systems/BuiltInData.h"

namespace tv {

namespace {

constexpr long double RootTolerance = 0.0005L;
// Start points this close to the origin, where the step divides by zero, are not iterated.
constexpr long double OriginTolerance = 1e-6L;

const TBuiltInData NewtonRow{
    .Name = "Newton",
    // The numerator as the step computes it: ((P1 − 1)·z^P1 + 1)/(P1·z^(P1 − 1)).
    .Text = {"Zn+1 = [(P1-1)*Zn^P1 + 1]", "      /[P1*Zn^(P1-1)]"},
    .Params = {3},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2, 2}, {"y", 2, -2, 2}}},
             {DrawTypes::Map, {{"x", 1, -2, 2}, {"y", 2, -2, 2}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = 55},
};

} // namespace

// atan yields only (−π/2, π/2), so the other quadrants are shifted: (−1, 1) gives −π/4 + π = 3π/4.
// The last line is reached only with x = 0, where y / x would divide by zero.
long double PolarAngle(long double x, long double y) {
    constexpr long double pi = std::numbers::pi_v<long double>;
    if (x > 0 && y > 0)
        return std::atan(y / x);
    if (x < 0 && y != 0)
        return std::atan(y / x) + pi;
    if (x > 0 && y < 0)
        return std::atan(y / x) + 2 * pi;
    if (y == 0)
        return x < 0 ? pi : 0;
    return y > 0 ? pi / 2 : -pi / 2;
}

// Since 1/z^(p−1) equals conj(z)^(p−1)/r^(2(p−1)), the step uses psi, the angle of the conjugate,
// and q = r^(2(p−1)). For p = 3 and z = 2, q = 16, rp = 4 and d = 48, so the new x is 68/48 ≈
// 1.4167. The origin must be kept out: log(0) is not finite.
void NewtonPolarStep(long double p, long double& x, long double& y) {
    const long double r = std::sqrt(x * x + y * y);
    const long double theta = PolarAngle(x, y);
    const long double psi = PolarAngle(x, -y);
    const long double q = std::exp((p - 1) * std::log(r * r));
    const long double rp = std::exp((p - 1) * std::log(r));
    const long double d = p * q;
    const long double nx = ((p - 1) * q * r * std::cos(theta) + rp * std::cos((p - 1) * psi)) / d;
    y = ((p - 1) * q * r * std::sin(theta) + rp * std::sin((p - 1) * psi)) / d;
    x = nx;
}

TNewtonCount::TNewtonCount(long double p, std::int32_t iterations) : p_(p), iterations_(iterations) {
    // Only the root table uses the rounded exponent; the step keeps p itself. For p = 3.4 the
    // targets are the three cube roots of unity.
    const std::int64_t n = Round(p);
    // The roots are a table of 50.
    if (n > MaxNewtonRoots)
        throw ERangeError();
    constexpr long double pi = std::numbers::pi_v<long double>;
    for (std::int64_t k = 0; k < n; ++k) {
        const long double angle = 2 * pi * static_cast<long double>(k) / static_cast<long double>(n);
        rootX_.push_back(std::cos(angle));
        rootY_.push_back(std::sin(angle));
    }
}

// The test comes before the step, so m counts the steps already made. For p = 3, the start (2, 0)
// passes 1.4167, 1.1105 and 1.0106 and returns 4 at about 1.0001. A result of 0 also stands for a
// start already at a root.
std::int32_t TNewtonCount::operator()(long double x, long double y) const {
    if (std::abs(x) <= OriginTolerance && std::abs(y) <= OriginTolerance)
        return 0;
    const std::size_t roots = rootX_.size();
    std::int64_t m = 0;
    do {
        for (std::size_t k = 0; k < roots; ++k) {
            const long double dx = x - rootX_[k];
            const long double dy = y - rootY_[k];
            if (std::sqrt(dx * dx + dy * dy) <= RootTolerance)
                return static_cast<std::int32_t>(m); // m <= iterations here
        }
        NewtonPolarStep(p_, x, y);
        ++m;
        // The mask acts as a remainder only while LongLoopCheckSteps is a power of two.
        if ((m & (LongLoopCheckSteps - 1)) == 0) [[unlikely]]
            LongLoopCheckpoint();
    } while (m <= iterations_);
    return 0;
}

TNewtonSystem::TNewtonSystem() {
    SetBuiltInData(*this, NewtonRow);
}

void TNewtonSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                             std::span<long double, MaxDimension> y) {
    const long double p = Params[1];
    const long double x1 = x[0], x2 = x[1];
    const long double r2 = x1 * x1 + x2 * x2;
    // The closed forms expand conj(z)²/(3r⁴) and conj(z)³/(4r⁶), avoiding logarithms and angles.
    // The comparison is exact, so 3.001 takes the polar branch.
    if (p == 3) {
        const long double r4 = r2 * r2;
        y[0] = (x1 * x1 - x2 * x2) / (3 * r4) + (2.0L / 3) * x1;
        y[1] = (1 - x1 / r4) * (2.0L / 3) * x2;
    } else if (p == 4) {
        const long double r6 = r2 * r2 * r2;
        y[0] = (x1 * x1 * x1 - 3 * x1 * x2 * x2) / (4 * r6) + 0.75L * x1;
        y[1] = 0.75L * x2 - (3 * x1 * x1 * x2 - x2 * x2 * x2) / (4 * r6);
    } else {
        long double u = x1, v = x2;
        NewtonPolarStep(p, u, v);
        y[0] = u;
        y[1] = v;
    }
}

std::int32_t TNewtonSystem::EscapeIndex(long double x, long double y, bool) const {
    return TNewtonCount(Params[1], Iterations)(x, y);
}

std::int16_t TNewtonSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // The roots first: an exponent with too many of them paints nothing.
    const TNewtonCount count(Params[1], Iterations);
    // The renderer leaves its last pixel in the state; this picture keeps the state it was given.
    struct StateKeeper {
        long double& x1;
        long double& x2;
        long double saved1 = x1, saved2 = x2;
        // Runs on an exception too, so the state is restored however DrawPicture ends.
        ~StateKeeper() {
            x1 = saved1;
            x2 = saved2;
        }
    } keep{X[1], X[2]};
    return DrawPicture(canvas1, canvas2, count);
}

} // namespace tv
