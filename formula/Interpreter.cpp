// The interpreter of compiled code. It sits on the innermost loop of every computation with a user-defined
// system, so it allocates nothing and keeps only the checks that stop malformed code from reading or writing
// outside the caller's stack and code.
//
// Speed on x86-64 comes from keeping the top of the stack in a local variable: the compiler holds it in an
// x87 register across the dispatch loop, so a chain of operations does not go through memory, where every
// 80-bit store and load is slow.
#include "formula/CallerTables.h"
#include "formula/FormulaMath.h"
#include "formula/Report.h"
#include "formula/RuntimeMessages.h"
#include "formula/TvParse.h"

#include <cmath>
#include <cstring>

namespace {

// UnknownCode is for an operation word that has no meaning in this run, InvalidCode for a known
// operation whose index, constant or time value is missing.
const char* const UnknownCode = "Error: unknown code";
const char* const InvalidCode = "Error: Invalid code";
const char* const StackOverflow = "Error: Stack overflow";
const char* const StackUnderflow = "Error: Stack underflow";

// The 80-bit value held in five code words, which need not be aligned for it.
inline long double loadExtended(const int16_t* words) {
#if defined(__x86_64__) || defined(__i386__)
    // Loading straight from the code avoids a copy through integer registers whose reload would stall.
    struct Bytes {
        // An operand of exactly ten bytes tells the compiler what fldt reads. A long double
        // operand would also claim the padding, which may lie past the end of the code.
        char b[10];
    };
    long double value;
    asm("fldt %1" : "=t"(value) : "m"(*reinterpret_cast<const Bytes*>(words)));
    return value;
#else
    long double value = 0;
    std::memcpy(&value, words, 10);
    return value;
#endif
}

} // namespace

