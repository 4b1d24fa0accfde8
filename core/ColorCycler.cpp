/*
 * Loads palette colours from a file or the built-in table and rotates them for colour cycling.
 * Loaded entries are copied into a doubled cycle table, and the current palette takes its cycled
 * part from a window that slides over that table. Each change of the palette reaches the shared
 * logical palette only while this one is realized. After new entries are loaded, the cycle table
 * has to be rebuilt before the next rotation step.
 */
#include "core/ColorCycler.h"

#include "colour/PaletteText.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"

namespace tv {

std::unique_ptr<TColorCycler> ColorCycler;

namespace {

// One colour line of a palette file into an entry that cycling may change.
bool ReadEntry(TPaletteScanner& scanner, TPaletteEntry& e) {
    TRGBBytes c;
    if (!ReadDecimalColour(scanner, c))
        return false;
    e = {c.R, c.G, c.B, PaletteAnimationFlag};
    return true;
}

constexpr TPaletteEntry BlackEntry{0, 0, 0, 0};
constexpr TPaletteEntry WhiteEntry{255, 255, 255, 0};

} // namespace

TColorCycler::TColorCycler(Canvas* canvas) {
    CheckPaletteDevice(canvas);
    LoadDefaultPalette();
    RecreatePalette();
}

bool TColorCycler::CheckPaletteDevice(Canvas*) {
    IsPaletteDevice = false;
    return IsPaletteDevice;
}

void TColorCycler::LoadBuiltinPalette() {
    Entries[0] = BlackEntry;
    Entries[1] = WhiteEntry;
    for (int i = FirstCycled; i < PaletteSize; ++i) {
        const TRGBBytes& c = BuiltinPalette()[i - 2]; // triple i - 1
        Entries[i] = {c.R, c.G, c.B, PaletteAnimationFlag};
    }
}

void TColorCycler::LoadDefaultPalette() {
    std::string text;
    bool ok = ReadPaletteFile(DefaultPaletteFileName, text);
    if (ok) {
        TPaletteScanner reader(text);
        ok = reader.SkipToToken();
        // Reading goes into a local table, so a file that fails halfway leaves no mixture of its
        // colours in Entries.
        std::array<TPaletteEntry, PaletteSize> loaded{};
        loaded[0] = BlackEntry;
        loaded[1] = WhiteEntry;
        for (int i = FirstCycled; ok && i < PaletteSize; ++i)
            ok = ReadEntry(reader, loaded[i]); // a short file fails here too
        if (ok)
            Entries = loaded;
    }
    if (!ok)
        LoadBuiltinPalette();
    RebuildCycleEntries();
    CycleIndex = FirstCycled;
}

void TColorCycler::LoadPaletteFile(const std::string& fileName) {
    // A device or an endless file is refused like an unreadable one.
    std::string text;
    bool ok = ReadPaletteFile(fileName, text);
    if (ok) {
        TPaletteScanner reader(text);
        ok = reader.SkipToToken();
        std::array<TPaletteEntry, PaletteSize> loaded = Entries;
        // Running out of text ends the loop with ok still true, so a short file is accepted, while
        // a malformed colour rejects the whole file.
        for (int i = 0; ok && i < PaletteSize && reader.SkipToToken(); ++i)
            ok = ReadEntry(reader, loaded[i]);
        if (ok)
            Entries = loaded;
    }
    if (!ok) {
        Messages().ShowMessage(SCannotReadPalette);
        LoadBuiltinPalette();
    }
    RebuildCycleEntries();
    CycleIndex = FirstCycled;
    RecreatePalette();
}

void TColorCycler::RebuildCycleEntries() {
    CycleEntries[0] = BlackEntry;
    CycleEntries[1] = WhiteEntry;
    for (int k = FirstCycled; k < PaletteSize; ++k) {
        TPaletteEntry e = Entries[k];
        e.Flags = PaletteAnimationFlag;
        CycleEntries[k] = e;
        // The second copy lets a window run past entry 255 without a modulo: colour 2 is also at
        // 256.
        CycleEntries[CycledCount + k] = e;
    }
}

void TColorCycler::RecreatePalette() {
    for (int i = 0; i < PaletteSize; ++i)
        palette_[i] = ColorOfEntry(Entries[i]);
    PublishIfRealized();
}

void TColorCycler::AnimateFromCycleEntries() {
    // With CycleIndex 3, entry 2 gets colour 3 and entry 255 reads position 256, which is colour 2
    // again.
    for (int k = 0; k < CycledCount; ++k)
        palette_[FirstCycled + k] = ColorOfEntry(CycleEntries[CycleIndex + k]);
    PublishIfRealized();
}

void TColorCycler::PublishIfRealized() {
    if (realized_)
        LogicalPalette() = palette_;
}

void TColorCycler::RealizeInto(Canvas*) {
    // Saved once only: on a repeated call the shared table may already hold this palette, and
    // saving that would lose the earlier one.
    if (!OldPalette)
        OldPalette = LogicalPalette();
    realized_ = true;
    LogicalPalette() = palette_;
}

void TColorCycler::SelectOldPalette(Canvas*) {
    if (!OldPalette)
        return;
    LogicalPalette() = *OldPalette;
    realized_ = false;
}

void TColorCycler::CycleStep() {
    // From 255 the index returns to 2, so 254 steps make a full turn.
    CycleIndex = CycleIndex >= PaletteSize - 1 ? FirstCycled : CycleIndex + 1;
    AnimateFromCycleEntries();
}

void TColorCycler::ResetCycle() {
    CycleIndex = FirstCycled;
    AnimateFromCycleEntries();
}

void TColorCycler::RestoreDefaultPalette() {
    LoadDefaultPalette();
    // A palette file may have put its own colours at entries 0 and 1, which cycling never touches;
    // the default palette has black and white there.
    palette_[0] = ColorOfEntry(Entries[0]);
    // Both fixed entries are set before ResetCycle, because that call publishes the whole table.
    palette_[1] = ColorOfEntry(Entries[1]);
    ResetCycle();
}

} // namespace tv
