#include "formula/Report.h"

#include "formula/RuntimeMessages.h"
#include "formula/TvParse.h"

#include <cstdio>

namespace tv::fml {
namespace {

const char* const CompileCaption = "Formula compiler";

// The library opens no window of its own: without a host reporter the messages go to standard error.
void defaultReporter(void*, int, const char* caption, const char* message) {
    std::fprintf(stderr, "%s: %s\n", caption, message);
}

FmlReporter currentReporter = defaultReporter;
void* currentContext = nullptr;

} // namespace

void reportCompileError(const std::string& text) {
    const std::string message = "Error: " + text;
    currentReporter(currentContext, fmkCompile, CompileCaption, message.c_str());
}

void reportRuntimeError(const char* message) {
    currentReporter(currentContext, fmkRuntime, RuntimeCaption, message);
}

} // namespace tv::fml

extern "C" TVPARSE_API void FmlSetReporter(FmlReporter Reporter, void* Context) {
    tv::fml::currentReporter = Reporter != nullptr ? Reporter : tv::fml::defaultReporter;
    tv::fml::currentContext = Reporter != nullptr ? Context : nullptr;
}
