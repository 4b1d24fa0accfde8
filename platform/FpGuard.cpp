#include "platform/FpGuard.h"

#include "platform/Errors.h"

#include <cfenv>

namespace tv {

namespace {
constexpr int kFaults = FpFaultFlags;
}

void ClearFpFaults() {
    std::feclearexcept(kFaults);
}

void CheckFpFaults() {
    const int raised = std::fetestexcept(kFaults);
    if (raised == 0)
        return;
    std::feclearexcept(kFaults);
    if (raised & FE_DIVBYZERO)
        throw EZeroDivide();
    if (raised & FE_OVERFLOW)
        throw EOverflow();
    throw EInvalidOp();
}

FpGuard::FpGuard() {
    std::fegetexceptflag(&Saved_, kFaults);
    std::feclearexcept(kFaults);
}

// Sets the flags back without performing an operation, so nothing can trap here.
FpGuard::~FpGuard() {
    std::fesetexceptflag(&Saved_, kFaults);
}

} // namespace tv
