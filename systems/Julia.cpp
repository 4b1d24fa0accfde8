/*
 * Computes four escape-time pictures of iterated complex maps and offers the same maps as plain
 * functions. Each map is a small step object that changes a point in place, and the methods of a
 * system all work from it, so the formula exists once. A drawing first opens a record through
 * StartRecord, then builds a renderer and gives it a function returning the escape count of a
 * point. Step and bound have to agree between DrawFractal and EscapeIndex of a system, or the
 * index given for a point would not fit its picture.
 */
#include "systems/Julia.h"

#include <cmath>
#include <limits>

#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "systems/BuiltInData.h"
#include "systems/EscapeCount.h"
#include "systems/EscapeTimeRenderer.h"

namespace tv {

namespace {

// One step z -> f(z) in place; false when z is a pole (the image is infinite, z is left as it was).
// The unit-level functions, ApplyMap and the renderer all go through these, so every caller gets the
// same bits.

using JuliaStep = SquarePlusC;

// This is (z + z³)/2, with fixed points 0, which attracts, and ±1, which repel. The new x waits in
// nx because the line for y still needs the old one. For z = 2 the image is 5.
struct Julia2Step {
    bool operator()(long double& x, long double& y) const {
        const long double nx = (x * x * x + x - 3 * x * y * y) / 2;
        y = (y - y * y * y + 3 * x * x * y) / 2;
        x = nx;
        return true;
    }
};

// (z² + 1)² / (4z(z² − 1)) = (z² + 1)² · conj(z) · conj(z² − 1) / (4|z|²|z² − 1|²): one real division
// per component, and a zero divisor exactly at the poles 0 and ±1.
struct JuliaXStep {
    bool operator()(long double& x, long double& y) const {
        const long double x2 = x * x;
        const long double y2 = y * y;
        const long double xy2 = 2 * x * y;  // Im z², and Im (z² ± 1)
        const long double ar = x2 - y2 + 1; // Re (z² + 1)
        const long double wr = x2 - y2 - 1; // Re (z² − 1)
        const long double nr = ar * ar - xy2 * xy2;
        const long double ni = 2 * ar * xy2;
        // Together cr and ci form the conjugate of z(z² − 1), and multiplying by it makes the
        // divisor real. For z = 2, nr = 25, cr = 6 and d = 144 give 150/144, which equals 25/24.
        const long double cr = x * wr - y * xy2;
        const long double ci = -(x * xy2 + y * wr);
        const long double d = 4 * (x2 + y2) * (wr * wr + xy2 * xy2);
        // Tested before x and y are written, which is what leaves z unchanged at a pole. The point
        // i gets here on its second step, as its image is 0.
        if (d == 0)
            return false;
        x = (nr * cr - ni * ci) / d;
        y = (nr * ci + ni * cr) / d;
        return true;
    }
};

// This is (5z − 2z³)/3, with the fixed points of Julia2Step in reversed roles: the slope is 5/3 at
// 0 and −1/3 at ±1. Here too x may be replaced only after y.
struct Julia4Step {
    bool operator()(long double& x, long double& y) const {
        const long double nx = (5 * x - 2 * x * x * x + 6 * x * y * y) / 3;
        y = (5 * y + 2 * y * y * y - 6 * x * x * y) / 3;
        x = nx;
        return true;
    }
};

// The coarse stage of "Julia3" steps off the poles' real parts before each step.
constexpr long double PoleNudge = 1e-5L;

// The step of that coarse stage.
struct NudgedJuliaXStep {
    bool operator()(long double& x, long double& y) const {
        // Only the real part is compared, so points above or below a pole move too. From z = 0 the
        // step starts at 0.00001 and lands near −25000, a finite value.
        if (x == 1 || x == -1 || x == 0)
            x += PoleNudge;
        return JuliaXStep{}(x, y);
    }
};

// The step works on by-value copies, so the caller's point stays. To iterate with the pair of
// functions, compute both components from the old point before replacing either.
template <class Step> long double ReOf(Step step, long double x, long double y) {
    return step(x, y) ? x : std::numeric_limits<long double>::infinity();
}
template <class Step> long double ImOf(Step step, long double x, long double y) {
    return step(x, y) ? y : std::numeric_limits<long double>::infinity();
}

// The bounds are compared with the squared modulus, so 100 means a distance of 10 and 4 a distance
// of 2.
constexpr long double JuliaBound = 100;
// Enough for this map: from modulus 2 on, the image has at least the modulus |z|(|z|² − 1)/2,
// which is 1.5 times as far out or more.
constexpr long double Julia2Bound = 4;
constexpr long double Julia4Bound = 100;
constexpr std::int32_t DefaultSteps = 56;

} // namespace

// ---- The maps, one component each ----

long double JuliaRe(long double cx, long double cy, long double x, long double y) {
    return ReOf(JuliaStep{cx, cy}, x, y);
}
long double JuliaIm(long double cx, long double cy, long double x, long double y) {
    return ImOf(JuliaStep{cx, cy}, x, y);
}
long double Julia2Re(long double x, long double y) {
    return ReOf(Julia2Step{}, x, y);
}
long double Julia2Im(long double x, long double y) {
    return ImOf(Julia2Step{}, x, y);
}
long double JuliaXRe(long double x, long double y) {
    return ReOf(JuliaXStep{}, x, y);
}
long double JuliaXIm(long double x, long double y) {
    return ImOf(JuliaXStep{}, x, y);
}
long double Julia4Re(long double x, long double y) {
    return ReOf(Julia4Step{}, x, y);
}
long double Julia4Im(long double x, long double y) {
    return ImOf(Julia4Step{}, x, y);
}

// ---- What the four share ----

void TJuliaFamilySystem::StartRecord(bool keepEarlier) {
    // Comes before any change, so a failure here leaves the earlier data alone.
    if (!DrawingSaver)
        throw Exception("No drawing store");
    GraphSettings.RepaintedWhileDrawing = false;
    // Has to precede AddStream, or the new record would be cleared as well.
    if (!keepEarlier)
        ClearData();
    // The writes below fix the record's layout: the colour, then, for kept pictures only, the
    // current values of plotted variables 1 and 2.
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, GraphSettings.DrawColor);
    if (keepEarlier) {
        WriteExtended(*DrawingSaver, *PlottedAxis(1).Value);
        WriteExtended(*DrawingSaver, *PlottedAxis(2).Value);
    }
}

