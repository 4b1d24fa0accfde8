// One colour-cycling tick on a full picture: rotate the palette, publish it, repaint every
// palette-indexed pixel. Goal: well under the 50 ms timer period (under 5 ms for 1000 x 800).
// The reference is a bare table look-up over an index plane of the same size.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "core/ColorCycler.h"
#include "platform/ImageCanvas.h"

namespace {

constexpr int Width = 1000;
constexpr int Height = 800;

void PaintIndexedPicture(tv::ImageCanvas& canvas) {
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x)
            canvas.SetPixel(x, y, tv::PaletteIndexColor(2 + (x / 3 + y / 5) % 254));
}

// The same work without any of our layers: 16-bit indexes in, 32-bit pixels out.
struct Reference {
    std::vector<std::uint16_t> index = std::vector<std::uint16_t>(std::size_t(Width) * Height);
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(std::size_t(Width) * Height);
    std::uint32_t table[257] = {};
    int shift = 0;

    Reference() {
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                index[std::size_t(y) * Width + x] = std::uint16_t(3 + (x / 3 + y / 5) % 254);
    }
    void Tick() {
        shift = (shift + 1) % 254;
        for (int i = 0; i < 257; ++i)
            table[i] = 0xFF000000u | std::uint32_t((i + shift) * 0x010203);
        for (std::size_t i = 0; i < index.size(); ++i)
            if (const std::uint16_t v = index[i])
                pixels[i] = table[v];
    }
};

double SecondsPerTick(Reference& ref, int ticks) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < ticks; ++i) {
        ref.Tick();
        benchmark::DoNotOptimize(ref.pixels.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / ticks;
}

void BM_CycleAndRecolour(benchmark::State& state) {
    tv::ImageCanvas canvas(Width, Height);
    PaintIndexedPicture(canvas);
    tv::TColorCycler cycler;
    cycler.RealizeInto(&canvas);

    const auto start = std::chrono::steady_clock::now();
    std::int64_t ticks = 0;
    for (auto _ : state) {
        cycler.CycleStep();
        cycler.RealizeInto(&canvas);
        benchmark::DoNotOptimize(canvas.RecolourFromPalette());
        ++ticks;
    }
    const double ours =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / double(ticks);
    cycler.SelectOldPalette(&canvas);

    Reference ref;
    const double reference = SecondsPerTick(ref, 50);
    state.counters["ms_per_tick"] = ours * 1e3;
    state.counters["reference_ms"] = reference * 1e3;
    state.counters["ratio"] = ours / reference;
    state.SetLabel(ours < 5e-3 ? "under 5 ms" : "OVER 5 ms");
}
BENCHMARK(BM_CycleAndRecolour)->Unit(benchmark::kMillisecond);

void BM_ReferenceLoop(benchmark::State& state) {
    Reference ref;
    for (auto _ : state) {
        ref.Tick();
        benchmark::DoNotOptimize(ref.pixels.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ReferenceLoop)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
