// The threaded form of a formula program once more translated, into x87 machine code for x86-64: the top of
// the formula's stack is st(0), operands are read from memory where the threaded instruction reads them,
// stack slots stay in the scratch stack, and functions are called through small helpers. Every arithmetic
// operation is carried out on the same operands and in the same order as in the threaded interpreter, with
// the same comparisons, so the results, the floating-point flags and the run-time messages are the same.
#pragma once

#include "core/FormulaThreadedCode.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace tv {

class FormulaMachineCode {
public:
    // Null where the machine code cannot be had: another architecture or system, an instruction the
    // emitter does not know, or memory that cannot be made executable. The caller then keeps the
    // interpreter.
    static std::shared_ptr<const FormulaMachineCode> emit(const std::vector<ThreadedInstruction>& code,
                                                          const std::vector<FmlUserFunction>& exprFunctions,
                                                          const std::vector<FmlUserFunction>& indexFunctions);

    FormulaThreadedCode::MachineEntry entry() const { return entry_; }

    FormulaMachineCode(const FormulaMachineCode&) = delete;
    FormulaMachineCode& operator=(const FormulaMachineCode&) = delete;
    ~FormulaMachineCode();

private:
    FormulaMachineCode(void* memory, std::size_t size, std::size_t entryOffset);

    void* memory_;
    std::size_t size_;
    FormulaThreadedCode::MachineEntry entry_;
};

} // namespace tv
