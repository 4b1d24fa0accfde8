// The step methods of ordinary differential equations: "R-K 4th order" (England's six-stage scheme with
// an error estimate), "Merson" (Kutta-Merson with its error estimate) and "R-K 1st order (Euler)".
//
// A method only takes one step. It always uses the step length it is given and always advances the
// state; it reports whether its error estimate reached the bound and leaves the decision to the caller.
// There is no step-size control. The three method objects exist once in the program (created at start
// by the main window) and every differential-equation system refers to one of them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

class FpGuard;

// The most coordinates a step advances.
constexpr std::int32_t MaxStepDimension = 10;
using TStepVector = std::array<long double, MaxStepDimension>;

// A non-owning reference to the right-hand side F(X, T) of the system being integrated: a code address
// with the object it works on. It must write DX[0..N-1]; element 0 of each array is coordinate 1.
// Exceptions it raises pass through the step unchanged.
class TRightSide {
public:
    using TCode = void (*)(void* object, const long double* X, long double T, long double* DX);

    constexpr TRightSide() = default;
    constexpr TRightSide(TCode code, void* object) : Code_(code), Object_(object) {}

    // A member function of an object, e.g. TRightSide::Of<&TDiffEqSystem::RightSide>(*this); a virtual
    // member dispatches on the object's actual class.
    template <auto Member, typename C> static TRightSide Of(C& object) {
        return TRightSide([](void* o, const long double* X, long double T,
                             long double* DX) { (static_cast<C*>(o)->*Member)(X, T, DX); },
                          &object);
    }
    // Any callable object taking (const long double* X, long double T, long double* DX); the caller
    // keeps it alive while the reference is in use.
    template <typename F> static TRightSide Of(F& callable) {
        return TRightSide([](void* o, const long double* X, long double T,
                             long double* DX) { (*static_cast<F*>(o))(X, T, DX); },
                          &callable);
    }

    void operator()(const long double* X, long double T, long double* DX) const { Code_(Object_, X, T, DX); }
    explicit operator bool() const { return Code_ != nullptr; }
    bool operator==(const TRightSide&) const = default;

private:
    TCode Code_ = nullptr;
    void* Object_ = nullptr;
};

// Work vectors shared by every method, so only one step may run at a time in the whole program (no
// right-hand side may itself take a step). Between steps only StepErr means something: the per-
// coordinate error estimate of the last "R-K 4th order" or "Merson" step. StepK6 serves "R-K 4th order"
// only; StepTrialX is the state at which the later stages evaluate the right-hand side.
extern TStepVector StepK1, StepK2, StepK3, StepK4, StepK5, StepK6, StepErr, StepTrialX;

class TIntegrateMethod {
public:
    explicit TIntegrateMethod(std::string name) : Name(std::move(name)) {}
    virtual ~TIntegrateMethod() = default;
    TIntegrateMethod(const TIntegrateMethod&) = delete;
    TIntegrateMethod& operator=(const TIntegrateMethod&) = delete;

    // One step of length H (negative integrates backwards) on coordinates 0..N-1 of X from time T.
    // On return X is the new state and T is T + H, whatever the result: 0 when the error estimate
    // (maximum norm of StepErr) is below Eps, 1 when it reached Eps. H is never changed. N outside
    // 1..MaxStepDimension or beyond the end of X raises a range error before anything is touched.
    virtual std::int16_t Step(std::int32_t N, long double& H, long double Eps, long double& T,
                              std::span<long double> X) = 0;

    // How the computing loops take a step: Step, then the floating-point faults that the step raised
    // (EZeroDivide, EOverflow, EInvalidOp through guard; they take precedence, since a fault usually
    // spoils the estimate too), then EPrecisionError when the estimate reached Eps. X and T stay advanced
    // in every case; restoring the previous point is the caller's decision.
    void StepChecked(FpGuard& guard, std::int32_t N, long double& H, long double Eps, long double& T,
                     std::span<long double> X);

    // Whether Step estimates its error (the counting dialog offers the error bound only then).
    virtual bool HasErrorEstimate() const { return true; }

    std::string Name;       // shown in the method list and written to slides as the key Method
    TRightSide RightSide{}; // set by the system before it steps; not owned

protected:
    // Raises the range error for a bad N and the error for an unset right-hand side.
    void CheckStepArguments(std::int32_t N, std::span<long double> X) const;
};

class TRungeKutta4 final : public TIntegrateMethod {
public:
    TRungeKutta4();
    std::int16_t Step(std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
};

class TRungeKutta4_m final : public TIntegrateMethod {
public:
    TRungeKutta4_m();
    std::int16_t Step(std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
};

class TRungeKutta1 final : public TIntegrateMethod {
public:
    TRungeKutta1();
    std::int16_t Step(std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
    bool HasErrorEstimate() const override { return false; }
};

// The method names with their objects, in the order the counting dialog offers them. Rows are 0-based
// like the dialog's list; the list does not own the methods.
class TIntegrateMethodList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(Rows_.size()); }
    // Row i's text (the method's Name) and object; an index outside 0..Count()-1 raises EListError.
    const std::string& Names(std::int32_t i) const { return Objects(i)->Name; }
    TIntegrateMethod* Objects(std::int32_t i) const;
    // The first row whose text equals name exactly (case counts), or -1.
    std::int32_t IndexOf(std::string_view name) const;
    // The object of that row, or nullptr.
    TIntegrateMethod* Find(std::string_view name) const;
    // The row holding method, or -1.
    std::int32_t IndexOfObject(const TIntegrateMethod* method) const;

    void Add(TIntegrateMethod* method) { Rows_.push_back(method); }
    void Clear() { Rows_.clear(); }

private:
    std::vector<TIntegrateMethod*> Rows_;
};

// The three method objects and their list; null and empty until CreateIntegrateMethods.
extern TIntegrateMethod* RungeKutta4Method;
extern TIntegrateMethod* MersonMethod;
extern TIntegrateMethod* EulerMethod;
extern TIntegrateMethodList IntegrateMethodList;

// Creates the three methods and fills IntegrateMethodList with "R-K 4th order", "Merson" and
// "R-K 1st order (Euler)". The main window calls it at start; a second call keeps the existing objects,
// since systems hold references to them.
void CreateIntegrateMethods();
// Empties the list and frees the three methods (the main window, when it is destroyed).
void FreeIntegrateMethods();

} // namespace tv
