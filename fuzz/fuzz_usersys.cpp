// The user-systems file: every entry is read into a fresh catalogue; an entry that cannot be read is
// reported, and no input may fault the reader or the formula compiler behind it.
#include "FileFuzzSupport.h"

#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "ui/UserSysFile.h"

using namespace tv;
using namespace tv::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFileFuzzing(argc, argv);
    LoadEnglishTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInput("TvSys.TVS", data, size);
    SystemList = std::make_unique<TSystemList>();
    // The reader reports what it cannot read and raises nothing.
    LoadUserSystemsFile(path);
    SystemList.reset();
    ForgetMessages();
    return 0;
}
