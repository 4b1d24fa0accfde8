#include "core/IntegrateMethod.h"

#include "platform/Errors.h"
#include "platform/FpGuard.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace tv {

TStepVector StepK1, StepK2, StepK3, StepK4, StepK5, StepK6, StepErr, StepTrialX;

namespace {

// The acceptance test of the methods with an estimate: the maximum norm of StepErr against the bound.
template <std::size_t n> std::int16_t EstimateReached(long double Eps) {
    long double e = std::fabs(StepErr[0]);
    for (std::size_t i = 1; i < n; ++i)
        if (std::fabs(StepErr[i]) > e)
            e = std::fabs(StepErr[i]);
    return e >= Eps ? 1 : 0;
}

// The step bodies take the number of coordinates as a compile-time constant, so that the coordinate loops
// unroll; systems have few variables, and each count up to MaxStepDimension gets its own copy.
using TStepBody = std::int16_t (*)(const TRightSide& F, long double h, long double Eps, long double& T,
                                   long double* x);

template <template <std::size_t> class TBody, std::size_t... K>
constexpr std::array<TStepBody, sizeof...(K)> BodyTable(std::index_sequence<K...>) {
    return {&TBody<K + 1>::Run...};
}

template <template <std::size_t> class TBody>
std::int16_t RunStep(std::int32_t N, const TRightSide& F, long double h, long double Eps, long double& T,
                     std::span<long double> X) {
    static constexpr auto table = BodyTable<TBody>(std::make_index_sequence<MaxStepDimension>{});
    return table[static_cast<std::size_t>(N - 1)](F, h, Eps, T, X.data());
}

// England's scheme: a fourth-order result with the difference to the fifth-order one as the estimate.
template <std::size_t n> struct TEnglandBody {
    static std::int16_t Run(const TRightSide& F, long double h, long double Eps, long double& T,
                            long double* x) {
        const long double t = T;
        F(x, t, StepK1.data());
        for (std::size_t i = 0; i < n; ++i)
            StepTrialX[i] = x[i] + h * StepK1[i] * 0.5L;
        F(StepTrialX.data(), t + h * 0.5L, StepK2.data());
        for (std::size_t i = 0; i < n; ++i)
            StepTrialX[i] = x[i] + h * (StepK1[i] + StepK2[i]) * 0.25L;
        F(StepTrialX.data(), t + h * 0.5L, StepK3.data());
        for (std::size_t i = 0; i < n; ++i)
            StepTrialX[i] = x[i] + h * (2 * StepK3[i] - StepK2[i]);
        F(StepTrialX.data(), t + h, StepK4.data());
        for (std::size_t i = 0; i < n; ++i)
            StepTrialX[i] = x[i] + h * (7 * StepK1[i] + 10 * StepK2[i] + StepK4[i]) / 27;
        F(StepTrialX.data(), t + 2 * h / 3, StepK5.data());
        for (std::size_t i = 0; i < n; ++i)
            StepTrialX[i] =
                x[i] +
                h * (28 * StepK1[i] - 125 * StepK2[i] + 546 * StepK3[i] + 54 * StepK4[i] - 378 * StepK5[i]) /
                    625;
        F(StepTrialX.data(), t + h / 5, StepK6.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepErr[i] =
                h * (42 * StepK1[i] + 224 * StepK3[i] + 21 * StepK4[i] - 162 * StepK5[i] - 125 * StepK6[i]) /
                336;
            x[i] = x[i] + h * (StepK1[i] + 4 * StepK3[i] + StepK4[i]) / 6;
        }
        T = t + h;
        return EstimateReached<n>(Eps);
    }
};

// Kutta-Merson; each stage derivative is kept divided by 3, which saves a division in every combination.
template <std::size_t n> struct TMersonBody {
    static std::int16_t Run(const TRightSide& F, long double h, long double Eps, long double& T,
                            long double* x) {
        const long double t = T;
        F(x, t, StepK1.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepK1[i] /= 3;
            StepTrialX[i] = x[i] + h * StepK1[i];
        }
        F(StepTrialX.data(), t + h / 3, StepK2.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepK2[i] /= 3;
            StepTrialX[i] = x[i] + h * (StepK1[i] + StepK2[i]) * 0.5L;
        }
        F(StepTrialX.data(), t + h / 3, StepK3.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepK3[i] /= 3;
            StepTrialX[i] = x[i] + h * (3 * StepK1[i] / 8 + 9 * StepK3[i] / 8);
        }
        F(StepTrialX.data(), t + h * 0.5L, StepK4.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepK4[i] /= 3;
            StepTrialX[i] = x[i] + h * (3 * StepK1[i] / 2 - 9 * StepK3[i] / 2 + 6 * StepK4[i]);
        }
        F(StepTrialX.data(), t + h, StepK5.data());
        for (std::size_t i = 0; i < n; ++i) {
            StepK5[i] /= 3;
            StepErr[i] = h * (StepK1[i] - 9 * StepK3[i] / 2 + 4 * StepK4[i] - StepK5[i] / 2) / 5;
            x[i] = x[i] + h * (StepK1[i] + 4 * StepK4[i] + StepK5[i]) / 2;
        }
        T = t + h;
        return EstimateReached<n>(Eps);
    }
};

template <std::size_t n> struct TEulerBody {
    static std::int16_t Run(const TRightSide& F, long double h, long double, long double& T, long double* x) {
        F(x, T, StepK1.data());
        for (std::size_t i = 0; i < n; ++i)
            x[i] = x[i] + h * StepK1[i];
        T = T + h;
        return 0;
    }
};

} // namespace

