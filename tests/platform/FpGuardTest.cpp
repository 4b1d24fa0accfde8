// Floating-point faults become exceptions at the check after a step, and only the three that the
// computations must report.
#include "platform/FpGuard.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <typeinfo>

namespace tv {
namespace {

// Operands the compiler cannot fold, so each operation happens at run time.
volatile long double vZero = 0, vOne = 1, vBig = 1e4000L, vTiny = 1e-4000L, vMinusOne = -1;
// Ten times this is 1e309, above the largest double of about 1.8e308 but well within the extended
// range.
volatile double dBig = 1e308;

// The outcome of a check as a plain value, so that a table can state it; None means that nothing
// was thrown.
enum class Fault { None, ZeroDivide, Overflow, Invalid };

struct FaultCase {
    const char* Name;
    std::function<void()> Step;
    Fault Expected;
};

// T is taken from the argument, so dBig * 10.0 arrives as a double and overflows there, instead of
// being widened first.
template <typename T> void Keep(T v) {
    FpKeep(v);
}

// Each case gets a fresh guard, made before its step, and the fault shows only when Check is
// called. Underflow, denormal operands and inexact results must pass in silence, or an ordinary
// 1/3 would already be an error.
TEST(FpGuard, EachFaultRaisesItsException) {
    const FaultCase cases[] = {
        {"1/0", [] { Keep(vOne / vZero); }, Fault::ZeroDivide},
        {"-1/0", [] { Keep(vMinusOne / vZero); }, Fault::ZeroDivide},
        {"extended overflow", [] { Keep(vBig * vBig); }, Fault::Overflow},
        {"double overflow", [] { Keep(dBig * 10.0); }, Fault::Overflow},
        {"0/0", [] { Keep(vZero / vZero); }, Fault::Invalid},
        {"inf-inf",
         [] {
             long double inf = vOne / vZero;
             // Making the infinity by 1/0 has itself raised the divide-by-zero flag. Without this
             // line the check would report that instead of the invalid subtraction.
             std::feclearexcept(FE_ALL_EXCEPT);
             Keep(inf - inf);
         },
         Fault::Invalid},
        {"sqrt(-1)", [] { Keep(std::sqrt(static_cast<long double>(vMinusOne))); }, Fault::Invalid},
        {"underflow", [] { Keep(vTiny * vTiny); }, Fault::None},
        {"denormal operand", [] { Keep(std::numeric_limits<long double>::denorm_min() * vOne); },
         Fault::None},
        {"inexact", [] { Keep(vOne / 3); }, Fault::None},
        {"zero divide and invalid",
         [] {
             // Both flags are up at the check and only one exception can be thrown: the zero
             // divide goes before the invalid operation.
             Keep(vOne / vZero);
             Keep(vZero / vZero);
         },
         Fault::ZeroDivide},
    };
    for (const auto& c : cases) {
        FpGuard guard;
        c.Step();
        // Stays None unless one of the handlers below replaces it.
        Fault got = Fault::None;
        try {
            guard.Check();
        } catch (const EZeroDivide&) {
            got = Fault::ZeroDivide;
        } catch (const EOverflow&) {
            got = Fault::Overflow;
        } catch (const EInvalidOp&) {
            got = Fault::Invalid;
        }
        EXPECT_EQ(got, c.Expected) << c.Name;
        // Holds after a throw too: the first check lowers the flags before it leaves, so one fault
        // is reported once.
        EXPECT_NO_THROW(guard.Check()) << c.Name << ": the check must clear the flags";
    }
}

// The inline read of the flags tells what std::fetestexcept tells, whichever unit raised them: the
// extended operations run on the x87 unit, double and float ones on SSE.
TEST(FpGuard, InlineReadAgreesWithTheLibrary) {
    // Volatile for the same reason as the operands at the top, in the types that run on SSE.
    static volatile double dOne = 1, dZero = 0, dMinusOne = -1, dTiny = 1e-300;
    static volatile float fBig = 1e38f;
    struct FlagCase {
        const char* Name;
        std::function<void()> Step;
        int Expected;
    };
    // Expected is a set of flags joined with |, since one step may raise several. Steps that only
    // underflow or round expect 0, because the read leaves those flags out.
    const FlagCase cases[] = {
        {"nothing", [] {}, 0},
        {"extended 1/0", [] { Keep(vOne / vZero); }, FE_DIVBYZERO},
        {"double 1/0", [] { Keep(dOne / dZero); }, FE_DIVBYZERO},
        {"extended overflow", [] { Keep(vBig * vBig); }, FE_OVERFLOW},
        {"float overflow", [] { Keep(fBig * 10.0f); }, FE_OVERFLOW},
        {"extended 0/0", [] { Keep(vZero / vZero); }, FE_INVALID},
        {"double sqrt(-1)", [] { Keep(std::sqrt(static_cast<double>(dMinusOne))); }, FE_INVALID},
        {"extended underflow and inexact", [] { Keep(vTiny * vTiny); }, 0},
        {"double underflow and inexact", [] { Keep(dTiny * dTiny); }, 0},
        {"extended 1/0 and double overflow",
         [] {
             Keep(vOne / vZero);
             // This overflow is raised on the other unit than the division before it, so a read of
             // a single unit would miss one of the two flags.
             Keep(static_cast<double>(dBig * 10.0));
         },
         FE_DIVBYZERO | FE_OVERFLOW},
        {"raised by the library", [] { std::feraiseexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW); },
         FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW},
    };
    for (const auto& c : cases) {
        // The flags stay up until they are cleared, so what earlier code raised would otherwise
        // count for this step.
        ClearFpFaults();
        c.Step();
        EXPECT_EQ(RaisedFpFaults(), c.Expected) << c.Name;
        // The library is asked for the same set of flags; without that mask its answer would
        // include inexact and underflow.
        EXPECT_EQ(RaisedFpFaults(), std::fetestexcept(FpFaultFlags)) << c.Name;
        ClearFpFaults();
        EXPECT_EQ(RaisedFpFaults(), 0) << c.Name << ": cleared";
    }
}

// The functions without a guard object work on whatever has been raised since the last clear, so
// the clear at the start is part of their use.
TEST(FpGuard, FunctionFormAndClear) {
    ClearFpFaults();
    Keep(vOne / vZero);
    EXPECT_THROW(CheckFpFaults(), EZeroDivide);
    // This overflow is cleared before anyone checks, and so it is forgotten.
    Keep(vBig * vBig);
    ClearFpFaults();
    EXPECT_NO_THROW(CheckFpFaults());
}

TEST(FpGuard, NestedGuardsKeepTheirOwnFaults) {
    {
        FpGuard outer;
        Keep(vOne / vZero);
        {
            // A guard starts with the flags down but remembers those that were up, and its
            // destructor brings them back. That is why the division above is invisible here and
            // still reaches the outer check.
            FpGuard inner;
            EXPECT_NO_THROW(inner.Check()); // the outer fault is not the inner region's
        }
        EXPECT_THROW(outer.Check(), EZeroDivide); // and survives the inner guard
    }
    {
        FpGuard outer;
        {
            FpGuard inner;
            // Nobody checks the inner guard, and its end restores the flags as they were when it
            // began, which drops this overflow.
            Keep(vBig * vBig);
        }
        EXPECT_NO_THROW(outer.Check()); // an unchecked inner fault does not leak out
    }
}

} // namespace
} // namespace tv
