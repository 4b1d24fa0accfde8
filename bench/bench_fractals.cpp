// Newton, Mandelbrot and the voxel scan.
//   BM_MandelbrotPicture: a whole 800 x 600 picture of "Mandelbrot" (coarse passes and fine stage,
//   painted on both canvases through the palette) against a hand-written escape loop over the same
//   pixels in the same 80-bit arithmetic that only stores the indexes; ratio = ours / reference (goal
//   <= 1.2). The argument is the number of steps. ratio_unpainted: the same picture computed without
//   canvases against the same reference, the renderer's cost without the pixels written. ratio_median
//   and ratio_best: the same comparison, less moved by a busy machine (PairedTimes.h).
//   BM_NewtonPicture: the same for "Newton" at its 55 steps, the reference stepping in polar form.
//   BM_MandelbrotFirstCoarsePass: Draw until the first rough picture stands (goal < 50 ms).
//   BM_Julia3DScan: the boundary scan of "Julia 3D" in a 300 x 200 oblique view against a loop that
//   classifies every voxel of the same grid with PointInSet and does nothing else (goal <= 1.2).
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

#include "bench/EscapeTimeBench.h"
#include "bench/PairedTimes.h"
#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/TvLog.h"
#include "platform/ImageCanvas.h"
#include "platform/ScreenCanvas.h"
#include "systems/Julia3D.h"
#include "systems/Mandel.h"
#include "systems/Newton.h"

