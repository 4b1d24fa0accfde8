// The form in which a verified formula program runs: code words translated once into threaded
// instructions. An operand is folded into the operator that consumes it, the top of the stack stays in a
// register, stack slots are fixed at translation, and the program ends in an instruction of its own, so a
// run does no end test, no stack-bound test and no look-ahead. Every arithmetic operation of the code words
// is still carried out, on the same operands and in the same order, so the results, the floating-point
// flags and the run-time errors are those of the library's interpreter.
#pragma once

#include "formula/TvParse.h"

#include <cstdint>
#include <vector>

namespace tv {

// One translated instruction: its operation and two operands (an array index, a stack slot, an exponent, a
// caller function's position or the index it receives).
struct ThreadedInstruction {
    int32_t op;
    int32_t a;
    int32_t b;
};

// What a run works on. Constants holds the time at 0 and the program's constants after it.
struct ThreadedFrame {
    const long double* x;
    const long double* p;
    long double* y;
    const long double* constants;
    long double* stack;
    const FmlUserFunction* exprFunctions;
    const FmlUserFunction* indexFunctions;
};

class FormulaThreadedCode {
public:
    // Translates code words (word 0 and the words it counts) that FormulaProgram has verified: indices,
    // caller codes and the stack depth are trusted, and a run's stack has room for the verified depth.
    void translate(const std::vector<int16_t>& code);

    // Runs the translated program; null when it reached its end, else the library's message of the
    // run-time error that ended it (what it stored before stays stored).
    const char* run(long double t, ThreadedFrame frame) {
        // An 80-bit store is slow enough to show in a small program's time.
        if (readsTime_)
            constants_[0] = t;
        frame.constants = constants_.data();
        return execute(code_.data(), frame);
    }

private:
    static const char* execute(const ThreadedInstruction* code, const ThreadedFrame& frame);

    std::vector<ThreadedInstruction> code_;
    std::vector<long double> constants_{0.0L};
    bool readsTime_ = false;
};

} // namespace tv
