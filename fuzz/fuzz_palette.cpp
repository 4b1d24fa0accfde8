// Palette files: the default palette (whose faults silently give the built-in one) and a palette the user
// opens (whose faults show a message) must read any bytes without a fault of their own.
#include "FileFuzzSupport.h"

#include "core/ColorCycler.h"
#include "core/TvConsts.h"

using namespace tv;
using namespace tv::fuzz;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    StartFileFuzzing(argc, argv);
    LoadEnglishTexts();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = WriteInput("fuzz.plt", data, size);
    DefaultPaletteFileName = path;
    TColorCycler cycler;
    cycler.LoadPaletteFile(path);
    for (int k = 0; k < 3; ++k)
        cycler.CycleStep();
    cycler.RestoreDefaultPalette();
    ForgetMessages();
    return 0;
}
