// Palette files: the default palette (whose faults silently give the built-in one), a palette the user
// opens (whose faults show a message) and the palette editor's tolerant reader must read any bytes
// without a fault of their own. What the editor reads it must write and read back unchanged.
#include "FileFuzzSupport.h"

#include "core/ColorCycler.h"
#include "core/TvConsts.h"
#include "paletteeditor/PaletteFile.h"

#include <cstdlib>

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

    const auto read = editor::ReadPaletteText(std::string_view(reinterpret_cast<const char*>(data), size));
    if (read.Colors.size() > std::size_t(editor::MaxColors) || read.Colors.empty() != !read.Error.empty())
        std::abort();
    if (!read.Colors.empty() &&
        editor::ReadPaletteText(editor::PaletteFileText(read.Colors)).Colors != read.Colors)
        std::abort();
    return 0;
}
