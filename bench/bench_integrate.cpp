// "R-K 4th order" steps on the Lorenz system through TIntegrateMethod::Step (a virtual step calling the
// system's virtual right-hand side, as the trajectory loops do) against the same six-stage scheme written
// out by hand for three variables, both in long double. The hand-written loop runs twice: with the
// right-hand side inlined (the bare reference) and with it called out of line through a pointer, which
// separates the cost of the call boundary, inherent to a system's virtual right-hand side, from the cost
// of the step itself. The shared scheme template is also timed instantiated directly over a three-element
// state with the right-hand side inlined, which is what a system with a fixed right-hand side (or a grid
// integrator) gets, and so is the step a drawing loop takes (ratio_bound): bound once to a right-hand side of
// a known type and called per step. A classic four-stage Runge-Kutta loop is timed too, for scale.
#include "core/IntegrateMethod.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>

namespace {

constexpr int kSteps = 1'000'000;
constexpr long double kH = 0.001L;
constexpr long double kEps = 1e-3L;
constexpr long double kSigma = 10, kRho = 28, kBeta = 8.0L / 3;

// Stands in for a differential-equation system: the step reaches it through a virtual member.
class TLorenz {
public:
    virtual ~TLorenz() = default;
    virtual void RightSide(const long double* X, long double, long double* DX) {
        DX[0] = kSigma * (X[1] - X[0]);
        DX[1] = X[0] * (kRho - X[2]) - X[1];
        DX[2] = X[0] * X[1] - kBeta * X[2];
    }
};

using TState = std::array<long double, 3>;

inline void Lorenz(const long double* x, long double* dx) {
    dx[0] = kSigma * (x[1] - x[0]);
    dx[1] = x[0] * (kRho - x[2]) - x[1];
    dx[2] = x[0] * x[1] - kBeta * x[2];
}

[[gnu::noinline]] void LorenzOutOfLine(const long double* x, long double* dx) {
    Lorenz(x, dx);
}
using TLorenzCall = void (*)(const long double*, long double*);
TLorenzCall volatile LorenzPointer = &LorenzOutOfLine;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double MethodLoop(tv::TIntegrateMethod& method, const tv::TRightSide& rhs, long double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    long double x[3] = {1, 1, 1};
    long double t = 0, h = kH;
    int failures = 0;
    for (int k = 0; k < kSteps; ++k)
        failures += method.Step(rhs, 3, h, kEps, t, x);
    checksum = x[0] + x[1] + x[2] + t + failures;
    return Seconds(start);
}

// The step a drawing loop takes: bound once to a right-hand side whose type is known, then called per step.
double BoundLoop(tv::TIntegrateMethod& method, long double& checksum) {
    const auto lorenz = [](const long double* x, long double, long double* dx) { Lorenz(x, dx); };
    tv::TBoundStep step = method.Bind(lorenz, 3);
    const auto start = std::chrono::steady_clock::now();
    long double x[3] = {1, 1, 1};
    long double t = 0;
    const long double h = kH, eps = kEps;
    int failures = 0;
    for (int k = 0; k < kSteps; ++k)
        failures += step(h, eps, t, x);
    checksum = x[0] + x[1] + x[2] + t + failures;
    return Seconds(start);
}

double TemplateLoop(long double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    tv::TStepStages<TState> w{};
    TState x{1, 1, 1};
    long double t = 0;
    int failures = 0;
    auto f = [](const TState& in, long double, TState& out) { Lorenz(in.data(), out.data()); };
    for (int k = 0; k < kSteps; ++k)
        failures += tv::schemes::England(f, w, std::integral_constant<std::size_t, 3>{}, x, x, t, kH) >= kEps;
    checksum = x[0] + x[1] + x[2] + t + failures;
    return Seconds(start);
}

// England's scheme exactly as the method computes it, with the same estimate and acceptance test.
template <typename TRhs> double HandWrittenEngland(TRhs Lorenz, long double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    TState x{1, 1, 1}, k1, k2, k3, k4, k5, k6, y;
    long double t = 0;
    const long double h = kH;
    int failures = 0;
    for (int s = 0; s < kSteps; ++s) {
        Lorenz(x.data(), k1.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * k1[i] * 0.5L;
        Lorenz(y.data(), k2.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * (k1[i] + k2[i]) * 0.25L;
        Lorenz(y.data(), k3.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * (2 * k3[i] - k2[i]);
        Lorenz(y.data(), k4.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * (7 * k1[i] + 10 * k2[i] + k4[i]) / 27;
        Lorenz(y.data(), k5.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * (28 * k1[i] - 125 * k2[i] + 546 * k3[i] + 54 * k4[i] - 378 * k5[i]) / 625;
        Lorenz(y.data(), k6.data());
        long double e = 0;
        for (int i = 0; i < 3; ++i) {
            const long double err =
                h * (42 * k1[i] + 224 * k3[i] + 21 * k4[i] - 162 * k5[i] - 125 * k6[i]) / 336;
            if (std::fabs(err) > e)
                e = std::fabs(err);
            x[i] = x[i] + h * (k1[i] + 4 * k3[i] + k4[i]) / 6;
        }
        t = t + h;
        failures += e >= kEps;
    }
    checksum = x[0] + x[1] + x[2] + t + failures;
    return Seconds(start);
}

// The textbook four-stage scheme: four right-hand sides per step instead of six, no estimate.
double HandWrittenClassic(long double& checksum) {
    const auto start = std::chrono::steady_clock::now();
    TState x{1, 1, 1}, k1, k2, k3, k4, y;
    long double t = 0;
    const long double h = kH;
    for (int s = 0; s < kSteps; ++s) {
        Lorenz(x.data(), k1.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * k1[i] * 0.5L;
        Lorenz(y.data(), k2.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * k2[i] * 0.5L;
        Lorenz(y.data(), k3.data());
        for (int i = 0; i < 3; ++i)
            y[i] = x[i] + h * k3[i];
        Lorenz(y.data(), k4.data());
        for (int i = 0; i < 3; ++i)
            x[i] = x[i] + h * (k1[i] + 2 * k2[i] + 2 * k3[i] + k4[i]) / 6;
        t = t + h;
    }
    checksum = x[0] + x[1] + x[2] + t;
    return Seconds(start);
}

void BM_RungeKutta4Lorenz(benchmark::State& state) {
    tv::CreateIntegrateMethods();
    TLorenz lorenz;
    tv::TIntegrateMethod& method = *tv::RungeKutta4Method;
    const tv::TRightSide rhs = tv::TRightSide::Of<&TLorenz::RightSide>(lorenz);
    benchmark::DoNotOptimize(&method);

    const auto inlined = [](const long double* x, long double* dx) { Lorenz(x, dx); };
    const TLorenzCall outOfLine = LorenzPointer;

    double ours = 0, england = 0, englandCall = 0, classic = 0, scheme = 0, bound = 0;
    long double sumOurs = 0, sumEngland = 0, sumEnglandCall = 0, sumClassic = 0, sumScheme = 0, sumBound = 0;
    bool oursFirst = true;
    for (auto _ : state) {
        // Alternate the order so that neither loop always runs on a warmer core.
        if (oursFirst) {
            ours += MethodLoop(method, rhs, sumOurs);
            england += HandWrittenEngland(inlined, sumEngland);
        } else {
            england += HandWrittenEngland(inlined, sumEngland);
            ours += MethodLoop(method, rhs, sumOurs);
        }
        englandCall += HandWrittenEngland(outOfLine, sumEnglandCall);
        classic += HandWrittenClassic(sumClassic);
        scheme += TemplateLoop(sumScheme);
        bound += BoundLoop(method, sumBound);
        oursFirst = !oursFirst;
        benchmark::DoNotOptimize(sumOurs);
        benchmark::DoNotOptimize(sumEngland);
        benchmark::DoNotOptimize(sumEnglandCall);
        benchmark::DoNotOptimize(sumClassic);
        benchmark::DoNotOptimize(sumScheme);
    }
    if (sumOurs != sumEngland || sumOurs != sumEnglandCall || sumOurs != sumScheme || sumOurs != sumBound)
        state.SkipWithError("the method and the hand-written loop disagree");
    const double n = static_cast<double>(state.iterations());
    state.counters["steps_per_s"] = kSteps * n / ours;
    state.counters["hand_steps_per_s"] = kSteps * n / england;
    state.counters["classic_steps_per_s"] = kSteps * n / classic;
    state.counters["ratio"] = ours / england;
    state.counters["ratio_call"] = ours / englandCall;
    state.counters["ratio_template"] = scheme / england;
    state.counters["ratio_bound"] = bound / england;
    state.SetLabel("1M steps of Lorenz; ratio = Step / hand-written six-stage loop (goal <= 1.1); "
                   "ratio_call = the same with the right-hand side out of line; ratio_template = the scheme "
                   "template with the right-hand side inlined / hand-written loop");
}
BENCHMARK(BM_RungeKutta4Lorenz)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
