// Any bytes as formula text, with any compile arguments: the compiler must neither crash nor write outside
// the code array, must report exactly one message on every failure but the silent ones, and what it accepts
// must pass the verifier and run within its own arrays and stack.
//
// Input: 8 header bytes (flags, variable letter, result letter, capacity as 16 bits, MaxParam, MaxIndex,
// unused), then the text. Flags: bit 0 time allowed, bits 1-2 expression table size, bits 3-5 index table
// size, bit 6 takes the capacity as it is (possibly out of range) instead of 1 + capacity % 2000.
#include "FuzzSupport.h"

#include "core/FormulaProgram.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace tv::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    uint8_t header[8] = {0x01, 'x', 'y', 0xE8, 0x03, 20, 3, 0};
    const size_t headerSize = size < 8 ? size : 8;
    std::memcpy(header, data, headerSize);
    const uint8_t flags = header[0];
    const bool timeAllowed = (flags & 1) != 0;
    const int exprCount = (flags >> 1) & 3;
    const int indexCount = std::min((flags >> 3) & 7, 5);
    const auto rawCapacity = static_cast<int16_t>(header[3] | (header[4] << 8));
    const int capacity = (flags & 0x40) != 0 ? rawCapacity : 1 + static_cast<uint16_t>(rawCapacity) % 2000;
    const int maxParam = static_cast<int8_t>(header[5]);
    const int maxIndex = static_cast<int8_t>(header[6]);

    std::vector<char> source(data + headerSize, data + size);
    source.push_back(0);
    // Exactly the capacity, so that any write beyond it is caught; a refused capacity gets a small array.
    std::vector<int16_t> code(capacity >= 1 && capacity <= 32767 ? capacity : 2, int16_t{0x5A5A});
    const int16_t guard = code[0];
    int16_t usedParams = -1;

    FmlSetReporter(captureReporter, nullptr);
    captured.clear();
    const int result =
        FmlCompile(source.data(), static_cast<char>(header[1]), static_cast<char>(header[2]), code.data(),
                   capacity, static_cast<int16_t>(maxParam), &usedParams, static_cast<int16_t>(maxIndex),
                   timeAllowed ? 1 : 0, static_cast<int16_t>(exprCount), ExprNames, ExprFuncs,
                   static_cast<int16_t>(indexCount), IndexNames, IndexFuncs);

    // The text, up to its terminating zero, is lower-cased: no A to Z is left.
    for (const char* c = source.data(); *c != 0; ++c)
        if (*c >= 'A' && *c <= 'Z')
            std::abort();
    if (capacity < 1 || capacity > 32767) {
        if (result != -1 || captured.size() != 1 || code[0] != guard)
            std::abort();
        return 0;
    }
    if (code[0] < 0 || code[0] > capacity - 1)
        std::abort();
    if (result != 0) {
        if (captured.size() > 1 || usedParams != -1)
            std::abort();
        return 0;
    }
    if (!captured.empty() || code[0] == 0 || usedParams < 0 || usedParams > std::max(maxParam, 0))
        std::abort();

    // Accepted code passes the verifier...
    tv::FormulaOptions options;
    options.varPrefix = static_cast<char>(header[1]);
    options.resultPrefix = static_cast<char>(header[2]);
    options.codeCapacity = capacity;
    options.maxParam = std::max(maxParam, 0);
    options.maxIndex = std::max(maxIndex, 0);
    options.timeAllowed = timeAllowed;
    for (int i = 0; i < exprCount; ++i)
        options.exprFunctions.push_back({ExprNames[i], ExprFuncs[i]});
    for (int i = 0; i < indexCount; ++i)
        options.indexFunctions.push_back({IndexNames[i], IndexFuncs[i]});
    code.resize(static_cast<size_t>(code[0]) + 1);
    auto program = tv::FormulaProgram::fromCode(code, options);
    if (!program)
        std::abort();

    // ...and runs within arrays of exactly the compile's sizes and a stack of the verified depth.
    currentMaxIndex = options.maxIndex;
    std::vector<long double> x(options.maxIndex, 0.75L), p(options.maxParam, -1.5L),
        y(options.maxIndex, 2.0L);
    std::vector<long double> stack(program->stackDepth());
    long double t = 0.25L;
    FmlSetCallerTables(static_cast<int16_t>(exprCount), ExprFuncs, static_cast<int16_t>(indexCount),
                       IndexFuncs);
    captured.clear();
    const int runResult = FmlRun(code.data(), stack.data(), static_cast<int32_t>(stack.size()), &t, x.data(),
                                 p.data(), y.data());
    if (runResult == 0 ? !captured.empty() : captured.size() != 1)
        std::abort();
    if (runResult != 0 && isStructuralRuntimeError(captured[0].message))
        std::abort();
    return 0;
}
