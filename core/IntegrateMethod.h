// The step methods of ordinary differential equations: "R-K 4th order" (England's six-stage scheme with
// an error estimate), "Merson" (Kutta-Merson with its error estimate) and "R-K 1st order (Euler)".
//
// A method only takes one step. It always uses the step length it is given and always advances the
// state; it reports whether its error estimate reached the bound and leaves the decision to the caller.
// There is no step-size control. The three method objects exist once in the program (created at start
// by the main window) and every differential-equation system refers to one of them.
#pragma once

#include "core/StepSchemes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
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

// The scheme a method object steps with; Other for a method class of its own, which only has Step.
enum class TOdeScheme { England, Merson, Euler, Other };

namespace step_detail {

// The schemes see the coordinates as raw arrays or stage vectors; the right-hand side takes pointers.
template <typename F> struct TArrayCall {
    F& f;
    void operator()(const long double* x, long double t, TStepVector& dx) const { f(x, t, dx.data()); }
    void operator()(const TStepVector& x, long double t, TStepVector& dx) const { f(x.data(), t, dx.data()); }
};

// One step body per scheme, right-hand side type and number of coordinates; the count is a compile-time
// constant, so that the coordinate loops unroll (systems have few variables). A body gets the right-hand
// side as the address of an F and returns the method's result: 1 when the estimate's maximum norm
// reached eps (never for a scheme without an estimate). The step's length and bound come by reference: a
// number just stored in extended form and read back in parts for a copy on the call's stack would wait
// for the store.
template <TOdeScheme S, typename F, std::size_t n>
std::int16_t StepBody(void* object, TStepStages<TStepVector>& w, const long double& stepLength,
                      const long double& bound, long double& T, long double* x) {
    const long double h = stepLength, eps = bound;
    TArrayCall<F> call{*static_cast<F*>(object)};
    const std::integral_constant<std::size_t, n> count;
    if constexpr (S == TOdeScheme::England)
        return schemes::England(call, w, count, x, x, T, h) >= eps ? 1 : 0;
    else if constexpr (S == TOdeScheme::Merson)
        return schemes::Merson(call, w, count, x, x, T, h) >= eps ? 1 : 0;
    else {
        schemes::Euler(call, w, count, x, x, T, h);
        return 0;
    }
}

using TStepBody = std::int16_t (*)(void* f, TStepStages<TStepVector>& w, const long double& h,
                                   const long double& eps, long double& T, long double* x);

template <TOdeScheme S, typename F, std::size_t... K>
constexpr std::array<TStepBody, sizeof...(K)> BodyTable(std::index_sequence<K...>) {
    return {&StepBody<S, F, K + 1>...};
}

// The body for n = N (1..MaxStepDimension, checked by the caller).
template <TOdeScheme S, typename F> TStepBody BodyFor(std::int32_t N) {
    static constexpr auto table = BodyTable<S, F>(std::make_index_sequence<MaxStepDimension>{});
    return table[static_cast<std::size_t>(N - 1)];
}

// The address of f as a body takes it.
template <typename F> void* Address(F& f) {
    return const_cast<void*>(static_cast<const void*>(&f));
}

} // namespace step_detail

// A step of one method on a fixed number of coordinates with a right-hand side whose type was known where
// it was bound, for a loop that takes many steps: the scheme and the count are chosen once, and each step
// is one call of the scheme's body, which calls the right-hand side directly. The same arithmetic as
// StepWith's, so the same numbers. It keeps a copy of the right-hand side object (a small one, such as a
// pointer to a system) and refers to the method's work space: one bound step steps at a time.
class TBoundStep {
public:
    // Empty: the method has a step of its own, or the count is outside 1..MaxStepDimension.
    explicit operator bool() const { return Body_ != nullptr; }
    // As StepWith(f, N, H, Eps, T, X) for the f and N it was bound with.
    std::int16_t operator()(const long double& H, const long double& Eps, long double& T, long double* X) {
        return Body_(Callable_, *Stages_, H, Eps, T, X);
    }

private:
    friend class TIntegrateMethod;

    step_detail::TStepBody Body_ = nullptr;
    TStepStages<TStepVector>* Stages_ = nullptr;
    alignas(void*) unsigned char Callable_[2 * sizeof(void*)] = {};
};

class TIntegrateMethod {
public:
    explicit TIntegrateMethod(std::string name, TOdeScheme scheme = TOdeScheme::Other)
        : Name(std::move(name)), Scheme_(scheme) {}
    virtual ~TIntegrateMethod() = default;
    TIntegrateMethod(const TIntegrateMethod&) = delete;
    TIntegrateMethod& operator=(const TIntegrateMethod&) = delete;

