// Shared pieces of the formula fuzz targets: caller functions that check their arguments, and a reporter
// that keeps the messages instead of printing them.
#pragma once

#include "core/FormulaProgram.h"
#include "formula/TvParse.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace tv::fuzz {

// Index functions receive the index of a state variable: the verifier and the compiler keep it within
// 1..MaxIndex, which the target sets here before it runs code.
inline int currentMaxIndex = 0;

inline long double twice(long double v) {
    return 2 * v;
}
inline long double plusOne(long double v) {
    return v + 1;
}
inline long double checkedIndex(long double k) {
    if (!(k >= 1 && k <= currentMaxIndex))
        std::abort();
    return k + 0.5L;
}
inline long double checkedIndexSquared(long double k) {
    return checkedIndex(k) * k;
}

inline const char* const ExprNames[] = {"twice", "sin", "f", "twice"};
inline const FmlUserFunction ExprFuncs[] = {twice, plusOne, twice, plusOne};
inline const char* const IndexNames[] = {"delta", "dx", "d2x", "dy", "delta"};
inline const FmlUserFunction IndexFuncs[] = {checkedIndex, checkedIndexSquared, checkedIndex,
                                             checkedIndexSquared, checkedIndex};

struct Captured {
    int kind;
    std::string message;
};

inline std::vector<Captured> captured;

inline void captureReporter(void*, int kind, const char*, const char* message) {
    captured.push_back({kind, message});
}

// A run-time message that a verified program must never produce.
inline bool isStructuralRuntimeError(const std::string& message) {
    return message == "Error: Stack overflow" || message == "Error: Stack underflow" ||
           message == "Error: unknown code" || message == "Error: Invalid code";
}

// The program's code words translated again and run by the threaded interpreter alone, as on a machine
// without machine code; null or the run-time message. Where machine code can be made, it must have been made
// for every program (the program's own runs go through it), so a program the emitter gave up on aborts.
inline const char* runInterpreted(const tv::FormulaProgram& program, long double t, const long double* x,
                                  const long double* p, long double* y) {
    std::vector<FmlUserFunction> expr, index;
    for (const tv::FormulaFunction& f : program.options().exprFunctions)
        expr.push_back(f.function);
    for (const tv::FormulaFunction& f : program.options().indexFunctions)
        index.push_back(f.function);
#if defined(__x86_64__) && defined(__linux__)
    tv::FormulaThreadedCode machine;
    machine.translate(program.code(), expr, index);
    if (!machine.runsMachineCode())
        std::abort();
#endif
    tv::FormulaThreadedCode threaded;
    threaded.translate(program.code(), expr, index, false);
    std::vector<long double> stack(program.stackDepth());
    return threaded.run(t, x, p, y, stack.data());
}

} // namespace tv::fuzz