namespace {

using tv::bench::Clock;
using tv::bench::Seconds;

// Puts the plot rectangle over the whole canvas, so width times height is also the number of plot
// pixels. The saver and the colour cycler are created only when absent, so later benchmarks in the
// same process reuse them, while GraphSettings is replaced on every call.
void SetUpPicture(int width, int height) {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, width, height,
                                           tv::TRect{0, 0, width, height}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
    if (!tv::ColorCycler)
        tv::ColorCycler = std::make_unique<tv::TColorCycler>();
}

// The screen canvas refers to back, so back has to stay declared before screen: members are built
// in declaration order. The update callback is empty, so update requests do no work here.
struct Canvases {
    Canvases(int width, int height) : back(width, height), picture(width, height) {}
    tv::ImageCanvas back;
    tv::ScreenCanvas screen{back, tv::ScreenCanvas::UpdateRequest([](const tv::TRect&) {})};
    tv::ImageCanvas picture;
};

// Every fine pixel of the plot through `index(x, y)`, the indexes into a byte buffer.
template <class Index>
double ReferenceLoop(const tv::TSystem& s, std::vector<std::uint8_t>& out, Index index) {
    // The caller's buffer must hold one byte per plot pixel, as nothing checks k against its size.
    // For an 800 x 600 plot at the origin, 600 rows of columns 1 to 800 write 480000 bytes.
    const tv::TRect plot = tv::GraphSettings.PlotRect;
    const tv::TAxis& a1 = *s.CurAxis[1];
    const tv::TAxis& a2 = *s.CurAxis[2];
    const long double inv1 = s.InvScale[1], inv2 = s.InvScale[2];
    const auto start = Clock::now();
    std::size_t k = 0;
    for (int row = plot.Top; row < plot.Bottom; ++row) {
        const long double y = a2.Max - static_cast<long double>(row - plot.Top) * inv2;
        // Columns run from Left + 1 to Right inclusive, while rows run from Top to Bottom
        // exclusive. The cast to a byte keeps an index modulo 256, so an escape at step 300 is
        // stored as 44.
        for (int col = plot.Left + 1; col <= plot.Right; ++col)
            out[k++] = static_cast<std::uint8_t>(
                index(static_cast<long double>(col - plot.Left) * inv1 + a1.Min, y));
    }
    // The indexes are never read, so the buffer is passed to the optimiser barrier to keep the
    // loop's work from being dropped.
    benchmark::DoNotOptimize(out.data());
    return Seconds(start);
}

std::int32_t BareMandelbrot(long double cx, long double cy, std::int32_t iterations) {
    long double x = 0, y = 0;
    for (std::int32_t n = 1; n <= iterations; ++n) {
        const long double nx = x * x - y * y + cx;
        // Needs the old x, which is why the new one waits in nx until y is done.
        y = 2 * x * y + cy;
        x = nx;
        // The test follows the step and is strict. With cx = 1, cy = 0 the values are 1, 2, 5: the
        // square 4 does not count as escaped, 25 does, and the result is 3. With a limit of 3 the
        // same point gives 0, since an escape on the last step counts as none.
        if (x * x + y * y > 4)
            return n < iterations ? n : 0;
    }
    return 0;
}

// Angle of (x, y) by quadrant, running from 0 to 2 pi except on the negative y axis, which gives
// -pi / 2. For (-1, -1) it is atan(1) + pi = 5 pi / 4. The axis x = 0 has its own branch because y
// / x would divide by zero.
long double BareAngle(long double x, long double y) {
    constexpr long double pi = std::numbers::pi_v<long double>;
    if (x > 0)
        return y >= 0 ? std::atan(y / x) : std::atan(y / x) + 2 * pi;
    if (x < 0)
        return y != 0 ? std::atan(y / x) + pi : pi;
    return y > 0 ? pi / 2 : y < 0 ? -pi / 2 : 0;
}

std::int32_t BareNewton(long double x, long double y, long double p, std::int32_t iterations,
                        const std::vector<long double>& rx, const std::vector<long double>& ry) {
    // At the origin the logarithm of r is minus infinity and, for p above 1, the divisor p * q is
    // zero, so such starting points leave with index 0.
    if (std::abs(x) <= 1e-6L && std::abs(y) <= 1e-6L)
        return 0;
    std::int32_t m = 0;
    do {
        // Roots are tested before stepping, so m is the number of steps taken and a start within
        // 0.0005 of a root gives 0, the same index as no convergence. With 55 iterations the tests
        // run for m = 0 to 55.
        for (std::size_t k = 0; k < rx.size(); ++k)
            if (std::sqrt((x - rx[k]) * (x - rx[k]) + (y - ry[k]) * (y - ry[k])) <= 0.0005L)
                return m;
        const long double r = std::sqrt(x * x + y * y);
        const long double t = BareAngle(x, y), psi = BareAngle(x, -y);
        // Newton's step for z^p - 1 is ((p - 1) z + z^(1 - p)) / p. The negative power is written
        // as the conjugate's power over q = r^(2(p - 1)), hence the angle psi of (x, -y). For p =
        // 3 and z = 2: q = 16, rp = 4, and nx = (64 + 4) / 48 = 1.41667, equal to 2 - 7 / 12.
        const long double q = std::exp((p - 1) * std::log(r * r));
        const long double rp = std::exp((p - 1) * std::log(r));
        const long double nx = ((p - 1) * q * r * std::cos(t) + rp * std::cos((p - 1) * psi)) / (p * q);
        y = ((p - 1) * q * r * std::sin(t) + rp * std::sin((p - 1) * psi)) / (p * q);
        x = nx;
        ++m;
    } while (m <= iterations);
    return 0;
}

template <class System, class Reference>
void RunPicture(benchmark::State& state, System& s, int width, int height, Reference reference,
                const char* label) {
    SetUpPicture(width, height);
    // The reference loop combines InvScale with the plot rectangle, so the scale is set after the
    // rectangle and before either side is timed.
    s.SetScale();
    Canvases c(width, height);
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(width) * height);
    tv::bench::TPairedTimes times;
    // Each round times the painted picture, the reference and the unpainted picture back to back,
    // so the three times of one round are taken under similar machine load. The reference returns
    // its own time, which leaves its preparation out.
    for (auto _ : state) {
        auto start = Clock::now();
        s.Draw(&c.screen, &c.picture);
        const double ours = Seconds(start);
        const double ref = reference(s, indexes);
        start = Clock::now();
        s.Draw(nullptr, nullptr);
        times.Add(ours, ref, Seconds(start));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = 1e3 * times.Ours() / n;
    state.counters["ref_ms"] = 1e3 * times.Reference() / n;
    times.SetCounters(state);
    state.SetLabel(label);
}

void BM_MandelbrotPicture(benchmark::State& state) {
    tv::TMandelbrotSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    RunPicture(
        state, s, 800, 600,
        [](const tv::TMandelbrotSystem& m, std::vector<std::uint8_t>& out) {
            const std::int32_t iterations = m.Iterations;
            return ReferenceLoop(
                m, out, [&](long double x, long double y) { return BareMandelbrot(x, y, iterations); });
        },
        "Mandelbrot 800x600; ratio = whole picture / bare escape loop (goal <= 1.2)");
}
BENCHMARK(BM_MandelbrotPicture)->Arg(56)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_NewtonPicture(benchmark::State& state) {
    tv::TNewtonSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    RunPicture(
        state, s, 800, 600,
        [](const tv::TNewtonSystem& m, std::vector<std::uint8_t>& out) {
            const long double p = m.Params[1];
            const std::int32_t iterations = m.Iterations;
            std::vector<long double> rx, ry;
            // The roots of unity are spaced by the rounded exponent, while the step uses p itself.
            // For p = 3 the angles are 0, 2 pi / 3 and 4 pi / 3. They are built before
            // ReferenceLoop starts its clock.
            const int n = static_cast<int>(std::lround(static_cast<double>(p)));
            for (int k = 0; k < n; ++k) {
                const long double a = 2 * std::numbers::pi_v<long double> * k / n;
                rx.push_back(std::cos(a));
                ry.push_back(std::sin(a));
            }
            return ReferenceLoop(m, out, [&](long double x, long double y) {
                return BareNewton(x, y, p, iterations, rx, ry);
            });
        },
        "Newton 800x600; ratio = whole picture / bare Newton loop (goal <= 1.2)");
}
BENCHMARK(BM_NewtonPicture)->Arg(55)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_MandelbrotFirstCoarsePass(benchmark::State& state) {
    SetUpPicture(800, 600);
    tv::TMandelbrotSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    s.SetScale();
    Canvases c(800, 600);
    // The scale and canvases are ready beforehand, so the callback holds only the Draw call. The
    // helper's result is in seconds, hence the factor 1e3 below.
    const double seconds = tv::bench::SecondsToFirstPass(state, [&] { s.Draw(&c.screen, &c.picture); });
    state.counters["ms_to_first_pass"] = 1e3 * seconds;
    state.SetLabel("Mandelbrot 800x600: Draw until the first rough picture stands (goal < 50 ms)");
}
BENCHMARK(BM_MandelbrotFirstCoarsePass)->Arg(56)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Every voxel of the prepared grid classified, nothing else.
double ReferenceVoxels(tv::TJulia3DSystem& s) {
    const int nh = s.GridCount(1), nd = s.GridCount(2), nv = s.GridCount(3);
    // The step of the first axis serves all three directions. The second axis is walked down from
    // its maximum, the other two up from their minimum.
    const long double step = s.GridStep[1];
    const long double min1 = s.GridAxis[1]->Min, max2 = s.GridAxis[2]->Max, min3 = s.GridAxis[3]->Min;
    std::int64_t inside = 0;
    const auto start = Clock::now();
    for (int p = 1; p <= nd; ++p)
        for (int i = 1; i <= nh; ++i)
            for (int k = 1; k <= nv; ++k) {
                // PointInSet takes no arguments, so the voxel's coordinates are passed through
                // s.X. This overwrites the system's own point, which stays at the last voxel after
                // the scan.
                s.X[1] = min1 + static_cast<long double>(i - 1) * step;
                s.X[2] = max2 - static_cast<long double>(p - 1) * step;
                s.X[3] = min3 + static_cast<long double>(k - 1) * step;
                inside += s.PointInSet();
            }
    benchmark::DoNotOptimize(inside);
    return Seconds(start);
}

class NullLog final : public tv::LogSink {
public:
    std::int32_t AppendLines(const std::vector<std::string>&) override { return 0; }
};

void BM_Julia3DScan(benchmark::State& state) {
    SetUpPicture(300, 200);
    NullLog log;
    // The sink is a local object, so it is detached again before the function returns; otherwise
    // the global log would keep a dangling pointer.
    tv::SetLogSink(&log);
    tv::TJulia3DSystem s;
    Canvases c(300, 200);
    // Drawn once outside the timed part, so the cost of this call is not in ours_ms.
    s.DrawAxes(true, &c.screen, &c.picture);
    double ours = 0, ref = 0;
    std::int64_t voxels = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        s.Draw(&c.screen, &c.picture);
        ours += Seconds(start);
        // Runs after Draw and reads the grid counts, step and axes from the same system, so both
        // sides cover the same grid.
        ref += ReferenceVoxels(s);
        // The first factor is widened so that the whole product is computed in 64 bits.
        voxels = std::int64_t{s.GridCount(1)} * s.GridCount(2) * s.GridCount(3);
    }
    tv::SetLogSink(nullptr);
    const double n = static_cast<double>(state.iterations());
    state.counters["voxels"] = static_cast<double>(voxels);
    state.counters["ours_ms"] = 1e3 * ours / n;
    state.counters["ref_ms"] = 1e3 * ref / n;
    // A ratio of summed times, so longer rounds weigh more than they would in a mean of per-round
    // ratios.
    state.counters["ratio"] = ours / ref;
    state.SetLabel(
        "Julia 3D 300x200 oblique; ratio = boundary scan / PointInSet over the grid (goal <= 1.2)");
}
BENCHMARK(BM_Julia3DScan)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    return tv::bench::RunPictureBenchmarks(argc, argv);
}