    // One step of length H (negative integrates backwards) of the right-hand side F on coordinates
    // 0..N-1 of X from time T. On return X is the new state and T is T + H, whatever the result: 0 when
    // the error estimate (maximum norm of Estimate()) is below Eps, 1 when it reached Eps. H is never
    // changed. N outside 1..MaxStepDimension or beyond the end of X, or an empty F, raises before
    // anything is touched. The work space belongs to the method object, so one object takes one step at
    // a time (no right-hand side may step with the method that is calling it).
    virtual std::int16_t Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps,
                              long double& T, std::span<long double> X) = 0;
    // The same step with a right-hand side whose type is known where the step is made: any object
    // callable as f(const long double* X, long double T, long double* DX). Its calls in the stages are
    // direct, and inlined where the compiler sees its body, so a compiled system's step costs what the
    // scheme written out by hand would; the arithmetic is the same code as Step's, so are the numbers.
    // A method of a class of its own steps through Step.
    template <typename F>
    std::int16_t StepWith(F& f, std::int32_t N, long double& H, long double Eps, long double& T,
                          std::span<long double> X);
    // StepWith's step of f on N coordinates, bound for many steps (f is copied: a trivially copyable
    // object no larger than two pointers). Empty for a method of a class of its own and for a bad N, where
    // the caller steps through StepWith, which raises.
    template <typename F> TBoundStep Bind(const F& f, std::int32_t N);
    // Whether Step computes an error estimate, i.e. whether Eps means anything to it.
    virtual bool HasErrorEstimate() const = 0;
    // The per-coordinate error estimate of the last step (zeros before any step and for a method
    // without an estimate).
    std::span<const long double, MaxStepDimension> Estimate() const { return Stages_.E; }
    TOdeScheme Scheme() const { return Scheme_; }

    // How the computing loops take a step: Step, then the floating-point faults that the step raised
    // (EZeroDivide, EOverflow, EInvalidOp through guard; they take precedence, since a fault usually
    // spoils the estimate too), then EPrecisionError when the estimate reached Eps. X and T stay advanced
    // in every case; restoring the previous point is the caller's decision.
    void StepChecked(const TRightSide& F, FpGuard& guard, std::int32_t N, long double& H, long double Eps,
                     long double& T, std::span<long double> X);

    std::string Name; // shown in the method list and written to slides as the key Method

protected:
    // Raises the range error for a bad N and the error for an empty right-hand side.
    void CheckStepArguments(const TRightSide& F, std::int32_t N, std::span<long double> X) const;
    // The range check alone.
    static void CheckStepDimension(std::int32_t N, std::span<long double> X) {
        if (N < 1 || N > MaxStepDimension || static_cast<std::size_t>(N) > X.size()) [[unlikely]]
            RangeError();
    }
    [[noreturn]] static void RangeError();
    // One step of scheme S, the arguments checked.
    template <TOdeScheme S, typename F>
    std::int16_t SchemeStep(F& f, std::int32_t N, long double H, long double Eps, long double& T,
                            std::span<long double> X);

    TStepStages<TStepVector> Stages_{};

private:
    TOdeScheme Scheme_;
};

template <TOdeScheme S, typename F>
std::int16_t TIntegrateMethod::SchemeStep(F& f, std::int32_t N, long double H, long double Eps,
                                          long double& T, std::span<long double> X) {
    return step_detail::BodyFor<S, F>(N)(step_detail::Address(f), Stages_, H, Eps, T, X.data());
}

template <typename F> TBoundStep TIntegrateMethod::Bind(const F& f, std::int32_t N) {
    TBoundStep bound;
    static_assert(std::is_trivially_copyable_v<F> && sizeof(F) <= sizeof bound.Callable_ &&
                  alignof(F) <= alignof(void*));
    if (N < 1 || N > MaxStepDimension)
        return bound;
    switch (Scheme_) {
    case TOdeScheme::England:
        bound.Body_ = step_detail::BodyFor<TOdeScheme::England, F>(N);
        break;
    case TOdeScheme::Merson:
        bound.Body_ = step_detail::BodyFor<TOdeScheme::Merson, F>(N);
        break;
    case TOdeScheme::Euler:
        bound.Body_ = step_detail::BodyFor<TOdeScheme::Euler, F>(N);
        break;
    case TOdeScheme::Other:
        return bound;
    }
    bound.Stages_ = &Stages_;
    std::memcpy(bound.Callable_, &f, sizeof(F));
    return bound;
}

template <typename F>
std::int16_t TIntegrateMethod::StepWith(F& f, std::int32_t N, long double& H, long double Eps, long double& T,
                                        std::span<long double> X) {
    switch (Scheme_) {
    case TOdeScheme::England:
        CheckStepDimension(N, X);
        return SchemeStep<TOdeScheme::England>(f, N, H, Eps, T, X);
    case TOdeScheme::Merson:
        CheckStepDimension(N, X);
        return SchemeStep<TOdeScheme::Merson>(f, N, H, Eps, T, X);
    case TOdeScheme::Euler:
        CheckStepDimension(N, X);
        return SchemeStep<TOdeScheme::Euler>(f, N, H, Eps, T, X);
    case TOdeScheme::Other:
        break;
    }
    return Step(TRightSide::Of(f), N, H, Eps, T, X);
}

class TRungeKutta4 final : public TIntegrateMethod {
public:
    TRungeKutta4();
    std::int16_t Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
    bool HasErrorEstimate() const override;
};

class TRungeKutta4_m final : public TIntegrateMethod {
public:
    TRungeKutta4_m();
    std::int16_t Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
    bool HasErrorEstimate() const override;
};

class TRungeKutta1 final : public TIntegrateMethod {
public:
    TRungeKutta1();
    std::int16_t Step(const TRightSide& F, std::int32_t N, long double& H, long double Eps, long double& T,
                      std::span<long double> X) override;
    bool HasErrorEstimate() const override;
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
