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
volatile double dBig = 1e308;

enum class Fault { None, ZeroDivide, Overflow, Invalid };

struct FaultCase {
    const char* Name;
    std::function<void()> Step;
    Fault Expected;
};

template <typename T> void Keep(T v) {
    FpKeep(v);
}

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
             Keep(vOne / vZero);
             Keep(vZero / vZero);
         },
         Fault::ZeroDivide},
    };
    for (const auto& c : cases) {
        FpGuard guard;
        c.Step();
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
        EXPECT_NO_THROW(guard.Check()) << c.Name << ": the check must clear the flags";
    }
}

TEST(FpGuard, FunctionFormAndClear) {
    ClearFpFaults();
    Keep(vOne / vZero);
    EXPECT_THROW(CheckFpFaults(), EZeroDivide);
    Keep(vBig * vBig);
    ClearFpFaults();
    EXPECT_NO_THROW(CheckFpFaults());
}

TEST(FpGuard, NestedGuardsKeepTheirOwnFaults) {
    {
        FpGuard outer;
        Keep(vOne / vZero);
        {
            FpGuard inner;
            EXPECT_NO_THROW(inner.Check()); // the outer fault is not the inner region's
        }
        EXPECT_THROW(outer.Check(), EZeroDivide); // and survives the inner guard
    }
    {
        FpGuard outer;
        {
            FpGuard inner;
            Keep(vBig * vBig);
        }
        EXPECT_NO_THROW(outer.Check()); // an unchecked inner fault does not leak out
    }
}

} // namespace
} // namespace tv
