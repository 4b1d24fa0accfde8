// The parabolic systems: how fast the grid derivatives, the integrator steps and the run loop go, each
// beside a hand-written loop at the same precision (long double) that computes the same numbers.
//
// BM_NodeRhs: node right-hand sides per second of a whole GridDerivatives sweep (virtual right-hand side
// per node, virtual differences) against a fused loop with the five-point stencil written in place;
// ratio = ours / fused (goal <= 1.5).
// BM_Step: steps per second of each integrator over grids of N = 30, 100, 200 (2D) and 200, 2000 (1D)
// on the heat equation; allocations counts the heap allocations made during the timed steps (goal 0).
// BM_RunLoop: one Draw (record, pump, stop test, and the colour plane every 5 steps or no picture)
// against the same number of bare steps and swaps; ratio = run / bare (goal <= 1.2 without the picture).
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "pde/CIMA.h"
#include "pde/PDESys.h"
#include "pde/ThermalC.h"
#include "platform/ImageCanvas.h"
#include "platform/MemoryStatus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

std::atomic<long> Allocations{0};

} // namespace

void* operator new(std::size_t size) {
    ++Allocations;
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <class T> void Seed(T& s) {
    for (std::int32_t k = 1; k <= s.Dimension; ++k) {
        long double* f = s.CurrentGrids.Field(k);
        for (std::size_t i = 0; i < s.CurrentGrids.FieldLength(); ++i)
            f[i] = 1 + 0.01L * std::sin(0.37L * static_cast<long double>(i) + k);
    }
}

// The fused references: the same formulas as the systems' right-hand sides, stencil in place, periodic
// neighbours by index arithmetic.
void FusedLengyelEpstein(const tv::TGridList& g, tv::TGridList& d, long double h2, long double a,
                         long double b, long double sigma, long double c) {
    const int n = g.Nodes();
    for (int i = 1; i <= n; ++i) {
        const int ip = i == n ? 1 : i + 1, im = i == 1 ? n : i - 1;
        for (int j = 1; j <= n; ++j) {
            const int jp = j == n ? 1 : j + 1, jm = j == 1 ? n : j - 1;
            const long double u = g.At(1, i, j), v = g.At(2, i, j);
            const long double du =
                (g.At(1, ip, j) + g.At(1, im, j) + g.At(1, i, jp) + g.At(1, i, jm) - 4 * u) / h2;
            const long double dv =
                (g.At(2, ip, j) + g.At(2, im, j) + g.At(2, i, jp) + g.At(2, i, jm) - 4 * v) / h2;
            d.At(1, i, j) = du + (a - u) - 4 * u * v / (1 + u * u);
            d.At(2, i, j) = b * (sigma * (u - u * v / (1 + u * u)) + c * dv);
        }
    }
}

void FusedHeat(const tv::TGridList& g, tv::TGridList& d, long double h2, long double p) {
    const int n = g.Nodes();
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j) {
            if (i == 1 || j == 1 || i == n || j == n) {
                d.At(1, i, j) = 0;
                continue;
            }
            d.At(1, i, j) = p *
                            (g.At(1, i + 1, j) + g.At(1, i - 1, j) + g.At(1, i, j + 1) + g.At(1, i, j - 1) -
                             4 * g.At(1, i, j)) /
                            h2;
        }
}

void BM_NodeRhs(benchmark::State& state) {
    const bool heat = state.range(0) == 0;
    std::unique_ptr<tv::TParabolic2DSystem> s;
    if (heat)
        s = std::make_unique<tv::TThermalConductEq2DSystem>();
    else
        s = std::make_unique<tv::TDiffusionCimaSystem>();
    s->SetNodeCount(100);
    Seed(*s);
    tv::TGridList ours = s->CurrentGrids, fused = s->CurrentGrids;
    // The sweep a run installs in its integrator.
    const tv::TGridDerivatives derivatives = s->DerivativesCallback();
    double tOurs = 0, tFused = 0;
    long evaluations = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        derivatives(s->CurrentGrids, ours, 0);
        tOurs += Seconds(start);
        start = std::chrono::steady_clock::now();
        if (heat)
            FusedHeat(s->CurrentGrids, fused, s->NodeSpacingSquared, s->Params[1]);
        else
            FusedLengyelEpstein(s->CurrentGrids, fused, s->NodeSpacingSquared, s->Params[1], s->Params[2],
                                s->Params[3], s->Params[4]);
        tFused += Seconds(start);
        evaluations += 100 * 100;
        benchmark::DoNotOptimize(ours.Data());
        benchmark::DoNotOptimize(fused.Data());
    }
    for (std::size_t i = 0; i < ours.Length(); ++i)
        if (std::fabs(ours.Data()[i] - fused.Data()[i]) > 1e-15L * (1 + std::fabs(fused.Data()[i]))) {
            state.SkipWithError("the system and the fused loop disagree");
            break;
        }
    state.counters["nodes_per_s"] = evaluations / tOurs;
    state.counters["fused_nodes_per_s"] = evaluations / tFused;
    state.counters["ratio"] = tOurs / tFused;
    state.SetLabel(heat ? "Thermal 100x100" : "Lengyel-Epstein 100x100");
}
BENCHMARK(BM_NodeRhs)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Heat equation in one dimension for the line benchmarks.
struct THeatLine final : tv::TParabolic1DSystem {
    THeatLine() { SetDimension(1); }
    void NodeRightHandSide(const long double*, long double, long double* DX) override { DX[0] = Delta(1); }
};

