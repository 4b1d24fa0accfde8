// Floating-point faults as exceptions. The hardware here does not trap, so a computation that must
// report division by zero, overflow or an invalid operation clears the flags before a step and checks
// them after it. Underflow, denormal operands and inexact results are never reported.
#pragma once

#include <cfenv>

namespace tv {

// The three reported faults as std::fetestexcept names them.
inline constexpr int FpFaultFlags = FE_DIVBYZERO | FE_OVERFLOW | FE_INVALID;

// Which of the three fault flags are raised: std::fetestexcept(FpFaultFlags), read inline where the
// hardware allows it. The x87 status word and the SSE control and status register keep the flags in the
// bits fetestexcept reports them in, so the two reads are combined as it combines them; a loop that checks
// after every step saves the library call. The asm statements touch memory for the compiler, as the call
// did, so no computation stored before the read moves past it.
inline int RaisedFpFaults() {
#if defined(__x86_64__)
    static_assert(FE_INVALID == 0x01 && FE_DIVBYZERO == 0x04 && FE_OVERFLOW == 0x08);
    unsigned short status = 0;
    unsigned int control = 0;
    asm volatile("fnstsw %0" : "=m"(status) : : "memory");
    asm volatile("stmxcsr %0" : "=m"(control) : : "memory");
    return (status | control) & FpFaultFlags;
#else
    return std::fetestexcept(FpFaultFlags);
#endif
}

// Clears the division-by-zero, overflow and invalid-operation flags.
void ClearFpFaults();

// Raises EZeroDivide, EOverflow or EInvalidOp (in this order of precedence, since a zero division or an
// overflow is usually what made a later operation invalid) when the matching flag is set; all three
// flags are cleared first, so the next check starts afresh.
void CheckFpFaults();

// Forces the given results to be computed before the next statement. The compiler does not know that
// the flags are state, so without this it may move an unused-so-far operation past the check.
template <typename T> inline void FpKeepOne(const T& value) {
    asm volatile("" : : "m"(value) : "memory");
}
template <typename... T> inline void FpKeep(const T&... values) {
    (FpKeepOne(values), ...);
}

// Guards one region: the constructor saves the caller's flags and clears them, Check() reports what the
// region raised so far, and the destructor gives the caller its own flags back, so faults of the region
// never leak into an enclosing check and an enclosing region's faults survive a nested guard.
class FpGuard {
public:
    FpGuard();
    ~FpGuard();
    FpGuard(const FpGuard&) = delete;
    FpGuard& operator=(const FpGuard&) = delete;

    // CheckFpFaults, its flag read inline: the checks after every step cost little while nothing is raised.
    void Check() {
        if (RaisedFpFaults() != 0) [[unlikely]]
            CheckFpFaults();
    }
    void Clear() { ClearFpFaults(); }

private:
    std::fexcept_t Saved_{};
};

} // namespace tv
