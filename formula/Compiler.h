// The formula compiler: a one-pass recursive-descent parser over a hand-written lexer that emits postfix
// code words while it parses.
#pragma once

#include "formula/TvParse.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::fml {

// A caller's table of named functions as the compiler sees it: only the names are read.
struct CallerNames {
    int count = 0;
    const char* const* names = nullptr;
};

struct CompileSetup {
    char varPrefix = 'x';
    char resultPrefix = 'y';
    int16_t* code = nullptr;
    int capacity = 0;
    int maxParam = 0;
    int maxIndex = 0;
    bool timeAllowed = false;
    CallerNames exprNames;
    CallerNames indexNames;
};

// Longest source text and deepest nesting that a compile accepts: far above any formula a user types
// (the program stores texts of up to 999 characters), low enough that the recursion stays well inside
// the stack of any thread.
constexpr std::size_t MaxSourceLength = 65535;
constexpr int MaxNesting = 1024;

// Caller function i gets the code 1000 + i or 3000 + i; larger tables would give codes of the other range
// or beyond a code word.
constexpr int MaxExprFunctions = fopCallIndex - fopCallExpr;
constexpr int MaxIndexFunctions = 32767 - fopCallIndex + 1;

// Compiles an already lower-cased source. Returns false after a failure (reported, except for an empty
// text and a token left over after a complete statement); usedParams receives the highest parameter index.
bool compileSource(std::string_view source, const CompileSetup& setup, int& usedParams);

} // namespace tv::fml