// Steps of method on the system's grid with its own derivatives; counts steps and heap allocations.
template <class TSys> void TimeSteps(benchmark::State& state, TSys& sys, long double dt, const char* label) {
    sys.Method->SetSize(sys.Dimension, sys.NodeCount);
    sys.Method->Derivatives = sys.DerivativesCallback();
    Seed(sys);
    long double t = 0;
    long steps = 0;
    const long before = Allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(sys.Method->Step(t, sys.CurrentGrids, dt, 0, 1, sys.NextGrids));
        sys.CurrentGrids.Swap(sys.NextGrids);
        ++steps;
    }
    state.counters["allocations"] = static_cast<double>(Allocations.load() - before);
    state.counters["steps_per_s"] =
        benchmark::Counter(static_cast<double>(steps), benchmark::Counter::kIsRate);
    state.SetLabel(label);
}

void BM_Step(benchmark::State& state) {
    const int n = static_cast<int>(state.range(1));
    const auto method = static_cast<std::size_t>(state.range(2));
    tv::CreatePDEIntegrateMethods();
    const char* names2[] = {"Euler 2D", "Heun 2D", "Merson 2D", "R-K 4 2D"};
    const char* names1[] = {"Euler 1D", "Heun 1D", "Merson 1D", "R-K 4 1D"};
    if (state.range(0) == 2) {
        tv::TThermalConductEq2DSystem plane;
        plane.SetNodeCount(n);
        plane.Method =
            std::array{tv::PDE2DRungeKutta1, tv::PDE2DEulerM, tv::PDE2DMerson, tv::PDE2DRungeKutta4}[method];
        TimeSteps(state, plane, 0.2L * plane.NodeSpacingSquared, names2[method]);
    } else {
        THeatLine line;
        line.SetNodeCount(n);
        line.Method =
            std::array{tv::PDE1DRungeKutta1, tv::PDE1DEulerM, tv::PDE1DMerson, tv::PDE1DRungeKutta4}[method];
        // Below Euler's bound, so the field stays finite however long the benchmark runs.
        TimeSteps(state, line, 0.4L * line.NodeSpacingSquared, names1[method]);
    }
}
BENCHMARK(BM_Step)
    ->ArgsProduct({{2}, {30, 100, 200}, {0, 1, 2, 3}})
    ->ArgsProduct({{1}, {200, 2000}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);

class TUnlimited final : public tv::MemoryStatusService {
public:
    tv::TMemoryStatus Query() override { return {1e18L, 1e18L}; }
};

void BM_RunLoop(benchmark::State& state) {
    TUnlimited memory;
    tv::SetMemoryStatusService(&memory);
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{60, 10, 630, 440}, tv::FontSpec{}, tv::FontSpec{});
    tv::DrawingSaver = std::make_unique<tv::TSaver>();
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    tv::TThermalConductEq2DSystem s;
    s.SetNodeCount(static_cast<std::int32_t>(state.range(0)));
    s.DrawRegime = static_cast<std::uint8_t>(state.range(1));
    s.TimeStep = 0.2L * s.NodeSpacingSquared;
    s.TimeInterval = 200 * s.TimeStep;
    double run = 0, bare = 0;
    for (auto _ : state) {
        Seed(s);
        auto start = std::chrono::steady_clock::now();
        s.Draw(&screen, &picture);
        run += Seconds(start);
        tv::DrawingSaver->Clear();

        Seed(s);
        s.Method->SetSize(1, s.NodeCount);
        start = std::chrono::steady_clock::now();
        long double t = 0;
        for (int k = 0; k < 200; ++k) {
            s.Method->Step(t, s.CurrentGrids, s.TimeStep, 0, 1, s.NextGrids);
            s.CurrentGrids.Swap(s.NextGrids);
        }
        bare += Seconds(start);
    }
    tv::SetMemoryStatusService(nullptr);
    state.counters["ratio"] = run / bare;
    state.SetLabel(state.range(1) == 0 ? "Thermal, 200 Euler steps, colour plane every 5"
                                       : "Thermal, 200 Euler steps, no picture");
}
BENCHMARK(BM_RunLoop)->ArgsProduct({{30, 100}, {0, 2}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
