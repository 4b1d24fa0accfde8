#include "core/IntegrateMethod.h"

#include "platform/Errors.h"
#include "platform/FpGuard.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace tv {

namespace {

// The schemes see the coordinates as raw arrays; the right-hand side takes them as they are.
struct TArrayRightSide {
    const TRightSide& F;
    void operator()(const long double* x, long double t, TStepVector& dx) const { F(x, t, dx.data()); }
    void operator()(const TStepVector& x, long double t, TStepVector& dx) const { F(x.data(), t, dx.data()); }
};

enum class TOdeScheme { England, Merson, Euler };

// The step bodies take the number of coordinates as a compile-time constant, so that the coordinate loops
// unroll; systems have few variables, and each count up to MaxStepDimension gets its own copy. A body
// returns the estimate's maximum norm (0 without an estimate).
using TStepBody = long double (*)(const TRightSide& F, TStepStages<TStepVector>& w, long double h,
                                  long double& T, long double* x);

template <TOdeScheme S, std::size_t n>
long double StepBody(const TRightSide& F, TStepStages<TStepVector>& w, long double h, long double& T,
                     long double* x) {
    TArrayRightSide f{F};
    const std::integral_constant<std::size_t, n> count;
    if constexpr (S == TOdeScheme::England)
        return schemes::England(f, w, count, x, x, T, h);
    else if constexpr (S == TOdeScheme::Merson)
        return schemes::Merson(f, w, count, x, x, T, h);
    else {
        schemes::Euler(f, w, count, x, x, T, h);
        return 0;
    }
}

template <TOdeScheme S, std::size_t... K>
constexpr std::array<TStepBody, sizeof...(K)> BodyTable(std::index_sequence<K...>) {
    return {&StepBody<S, K + 1>...};
}

template <TOdeScheme S>
long double RunStep(std::int32_t N, const TRightSide& F, TStepStages<TStepVector>& w, long double h,
                    long double& T, std::span<long double> X) {
    static constexpr auto table = BodyTable<S>(std::make_index_sequence<MaxStepDimension>{});
    return table[static_cast<std::size_t>(N - 1)](F, w, h, T, X.data());
}

// The acceptance test of the methods with an estimate.
std::int16_t EstimateReached(long double err, long double Eps) {
    return err >= Eps ? 1 : 0;
}

} // namespace

void TIntegrateMethod::CheckStepArguments(const TRightSide& F, std::int32_t N,
                                          std::span<long double> X) const {
    if (N < 1 || N > MaxStepDimension || static_cast<std::size_t>(N) > X.size())
        throw ERangeError();
    if (!F)
        throw Exception("Integration method \"" + Name + "\" has no right-hand side");
}

void TIntegrateMethod::StepChecked(const TRightSide& F, FpGuard& guard, std::int32_t N, long double& H,
                                   long double Eps, long double& T, std::span<long double> X) {
    const std::int16_t result = Step(F, N, H, Eps, T, X);
    guard.Check();
    if (result != 0)
        throw EPrecisionError();
}

TRungeKutta4::TRungeKutta4() : TIntegrateMethod("R-K 4th order") {}

std::int16_t TRungeKutta4::Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                                long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    return EstimateReached(RunStep<TOdeScheme::England>(N, F, Stages_, H, T, X), Eps);
}

bool TRungeKutta4::HasErrorEstimate() const {
    return true;
}

TRungeKutta4_m::TRungeKutta4_m() : TIntegrateMethod("Merson") {}

std::int16_t TRungeKutta4_m::Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                                  long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    return EstimateReached(RunStep<TOdeScheme::Merson>(N, F, Stages_, H, T, X), Eps);
}

bool TRungeKutta4_m::HasErrorEstimate() const {
    return true;
}

TRungeKutta1::TRungeKutta1() : TIntegrateMethod("R-K 1st order (Euler)") {}

std::int16_t TRungeKutta1::Step(const TRightSide& F, std::int32_t N, long double& H, long double,
                                long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    RunStep<TOdeScheme::Euler>(N, F, Stages_, H, T, X);
    return 0;
}

bool TRungeKutta1::HasErrorEstimate() const {
    return false;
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
