// The whole trajectory drawing loop of a differential-equation system (step with its fault check, record
// write, gauge, message pump, clipped segment on two 640 × 480 pictures) against a bare hand-written
// loop of the same six-stage "R-K 4th order" scheme on the same right-hand side, both in long double.
// Two right-hand sides: the Lorenz system (cheap, so the per-step costs of drawing show most) and a
// forced Duffing oscillator (with a cosine of the time, as the forced systems have). Each is drawn once
// with the right-hand side compiled in C++ and once typed as a user formula run by the interpreter.
//
// Counters: steps_per_s of the drawing, bare_steps_per_s of the reference loop, ratio = drawing time /
// bare time per step (goals: at most 1.5 for compiled right-hand sides, at most 3 for formulas), and
// ratio_step = drawing time / time of a plain loop of the method's Step on the system's own right-hand
// side: what drawing, storing and pumping add to the stepping itself, and ratio_unpainted = time of the
// same drawing without canvases / bare time: the loop's own cost, without the pixels written into the
// two pictures (whose cost depends most on how busy the machine's memory is); ratio_median and ratio_best:
// the same comparison as ratio, less moved by a busy machine (PairedTimes.h).
#include "bench/PairedTimes.h"
#include "core/DiffEqSystem.h"
#include "core/Globals.h"
#include "core/GraphSettings.h"
#include "core/IntegrateMethod.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <array>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>

