// User-defined parabolic systems: node right-hand sides per second of a whole sweep of the formula
// v1=p1*delta(u1) (the formula engine per node, the difference through the index function) against a
// fused loop with the five-point stencil written in place at the same precision (long double);
// ratio = fused / formula (goal <= 5).
#include "core/Globals.h"
#include "pde/PDESys.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr std::int32_t N = 200;

std::unique_ptr<tv::TParabolic2DSystem> HeatByFormula() {
    auto s = tv::CreateUserSystem<tv::TParabolic2DSystem>();
    s->SetDimension(1);
    s->SetNodeCount(N);
    s->Params[1] = 1;
    s->SetFormulaText("v1=p1*delta(u1)", s->FormulaCapacity);
    long double* f = s->CurrentGrids.Field(1);
    for (std::size_t i = 0; i < s->CurrentGrids.FieldLength(); ++i)
        f[i] = std::sin(0.001L * static_cast<long double>(i));
    return s;
}

double FusedSeconds(const tv::TParabolic2DSystem& s, tv::TGridList& out) {
    const auto start = std::chrono::steady_clock::now();
    const long double* u = s.CurrentGrids.Field(1);
    long double* d = out.Field(1);
    const long double p = s.Params[1], h2 = s.NodeSpacingSquared;
    for (std::int32_t i = 2; i < N; ++i)
        for (std::int32_t j = 2; j < N; ++j) {
            const std::size_t at = std::size_t(i - 1) * N + std::size_t(j - 1);
            d[at] = p * ((u[at + N] + u[at - N] + u[at + 1] + u[at - 1] - 4 * u[at]) / h2);
        }
    benchmark::DoNotOptimize(d);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_UserNodeRhs(benchmark::State& state) {
    auto s = HeatByFormula();
    tv::CurrentSystem = s.get();
    tv::TGridList out(1, N, 2), fusedOut(1, N, 2);
    s->GridDerivatives(s->CurrentGrids, out, 0); // compiles
    double ours = 0, fused = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        s->GridDerivatives(s->CurrentGrids, out, 0);
        ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        fused += FusedSeconds(*s, fusedOut);
        benchmark::DoNotOptimize(out.Data());
    }
    const double nodes = double(N - 2) * double(N - 2) * double(state.iterations());
    state.counters["formula_rhs_per_s"] = nodes / ours;
    state.counters["fused_rhs_per_s"] = nodes / fused;
    state.counters["ratio"] = ours / fused;
    tv::CurrentSystem = nullptr;
}
BENCHMARK(BM_UserNodeRhs)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
