// Where the library's messages go: the reporter that the host installed, or standard error.
#pragma once

#include <string>

namespace tv::fml {

// Reports "Error: " followed by text under the caption "Formula compiler".
void reportCompileError(const std::string& text);

// Reports a complete run-time message (it already begins with "Error: ") under "Formula runtime".
// Takes a literal so that a failing run allocates nothing.
void reportRuntimeError(const char* message);

} // namespace tv::fml
