// Shared pieces of the file-reader fuzz targets: an offscreen application, the test double for every
// dialog (questions are answered No, messages are kept and dropped after each input) and the file the
// fuzzer's bytes are written to before the real reader opens it.
#pragma once

#include "platform/TestDoubles.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

// Font configuration keeps caches for the life of the process, which the leak checker would report. Each
// target includes this header from one source file only.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace tv::fuzz {

struct FileFuzzEnvironment {
    std::unique_ptr<QApplication> app;
    std::unique_ptr<TestUi> ui;
    std::unique_ptr<QTemporaryDir> dir;
};

// Never destroyed: libFuzzer leaves through exit(), when the application must not be torn down any more.
inline FileFuzzEnvironment& Environment() {
    static FileFuzzEnvironment* env = new FileFuzzEnvironment;
    return *env;
}

// Once per process, from LLVMFuzzerInitialize.
inline void StartFileFuzzing(int*, char***) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    FileFuzzEnvironment& env = Environment();
    // The application keeps a reference to its argument count: give it one that lives as long.
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    env.app = std::make_unique<QApplication>(argc, argv);
    env.ui = std::make_unique<TestUi>();
    env.dir = std::make_unique<QTemporaryDir>();
    if (!env.dir->isValid())
        std::abort();
}

// A path in the process's own temporary folder.
inline std::string FuzzPath(const char* name) {
    return Environment().dir->filePath(QString::fromUtf8(name)).toStdString();
}

// Writes the input to the file the reader is going to open.
inline std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size) {
    const std::string path = FuzzPath(name);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    if (!out)
        std::abort();
    return path;
}

// Forgets what the previous input made the reader show.
inline void ForgetMessages() {
    TestUi& ui = *Environment().ui;
    ui.Messages.clear();
    ui.MessageCaptions.clear();
    ui.Questions.clear();
    ui.FileRequests.clear();
    ui.ColorTitles.clear();
    ui.HelpContexts.clear();
    ui.CursorMoves.clear();
}

} // namespace tv::fuzz
