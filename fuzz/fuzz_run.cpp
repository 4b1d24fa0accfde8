// Any code words: the interpreter's own checks must keep it inside the caller's code and stack (the arrays
// here are large enough for any index a word can hold), and whatever the verifier accepts must run within
// arrays of exactly the sizes it was verified for, without a stack or code error, and give what the
// interpreter gives for the same words (the wrapper runs its own translation of them, as machine code where
// it can, and the threaded interpreter of that translation must give the same too).
//
// Input: 4 header bytes (flags, MaxIndex, MaxParam, stack size for the unverified run), then the code words,
// little-endian. Flags: bit 0 time allowed, bits 1-2 expression table size, bits 3-5 index table size.
#include "FuzzSupport.h"

#include "core/FormulaProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tv::fuzz;

namespace {

// Room for every index a 16-bit word can name.
constexpr size_t AnyIndex = 32768;
long double wideX[AnyIndex];
long double wideP[AnyIndex];
long double wideY[AnyIndex];

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4)
        return 0;
    const uint8_t flags = data[0];
    const bool timeAllowed = (flags & 1) != 0;
    const int exprCount = (flags >> 1) & 3;
    const int indexCount = std::min((flags >> 3) & 7, 5);
    const int maxIndex = data[1] % 12;
    const int maxParam = data[2] % 24;
    const int stackSize = data[3] % 40;
    std::vector<int16_t> words((size - 4) / 2);
    if (words.empty())
        return 0;
    std::memcpy(words.data(), data + 4, words.size() * 2);

    FmlSetReporter(captureReporter, nullptr);

    // Unverified: only the cheap checks stand between the words and the memory around them. The code array
    // is cut to what word 0 claims when it claims less, as a caller's array would be.
    if (words[0] >= 0 && static_cast<size_t>(words[0]) + 1 <= words.size()) {
        std::vector<int16_t> exact(words.begin(), words.begin() + words[0] + 1);
        std::vector<long double> stack(stackSize);
        long double t = 1.5L;
        currentMaxIndex = 32767;
        FmlSetCallerTables(static_cast<int16_t>(exprCount), ExprFuncs, static_cast<int16_t>(indexCount),
                           IndexFuncs);
        captured.clear();
        const int result =
            FmlRun(exact.data(), stack.data(), stackSize, timeAllowed ? &t : nullptr, wideX, wideP, wideY);
        if (result == 0 ? !captured.empty() : captured.size() > 1)
            std::abort();
    }

    // Verified: exact arrays and stack.
    tv::FormulaOptions options;
    options.maxIndex = maxIndex;
    options.maxParam = maxParam;
    options.timeAllowed = timeAllowed;
    for (int i = 0; i < exprCount; ++i)
        options.exprFunctions.push_back({ExprNames[i], ExprFuncs[i]});
    for (int i = 0; i < indexCount; ++i)
        options.indexFunctions.push_back({IndexNames[i], IndexFuncs[i]});
    auto program = tv::FormulaProgram::fromCode(words, options);
    if (!program)
        return 0;
    currentMaxIndex = maxIndex;
    // A different table in force must not matter: the program puts its own back.
    FmlSetCallerTables(0, nullptr, 0, nullptr);
    std::vector<long double> x(maxIndex, 0.5L), p(maxParam, 3.0L), y(maxIndex, -1.0L);
    captured.clear();
    tv::setFormulaMessageHandler(
        [](tv::FormulaMessageKind kind, const std::string&, const std::string& message) {
            captured.push_back({kind == tv::FormulaMessageKind::Runtime ? fmkRuntime : fmkCompile, message});
        });
    const bool ok = program->run(0.5L, x, p, y);
    if (ok ? !captured.empty() : captured.size() != 1 || isStructuralRuntimeError(captured[0].message))
        std::abort();

    const std::vector<Captured> translatedMessages = captured;
    // The threaded interpreter, which runs where no machine code can be made, must agree bit for bit.
    std::vector<long double> threadedY(maxIndex, -1.0L);
    const char* const threadedFailure = runInterpreted(*program, 0.5L, x.data(), p.data(), threadedY.data());
    if ((threadedFailure == nullptr) != ok || (!ok && translatedMessages[0].message != threadedFailure))
        std::abort();
    for (int i = 0; i < maxIndex; ++i)
        if (std::memcmp(&y[i], &threadedY[i], 10) != 0 && !(std::isnan(y[i]) && std::isnan(threadedY[i])))
            std::abort();
    std::vector<long double> interpretedY(maxIndex, -1.0L);
    std::vector<long double> stack(program->code().size());
    long double t = 0.5L;
    FmlSetCallerTables(static_cast<int16_t>(exprCount), ExprFuncs, static_cast<int16_t>(indexCount),
                       IndexFuncs);
    FmlSetReporter(captureReporter, nullptr);
    captured.clear();
    const bool interpretedOk =
        FmlRun(program->code().data(), stack.data(), static_cast<int32_t>(stack.size()), &t, x.data(),
               p.data(), interpretedY.data()) == 0;
    if (interpretedOk != ok || captured.size() != translatedMessages.size() ||
        (!ok && captured[0].message != translatedMessages[0].message))
        std::abort();
    for (int i = 0; i < maxIndex; ++i)
        if (std::memcmp(&y[i], &interpretedY[i], 10) != 0 &&
            !(std::isnan(y[i]) && std::isnan(interpretedY[i])))
            std::abort();
    return 0;
}
