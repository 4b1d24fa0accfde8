// Helpers of the formula library tests: compile and run through the C interface, capture the messages.
#pragma once

#include "formula/TvParse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace tv::test {

using Words = std::vector<int16_t>;

// The five code words that hold an 80-bit value.
inline Words constWords(long double value) {
    Words words(5);
    std::memcpy(words.data(), &value, 10);
    return words;
}

// Joins pieces of code words, so that expected programs read like the instructions they hold.
inline Words join(std::initializer_list<Words> pieces) {
    Words all;
    for (const Words& piece : pieces)
        all.insert(all.end(), piece.begin(), piece.end());
    return all;
}

inline Words pushConst(long double value) {
    return join({{fopPushConst}, constWords(value)});
}

struct CompileArgs {
    char varPrefix = 'x';
    char resultPrefix = 'y';
    int capacity = 1000;
    int maxParam = 20;
    int maxIndex = 2;
    int timeAllowed = 1;
    std::vector<const char*> exprNames;
    std::vector<FmlUserFunction> exprFuncs;
    std::vector<const char*> indexNames;
    std::vector<FmlUserFunction> indexFuncs;
};

struct Message {
    int kind;
    std::string caption;
    std::string text;
};

struct Compiled {
    int result = -1;
    std::string source; // the text after the compile, which lower-cases it
    int16_t usedParams = -7;
    Words code; // word 0 and the program words it counts
};

// Installs a reporter that records messages instead of printing them, and clears the caller tables.
class FormulaTest : public ::testing::Test {
protected:
    void SetUp() override {
        FmlSetReporter(&FormulaTest::record, this);
        FmlSetCallerTables(0, nullptr, 0, nullptr);
    }
    void TearDown() override { FmlSetReporter(nullptr, nullptr); }

    Compiled compile(const std::string& text, const CompileArgs& args = {}) {
        Compiled compiled;
        std::vector<char> source(text.begin(), text.end());
        source.push_back(0);
        std::vector<int16_t> code(std::max(args.capacity, 1) + 8, int16_t{-9});
        compiled.result = FmlCompile(
            source.data(), args.varPrefix, args.resultPrefix, code.data(), args.capacity,
            static_cast<int16_t>(args.maxParam), &compiled.usedParams, static_cast<int16_t>(args.maxIndex),
            static_cast<int16_t>(args.timeAllowed), static_cast<int16_t>(args.exprNames.size()),
            args.exprNames.data(), args.exprFuncs.data(), static_cast<int16_t>(args.indexNames.size()),
            args.indexNames.data(), args.indexFuncs.data());
        compiled.source = source.data();
        if (code[0] >= 0 && code[0] < static_cast<int>(code.size()))
            compiled.code.assign(code.begin(), code.begin() + code[0] + 1);
        return compiled;
    }

    // Compiles text (it must compile) and runs it once on the given arrays.
    int compileAndRun(const std::string& text, std::vector<long double>& x, std::vector<long double>& y,
                      const std::vector<long double>& p = std::vector<long double>(20, 0.0L),
                      long double t = 0, CompileArgs args = {}) {
        args.maxIndex = static_cast<int>(std::max(x.size(), y.size()));
        const Compiled compiled = compile(text, args);
        EXPECT_EQ(compiled.result, 0) << text << ": " << lastMessage();
        return run(compiled.code, x, y, p, t);
    }

    int run(const Words& code, std::vector<long double>& x, std::vector<long double>& y,
            const std::vector<long double>& p = std::vector<long double>(20, 0.0L), long double t = 0,
            int stackSize = 3000) {
        std::vector<long double> stack(std::max(stackSize, 1));
        return FmlRun(code.data(), stack.data(), stackSize, &t, x.data(), p.data(), y.data());
    }

    std::string lastMessage() const { return messages.empty() ? std::string() : messages.back().text; }

    std::vector<Message> messages;

private:
    static void record(void* context, int kind, const char* caption, const char* text) {
        static_cast<FormulaTest*>(context)->messages.push_back({kind, caption, text});
    }
};

} // namespace tv::test
