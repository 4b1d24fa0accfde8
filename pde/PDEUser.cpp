// User-defined parabolic systems: the types "Diffusion 2D" and "Diffusion 1D", whose right-hand side is
// the user's formula with the finite differences available as functions of a variable.
#include "pde/PDEUser.h"

#include "core/Globals.h"
#include "core/TvConsts.h"
#include "pde/PDESys.h"
#include "platform/Errors.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <stdexcept>

namespace tv {

namespace {

// The system whose formula runs now; while it is the one shown, the index functions reach it without a
// type lookup per call, which would cost more than the difference itself.
thread_local TParabolicSystem* Evaluating = nullptr;

// The variable named by an index function's argument, or 0 when no parabolic system is shown.
template <long double (TParabolicSystem::*Op)(std::int32_t)> long double OnCurrent(long double k) {
    TParabolicSystem* system = Evaluating;
    if (!system || static_cast<TSystem*>(system) != CurrentSystem)
        system = dynamic_cast<TParabolicSystem*>(CurrentSystem);
    if (!system)
        return 0;
    return (system->*Op)(static_cast<std::int32_t>(std::trunc(k)));
}

} // namespace

long double PDEFuncDelta(long double k) {
    return OnCurrent<&TParabolicSystem::Delta>(k);
}
long double PDEFuncDX(long double k) {
    return OnCurrent<&TParabolicSystem::DX>(k);
}
long double PDEFuncDY(long double k) {
    return OnCurrent<&TParabolicSystem::DY>(k);
}
long double PDEFuncD2X(long double k) {
    return OnCurrent<&TParabolicSystem::D2X>(k);
}
long double PDEFuncD2Y(long double k) {
    return OnCurrent<&TParabolicSystem::D2Y>(k);
}

void TParabolic2DSystem::CreateUser() {
    TSystem::CreateUser();
    TypeName = "Diffusion 2D";
    IndexFuncs = {{"dx", &PDEFuncDX},
                  {"dy", &PDEFuncDY},
                  {"d2x", &PDEFuncD2X},
                  {"d2y", &PDEFuncD2Y},
                  {"delta", &PDEFuncDelta}};
}

void TParabolic1DSystem::CreateUser() {
    TSystem::CreateUser();
    TypeName = "Diffusion 1D";
    // In one dimension the second difference along x is the Laplacian.
    IndexFuncs = {{"dx", &PDEFuncDX}, {"d2x", &PDEFuncDelta}, {"delta", &PDEFuncDelta}};
}

std::int16_t TParabolicSystem::Compile(std::int16_t maxParams, std::int32_t& nParam,
                                       std::int16_t timeAllowed) {
    FormulaOptions options;
    options.varPrefix = 'u';
    options.resultPrefix = 'v';
    options.codeCapacity = MaxFormulaCode;
    options.maxParam = maxParams;
    options.maxIndex = std::clamp<std::int32_t>(Dimension, 0, 0x7FFF);
    options.timeAllowed = timeAllowed != 0;
    options.indexFunctions = IndexFuncs;
    return CompileFormula(options, nParam);
}

void TParabolicSystem::NodeRightHandSide(const long double* X, long double T, long double* DX) {
    if (!IsUser)
        return;
    if (!Compiled || !Program) {
        Compile(MaxParams, NParam, 1);
        if (!Compiled || !Program)
            throw ECouldnotCompile(SCouldNotCompile);
    }
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(Dimension, 0, MaxDimension));
    struct Scope {
        TParabolicSystem* outer = Evaluating;
        explicit Scope(TParabolicSystem* s) { Evaluating = s; }
        ~Scope() { Evaluating = outer; }
    } scope(this);
    // A run-time error raises instead of being shown, so that a formula failing everywhere ends the run
    // with one message rather than one per node and stage.
    Program->evaluate(T, std::span<const long double>(X, n),
                      std::span<const long double>(Params.data() + 1, MaxParams),
                      std::span<long double>(DX, n));
}

} // namespace tv
