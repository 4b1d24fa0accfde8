#include "core/ColorCycler.h"

#include <fstream>
#include <istream>

#include "core/TvConsts.h"
#include "platform/Dialogs.h"

namespace tv {

std::unique_ptr<TColorCycler> ColorCycler;

namespace {

constexpr std::array<TRGBBytes, 256> MakeBuiltinPalette() {
    std::array<TRGBBytes, 256> p{};
    constexpr TRGBBytes head[15] = {{0, 0, 188},     {0, 188, 0},   {188, 188, 0},   {188, 0, 0},
                                    {188, 0, 188},   {0, 188, 188}, {192, 192, 192}, {192, 220, 192},
                                    {164, 200, 240}, {128, 0, 0},   {0, 128, 0},     {128, 128, 0},
                                    {0, 0, 128},     {128, 0, 128}, {0, 128, 128}};
    constexpr TRGBBytes tail[11] = {{252, 248, 240}, {160, 160, 164}, {128, 128, 128}, {252, 0, 0},
                                    {0, 252, 0},     {252, 252, 0},   {0, 0, 252},     {252, 0, 252},
                                    {0, 252, 252},   {94, 130, 255},  {114, 200, 88}};
    int k = 0;
    for (const TRGBBytes& c : head)
        p[k++] = c;
    // A colour cube, red varying fastest, then green, then blue. The palette takes 230 of its 245 colours:
    // it leaves out the first row (green and blue at 60) and stops at (220, 220, 188).
    constexpr std::uint8_t redGreen[7] = {60, 92, 124, 156, 188, 220, 252};
    constexpr std::uint8_t blue[5] = {60, 92, 124, 156, 188};
    int cube = 0;
    for (std::uint8_t b : blue)
        for (std::uint8_t g : redGreen)
            for (std::uint8_t r : redGreen) {
                if (cube >= 7 && cube < 7 + 230)
                    p[k++] = {r, g, b};
                ++cube;
            }
    for (const TRGBBytes& c : tail)
        p[k++] = c;
    return p;
}

constexpr std::array<TRGBBytes, 256> BuiltinPaletteData = MakeBuiltinPalette();

static_assert(BuiltinPaletteData[15] == TRGBBytes{60, 92, 60});
static_assert(BuiltinPaletteData[244] == TRGBBytes{220, 220, 188});
static_assert(BuiltinPaletteData[255] == TRGBBytes{114, 200, 88});

// Reads the palette file format: decimal integers separated by white space (line breaks included),
// three a colour, the rest of a line after the third number ignored.
class PaletteReader {
public:
    explicit PaletteReader(std::istream& in) : in_(in) {}

    // Skips white space; true when something else follows.
    bool SkipToToken() {
        for (;;) {
            const int c = in_.peek();
            if (c == std::char_traits<char>::eof())
                return false;
            if (!IsBlank(c))
                return true;
            in_.get();
        }
    }

    // One integer token, as its low 8 bits. False for a missing token or one that is not a 32-bit integer.
    bool ReadByte(std::uint8_t& out) {
        if (!SkipToToken())
            return false;
        std::string token;
        while (in_.peek() != std::char_traits<char>::eof() && !IsBlank(in_.peek()))
            token.push_back(static_cast<char>(in_.get()));
        std::size_t pos = 0;
        bool negative = false;
        if (token[0] == '+' || token[0] == '-') {
            negative = token[0] == '-';
            pos = 1;
        }
        if (pos == token.size())
            return false;
        long long value = 0;
        for (; pos < token.size(); ++pos) {
            if (token[pos] < '0' || token[pos] > '9')
                return false;
            value = value * 10 + (token[pos] - '0');
            if (value > 2147483648LL)
                return false;
        }
        if (negative)
            value = -value;
        if (value > 2147483647LL)
            return false;
        out = static_cast<std::uint8_t>(value & 0xFF);
        return true;
    }

    bool ReadColour(TPaletteEntry& e) {
        if (!ReadByte(e.Red) || !ReadByte(e.Green) || !ReadByte(e.Blue))
            return false;
        e.Flags = PaletteAnimationFlag;
        SkipLine();
        return true;
    }

private:
    static bool IsBlank(int c) { return c >= 0 && c <= ' '; }

    void SkipLine() {
        for (int c = in_.get(); c != std::char_traits<char>::eof(); c = in_.get())
            if (c == '\n')
                return;
    }

    std::istream& in_;
};

constexpr TPaletteEntry BlackEntry{0, 0, 0, 0};
constexpr TPaletteEntry WhiteEntry{255, 255, 255, 0};

} // namespace

const std::array<TRGBBytes, 256>& BuiltinPalette() {
    return BuiltinPaletteData;
}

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
        const TRGBBytes& c = BuiltinPaletteData[i - 2]; // triple i - 1
        Entries[i] = {c.R, c.G, c.B, PaletteAnimationFlag};
    }
}

void TColorCycler::LoadDefaultPalette() {
    std::ifstream in(DefaultPaletteFileName, std::ios::binary);
    bool ok = in.is_open();
    if (ok) {
        PaletteReader reader(in);
        ok = reader.SkipToToken();
        std::array<TPaletteEntry, PaletteSize> loaded{};
        loaded[0] = BlackEntry;
        loaded[1] = WhiteEntry;
        for (int i = FirstCycled; ok && i < PaletteSize; ++i)
            ok = reader.ReadColour(loaded[i]); // a short file fails here too
        if (ok)
            Entries = loaded;
    }
    if (!ok)
        LoadBuiltinPalette();
    RebuildCycleEntries();
    CycleIndex = FirstCycled;
}

void TColorCycler::LoadPaletteFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    bool ok = in.is_open();
    if (ok) {
        PaletteReader reader(in);
        ok = reader.SkipToToken();
        std::array<TPaletteEntry, PaletteSize> loaded = Entries;
        for (int i = 0; ok && i < PaletteSize && reader.SkipToToken(); ++i)
            ok = reader.ReadColour(loaded[i]);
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
        CycleEntries[CycledCount + k] = e;
    }
}

void TColorCycler::RecreatePalette() {
    for (int i = 0; i < PaletteSize; ++i)
        palette_[i] = ColorOfEntry(Entries[i]);
    PublishIfRealized();
}

void TColorCycler::AnimateFromCycleEntries() {
    for (int k = 0; k < CycledCount; ++k)
        palette_[FirstCycled + k] = ColorOfEntry(CycleEntries[CycleIndex + k]);
    PublishIfRealized();
}

void TColorCycler::PublishIfRealized() {
    if (realized_)
        LogicalPalette() = palette_;
}

void TColorCycler::RealizeInto(Canvas*) {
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
    palette_[1] = ColorOfEntry(Entries[1]);
    ResetCycle();
}

} // namespace tv
