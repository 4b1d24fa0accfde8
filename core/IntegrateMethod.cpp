/*
 * Takes single integration steps and owns the three method objects that take them. Each Step
 * checks its arguments and calls SchemeStep, which picks the body compiled for that scheme and
 * coordinate count and works in the object's Stages_. StepChecked turns a step's outcome into
 * exceptions. The global pointers and the list hold bare addresses, valid only between
 * CreateIntegrateMethods and FreeIntegrateMethods.
 */
#include "core/IntegrateMethod.h"

#include "platform/Errors.h"
#include "platform/FpGuard.h"

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

namespace tv {

void TIntegrateMethod::RangeError() {
    throw ERangeError();
}

// The range is tested first, so a call with both arguments wrong raises the range error. An empty
// F holds a null code address that must never be called.
void TIntegrateMethod::CheckStepArguments(const TRightSide& F, std::int32_t N,
                                          std::span<long double> X) const {
    CheckStepDimension(N, X);
    if (!F)
        throw Exception("Integration method \"" + Name + "\" has no right-hand side");
}

void TIntegrateMethod::StepChecked(const TRightSide& F, FpGuard& guard, std::int32_t N, long double& H,
                                   long double Eps, long double& T, std::span<long double> X) {
    const std::int16_t result = Step(F, N, H, Eps, T, X);
    // The guard goes first because result alone can miss a fault: if the estimate is NaN, its
    // comparison with Eps is false and result is 0.
    guard.Check();
    if (result != 0)
        throw EPrecisionError();
}

// The tag must name the same scheme as Step below, because StepWith and Bind choose by the tag and
// do not go through Step for it.
TRungeKutta4::TRungeKutta4() : TIntegrateMethod("R-K 4th order", TOdeScheme::England) {}

std::int16_t TRungeKutta4::Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                                long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    return SchemeStep<TOdeScheme::England>(F, N, H, Eps, T, X);
}

bool TRungeKutta4::HasErrorEstimate() const {
    return true;
}

TRungeKutta4_m::TRungeKutta4_m() : TIntegrateMethod("Merson", TOdeScheme::Merson) {}

std::int16_t TRungeKutta4_m::Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                                  long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    return SchemeStep<TOdeScheme::Merson>(F, N, H, Eps, T, X);
}

bool TRungeKutta4_m::HasErrorEstimate() const {
    return true;
}

TRungeKutta1::TRungeKutta1() : TIntegrateMethod("R-K 1st order (Euler)", TOdeScheme::Euler) {}

std::int16_t TRungeKutta1::Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                                long double& T, std::span<long double> X) {
    CheckStepArguments(F, N, X);
    return SchemeStep<TOdeScheme::Euler>(F, N, H, Eps, T, X);
}

// Euler's body returns 0 whatever Eps is, so the result test in StepChecked never fires for it.
bool TRungeKutta1::HasErrorEstimate() const {
    return false;
}

// ---- The list and the program's three method objects ----

TIntegrateMethod* TIntegrateMethodList::Objects(std::int32_t i) const {
    // The -1 that IndexOf gives for an unknown name raises here instead of turning into a huge
    // index.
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
    // Clearing first leaves exactly three rows: 0 is R-K 4th order, 1 Merson, 2 Euler.
    IntegrateMethodList.Clear();
    IntegrateMethodList.Add(RungeKutta4Method);
    IntegrateMethodList.Add(MersonMethod);
    IntegrateMethodList.Add(EulerMethod);
}

// The list and globals are emptied before the objects go, so none of them is left dangling.
// Pointers kept elsewhere become invalid; a later CreateIntegrateMethods makes new objects.
void FreeIntegrateMethods() {
    IntegrateMethodList.Clear();
    RungeKutta4Method = MersonMethod = EulerMethod = nullptr;
    OwnedRungeKutta4.reset();
    OwnedMerson.reset();
    OwnedEuler.reset();
}

} // namespace tv
