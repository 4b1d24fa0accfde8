// Sections: the Map drawing of Henon-Heiles and of the rigid body (step, crossing test, record entry,
// pixel, pump, gauge) against a bare loop of the same "R-K 4th order" steps on the same right-hand side
// with the same crossing test and nothing else; and the stroboscopic Map of Kepler1 against a bare loop
// of whole forcing periods with the same steps, the last one cut to end on the period.
//
// Counters: points_per_s of the drawing, bare_points_per_s of the reference, ratio = drawing time / bare
// time per map point (goal: at most 1.3).
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IntegrateMethod.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"
#include "systems/HenonHl.h"
#include "systems/Kepler1.h"
#include "systems/RigidSys.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <numbers>
#include <utility>

namespace {

constexpr int kPoints = 2000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Steps until `crossed` says a step crossed the section, kPoints times.
template <class Crossed>
double BareSections(tv::TDiffEqSpecMapSystem& s, Crossed crossed, long double& checksum) {
    tv::TIntegrateMethod& method = *tv::RungeKutta4Method;
    auto rhs = [&s](const long double* x, long double t, long double* dx) { s.RightSide(x, t, dx); };
    const tv::TRightSide f = tv::TRightSide::Of(rhs);
    std::array<long double, tv::MaxStepDimension> x{}, before{};
    std::copy_n(&s.X[1], s.Dimension, x.begin());
    long double t = 0, h = s.TimeStep;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kPoints; ++k) {
        bool first = true;
        do {
            before = x;
            method.Step(f, s.Dimension, h, s.IntegrFault, t, x);
        } while (std::exchange(first, false) || !crossed(before, x));
    }
    checksum = x[0] + x[1] + t;
    return Seconds(start);
}

// One forcing period from t = 0 per point, kPoints times, as the stroboscopic map steps.
double BarePeriods(tv::TDiffEq3_2System& s, long double& checksum) {
    tv::TIntegrateMethod& method = *tv::RungeKutta4Method;
    auto rhs = [&s](const long double* x, long double t, long double* dx) { s.RightSide(x, t, dx); };
    const tv::TRightSide f = tv::TRightSide::Of(rhs);
    std::array<long double, tv::MaxStepDimension> x{};
    std::copy_n(&s.X[1], s.Dimension, x.begin());
    const long double period = std::fabs(2 * std::numbers::pi_v<long double> / s.GetFrequency());
    long double t = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kPoints; ++k) {
        long double h = s.TimeStep, elapsed = 0;
        t = 0;
        while (elapsed < period) {
            if (period - elapsed < h)
                h = period - elapsed;
            method.Step(f, s.Dimension, h, s.IntegrFault, t, x);
            elapsed += h;
        }
    }
    checksum = x[0] + x[1] + x[2] + t;
    return Seconds(start);
}

// `prepare` puts the system at its start before each drawing and each bare loop; `bareLoop` times the
// bare loop of kPoints points from there.
template <class System, class Prepare, class Bare>
void Run(benchmark::State& state, Prepare prepare, Bare bareLoop) {
    tv::CreateIntegrateMethods();
    tv::DrawingSaver = std::make_unique<tv::TSaver>();
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    System s;
    s.Iterations = kPoints;
    prepare(s);
    s.SetScale();
    double ours = 0, bare = 0;
    long double checksum = 0;
    for (auto _ : state) {
        tv::DrawingSaver->Clear();
        prepare(s);
        const auto start = std::chrono::steady_clock::now();
        s.Draw(&screen, &picture);
        ours += Seconds(start);
        prepare(s);
        bare += bareLoop(s, checksum);
        benchmark::DoNotOptimize(checksum);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["points_per_s"] = kPoints * n / ours;
    state.counters["bare_points_per_s"] = kPoints * n / bare;
    state.counters["ratio"] = ours / bare;
}

// A section drawing starts anew each time; the bare loop starts on the section at the same point.
template <class System, class Crossed> void RunSections(benchmark::State& state, Crossed crossed) {
    Run<System>(
        state, [](System& s) { s.StartNewSeparatrix = true; },
        [&](System& s, long double& checksum) {
            s.PlaceOnSection();
            return BareSections(s, crossed, checksum);
        });
}

void HenonHeiles(benchmark::State& state) {
    RunSections<tv::THenonHeilesSystem>(
        state, [](const auto& before, const auto& x) { return x[0] == 0 || before[0] * x[0] < 0; });
}

// The crossing of g = π/2 needs the Andoyer angle g, computed once per step as the system does: the
// previous step's g is kept (the step that leaves the section is not tested, as in the system).
void RigidBody(benchmark::State& state) {
    tv::TRigidBodySystem andoyer;
    long double previous = 0;
    RunSections<tv::TRigidBodySystem>(state, [&](const auto&, const auto& x) {
        std::copy_n(x.begin(), 6, &andoyer.X[1]);
        andoyer.CalcAndoyerVariables(andoyer.Andoyer);
        const long double half = std::numbers::pi_v<long double> / 2;
        const long double g0 = previous - half, g1 = andoyer.Andoyer[tv::TRigidBodySystem::Ag] - half;
        previous = g1 + half;
        return g1 == 0 || (g0 * g1 < 0 && std::fabs(g1 - g0) < std::numbers::pi_v<long double> && g0 < g1);
    });
}

// Map points from a bounded start (the default start has energy 0 and escapes), without drag so that the
// orbit stays on its level.
void Kepler1(benchmark::State& state) {
    Run<tv::TKepler1System>(
        state,
        [](tv::TKepler1System& s) {
            s.DrawType = tv::DrawTypes::Map;
            s.X = {0, 1, 0.3L, 1};
        },
        BarePeriods);
}

BENCHMARK(HenonHeiles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(RigidBody)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(Kepler1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