// ---- "Julia" ----

namespace {

// The only one of the four rows with axes for orbits too; the others offer Fractal alone.
const TBuiltInData JuliaRow{
    .Name = "Julia",
    .Text = {" Xn+1 = Xn^2 - Yn^2 + P1", " Yn+1 = 2*Xn*Yn + P2"},
    .Params = {-0.22L, -0.74L},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2, 2}, {"y", 2, -2, 2}}},
             {DrawTypes::Map, {{"x", 1, -2, 2}, {"y", 2, -2, 2}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = DefaultSteps},
};

} // namespace

TJuliaSystem::TJuliaSystem() {
    SetBuiltInData(*this, JuliaRow);
}

void TJuliaSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                            std::span<long double, MaxDimension> y) {
    ApplyStep(JuliaStep{Params[1], Params[2]}, x, y);
}

std::int32_t TJuliaSystem::EscapeIndex(long double x, long double y, bool) const {
    return EscapeCount(JuliaStep{Params[1], Params[2]}, x, y, JuliaBound, Iterations);
}

std::int16_t TJuliaSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    StartRecord(false);
    // Step and count are local copies, so the whole picture is computed with the values in force
    // at its start.
    const JuliaStep step{Params[1], Params[2]};
    const std::int32_t iterations = Iterations;
    TEscapeTimeRenderer renderer(*this, canvas1, canvas2);
    renderer.Render(
        [&](long double x, long double y) { return EscapeCount(step, x, y, JuliaBound, iterations); });
    return 1;
}

// ---- "Julia2" ----

namespace {

const TBuiltInData Julia2Row{
    .Name = "Julia2",
    .Text = {" Xn+1 = (Xn+Xn^3 - 3*Xn*Yn^2)/2", " Yn+1 = (Yn-Yn^3 + 3*Yn*Xn^2)/2"},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2, 2}, {"y", 2, -2, 2}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = DefaultSteps},
};

} // namespace