// Runs one program on a stack machine. Operands come from X, P, Y, T and the constants in the
// code; results leave through the stores to Y and X, and a value still on the stack at the end is
// not handed back. Returns 0, or -1 on failure, and stores made before a failure stay in place.
// Codes of caller functions are resolved through the tables in force during the run, so these must
// match the ones the code was compiled with.
extern "C" TVPARSE_API int FmlRun(const int16_t* Code, long double* Stack, int32_t StackSize,
                                  const long double* T, long double* X, const long double* P,
                                  long double* Y) {
    using namespace tv::fml;
    // Null or empty code is refused without a message, unlike the failures further down.
    if (Code == nullptr || Code[0] <= 0)
        return -1;
    const int16_t* pc = Code + 1;
    const int16_t* const end = pc + Code[0];
    long double* const base = Stack;
    // Without a usable stack limit equals base, so the first push fails as an overflow.
    long double* const limit = Stack != nullptr && StackSize > 0 ? Stack + StackSize : Stack;
    // top - base values are on the stack; the topmost of them is acc, those below it are in memory.
    long double* top = base;
    // Meaningful only while top is above base. After the last value is dropped it keeps an old
    // one, which the tests of top against base keep out of use.
    long double acc = 0;
    // Set right before each break out of the switch and read only by the report after it.
    const char* failure = nullptr;

// Reads the index word of an indexed instruction: present and at least 1.
#define TV_INDEX(name)                                                                                       \
    if (pc >= end || *pc < 1) {                                                                              \
        failure = InvalidCode;                                                                               \
        break;                                                                                               \
    }                                                                                                        \
    const int name = *pc++
// The old acc goes to memory and the new value takes its place. With 5 on the stack, top is base +
// 1; pushing 7 writes 5 to base[0], sets acc to 7 and moves top to base + 2. The slot of the
// topmost value stays unwritten but still counts against the stack size. The value expression is
// evaluated only after the overflow test, which matters when it is a function call.
#define TV_PUSH(value)                                                                                       \
    if (top == limit) {                                                                                      \
        failure = StackOverflow;                                                                             \
        break;                                                                                               \
    }                                                                                                        \
    if (top != base)                                                                                         \
        top[-1] = acc;                                                                                       \
    acc = (value);                                                                                           \
    ++top
// Pushes an operand; when an arithmetic operator follows at once, applies it to acc instead, which spares a
// store and a load of acc. The same operations run in the same order, so results do not change; the fusion is
// skipped where the push would overflow, so that the overflow is still reported.
#define TV_OPERAND(value)                                                                                    \
    {                                                                                                        \
        const long double operand = (value);                                                                 \
        if (pc < end && top != base && top != limit) {                                                       \
            const int next = *pc;                                                                            \
            if (next == fopAdd) {                                                                            \
                acc = acc + operand;                                                                         \
                ++pc;                                                                                        \
                continue;                                                                                    \
            }                                                                                                \
            if (next == fopSub) {                                                                            \
                acc = acc - operand;                                                                         \
                ++pc;                                                                                        \
                continue;                                                                                    \
            }                                                                                                \
            if (next == fopMul) {                                                                            \
                acc = acc * operand;                                                                         \
                ++pc;                                                                                        \
                continue;                                                                                    \
            }                                                                                                \
            if (next == fopDiv) {                                                                            \
                if (operand == 0 || operand != operand) {                                                    \
                    failure = DivisionByZero;                                                                \
                    break;                                                                                   \
                }                                                                                            \
                acc = acc / operand;                                                                         \
                ++pc;                                                                                        \
                continue;                                                                                    \
            }                                                                                                \
            if (next == fopPow) {                                                                            \
                acc = power(acc, operand);                                                                   \
                ++pc;                                                                                        \
                continue;                                                                                    \
            }                                                                                                \
        }                                                                                                    \
        TV_PUSH(operand);                                                                                    \
        continue;                                                                                            \
    }
// Like the other checks, this is a bare block: in a do-while wrapper the break would end the
// wrapper instead of the switch, and the instruction would carry on after its failure.
#define TV_NEEDS(count)                                                                                      \
    if (top - base < (count)) {                                                                              \
        failure = StackUnderflow;                                                                            \
        break;                                                                                               \
    }
// Drops the top value: the one below it, if any, becomes acc.
#define TV_DROP                                                                                              \
    if (--top != base)                                                                                       \
        acc = top[-1];
// The left operand a is the value in memory below acc, the right operand b is acc itself, so for
// x1-x2 a is x1. The result stays in acc and only top moves. The closing continue is what keeps a
// case without its own break from falling into the next one.
#define TV_BINARY(expression)                                                                                \
    {                                                                                                        \
        TV_NEEDS(2);                                                                                         \
        const long double a = top[-2];                                                                       \
        const long double b = acc;                                                                           \
        acc = (expression);                                                                                  \
        --top;                                                                                               \
        continue;                                                                                            \
    }
// Operand and result are both in acc, so this touches no stack memory and top stays put.
#define TV_UNARY(expression)                                                                                 \
    {                                                                                                        \
        TV_NEEDS(1);                                                                                         \
        const long double a = acc;                                                                           \
        acc = (expression);                                                                                  \
        continue;                                                                                            \
    }

    // A finished instruction continues this loop; one that breaks out of the switch reaches the
    // report and ends the run.
    while (pc < end) {
        // From here pc is at the word after the operation, which the macros take as an index or
        // look at as the next operator.
        const int opcode = *pc++;
        switch (opcode) {
        case fopPushVar: {
            TV_INDEX(i);
            // Indexes count from 1, so x1 is X[0]. Only the lower bound is tested, because the
            // lengths of X, P and Y are not passed in; each array must reach the highest index the
            // code uses. In x1+x2 this push of x2 sees fopAdd next and adds straight into acc, so
            // top stays at base + 1. In x1+sin(x2) the next word is fopSin, so x2 is pushed
            // normally and the addition runs as its own instruction.
            TV_OPERAND(X[i - 1]);
        }
        case fopStoreVar: {
            TV_INDEX(i);
            TV_NEEDS(1);
            // The store takes the value off the stack; the one below it, if there is one, is
            // loaded back into acc.
            X[i - 1] = acc;
            TV_DROP;
            continue;
        }
        case fopPushParam: {
            TV_INDEX(i);
            TV_OPERAND(P[i - 1]);
        }
        case fopPushTime: {
            // Code that uses t can be run without a time value, so this is tested at each use.
            if (T == nullptr) {
                failure = InvalidCode;
                break;
            }
            TV_OPERAND(*T);
        }
        case fopPushResult: {
            TV_INDEX(i);
            // Reads what Y holds at this moment: a value stored earlier in the same run, or else
            // whatever the caller left there.
            TV_OPERAND(Y[i - 1]);
        }
        case fopStoreResult: {
            TV_INDEX(i);
            TV_NEEDS(1);
            Y[i - 1] = acc;
            TV_DROP;
            continue;
        }
        case fopPushConst: {
            // Stops a constant that is cut short by the end of the code from being read past it.
            if (end - pc < 5) {
                failure = InvalidCode;
                break;
            }
            // pc has to move past the constant before TV_OPERAND runs, since that looks at *pc for
            // a following operator; the old position is kept for the load.
            const int16_t* const words = pc;
            pc += 5;
            TV_OPERAND(loadExtended(words));
        }
        case fopAdd:
            TV_BINARY(a + b);
        case fopSub:
            TV_BINARY(a - b);
        case fopMul:
            TV_BINARY(a * b);
        // Written out because it can fail. A divisor of zero or NaN ends the run, and TV_OPERAND
        // applies the same test to a fused division; the two must stay alike, or the result would
        // depend on how the divisor was produced.
        case fopDiv: {
            TV_NEEDS(2);
            if (acc == 0 || acc != acc) {
                failure = DivisionByZero;
                break;
            }
            acc = top[-2] / acc;
            --top;
            continue;
        }
        case fopNeg:
            TV_UNARY(-a);
        case fopPow:
            TV_BINARY(power(a, b));
        case fopSin:
            TV_UNARY(std::sin(a));
        case fopCos:
            TV_UNARY(std::cos(a));
        case fopAtan:
            TV_UNARY(std::atan(a));
        // No domain check here or in the other library functions below except the square root: the
        // log of a negative number puts NaN in acc and the run goes on, until such a value is used
        // as a divisor or under a square root.
        case fopLog:
            TV_UNARY(std::log(a));
        case fopLog10:
            TV_UNARY(std::log10(a));
        case fopExp:
            TV_UNARY(std::exp(a));
        case fopSqrt: {
            TV_NEEDS(1);
            // NaN is tested by name because it compares false with 0 and would otherwise pass.
            if (std::isnan(acc) || acc < 0) {
                failure = NegativeSquareRoot;
                break;
            }
            acc = std::sqrt(acc);
            continue;
        }
        case fopInt:
            // Cuts toward zero, so int(-2.7) is -2. Beyond 32 bits the value wraps: 3000000000
            // becomes -1294967296.
            TV_UNARY(truncateToInt(a));
        case fopAbs:
            TV_UNARY(std::fabs(a));
        case fopSinh:
            TV_UNARY(std::sinh(a));
        case fopCosh:
            TV_UNARY(std::cosh(a));
        case fopTanh:
            TV_UNARY(std::tanh(a));
        case fopTan:
            TV_UNARY(std::tan(a));
        case fopAsin:
            TV_UNARY(std::asin(a));
        case fopAcos:
            TV_UNARY(std::acos(a));
        case fopAsinh:
            TV_UNARY(arcSinh(a));
        case fopAcosh:
            // Arguments of 1 or less give 0 instead of NaN.
            TV_UNARY(arcCosh(a));
        case fopAtanh:
            // Arguments of 1 or more give infinity, those of -1 or less minus infinity.
            TV_UNARY(arcTanh(a));
        default: {
            // The caller ranges, tested only for codes outside the built-in table.
            const CallerTable& expr = exprTableInForce;
            // Both tables are globals that a compile or FmlSetCallerTables replaces, so they are
            // looked up at each call rather than once per run.
            const CallerTable& indexed = indexTableInForce;
            // The count is tested against the table in force now, so a code from a program with a
            // larger table ends as an unknown code instead of reading past the array. The null
            // test below covers a gap inside the table.
            if (opcode >= fopCallExpr && opcode - fopCallExpr < expr.count) {
                const FmlUserFunction function = expr.functions[opcode - fopCallExpr];
                if (function == nullptr) {
                    failure = UnknownCode;
                    break;
                }
                TV_NEEDS(1);
                // Replaces the top value in place, so a one-argument call needs no room on the
                // stack.
                acc = function(acc);
                continue;
            }
            if (opcode >= fopCallIndex && opcode - fopCallIndex < indexed.count) {
                const FmlUserFunction function = indexed.functions[opcode - fopCallIndex];
                if (function == nullptr) {
                    failure = UnknownCode;
                    break;
                }
                // The word after the code is the variable's number, and the function receives that
                // number instead of the variable's value.
                TV_INDEX(k);
                // Uses TV_PUSH rather than TV_OPERAND, so the function is not called when the
                // stack is full, and an operator after it runs as a separate instruction.
                TV_PUSH(function(static_cast<long double>(k)));
                continue;
            }
            failure = UnknownCode;
            break;
        }
        }
        // Only a failure leaves the switch by break.
        reportRuntimeError(failure);
        return -1;
    }
    // Reached when pc has passed the last word; how many values are left on the stack is not
    // checked.
    return 0;

#undef TV_INDEX
#undef TV_PUSH
#undef TV_OPERAND
#undef TV_NEEDS
#undef TV_DROP
#undef TV_BINARY
#undef TV_UNARY
}
