// The interpreter of compiled code. It sits on the innermost loop of every computation with a user-defined
// system, so it allocates nothing, dispatches through a table of labels and keeps only the checks that
// stop malformed code from reading or writing outside the caller's stack and code.
#include "formula/CallerTables.h"
#include "formula/FormulaMath.h"
#include "formula/Report.h"
#include "formula/TvParse.h"

#include <cmath>
#include <cstring>

namespace {

const char* const DivisionByZero = "Error: division by zero";
const char* const NegativeSquareRoot = "Error: Square root of a negative";
const char* const UnknownCode = "Error: unknown code";
const char* const InvalidCode = "Error: Invalid code";
const char* const StackOverflow = "Error: Stack overflow";
const char* const StackUnderflow = "Error: Stack underflow";

constexpr int BuiltinOpcodes = fopAtanh + 1;

} // namespace

extern "C" TVPARSE_API int FmlRun(const int16_t* Code, long double* Stack, int32_t StackSize, const long double* T,
                                  long double* X, const long double* P, long double* Y) {
    using namespace tv::fml;
    if (Code == nullptr || Code[0] <= 0)
        return -1;
    const int16_t* pc = Code + 1;
    const int16_t* const end = pc + Code[0];
    long double* const base = Stack;
    long double* const limit = Stack != nullptr && StackSize > 0 ? Stack + StackSize : Stack;
    // The value on top of the stack lives in acc, so that a chain of operations keeps it in an x87 register;
    // the values below it are in the caller's stack. top - base counts all of them, acc included.
    long double* top = base;
    long double acc = 0;
    const char* failure = nullptr;
    int opcode = 0;
    int index = 0;

    static const void* const handlers[BuiltinOpcodes] = {
        &&PushVar, &&StoreVar, &&PushParam, &&PushTime, &&PushResult, &&StoreResult, &&PushConst, &&Add,
        &&Sub,     &&Mul,      &&Div,       &&Neg,      &&Pow,        &&Sin,         &&Cos,       &&Atan,
        &&Log,     &&Log10,    &&Exp,       &&Sqrt,     &&Int,        &&Abs,         &&Sinh,      &&Cosh,
        &&Tanh,    &&Tan,      &&Asin,      &&Acos,     &&Asinh,      &&Acosh,       &&Atanh,
    };

#define TV_NEXT                                                                                                   \
    do {                                                                                                          \
        if (pc >= end)                                                                                            \
            return 0;                                                                                             \
        opcode = *pc++;                                                                                           \
        if (static_cast<unsigned>(opcode) < static_cast<unsigned>(BuiltinOpcodes))                                \
            goto* handlers[opcode];                                                                               \
        goto CallerCode;                                                                                          \
    } while (0)
#define TV_FAIL(message)                                                                                          \
    do {                                                                                                          \
        failure = message;                                                                                        \
        goto Failed;                                                                                              \
    } while (0)
// Reads the index word of an indexed instruction: present and at least 1.
#define TV_INDEX                                                                                                  \
    do {                                                                                                          \
        if (pc >= end || *pc < 1)                                                                                 \
            TV_FAIL(InvalidCode);                                                                                 \
        index = *pc++;                                                                                            \
    } while (0)
#define TV_PUSH(value)                                                                                            \
    do {                                                                                                          \
        if (top == limit)                                                                                         \
            TV_FAIL(StackOverflow);                                                                               \
        if (top != base)                                                                                          \
            top[-1] = acc;                                                                                        \
        acc = (value);                                                                                            \
        ++top;                                                                                                    \
    } while (0)
// Drops the top value: the one below it becomes the top.
#define TV_DROP                                                                                                   \
    do {                                                                                                          \
        if (--top != base)                                                                                        \
            acc = top[-1];                                                                                        \
    } while (0)
#define TV_NEEDS(count)                                                                                           \
    do {                                                                                                          \
        if (top - base < (count))                                                                                 \
            TV_FAIL(StackUnderflow);                                                                              \
    } while (0)
#define TV_UNARY(expression)                                                                                      \
    do {                                                                                                          \
        TV_NEEDS(1);                                                                                              \
        const long double a = acc;                                                                                \
        acc = (expression);                                                                                       \
        TV_NEXT;                                                                                                  \
    } while (0)
#define TV_BINARY(expression)                                                                                     \
    do {                                                                                                          \
        TV_NEEDS(2);                                                                                              \
        const long double a = top[-2];                                                                            \
        const long double b = acc;                                                                                \
        acc = (expression);                                                                                       \
        --top;                                                                                                    \
        TV_NEXT;                                                                                                  \
    } while (0)

    TV_NEXT;

PushVar:
    TV_INDEX;
    TV_PUSH(X[index - 1]);
    TV_NEXT;
StoreVar:
    TV_INDEX;
    TV_NEEDS(1);
    X[index - 1] = acc;
    TV_DROP;
    TV_NEXT;
PushParam:
    TV_INDEX;
    TV_PUSH(P[index - 1]);
    TV_NEXT;
PushTime:
    if (T == nullptr)
        TV_FAIL(InvalidCode);
    TV_PUSH(*T);
    TV_NEXT;
PushResult:
    TV_INDEX;
    TV_PUSH(Y[index - 1]);
    TV_NEXT;
StoreResult:
    TV_INDEX;
    TV_NEEDS(1);
    Y[index - 1] = acc;
    TV_DROP;
    TV_NEXT;
PushConst: {
    if (end - pc < 5)
        TV_FAIL(InvalidCode);
    long double value = 0;
    std::memcpy(&value, pc, 10);
    pc += 5;
    TV_PUSH(value);
    TV_NEXT;
}
Add:
    TV_BINARY(a + b);
Sub:
    TV_BINARY(a - b);
Mul:
    TV_BINARY(a * b);
Div: {
    TV_NEEDS(2);
    if (acc == 0 || acc != acc)
        TV_FAIL(DivisionByZero);
    acc = top[-2] / acc;
    --top;
    TV_NEXT;
}
Neg:
    TV_UNARY(-a);
Pow:
    TV_BINARY(power(a, b));
Sin:
    TV_UNARY(std::sin(a));
Cos:
    TV_UNARY(std::cos(a));
Atan:
    TV_UNARY(std::atan(a));
Log:
    TV_UNARY(std::log(a));
Log10:
    TV_UNARY(std::log10(a));
Exp:
    TV_UNARY(std::exp(a));
Sqrt: {
    TV_NEEDS(1);
    if (std::isnan(acc) || acc < 0)
        TV_FAIL(NegativeSquareRoot);
    acc = std::sqrt(acc);
    TV_NEXT;
}
Int:
    TV_UNARY(truncateToInt(a));
Abs:
    TV_UNARY(std::fabs(a));
Sinh:
    TV_UNARY(std::sinh(a));
Cosh:
    TV_UNARY(std::cosh(a));
Tanh:
    TV_UNARY(std::tanh(a));
Tan:
    TV_UNARY(std::tan(a));
Asin:
    TV_UNARY(std::asin(a));
Acos:
    TV_UNARY(std::acos(a));
Asinh:
    TV_UNARY(arcSinh(a));
Acosh:
    TV_UNARY(arcCosh(a));
Atanh:
    TV_UNARY(arcTanh(a));

CallerCode: {
    const CallerTable& expr = exprTableInForce;
    const CallerTable& indexed = indexTableInForce;
    if (opcode >= fopCallExpr && opcode - fopCallExpr < expr.count) {
        const FmlUserFunction function = expr.functions[opcode - fopCallExpr];
        if (function == nullptr)
            TV_FAIL(UnknownCode);
        TV_NEEDS(1);
        acc = function(acc);
        TV_NEXT;
    }
    if (opcode >= fopCallIndex && opcode - fopCallIndex < indexed.count) {
        const FmlUserFunction function = indexed.functions[opcode - fopCallIndex];
        if (function == nullptr)
            TV_FAIL(UnknownCode);
        TV_INDEX;
        TV_PUSH(function(static_cast<long double>(index)));
        TV_NEXT;
    }
    TV_FAIL(UnknownCode);
}

Failed:
    reportRuntimeError(failure);
    return -1;

#undef TV_NEXT
#undef TV_FAIL
#undef TV_INDEX
#undef TV_PUSH
#undef TV_NEEDS
#undef TV_UNARY
#undef TV_BINARY
}