void TIntegrateMethod::CheckStepArguments(std::int32_t N, std::span<long double> X) const {
    if (N < 1 || N > MaxStepDimension || static_cast<std::size_t>(N) > X.size())
        throw ERangeError();
    if (!RightSide)
        throw Exception("Integration method \"" + Name + "\" has no right-hand side");
}

void TIntegrateMethod::StepChecked(FpGuard& guard, std::int32_t N, long double& H, long double Eps,
                                   long double& T, std::span<long double> X) {
    const std::int16_t result = Step(N, H, Eps, T, X);
    guard.Check();
    if (result != 0)
        throw EPrecisionError();
}

TRungeKutta4::TRungeKutta4() : TIntegrateMethod("R-K 4th order") {}

std::int16_t TRungeKutta4::Step(std::int32_t N, long double& H, long double Eps, long double& T,
                                std::span<long double> X) {
    CheckStepArguments(N, X);
    return RunStep<TEnglandBody>(N, RightSide, H, Eps, T, X);
}

TRungeKutta4_m::TRungeKutta4_m() : TIntegrateMethod("Merson") {}

std::int16_t TRungeKutta4_m::Step(std::int32_t N, long double& H, long double Eps, long double& T,
                                  std::span<long double> X) {
    CheckStepArguments(N, X);
    return RunStep<TMersonBody>(N, RightSide, H, Eps, T, X);
}

TRungeKutta1::TRungeKutta1() : TIntegrateMethod("R-K 1st order (Euler)") {}

std::int16_t TRungeKutta1::Step(std::int32_t N, long double& H, long double Eps, long double& T,
                                std::span<long double> X) {
    CheckStepArguments(N, X);
    return RunStep<TEulerBody>(N, RightSide, H, Eps, T, X);
}

// ---- The list and the program's three method objects ----

TIntegrateMethod* TIntegrateMethodList::Objects(std::int32_t i) const {
    if (i < 0 || i >= Count())
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return Rows_[static_cast<std::size_t>(i)];
}

std::int32_t TIntegrateMethodList::IndexOf(std::string_view name) const {
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (Rows_[i]->Name == name)
            return static_cast<std::int32_t>(i);
    return -1;
}

TIntegrateMethod* TIntegrateMethodList::Find(std::string_view name) const {
    const std::int32_t i = IndexOf(name);
    return i < 0 ? nullptr : Rows_[static_cast<std::size_t>(i)];
}

std::int32_t TIntegrateMethodList::IndexOfObject(const TIntegrateMethod* method) const {
    for (std::size_t i = 0; i < Rows_.size(); ++i)
        if (Rows_[i] == method)
            return static_cast<std::int32_t>(i);
    return -1;
}

TIntegrateMethod* RungeKutta4Method = nullptr;
TIntegrateMethod* MersonMethod = nullptr;
TIntegrateMethod* EulerMethod = nullptr;
TIntegrateMethodList IntegrateMethodList;

namespace {
// Owners of the three objects; the globals above only refer to them.
std::unique_ptr<TIntegrateMethod> OwnedRungeKutta4, OwnedMerson, OwnedEuler;
} // namespace

void CreateIntegrateMethods() {
    if (OwnedRungeKutta4)
        return;
    OwnedRungeKutta4 = std::make_unique<TRungeKutta4>();
    OwnedMerson = std::make_unique<TRungeKutta4_m>();
    OwnedEuler = std::make_unique<TRungeKutta1>();
    RungeKutta4Method = OwnedRungeKutta4.get();
    MersonMethod = OwnedMerson.get();
    EulerMethod = OwnedEuler.get();
    IntegrateMethodList.Clear();
    IntegrateMethodList.Add(RungeKutta4Method);
    IntegrateMethodList.Add(MersonMethod);
    IntegrateMethodList.Add(EulerMethod);
}

void FreeIntegrateMethods() {
    IntegrateMethodList.Clear();
    RungeKutta4Method = MersonMethod = EulerMethod = nullptr;
    OwnedRungeKutta4.reset();
    OwnedMerson.reset();
    OwnedEuler.reset();
}

} // namespace tv
