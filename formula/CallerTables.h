// The tables of caller functions that runs call through. Compiles with non-empty tables put theirs in
// force; a caller that keeps several programs puts each program's own tables back before its runs.
#pragma once

#include "formula/TvParse.h"

namespace tv::fml {

struct CallerTable {
    int count = 0;
    const FmlUserFunction* functions = nullptr;
};

extern CallerTable exprTableInForce;
extern CallerTable indexTableInForce;

} // namespace tv::fml
