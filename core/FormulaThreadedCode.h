// The form in which a verified formula program runs: code words translated once into threaded
// instructions. An operand is folded into the operator that consumes it, two operators on operands and the
// statement's store join into one instruction where they can, the top of the stack stays in a register,
// operands and stack slots are fixed byte offsets, and the program ends in an instruction of its own, so a
// run does no end test, no stack-bound test and no look-ahead. Every arithmetic operation of the code words
// is still carried out, on the same operands and in the same order, so the results, the floating-point
// flags and the run-time errors are those of the library's interpreter.
#pragma once

#include "formula/TvParse.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace tv {

// One translated instruction: its operation, up to three operands and, for an arithmetic instruction, the
// store of a statement that may follow it (0 none, k > 0 stores the result in the result k, k < 0 stores it
// in the result -k and ends the program). An operand is the byte offset of a value in the array of its
// kind (state, parameters, constants, results or stack), the kind given by the operation or by kinds, or
// an exponent, a caller function's position or the index it receives.
struct ThreadedInstruction {
    int16_t op;
    int16_t store;
    uint8_t kinds[4];
    int32_t a;
    int32_t b;
    int32_t c;
};

// What the interpreter works on besides its operands and results: the scratch stack and the caller functions.
struct ThreadedFrame {
    long double* stack;
    const FmlUserFunction* exprFunctions;
    const FmlUserFunction* indexFunctions;
};

class FormulaMachineCode;

class FormulaThreadedCode {
public:
    // The machine code's entry: the operands, the constants (time first) and the scratch stack; null or the
    // message.
    using MachineEntry = const char* (*)(const long double* x, const long double* p, long double* y,
                                         const long double* constants, long double* stack);

    // Translates code words (word 0 and the words it counts) that FormulaProgram has verified: indices,
    // caller codes and the stack depth are trusted, and a run's stack has room for the verified depth. The
    // caller codes name the functions of the two tables. With machineCode, the instructions are translated
    // on into machine code where the machine allows it.
    void translate(const std::vector<int16_t>& code, std::vector<FmlUserFunction> exprFunctions = {},
                   std::vector<FmlUserFunction> indexFunctions = {}, bool machineCode = true);

    // What the machine code returns when a caller function threw; the run throws the exception again.
    static constexpr char CallerThrew[] = "a caller function threw";

    // Whether runs go through machine code rather than through the interpreter.
    bool runsMachineCode() const { return machineEntry_ != nullptr; }

    // Runs the translated program on x1.., p1.. and y1..; null when it reached its end, else the library's
    // message of the run-time error that ended it (what it stored before stays stored).
    const char* run(long double t, const long double* x, const long double* p, long double* y,
                    long double* stack) {
        // An 80-bit store is slow enough to show in a small program's time.
        if (readsTime_)
            constants_[0] = t;
        if (machineEntry_ != nullptr) {
            const char* const failure = machineEntry_(x, p, y, constants_.data(), stack);
            if (failure == CallerThrew) [[unlikely]]
                rethrowCallerException();
            return failure;
        }
        return execute(code_.data(), x, p, y, constants_.data(),
                       {stack, exprFunctions_.data(), indexFunctions_.data()});
    }

private:
    [[noreturn]] static void rethrowCallerException();

    // The operands and results come in registers: a small program's run is short enough for the cost of
    // its entry to show.
    static const char* execute(const ThreadedInstruction* code, const long double* x, const long double* p,
                               long double* y, const long double* constants, const ThreadedFrame& frame);

    std::vector<ThreadedInstruction> code_;
    std::vector<long double> constants_{0.0L};
    std::vector<FmlUserFunction> exprFunctions_;
    std::vector<FmlUserFunction> indexFunctions_;
    bool readsTime_ = false;
    // Shared by copies: the code is never written once made.
    std::shared_ptr<const FormulaMachineCode> machineCode_;
    MachineEntry machineEntry_ = nullptr;
};

} // namespace tv
