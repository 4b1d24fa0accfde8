// The 256-entry logical palette of escape-time pictures: loading palette files, the built-in palette,
// and colour cycling of entries 2..255.
//
// This platform has no palette device. Canvases keep the palette index of every pixel painted with a
// palette-index colour; RealizeInto publishes the current colours in LogicalPalette(), and after a
// CycleStep the owner of the canvases recolours them (ImageCanvas::RecolourFromPalette).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "colour/BuiltinPalette.h"
#include "colour/ColorCnv.h"
#include "platform/Canvas.h"

namespace tv {

struct TPaletteEntry {
    std::uint8_t Red = 0;
    std::uint8_t Green = 0;
    std::uint8_t Blue = 0;
    std::uint8_t Flags = 0; // 0, or PaletteAnimationFlag for an entry that cycling may change
    friend bool operator==(const TPaletteEntry&, const TPaletteEntry&) = default;
};

constexpr std::uint8_t PaletteAnimationFlag = 1;

class TColorCycler {
public:
    static constexpr int PaletteSize = 256;
    static constexpr int FirstCycled = 2; // entries 0 (black) and 1 (white) never cycle
    static constexpr int CycledCount = PaletteSize - FirstCycled;

    // Loads the default palette and builds Palette from it.
    explicit TColorCycler(Canvas* canvas = nullptr);

    // Reads the default palette file (DefaultPaletteFileName of TvConsts.h): colour lines 1..254 become
    // entries 2..255. Anything wrong with the file silently gives the built-in palette. Leaves Palette as it
    // is (ResetCycle or RestoreDefaultPalette bring the new colours into it).
    void LoadDefaultPalette();
    // Reads a palette file chosen by the user: colour lines 1..256 become entries 0..255, a short file keeps
    // the later entries. A file that cannot be read shows text 14240 in a message box (Messages()) and
    // gives the built-in palette.
    // Palette is rebuilt from the entries either way.
    void LoadPaletteFile(const std::string& fileName);

    // This platform never has a hardware palette.
    bool CheckPaletteDevice(Canvas* canvas);

    // Publishes Palette in LogicalPalette(), so palette-index colours paint in its colours. The first call
    // keeps the table that was there before as OldPalette. While realized, cycling steps update
    // LogicalPalette() at once.
    void RealizeInto(Canvas* canvas);
    // Puts OldPalette back into LogicalPalette() when there is one.
    void SelectOldPalette(Canvas* canvas);

    // Moves every colour of entries 2..255 one entry down, cyclically (the 50 ms cycling timer).
    void CycleStep();
    // Back to the unrotated colours.
    void ResetCycle();
    // LoadDefaultPalette, then ResetCycle.
    void RestoreDefaultPalette();

    // The current colours of the palette object, rotation included (0x00BBGGRR).
    const PaletteTable& Palette() const { return palette_; }
    // The colour of a palette entry as TColor.
    static TColor ColorOfEntry(const TPaletteEntry& e) { return RGBColor(e.Red, e.Green, e.Blue); }

    std::array<TPaletteEntry, PaletteSize> Entries{};
    bool IsPaletteDevice = false;
    std::int32_t CycleIndex = FirstCycled; // first entry of the rotation window, 2..255
    // 0 black, 1 white, 2..255 the palette colours, 256..509 the same colours again: any window of 254
    // entries starting at 2..255 is a rotation of colours 2..255.
    std::array<TPaletteEntry, 2 * PaletteSize - 2> CycleEntries{};
    std::optional<PaletteTable> OldPalette;

private:
    void LoadBuiltinPalette();
    void RebuildCycleEntries();
    void RecreatePalette();
    void AnimateFromCycleEntries();
    void PublishIfRealized();

    PaletteTable palette_{};
    bool realized_ = false;
};

// The program's cycler, created at start-up after DefaultPaletteFileName is set.
extern std::unique_ptr<TColorCycler> ColorCycler;

} // namespace tv
