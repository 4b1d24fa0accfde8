// A compiled formula of a user-defined system: it owns its code words and the caller functions it was
// compiled with, so the rest of the program never handles the formula library's raw buffers.
#pragma once

#include "core/FormulaThreadedCode.h"
#include "formula/TvParse.h"
#include "platform/Errors.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A caller function that formulas name: NAME(expression) for an expression function, NAME(x1) for an index
// function, which receives the index of the state variable.
struct FormulaFunction {
    std::string name;
    FmlUserFunction function = nullptr;
};

// What a formula text is compiled against.
struct FormulaOptions {
    char varPrefix = 'x';
    char resultPrefix = 'y';
    int codeCapacity = 1000; // code words, the count word included: 1 to 32767
    int maxParam = 20;
    int maxIndex = 1; // highest index of state and result variables
    bool timeAllowed = false;
    std::vector<FormulaFunction> exprFunctions;
    std::vector<FormulaFunction> indexFunctions;
};

enum class FormulaMessageKind { Compile, Runtime };

// Receives the messages of the formula library: the caption ("Formula compiler" or "Formula runtime") and
// the text, which begins with "Error: ".
using FormulaMessageHandler =
    std::function<void(FormulaMessageKind kind, const std::string& caption, const std::string& message)>;

// Installs the receiver of every formula message; an empty handler writes them to standard error. The
// program routes the library's messages only through here.
void setFormulaMessageHandler(FormulaMessageHandler handler);

// While one lives, a run-time error of a formula is not reported (compile messages still are): a drawing
// that computes ahead and takes back what it computed when something failed runs the failing step again,
// and its message comes then, once, and only if that step is reached.
class FormulaRuntimeMessagesHeld {
public:
    FormulaRuntimeMessagesHeld();
    ~FormulaRuntimeMessagesHeld();
    FormulaRuntimeMessagesHeld(const FormulaRuntimeMessagesHeld&) = delete;
    FormulaRuntimeMessagesHeld& operator=(const FormulaRuntimeMessagesHeld&) = delete;
};

// A run-time error ended an evaluation; what() is the library's message ("Error: division by zero").
class EFormulaRuntime : public Exception {
public:
    using Exception::Exception;
};

class FormulaProgram {
public:
    // Compiles text. On failure the compiler's message has gone to the handler and the result is empty.
    // Options outside the ranges of the library's arguments throw std::invalid_argument.
    static std::optional<FormulaProgram> compile(std::string_view text, const FormulaOptions& options);

    // Adopts code words made elsewhere (word 0 counts the words that follow) when they pass the same checks
    // as compiled code; empty otherwise.
    static std::optional<FormulaProgram> fromCode(std::vector<int16_t> code, const FormulaOptions& options);

    // One evaluation: x holds x1.., p holds p1.., the results go to y1... A run-time error goes to the
    // handler and gives false, with y keeping what the program stored before it. Arrays shorter than the
    // program reads or writes throw std::invalid_argument.
    bool run(long double t, std::span<const long double> x, std::span<const long double> p,
             std::span<long double> y);

    // The same, but a run-time error throws EFormulaRuntime instead of being reported, so that a drawing
    // ends at its first failed evaluation with one message.
    void evaluate(long double t, std::span<const long double> x, std::span<const long double> p,
                  std::span<long double> y);

    // Whether arrays of these sizes are long enough for what the program reads and writes.
    bool fits(std::size_t x, std::size_t p, std::size_t y) const {
        return x >= xNeeded_ && p >= pNeeded_ && y >= yNeeded_;
    }
    // evaluate for a caller that runs the program many times on arrays whose sizes passed fits() once
    // (the stages of an integration step): no size test, and inlined into the caller.
    void evaluateFitted(long double t, const long double* x, const long double* p, long double* y) {
        const char* const failure = threaded_.run(t, x, p, y, stack_.data());
        if (failure != nullptr) [[unlikely]]
            throwRuntime(failure);
    }

    // Word 0 and the program words it counts.
    const std::vector<int16_t>& code() const { return code_; }
    // Highest parameter index of the text, 0 when none.
    int usedParams() const { return usedParams_; }
    const FormulaOptions& options() const { return options_; }
    // Stack values that one run needs at most.
    std::size_t stackDepth() const { return stack_.size(); }

private:
    FormulaProgram(std::vector<int16_t> code, const FormulaOptions& options);
    bool verify();
    [[noreturn]] static void throwRuntime(const char* failure);
    // Runs the translated program on arrays of the verified sizes; null or the run-time message.
    const char* runChecked(long double t, std::span<const long double> x, std::span<const long double> p,
                           std::span<long double> y);

    std::vector<int16_t> code_;
    FormulaOptions options_;
    std::vector<FmlUserFunction> exprTable_;
    std::vector<FmlUserFunction> indexTable_;
    std::vector<long double> stack_;
    FormulaThreadedCode threaded_;
    int usedParams_ = 0;
    std::size_t xNeeded_ = 0;
    std::size_t pNeeded_ = 0;
    std::size_t yNeeded_ = 0;
};

} // namespace tv
