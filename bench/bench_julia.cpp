// Julia pictures.
//   BM_JuliaPicture: a whole 640 x 480 picture of "Julia" (coarse passes and fine stage, painted on the
//   screen canvas and the off-screen picture through the palette) against a hand-written escape-time
//   loop over the same 640 x 480 pixels in the same 80-bit arithmetic that only stores the indexes;
//   ratio = ours / reference (goal <= 1.2). The argument is the number of steps. ratio_unpainted: the same
//   picture computed without canvases, against the same reference: the renderer's own cost, without the
//   pixels written into the two pictures (whose cost depends most on how busy the machine's memory is).
//   ratio_median and ratio_best: the same comparison, less moved by a busy machine (PairedTimes.h).
//   BM_Julia3Picture: the same for "Julia3", whose step divides.
//   BM_FirstCoarsePass: the time from the Draw command until the first coarse pass stands complete on
//   the screen (goal < 50 ms at 640 x 480).
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/EscapeTimeBench.h"
#include "bench/PairedTimes.h"
#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"
#include "platform/ScreenCanvas.h"
#include "systems/Julia.h"

namespace {

using tv::bench::Clock;
using tv::bench::Seconds;

constexpr int kWidth = 640;
constexpr int kHeight = 480;

// The whole picture is the plot: the pixel count is exactly 640 x 480.
void SetUpPicture() {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, kWidth, kHeight,
                                           tv::TRect{0, 0, kWidth, kHeight}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
    if (!tv::ColorCycler)
        tv::ColorCycler = std::make_unique<tv::TColorCycler>();
}

// The screen canvas and the picture, as the main window hands them to a drawing.
struct Canvases {
    tv::ImageCanvas back{kWidth, kHeight};
    tv::ScreenCanvas screen{back, tv::ScreenCanvas::UpdateRequest([](const tv::TRect&) {})};
    tv::ImageCanvas picture{kWidth, kHeight};
};

// The escape loop of z² + c written out: every pixel of the plot, its index into a byte buffer.
double ReferenceJulia(const tv::TJuliaSystem& s, std::vector<std::uint8_t>& out) {
    const long double cx = s.Params[1], cy = s.Params[2];
    const std::int32_t iterations = s.Iterations;
    const tv::TAxis& a1 = *s.CurAxis[1];
    const tv::TAxis& a2 = *s.CurAxis[2];
    const long double inv1 = s.InvScale[1], inv2 = s.InvScale[2];
    const auto start = Clock::now();
    std::size_t k = 0;
    for (int row = 0; row < kHeight; ++row) {
        const long double y0 = a2.Max - static_cast<long double>(row) * inv2;
        for (int col = 1; col <= kWidth; ++col) {
            long double x = static_cast<long double>(col) * inv1 + a1.Min, y = y0;
            std::int32_t index = 0;
            for (std::int32_t n = 1; n <= iterations; ++n) {
                const long double nx = x * x - y * y + cx;
                y = 2 * x * y + cy;
                x = nx;
                if (x * x + y * y > 100) {
                    index = n < iterations ? n : 0;
                    break;
                }
            }
            out[k++] = static_cast<std::uint8_t>(index);
        }
    }
    benchmark::DoNotOptimize(out.data());
    return Seconds(start);
}

// The same for (z² + 1)² / (4z(z² − 1)), one division per component.
double ReferenceJulia3(const tv::TJulia_XSystem& s, std::vector<std::uint8_t>& out) {
    const std::int32_t iterations = s.Iterations;
    const long double bound = s.EscapeRadius;
    const tv::TAxis& a1 = *s.CurAxis[1];
    const tv::TAxis& a2 = *s.CurAxis[2];
    const long double inv1 = s.InvScale[1], inv2 = s.InvScale[2];
    const auto start = Clock::now();
    std::size_t k = 0;
    for (int row = 0; row < kHeight; ++row) {
        const long double y0 = a2.Max - static_cast<long double>(row) * inv2;
        for (int col = 1; col <= kWidth; ++col) {
            long double x = static_cast<long double>(col) * inv1 + a1.Min, y = y0;
            std::int32_t index = 0;
            for (std::int32_t n = 1; n <= iterations; ++n) {
                const long double x2 = x * x, y2 = y * y, xy2 = 2 * x * y;
                const long double ar = x2 - y2 + 1, wr = x2 - y2 - 1;
                const long double nr = ar * ar - xy2 * xy2, ni = 2 * ar * xy2;
                const long double cr = x * wr - y * xy2, ci = -(x * xy2 + y * wr);
                const long double d = 4 * (x2 + y2) * (wr * wr + xy2 * xy2);
                if (d == 0) {
                    index = n < iterations ? n : 0;
                    break;
                }
                x = (nr * cr - ni * ci) / d;
                y = (nr * ci + ni * cr) / d;
                if (x * x + y * y > bound) {
                    index = n < iterations ? n : 0;
                    break;
                }
            }
            out[k++] = static_cast<std::uint8_t>(index);
        }
    }
    benchmark::DoNotOptimize(out.data());
    return Seconds(start);
}

template <class System, class Reference>
void RunPicture(benchmark::State& state, System& s, Reference reference, const char* label) {
    s.SetScale();
    Canvases c;
    std::vector<std::uint8_t> indexes(static_cast<std::size_t>(kWidth) * kHeight);
    tv::bench::TPairedTimes times;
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
    const double pixels = static_cast<double>(kWidth) * kHeight;
    state.counters["Mpixels_per_s"] = pixels * n / times.Ours() / 1e6;
    state.counters["ref_Mpixels_per_s"] = pixels * n / times.Reference() / 1e6;
    times.SetCounters(state);
    state.SetLabel(label);
}

void BM_JuliaPicture(benchmark::State& state) {
    SetUpPicture();
    tv::TJuliaSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    RunPicture(
        state, s, ReferenceJulia,
        "Julia 640x480; ratio = whole picture (coarse + fine, painted) / bare escape loop (goal <= 1.2)");
}
BENCHMARK(BM_JuliaPicture)->Arg(56)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Julia3Picture(benchmark::State& state) {
    SetUpPicture();
    tv::TJulia_XSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    RunPicture(state, s, ReferenceJulia3,
               "Julia3 640x480; ratio = whole picture / bare escape loop (goal <= 1.2)");
}
BENCHMARK(BM_Julia3Picture)->Arg(56)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_FirstCoarsePass(benchmark::State& state) {
    SetUpPicture();
    tv::TJuliaSystem s;
    s.Iterations = static_cast<std::int32_t>(state.range(0));
    s.SetScale();
    Canvases c;
    const double seconds = tv::bench::SecondsToFirstPass(state, [&] { s.Draw(&c.screen, &c.picture); });
    state.counters["ms_to_first_pass"] = 1e3 * seconds;
    state.SetLabel("Julia 640x480: Draw until the first rough picture stands (goal < 50 ms)");
}
BENCHMARK(BM_FirstCoarsePass)->Arg(56)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return tv::bench::RunPictureBenchmarks(argc, argv);
}
