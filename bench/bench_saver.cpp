// Appending points to a drawing record against appending the same bytes to a plain byte vector.
// Each iteration times both loops; the counters give their times and our time over the reference's.
#include "core/Saver.h"
#include "platform/Extended.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

namespace {

constexpr int kPoints = 10'000'000;

double StoreLoop() {
    const auto start = std::chrono::steady_clock::now();
    {
        tv::TSaver saver;
        saver.AddStream(0);
        long double x = 0.5L;
        for (int i = 0; i < kPoints; ++i) {
            tv::WriteExtended(saver, x);
            x += 0.25L;
        }
        benchmark::DoNotOptimize(saver.StreamMemory(0));
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double VectorLoop() {
    const auto start = std::chrono::steady_clock::now();
    {
        std::vector<unsigned char> bytes;
        long double x = 0.5L;
        for (int i = 0; i < kPoints; ++i) {
            unsigned char point[tv::ExtendedSize];
            tv::PutExtended(x, point);
            bytes.insert(bytes.end(), point, point + tv::ExtendedSize);
            x += 0.25L;
        }
        benchmark::DoNotOptimize(bytes.data());
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DrawingStoreAppend(benchmark::State& state) {
    double store = 0, reference = 0;
    bool storeFirst = true;
    for (auto _ : state) {
        // Alternate the order so that neither loop always meets a warm allocator.
        if (storeFirst) {
            store += StoreLoop();
            reference += VectorLoop();
        } else {
            reference += VectorLoop();
            store += StoreLoop();
        }
        storeFirst = !storeFirst;
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["store_ms"] = 1e3 * store / n;
    state.counters["vector_ms"] = 1e3 * reference / n;
    state.counters["ratio"] = store / reference;
    state.SetLabel("10M points of 10 bytes; ratio = drawing store / std::vector (goal <= 1.5)");
}
BENCHMARK(BM_DrawingStoreAppend)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
