// Colour cycling of a whole picture and the cost of the message pump in a loop of short steps.
#include "platform/ImageCanvas.h"
#include "platform/Pump.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

constexpr int kWidth = 1000;
constexpr int kHeight = 800;

// One cycling tick: rotate entries 2..255 of the logical palette.
void RotatePalette() {
    tv::PaletteTable& palette = tv::LogicalPalette();
    const tv::TColor first = palette[2];
    for (std::size_t i = 2; i < 255; ++i)
        palette[i] = palette[i + 1];
    palette[255] = first;
}

// Reference: one table look-up and store per pixel over plain arrays of the same size, without the
// test for unindexed pixels.
struct ReferencePicture {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(kWidth) * kHeight);
    std::vector<std::uint16_t> index = std::vector<std::uint16_t>(pixels.size());
    std::uint32_t table[257] = {};
    ReferencePicture() {
        for (std::size_t i = 0; i < index.size(); ++i)
            index[i] = std::uint16_t(1 + i % 256);
        for (int i = 0; i < 257; ++i)
            table[i] = std::uint32_t(i * 0x010101);
    }
    void Recolour() {
        ++table[1];
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = table[index[i]];
        benchmark::DoNotOptimize(pixels.data());
        benchmark::ClobberMemory();
    }
};

// Recolour of a 1000 x 800 picture painted wholly in palette colours (goal: well under 5 ms), beside
// the reference loop.
void BM_Recolour(benchmark::State& state) {
    tv::ImageCanvas canvas(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            canvas.SetPixel(x, y, tv::PaletteIndexColor(2 + (x + y) % 254));
    ReferencePicture reference;
    double ours = 0, theirs = 0;
    for (auto _ : state) {
        RotatePalette();
        const auto t0 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(canvas.RecolourFromPalette());
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        reference.Recolour();
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::milli>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ms_per_picture"] = ours / n;
    state.counters["ms_reference"] = theirs / n;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_Recolour)->Unit(benchmark::kMillisecond);

// SetPixel through the Canvas interface over a whole picture, beside plain stores into the image.
void BM_SetPixel(benchmark::State& state) {
    tv::ImageCanvas canvas(kWidth, kHeight);
    tv::Canvas& c = canvas;
    QImage plain(kWidth, kHeight, QImage::Format_RGB32);
    double ours = 0, theirs = 0;
    tv::TColor colour = 0;
    for (auto _ : state) {
        ++colour;
        const auto t0 = std::chrono::steady_clock::now();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                c.SetPixel(x, y, colour);
        benchmark::ClobberMemory();
        const auto t1 = std::chrono::steady_clock::now();
        for (int y = 0; y < kHeight; ++y) {
            auto* row = reinterpret_cast<QRgb*>(plain.scanLine(y));
            for (int x = 0; x < kWidth; ++x)
                row[x] = qRgb(colour & 0xFF, 0, 0);
        }
        benchmark::DoNotOptimize(plain.bits());
        benchmark::ClobberMemory();
        const auto t2 = std::chrono::steady_clock::now();
        ours += std::chrono::duration<double, std::nano>(t1 - t0).count();
        theirs += std::chrono::duration<double, std::nano>(t2 - t1).count();
    }
    const double pixels = double(state.iterations()) * kWidth * kHeight;
    state.counters["ns_per_pixel"] = ours / pixels;
    state.counters["ns_per_pixel_reference"] = theirs / pixels;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_SetPixel)->Unit(benchmark::kMillisecond);

// A step of about 100 ns: a few iterations of the logistic map in extended precision.
inline long double Step(long double x) {
    for (int i = 0; i < 20; ++i)
        x = 3.9L * x * (1.0L - x);
    return x;
}

constexpr int kSteps = 200'000;

double NsPerStep(bool withPump) {
    long double x = 0.3L;
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kSteps; ++i) {
        x = Step(x);
        if (withPump)
            tv::ProcessMessages();
    }
    const auto t1 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(x);
    return std::chrono::duration<double, std::nano>(t1 - t0).count() / kSteps;
}

// The loop with the pump beside the same loop without it (goal: the pump adds under 5 %).
void BM_PumpOverhead(benchmark::State& state) {
    double plain = 0, pumped = 0;
    for (auto _ : state) {
        plain += NsPerStep(false);
        pumped += NsPerStep(true);
    }
    const double n = double(state.iterations());
    state.counters["ns_per_step_reference"] = plain / n;
    state.counters["ns_per_step_with_pump"] = pumped / n;
    state.counters["pump_overhead_percent"] = 100.0 * (pumped - plain) / plain;
}
BENCHMARK(BM_PumpOverhead)->Unit(benchmark::kMillisecond);

// The pump alone per call, and the clock read it makes now and then, for scale.
void BM_ProcessMessagesCall(benchmark::State& state) {
    for (auto _ : state)
        tv::ProcessMessages();
}
BENCHMARK(BM_ProcessMessagesCall);

void BM_SteadyClockRead(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::chrono::steady_clock::now());
}
BENCHMARK(BM_SteadyClockRead);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // the pump processes real (empty) event passes
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
