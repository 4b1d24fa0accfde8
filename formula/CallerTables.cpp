/*
 * Keeps the two tables of caller functions that FmlRun looks up and replaces both in one call; a
 * table without entries or with a null array becomes empty.
 */
#include "formula/CallerTables.h"

#include "formula/Compiler.h"

#include <algorithm>

namespace tv::fml {

CallerTable exprTableInForce;
CallerTable indexTableInForce;

} // namespace tv::fml

extern "C" TVPARSE_API void FmlSetCallerTables(int16_t ExprFuncCount, const FmlUserFunction* ExprFuncs,
                                               int16_t IndexFuncCount, const FmlUserFunction* IndexFuncs) {
    using namespace tv::fml;
    // Larger counts are cut, which keeps each entry's code inside its range.
    const int exprCount = std::min<int>(ExprFuncCount, MaxExprFunctions);
    const int indexCount = std::min<int>(IndexFuncCount, MaxIndexFunctions);
    exprTableInForce =
        exprCount > 0 && ExprFuncs != nullptr ? CallerTable{exprCount, ExprFuncs} : CallerTable{};
    indexTableInForce =
        indexCount > 0 && IndexFuncs != nullptr ? CallerTable{indexCount, IndexFuncs} : CallerTable{};
}