namespace {

constexpr int kSteps = 200'000;

struct TProblem {
    const char* name;
    int n;
    long double h;
    std::array<long double, 3> start;
    std::array<long double, 4> range; // min and max of the two plotted variables x1 and x2
    const char* formula;
};

constexpr long double kSigma = 10, kRho = 28, kBeta = 8.0L / 3;

inline void Lorenz(const long double* x, long double, long double* dx) {
    dx[0] = kSigma * (x[1] - x[0]);
    dx[1] = x[0] * (kRho - x[2]) - x[1];
    dx[2] = x[0] * x[1] - kBeta * x[2];
}

inline void Duffing(const long double* x, long double t, long double* dx) {
    dx[0] = x[1];
    dx[1] = -0.25L * x[1] + x[0] - x[0] * x[0] * x[0] + 0.3L * std::cos(1.2L * t);
}

const TProblem kLorenz{"Lorenz",
                       3,
                       0.001L,
                       {1, 1, 1},
                       {-25, 25, -30, 30},
                       "y1 = 10*(x2 - x1); y2 = x1*(28 - x3) - x2; y3 = x1*x2 - 8/3*x3"};
const TProblem kDuffing{"Duffing",      2,
                        0.01L,          {0.5L, 0, 0},
                        {-2, 2, -2, 2}, "y1 = x2; y2 = -0.25*x2 + x1 - x1*x1*x1 + 0.3*cos(1.2*t)"};

// A compiled system, declared as every built-in system declares itself.
template <void (*F)(const long double*, long double, long double*)>
class TNativeSystem : public tv::TCompiledRightSide<TNativeSystem<F>, tv::TDiffEqSystem> {
public:
    void RightSide(const long double* x, long double t, long double* dx) override { F(x, t, dx); }
};

void Prepare(tv::TDiffEqSystem& s, const TProblem& p) {
    s.SetDimension(p.n);
    s.Name = p.name;
    for (int j = 1; j <= 2; ++j) {
        tv::TAxis& a = s.Axis(tv::DrawTypes::Traject, j);
        a.Name = "x" + std::to_string(j);
        a.Min = p.range[static_cast<std::size_t>(2 * j - 2)];
        a.Max = p.range[static_cast<std::size_t>(2 * j - 1)];
        a.Value = &s.X[static_cast<std::size_t>(j)];
        a.PrevValue = &s.XPrev[static_cast<std::size_t>(j)];
        a.Role = j;
        s.CurAxis[static_cast<std::size_t>(j)] = &a;
    }
    s.WindowDim = 2;
    s.TimeStep = p.h;
    s.TimeInterval = p.h * kSteps;
    s.IntegrFault = 1; // the estimate never stops these runs
    s.SetScale();
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// England's scheme written out, as the method computes it, with the estimate and its test.
template <void (*F)(const long double*, long double, long double*), int N>
double BareLoop(const TProblem& p, long double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    std::array<long double, N> x, k1, k2, k3, k4, k5, k6, y;
    for (int i = 0; i < N; ++i)
        x[i] = p.start[static_cast<std::size_t>(i)];
    long double t = 0;
    const long double h = p.h;
    int failures = 0;
    for (int s = 0; s < kSteps; ++s) {
        F(x.data(), t, k1.data());
        for (int i = 0; i < N; ++i)
            y[i] = x[i] + h * k1[i] * 0.5L;
        F(y.data(), t + h * 0.5L, k2.data());
        for (int i = 0; i < N; ++i)
            y[i] = x[i] + h * (k1[i] + k2[i]) * 0.25L;
        F(y.data(), t + h * 0.5L, k3.data());
        for (int i = 0; i < N; ++i)
            y[i] = x[i] + h * (2 * k3[i] - k2[i]);
        F(y.data(), t + h, k4.data());
        for (int i = 0; i < N; ++i)
            y[i] = x[i] + h * (7 * k1[i] + 10 * k2[i] + k4[i]) / 27;
        F(y.data(), t + 2 * h / 3, k5.data());
        for (int i = 0; i < N; ++i)
            y[i] = x[i] + h * (28 * k1[i] - 125 * k2[i] + 546 * k3[i] + 54 * k4[i] - 378 * k5[i]) / 625;
        F(y.data(), t + h / 5, k6.data());
        long double e = 0;
        for (int i = 0; i < N; ++i) {
            const long double err =
                h * (42 * k1[i] + 224 * k3[i] + 21 * k4[i] - 162 * k5[i] - 125 * k6[i]) / 336;
            if (std::fabs(err) > e)
                e = std::fabs(err);
            x[i] = x[i] + h * (k1[i] + 4 * k3[i] + k4[i]) / 6;
        }
        t = t + h;
        failures += e >= 1;
    }
    checksum = x[0] + x[1] + t + failures;
    return Seconds(start);
}

double StepLoop(tv::TDiffEqSystem& s, const TProblem& p, long double& checksum) {
    tv::TIntegrateMethod& method = *tv::RungeKutta4Method;
    const tv::TRightSide rhs = tv::TRightSide::Of<&tv::TDiffEqSystem::RightSide>(s);
    std::array<long double, tv::MaxStepDimension> x{};
    for (int i = 0; i < p.n; ++i)
        x[static_cast<std::size_t>(i)] = p.start[static_cast<std::size_t>(i)];
    long double t = 0, h = p.h;
    int failures = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kSteps; ++k)
        failures += method.Step(rhs, p.n, h, s.IntegrFault, t, x);
    checksum = x[0] + x[1] + t + failures;
    return Seconds(start);
}

double DrawLoop(tv::TDiffEqSystem& s, const TProblem& p, tv::Canvas* screen, tv::Canvas* picture) {
    tv::DrawingSaver->Clear();
    for (int i = 0; i < p.n; ++i)
        s.X[static_cast<std::size_t>(i + 1)] = p.start[static_cast<std::size_t>(i)];
    s.T = 0;
    const auto start = std::chrono::steady_clock::now();
    if (s.Draw(screen, picture) != 1)
        throw std::runtime_error("the drawing failed");
    return Seconds(start);
}

template <void (*F)(const long double*, long double, long double*), int N>
void RunDrawing(benchmark::State& state, const TProblem& p, bool formula) {
    tv::CreateIntegrateMethods();
    tv::DrawingSaver = std::make_unique<tv::TSaver>();
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    std::unique_ptr<tv::TDiffEqSystem> s;
    if (formula) {
        s = tv::CreateUserSystem<tv::TDiffEqSystem>();
        s->SetFormulaText(p.formula, tv::FormulaTextCapacity);
    } else {
        s = std::make_unique<TNativeSystem<F>>();
    }
    Prepare(*s, p);

    tv::bench::TPairedTimes times;
    double stepping = 0;
    long double checksum = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        // Alternate the order so that neither loop always runs on a warmer core.
        double ours = 0, bare = 0;
        if (oursFirst) {
            ours = DrawLoop(*s, p, &screen, &picture);
            bare = BareLoop<F, N>(p, checksum);
        } else {
            bare = BareLoop<F, N>(p, checksum);
            ours = DrawLoop(*s, p, &screen, &picture);
        }
        stepping += StepLoop(*s, p, checksum);
        times.Add(ours, bare, DrawLoop(*s, p, nullptr, nullptr));
        oursFirst = !oursFirst;
        benchmark::DoNotOptimize(checksum);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["steps_per_s"] = kSteps * n / times.Ours();
    state.counters["bare_steps_per_s"] = kSteps * n / times.Reference();
    state.counters["ratio_step"] = times.Ours() / stepping;
    times.SetCounters(state);
    state.SetLabel(std::string(p.name) + (formula ? ", formula" : ", compiled") +
                   ": whole drawing loop / bare six-stage loop (goal <= " + (formula ? "3" : "1.5") + ")");
    tv::DrawingSaver.reset();
}

void BM_DrawLorenz(benchmark::State& state) {
    RunDrawing<Lorenz, 3>(state, kLorenz, false);
}
void BM_DrawLorenzFormula(benchmark::State& state) {
    RunDrawing<Lorenz, 3>(state, kLorenz, true);
}
void BM_DrawDuffing(benchmark::State& state) {
    RunDrawing<Duffing, 2>(state, kDuffing, false);
}
void BM_DrawDuffingFormula(benchmark::State& state) {
    RunDrawing<Duffing, 2>(state, kDuffing, true);
}
BENCHMARK(BM_DrawLorenz)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrawLorenzFormula)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrawDuffing)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_DrawDuffingFormula)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

// The drawing loop pumps the event queue of the application, as it does in the program.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