TJulia2System::TJulia2System() {
    SetBuiltInData(*this, Julia2Row);
}

void TJulia2System::ApplyMap(std::span<const long double, MaxDimension> x,
                             std::span<long double, MaxDimension> y) {
    ApplyStep(Julia2Step{}, x, y);
}

std::int32_t TJulia2System::EscapeIndex(long double x, long double y, bool) const {
    return EscapeCount(Julia2Step{}, x, y, Julia2Bound, Iterations);
}

std::int16_t TJulia2System::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    StartRecord(false);
    const std::int32_t iterations = Iterations;
    TEscapeTimeRenderer renderer(*this, canvas1, canvas2);
    renderer.Render([&](long double x, long double y) {
        return EscapeCount(Julia2Step{}, x, y, Julia2Bound, iterations);
    });
    return 1;
}

// ---- "Julia3" ----

namespace {

const TBuiltInData Julia_XRow{
    .Name = "Julia3",
    .Text = {" Zn+1 = (Zn^2 + 1)^2 / (4*Zn*(Zn^2 - 1))"},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -20, 20}, {"y", 2, -20, 20}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = DefaultSteps, .EscapeRadius = 100},
};

} // namespace

TJulia_XSystem::TJulia_XSystem() {
    SetBuiltInData(*this, Julia_XRow);
}

// The coarse stage swaps in the nudged step; the bound is the editable EscapeRadius instead of a
// constant.
std::int32_t TJulia_XSystem::EscapeIndex(long double x, long double y, bool coarse) const {
    return coarse ? EscapeCount(NudgedJuliaXStep{}, x, y, EscapeRadius, Iterations)
                  : EscapeCount(JuliaXStep{}, x, y, EscapeRadius, Iterations);
}

std::int16_t TJulia_XSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    StartRecord(false);
    const std::int32_t iterations = Iterations;
    const long double bound = EscapeRadius;
    TEscapeTimeRenderer renderer(*this, canvas1, canvas2);
    renderer.Render([&](long double x, long double y, bool coarse) {
        return coarse ? EscapeCount(NudgedJuliaXStep{}, x, y, bound, iterations)
                      : EscapeCount(JuliaXStep{}, x, y, bound, iterations);
    });
    return 1;
}

std::int16_t TJulia_XSystem::EditCountParams() {
    return EditStepsAndRadius();
}

// ---- "Julia4" ----

namespace {

const TBuiltInData Julia4Row{
    .Name = "Julia4",
    .Text = {" Xn+1 = (5*Xn - 2*Xn^3 + 6*Xn*Yn^2)/3", " Yn+1 = (5*Yn + 2*Yn^3 - 6*Yn*Xn^2)/3"},
    .Offered = {DrawTypes::Fractal},
    .DrawType = DrawTypes::Fractal,
    .Axes = {{DrawTypes::Fractal, {{"x", 1, -2.25L, 2.25L}, {"y", 2, -1.2L, 1.2L}}}},
    .Plotted = {1, 2},
    .X = {0, 0},
    .Counting = TFractalCounting{.Iterations = DefaultSteps},
};

} // namespace

TJulia4System::TJulia4System() {
    SetBuiltInData(*this, Julia4Row);
}

void TJulia4System::ApplyMap(std::span<const long double, MaxDimension> x,
                             std::span<long double, MaxDimension> y) {
    ApplyStep(Julia4Step{}, x, y);
}

std::int32_t TJulia4System::EscapeIndex(long double x, long double y, bool) const {
    return EscapeCount(Julia4Step{}, x, y, Julia4Bound, Iterations);
}

// Pictures of "Julia4" pile up in the store, one record each, so each Undo takes one back.
std::int16_t TJulia4System::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // With true the store is not cleared first, and the record also holds the two plotted values.
    StartRecord(true);
    const std::int32_t iterations = Iterations;
    TEscapeTimeRenderer renderer(*this, canvas1, canvas2);
    renderer.Render([&](long double x, long double y) {
        return EscapeCount(Julia4Step{}, x, y, Julia4Bound, iterations);
    });
    return 1;
}

} // namespace tv
