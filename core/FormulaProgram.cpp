/*
 * Turns formula text or stored word code into a checked, runnable program, and passes compile and
 * run-time messages to one process-wide handler. Both ways of making a program end in verify,
 * which accepts or refuses the code, notes how long the caller's arrays must be, sizes the scratch
 * stack and builds the threaded translation. Runs then need only one length check before they
 * enter the translated code. The scratch stack belongs to the program object, so two runs of the
 * same object must not overlap.
 */
#include "core/FormulaProgram.h"

#include "formula/RuntimeMessages.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <stdexcept>
#include <utility>

namespace tv {
namespace {

// Built on first use, so a handler can be set even while other static objects are still being
// initialised.
FormulaMessageHandler& messageHandler() {
    static FormulaMessageHandler handler;
    return handler;
}

// A count, not a flag, so that nested holds work; being per thread, it leaves the messages of
// other threads alone.
thread_local int runtimeMessagesHeld = 0;

// Held run-time messages are dropped, not queued, while compile messages still get through. With
// no handler set, the text goes to stderr.
void forwardMessage(void*, int kind, const char* caption, const char* message) {
    if (kind == fmkRuntime && runtimeMessagesHeld > 0)
        return;
    const FormulaMessageHandler& handler = messageHandler();
    if (handler)
        handler(kind == fmkRuntime ? FormulaMessageKind::Runtime : FormulaMessageKind::Compile, caption,
                message);
    else
        std::fprintf(stderr, "%s: %s\n", caption, message);
}

void installForwarder() {
    FmlSetReporter(forwardMessage, nullptr);
}

void ensureForwarder() {
    // The static's initialiser runs the installation exactly once, even if several threads arrive
    // together.
    static const bool installed = (installForwarder(), true);
    (void)installed;
}

// Both bounds are inclusive.
void requireRange(int value, int low, int high, const char* what) {
    if (value < low || value > high)
        throw std::invalid_argument(std::string("Formula option out of range: ") + what);
}

std::vector<FmlUserFunction> functionTable(const std::vector<FormulaFunction>& functions) {
    std::vector<FmlUserFunction> table;
    table.reserve(functions.size());
    for (const FormulaFunction& function : functions)
        table.push_back(function.function);
    return table;
}

// The pointers borrow the strings inside functions, so the table is valid only while that vector
// stays unchanged.
std::vector<const char*> nameTable(const std::vector<FormulaFunction>& functions) {
    std::vector<const char*> names;
    names.reserve(functions.size());
    for (const FormulaFunction& function : functions)
        names.push_back(function.name.c_str());
    return names;
}

} // namespace

// The hold counts on the constructing thread, so the object must be destroyed on that same thread.
FormulaRuntimeMessagesHeld::FormulaRuntimeMessagesHeld() {
    ++runtimeMessagesHeld;
}

FormulaRuntimeMessagesHeld::~FormulaRuntimeMessagesHeld() {
    --runtimeMessagesHeld;
}

// The one-time installation is used up first, so a later compile does not repeat it; the second
// call puts the forwarder back if another reporter was set in the meantime. An empty handler
// brings back the stderr output.
void setFormulaMessageHandler(FormulaMessageHandler handler) {
    messageHandler() = std::move(handler);
    ensureForwarder();
    installForwarder();
}

// Checks nothing itself: the program may be run only after verify has accepted it.
FormulaProgram::FormulaProgram(std::vector<int16_t> code, const FormulaOptions& options)
    : code_(std::move(code)), options_(options), exprTable_(functionTable(options.exprFunctions)),
      indexTable_(functionTable(options.indexFunctions)) {}

// Unusable options throw std::invalid_argument, whereas a formula that does not compile gives
// nullopt.
std::optional<FormulaProgram> FormulaProgram::compile(std::string_view text, const FormulaOptions& options) {
    // The options are narrowed to int16_t for the library call below, so larger values would wrap.
    constexpr int WordMax = std::numeric_limits<int16_t>::max();
    requireRange(options.codeCapacity, 1, WordMax, "code capacity");
    requireRange(options.maxParam, 0, WordMax, "highest parameter index");
    requireRange(options.maxIndex, 0, WordMax, "highest variable index");
    // Expression function i has the opcode fopCallExpr + i; one function more than this would run
    // into the opcodes of the index functions.
    requireRange(static_cast<int>(options.exprFunctions.size()), 0, fopCallIndex - fopCallExpr,
                 "expression functions");
    // The last opcode must still fit a word: if fopCallIndex were 32000, 768 functions would fit,
    // the last with opcode 32767.
    requireRange(static_cast<int>(options.indexFunctions.size()), 0, WordMax - fopCallIndex + 1,
                 "index functions");
    for (const auto* functions : {&options.exprFunctions, &options.indexFunctions})
        for (const FormulaFunction& function : *functions)
            if (function.function == nullptr)
                throw std::invalid_argument("Formula function without an entry point: " + function.name);
    // Must precede FmlCompile, so that what the library reports reaches the handler.
    ensureForwarder();

    // The library lower-cases the text it compiles; the caller's text keeps its case.
    std::string source(text);
    std::vector<int16_t> code(static_cast<std::size_t>(options.codeCapacity), 0);
    const std::vector<const char*> exprNames = nameTable(options.exprFunctions);
    const std::vector<const char*> indexNames = nameTable(options.indexFunctions);
    const std::vector<FmlUserFunction> exprFuncs = functionTable(options.exprFunctions);
    const std::vector<FmlUserFunction> indexFuncs = functionTable(options.indexFunctions);
    int16_t usedParams = 0;
    const int result = FmlCompile(
        source.data(), options.varPrefix, options.resultPrefix, code.data(), options.codeCapacity,
        static_cast<int16_t>(options.maxParam), &usedParams, static_cast<int16_t>(options.maxIndex),
        options.timeAllowed ? 1 : 0, static_cast<int16_t>(exprNames.size()), exprNames.data(),
        exprFuncs.data(), static_cast<int16_t>(indexNames.size()), indexNames.data(), indexFuncs.data());
    if (result != 0)
        return std::nullopt;
    // Word 0 counts the words after it: a count of 7 keeps 8 words. The unused rest of the buffer
    // has to go, because verify demands an exact length.
    code.resize(static_cast<std::size_t>(code[0]) + 1);

    FormulaProgram program(std::move(code), options);
    if (!program.verify()) {
        forwardMessage(nullptr, fmkCompile, "Formula compiler", "Error: Invalid code");
        return std::nullopt;
    }
    program.usedParams_ = usedParams;
    return program;
}

// Refuses bad code silently, unlike compile, and ignores words beyond the counted ones.
std::optional<FormulaProgram> FormulaProgram::fromCode(std::vector<int16_t> code,
                                                       const FormulaOptions& options) {
    // The sign test has to come before the cast: a count of -1 would become the largest size_t,
    // wrap to 0 with the + 1 and pass the length test.
    if (code.empty() || code[0] <= 0 || static_cast<std::size_t>(code[0]) + 1 > code.size())
        return std::nullopt;
    code.resize(static_cast<std::size_t>(code[0]) + 1);
    FormulaProgram program(std::move(code), options);
    if (!program.verify())
        return std::nullopt;
    // No compiler reported a count here, so the highest parameter index read stands in for it.
    program.usedParams_ = static_cast<int>(program.pNeeded_);
    return program;
}

// Walks the program once as the interpreter would: every opcode known, every immediate present, every index
// within the arrays the program was compiled for, caller codes within its own tables, and the stack never
// popped below empty. Records how much of each array and of the stack a run uses.
bool FormulaProgram::verify() {
    const int n = code_.empty() ? 0 : code_[0];
    if (n <= 0 || static_cast<std::size_t>(n) + 1 != code_.size())
        return false;
    const int16_t* word = code_.data() + 1;
    const int16_t* const end = word + n;
    std::size_t depth = 0;
    std::size_t maxDepth = 0;
    // Takes a 1-based index and keeps the largest seen: indices 2, 5 and 3 leave needed at 5, so
    // the array must have at least 5 elements.
    const auto index = [&](int limit, std::size_t& needed) {
        if (word >= end || *word < 1 || *word > limit)
            return false;
        needed = std::max(needed, static_cast<std::size_t>(*word++));
        return true;
    };
    // Compares before subtracting, since depth is unsigned and would wrap.
    const auto pops = [&](std::size_t count) {
        if (depth < count)
            return false;
        depth -= count;
        return true;
    };
    // Only lets the index be range-checked; it is not added to xNeeded_, so such a call does not
    // lengthen the x a run requires.
    std::size_t callIndexNeeded = 0;
    while (word < end) {
        const int opcode = *word++;
        bool ok = true;
        if (opcode == fopPushVar) {
            ok = index(options_.maxIndex, xNeeded_);
            ++depth;
        } else if (opcode == fopPushParam) {
            ok = index(options_.maxParam, pNeeded_);
            ++depth;
        } else if (opcode == fopPushTime) {
            ok = options_.timeAllowed;
            ++depth;
        } else if (opcode == fopPushResult) {
            // Reading a result counts towards the length of y just as storing one does.
            ok = index(options_.maxIndex, yNeeded_);
            ++depth;
        } else if (opcode == fopStoreResult) {
            ok = index(options_.maxIndex, yNeeded_) && pops(1);
        } else if (opcode == fopPushConst) {
            // The constant lies inline in five words, which are skipped so that they are not taken
            // for opcodes.
            ok = end - word >= 5;
            word += ok ? 5 : 0;
            ++depth;
        } else if (opcode == fopAdd || opcode == fopSub || opcode == fopMul || opcode == fopDiv ||
                   opcode == fopPow) {
            // Two operands go and one result comes, so a depth of 2 becomes 1.
            ok = pops(2);
            ++depth;
        } else if (opcode == fopNeg || (opcode >= fopSin && opcode <= fopAtanh)) {
            ok = pops(1);
            ++depth;
        } else if (opcode >= fopCallExpr && opcode - fopCallExpr < static_cast<int>(exprTable_.size())) {
            ok = exprTable_[opcode - fopCallExpr] != nullptr && pops(1);
            ++depth;
        } else if (opcode >= fopCallIndex && opcode - fopCallIndex < static_cast<int>(indexTable_.size())) {
            // The index function reads the state variable it names, not the state array itself.
            ok = indexTable_[opcode - fopCallIndex] != nullptr && index(options_.maxIndex, callIndexNeeded);
            ++depth;
        } else {
            // Includes fopStoreVar: compiled formulas never write the state.
            ok = false;
        }
        if (!ok)
            return false;
        // Pushing two values, adding and storing gives depths 1, 2, 1, 0 and a maximum of 2.
        // Values left over at the end are not refused.
        maxDepth = std::max(maxDepth, depth);
    }
    stack_.assign(std::max<std::size_t>(maxDepth, 1), 0.0L);
    // Comes last, so that only fully accepted code is translated.
    threaded_.translate(code_, exprTable_, indexTable_);
    return true;
}

// Inlined into both callers: a formula ODE calls evaluate per stage, and a call more shows in its profile.
[[gnu::always_inline]] inline const char* FormulaProgram::runChecked(long double t,
                                                                     std::span<const long double> x,
                                                                     std::span<const long double> p,
                                                                     std::span<long double> y) {
    // The translated code gets bare pointers without lengths, so this is the one place where short
    // arrays are caught; longer ones are fine.
    if (x.size() < xNeeded_ || p.size() < pNeeded_ || y.size() < yNeeded_) [[unlikely]]
        throw std::invalid_argument("Formula arrays are shorter than the formula reads or writes");
    // The translated program calls its own caller functions, so no table needs to be put in force.
    return threaded_.run(t, x.data(), p.data(), y.data(), stack_.data());
}

// Returns false after a run-time failure even when its message is held back. Results stored before
// the failing instruction remain in y. Short arrays still throw.
bool FormulaProgram::run(long double t, std::span<const long double> x, std::span<const long double> p,
                         std::span<long double> y) {
    const char* const failure = runChecked(t, x, p, y);
    if (failure != nullptr)
        forwardMessage(nullptr, fmkRuntime, fml::RuntimeCaption, failure);
    return failure == nullptr;
}

// Sends no message on failure: the text travels in the exception, and the handler is not called.
void FormulaProgram::evaluate(long double t, std::span<const long double> x, std::span<const long double> p,
                              std::span<long double> y) {
    const char* const failure = runChecked(t, x, p, y);
    if (failure != nullptr) [[unlikely]]
        throw EFormulaRuntime(failure);
}

void FormulaProgram::throwRuntime(const char* failure) {
    throw EFormulaRuntime(failure);
}

} // namespace tv
