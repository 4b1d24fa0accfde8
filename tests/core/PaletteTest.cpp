// Palette files, the built-in palette and colour cycling.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <vector>

#include "colour/PaletteText.h"
#include "common/TempFiles.h"
#include "core/ColorCycler.h"
#include "core/TvConsts.h"
#include "platform/TestDoubles.h"

using namespace tv;

namespace {

using Entries = std::array<TPaletteEntry, 256>;

// Flags is 0 here, while colours from a file or the built-in table carry PaletteAnimationFlag.
// Comparing whole entries therefore also checks which entries are marked for animation.
constexpr TPaletteEntry Black{0, 0, 0, 0};
constexpr TPaletteEntry White{255, 255, 255, 0};

// The whole palette expected when the default file can't be used. Triples count from 1 and the
// array from 0, so triple 1 (index 0) lands in entry 2 and triple 254 (index 253) in entry 255.
// Triples 255 and 256 have no place here.
Entries BuiltinEntries() {
    Entries e{};
    e[0] = Black;
    e[1] = White;
    for (int i = 2; i < 256; ++i) {
        const TRGBBytes& c = BuiltinPalette()[i - 2];
        e[i] = {c.R, c.G, c.B, PaletteAnimationFlag};
    }
    return e;
}

// Colour line k of the generated files: distinct colours, every component inside 0..255.
TPaletteEntry LineColour(int k) {
    return {std::uint8_t(k % 256), std::uint8_t((3 * k + 1) % 256), std::uint8_t((255 - k) % 256),
            PaletteAnimationFlag};
}

// Green and blue are parted by a tab and red and green by a space, so every generated file
// exercises both separators. The suffix follows blue directly and must begin with a blank, or it
// would become part of the number.
std::string Lines(int count, const std::string& suffix = "", const std::string& eol = "\n") {
    std::string s;
    for (int k = 1; k <= count; ++k) {
        const TPaletteEntry c = LineColour(k);
        s += std::to_string(c.Red) + " " + std::to_string(c.Green) + "\t" + std::to_string(c.Blue) + suffix +
             eol;
    }
    return s;
}

// The default loader's result for a file whose lines 1..254 are LineColour.
Entries DefaultFromLines() {
    Entries e{};
    e[0] = Black;
    e[1] = White;
    for (int i = 2; i < 256; ++i)
        e[i] = LineColour(i - 1);
    return e;
}

// Works on its own copy, with both ends inclusive; from = to = 255 changes just the last entry.
Entries WithUniform(Entries e, int from, int to, TPaletteEntry c) {
    for (int i = from; i <= to; ++i)
        e[i] = c;
    return e;
}

// A fatal assertion leaves only this helper, so the calling test goes on after the first wrong
// entry has been reported. The casts to int make the components print as numbers instead of
// characters.
void ExpectEntries(const Entries& actual, const Entries& expected) {
    for (int i = 0; i < 256; ++i) {
        ASSERT_EQ(actual[i], expected[i])
            << "entry " << i << ": (" << int(actual[i].Red) << "," << int(actual[i].Green) << ","
            << int(actual[i].Blue) << "," << int(actual[i].Flags) << ")";
    }
}

// The palette object shows the entries' colours (no rotation).
void ExpectPaletteShowsEntries(const TColorCycler& c) {
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(c.Palette()[i], TColorCycler::ColorOfEntry(c.Entries[i])) << i;
}

// Keeps each test apart from the real default palette: the global file name is redirected into a
// temporary folder and put back afterwards. Tests that need a default file write one and set the
// name before they make a cycler, since the default is loaded during construction.
class PaletteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(files_.IsValid());
        LoadEnglishTexts();
        savedDefault_ = DefaultPaletteFileName;
        // No test writes a file of this name, so a cycler starts with the built-in palette unless
        // the test chooses another default.
        DefaultPaletteFileName = Path("no-such-default.plt");
    }
    void TearDown() override { DefaultPaletteFileName = savedDefault_; }

    std::string Path(const std::string& name) const { return files_.Path(name); }
    std::string Write(const std::string& name, const std::string& content) const {
        return files_.Write(name, content);
    }

    std::unique_ptr<TColorCycler> MakeCycler() { return std::make_unique<TColorCycler>(); }

    test::TTempFiles files_;
    std::string savedDefault_;
    TestUi ui_; // records message boxes instead of showing them
    // Refers into ui_, so clearing it empties the recorder itself. Messages add up within a test
    // until they are cleared.
    std::vector<std::string>& messages_ = ui_.Messages;
};

} // namespace

TEST(BuiltinPalette, HoldsTheListedColours) {
    const auto& p = BuiltinPalette();
    struct Spot {
        int triple;
        TRGBBytes colour;
    };
    // The spots include both sides of the cube's borders: 15 and 16 at its start, 245 and 246 at
    // its end. Triples 22 and 23 show a carry, where red falls from 252 to 60 and green rises from
    // 92 to 124.
    const Spot spots[] = {{1, {0, 0, 188}},       {7, {192, 192, 192}},   {9, {164, 200, 240}},
                          {15, {0, 128, 128}},    {16, {60, 92, 60}},     {17, {92, 92, 60}},
                          {22, {252, 92, 60}},    {23, {60, 124, 60}},    {245, {220, 220, 188}},
                          {246, {252, 248, 240}}, {247, {160, 160, 164}}, {254, {0, 252, 252}},
                          {255, {94, 130, 255}},  {256, {114, 200, 88}}};
    for (const Spot& s : spots)
        EXPECT_EQ(p[s.triple - 1], s.colour) << "triple " << s.triple;

    // Triples 16..245 walk the colour cube one step at a time (red fastest, then green, then blue).
    const std::vector<int> redGreen = {60, 92, 124, 156, 188, 220, 252};
    const std::vector<int> blue = {60, 92, 124, 156, 188};
    // Reads a colour as a number in base 7 with red as the lowest digit. Triple 22, (252, 92, 60),
    // is 0 * 49 + 1 * 7 + 6 = 13, and triple 23 is 14. A component off the grid counts -1000,
    // which makes the result negative and breaks the chain of steps below.
    auto position = [&](const TRGBBytes& c) {
        auto at = [](const std::vector<int>& v, int x) {
            const auto it = std::find(v.begin(), v.end(), x);
            return it == v.end() ? -1000 : int(it - v.begin());
        };
        return at(blue, c.B) * 49 + at(redGreen, c.G) * 7 + at(redGreen, c.R);
    };
    // The walk starts at (60, 92, 60), position 7, so the seven darkest-green, darkest-blue
    // positions 0..6 are not in it. This anchor is needed because the loop compares neighbours
    // only. Triple 245 ends at 7 + 229 = 236.
    EXPECT_EQ(position(p[15]), 7);
    for (int t = 17; t <= 245; ++t)
        ASSERT_EQ(position(p[t - 1]), position(p[t - 2]) + 1) << "triple " << t;
}

TEST(BuiltinPalette, ShippedDefaultFileHoldsItsColours1To254) {
    std::ifstream in(std::string(TV_SOURCE_DIR) + "/resources/palette/default.plt");
    ASSERT_TRUE(in.is_open());
    std::vector<TRGBBytes> lines;
    int r, g, b;
    // Extraction stops at the end or at the first token that is no number; the count of 254 then
    // exposes a file that broke off early.
    while (in >> r >> g >> b)
        lines.push_back({std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)});
    ASSERT_EQ(lines.size(), 254u);
    for (int k = 1; k <= 254; ++k)
        ASSERT_EQ(lines[k - 1], BuiltinPalette()[k - 1]) << "line " << k;

    // The build puts a copy beside the executables.
    QFile shipped(QString(TV_SOURCE_DIR) + "/resources/palette/default.plt");
    QFile copy(QCoreApplication::applicationDirPath() + "/default.plt");
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << copy.fileName().toStdString();
    // Compares raw bytes, so even a difference in line ends counts.
    EXPECT_EQ(shipped.readAll(), copy.readAll());
}

// The default loader takes all or nothing: 254 complete colours, or the whole built-in palette.
// Several bad files begin with 99 good lines, so that a partial load would show.
TEST_F(PaletteFiles, DefaultLoaderTable) {
    struct Case {
        const char* name;
        std::string content; // empty name of file: no file at all
        bool exists;
        bool builtin; // else DefaultFromLines (possibly adjusted below)
        // Left empty, it means DefaultFromLines; it is consulted only when builtin is false.
        std::function<Entries()> expected = nullptr;
    };
    const Case cases[] = {
        {"254 lines", Lines(254), true, false},
        {"256 lines: the last two ignored", Lines(256), true, false},
        {"CR LF line ends and trailing words", Lines(254, " ignored words", "\r\n"), true, false},
        {"blank lines between colours", "\n\n" + Lines(100) + "\n \n" + Lines(254).substr(Lines(100).size()),
         true, false},
        {"low 8 bits of each number", Lines(253) + "300 -1 256\n", true, false,
         [] {
             return WithUniform(DefaultFromLines(), 255, 255, {44, 255, 0, PaletteAnimationFlag});
         }},
        {"253 lines", Lines(253), true, true},
        {"empty file", "", true, true},
        {"white space only", " \n\t\r\n  \n", true, true},
        {"missing file", "", false, true},
        {"non-numeric token", Lines(99) + "1 x 3\n" + Lines(254), true, true},
        {"digits with letters", Lines(99) + "1 2 3abc\n" + Lines(254), true, true},
        {"number beyond 32 bits", Lines(99) + "4294967296 0 0\n" + Lines(254), true, true},
        {"incomplete last colour", Lines(253) + "1 2", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to precede MakeCycler, which reads the name while constructing.
        DefaultPaletteFileName = c.exists ? Write("default.plt", c.content) : Path("missing.plt");
        auto cycler = MakeCycler();
        const Entries expected = c.builtin    ? BuiltinEntries()
                                 : c.expected ? c.expected()
                                              : DefaultFromLines();
        ExpectEntries(cycler->Entries, expected);
        ExpectPaletteShowsEntries(*cycler);
        EXPECT_EQ(cycler->CycleIndex, 2);
        // The cycling table: black, white, then colours 2..255 twice.
        EXPECT_EQ(cycler->CycleEntries[0], Black);
        EXPECT_EQ(cycler->CycleEntries[1], White);
        // The second copy fills 256..509. A run of 254 entries from any index in 2..255 thus stays
        // inside the table without wrapping; the furthest one ends at 255 + 253 = 508.
        for (int k = 2; k < 256; ++k) {
            ASSERT_EQ(cycler->CycleEntries[k], expected[k]);
            ASSERT_EQ(cycler->CycleEntries[k + 254], expected[k]);
        }
        EXPECT_TRUE(messages_.empty()); // the default loader never speaks
    }
}

// A user file differs from the default one in three ways: its first line goes to entry 0, it may
// be short and leave the remaining entries as they were, and a failure is reported. After a
// failure no line of the file survives, not even good ones before the bad one.
TEST_F(PaletteFiles, LoadPaletteFileTable) {
    const Entries builtin = BuiltinEntries();
    // Line i + 1 fills entry i, so even one line replaces black, and the loaded entries carry the
    // animation flag. The count must not exceed 256.
    auto fromLines = [&](int count) {
        Entries e = builtin;
        for (int i = 0; i < count; ++i)
            e[i] = LineColour(i + 1);
        return e;
    };
    struct Case {
        const char* name;
        std::string content;
        bool exists;
        bool message; // a failure: message and the built-in palette
        Entries expected;
    };
    const Case cases[] = {
        {"10 lines change entries 0..9 only", Lines(10), true, false, fromLines(10)},
        {"256 lines", Lines(256), true, false, fromLines(256)},
        {"300 lines: the rest ignored", Lines(300), true, false, fromLines(256)},
        {"trailing words and CR LF", Lines(40, " x y z", "\r\n"), true, false, fromLines(40)},
        {"low 8 bits, signs", "300 -1 -2147483648\n+5 +6 +7\n", true, false,
         [&] {
             Entries e = builtin;
             // -2147483648 is the smallest 32-bit number and is still accepted, with low byte 0;
             // 2147483648, one above the largest, is refused further down.
             e[0] = {44, 255, 0, PaletteAnimationFlag};
             e[1] = {5, 6, 7, PaletteAnimationFlag};
             return e;
         }()},
        {"a colour may continue on the next line", "1 2\n3 4 5\n6 7 8\n", true, false,
         [&] {
             Entries e = builtin;
             e[0] = {1, 2, 3, PaletteAnimationFlag}; // "4 5" is the rest of the line after blue
             // Entries count colours, not lines: the third line holds the second colour.
             e[1] = {6, 7, 8, PaletteAnimationFlag};
             return e;
         }()},
        {"empty file", "", true, true, builtin},
        {"white space only", "\r\n \n", true, true, builtin},
        {"missing file", "", false, true, builtin},
        {"non-numeric line", Lines(5) + "red green blue\n", true, true, builtin},
        {"hexadecimal", "$FF 0 0\n", true, true, builtin},
        {"decimal point", "1.5 0 0\n", true, true, builtin},
        {"beyond 32 bits", "2147483648 0 0\n", true, true, builtin},
        {"incomplete colour", "1 2 3\n4 5", true, true, builtin},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto cycler = MakeCycler();
        // The fixture's message list is shared by all rows, so each must start from an empty one.
        messages_.clear();
        // Start from a rotated palette with other colours, so that what the load keeps is visible.
        cycler->CycleStep();
        cycler->LoadPaletteFile(c.exists ? Write("user.plt", c.content) : Path("missing.plt"));
        if (c.message) {
            ASSERT_EQ(messages_.size(), 1u);
            EXPECT_EQ(messages_[0], "Can not read palette file. Built-in palette is used");
        } else {
            EXPECT_TRUE(messages_.empty());
        }
        ExpectEntries(cycler->Entries, c.expected);
        ExpectPaletteShowsEntries(*cycler);
        // The step before the load had moved the index to 3, so 2 shows that loading resets the
        // rotation, also when it fails.
        EXPECT_EQ(cycler->CycleIndex, 2);
        // The file may have replaced entries 0 and 1, but the cycling table keeps black and white
        // there. After the 10-line file, Entries[0] is (1, 4, 254) while CycleEntries[0] is still
        // black.
        EXPECT_EQ(cycler->CycleEntries[0], Black);
        EXPECT_EQ(cycler->CycleEntries[1], White);
    }
}

// Reaching the end is part of the check: reading an endless device would never finish, and a plain
// open of a pipe without a writer would block.
TEST_F(PaletteFiles, DevicesPipesFoldersAndHugeFilesAreRefusedLikeUnreadableOnes) {
    const std::string fifo = Path("pipe.plt");
    // The owner may read and write the pipe, so a refusal can't come from missing permissions.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Good colours behind more blanks than any palette file holds: refused for its size alone.
    std::string huge(std::size_t(MaxPaletteFileBytes) - 5, ' ');
    // Six characters after MaxPaletteFileBytes - 5 blanks make MaxPaletteFileBytes + 1.
    huge += "1 2 3\n"; // one byte beyond the cap
    const std::string hugeFile = Write("huge.plt", huge);
    const std::string folder = Path("");
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {{"endless device", "/dev/zero"},
                          {"character device", "/dev/null"},
                          {"pipe without a writer", fifo},
                          {"folder", folder},
                          {"beyond the size cap", hugeFile}};
    const Entries builtin = BuiltinEntries();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        messages_.clear();
        auto cycler = MakeCycler();
        // All 256 entries are replaced first, so the built-in palette found afterwards must come
        // from the refused load. The single message counted below also shows that this good load
        // was silent.
        cycler->LoadPaletteFile(Write("good.plt", Lines(256)));
        cycler->LoadPaletteFile(c.file);
        ASSERT_EQ(messages_.size(), 1u);
        EXPECT_EQ(messages_[0], "Can not read palette file. Built-in palette is used");
        ExpectEntries(cycler->Entries, builtin);

        // The default palette falls back without a word.
        messages_.clear();
        // The name stays set for the next round, whose first cycler then falls back to the
        // built-in palette in the same silent way.
        DefaultPaletteFileName = c.file;
        ExpectEntries(MakeCycler()->Entries, builtin);
        EXPECT_TRUE(messages_.empty());
    }
    // A file exactly at the cap is still a palette file.
    huge.erase(0, 1);
    messages_.clear();
    auto cycler = MakeCycler();
    cycler->LoadPaletteFile(Write("large.plt", huge));
    EXPECT_TRUE(messages_.empty());
    // The leading blanks are skipped, so the only colour lands in entry 0. The extra parentheses
    // keep the commas in the braces from splitting the macro's arguments.
    EXPECT_EQ(cycler->Entries[0], (TPaletteEntry{1, 2, 3, PaletteAnimationFlag}));
}

TEST_F(PaletteFiles, FailedLoadAfterGoodOneGivesWholeBuiltinPalette) {
    auto cycler = MakeCycler();
    cycler->LoadPaletteFile(Write("good.plt", Lines(256)));
    cycler->LoadPaletteFile(Write("bad.plt", "oops"));
    ExpectEntries(cycler->Entries, BuiltinEntries());
    ExpectPaletteShowsEntries(*cycler);
    // Nothing was cleared between the two loads, so the one message belongs to the bad file.
    EXPECT_EQ(messages_.size(), 1u);
}

TEST_F(PaletteFiles, RestoreDefaultPaletteUndoesAUserFile) {
    // This file differs from the built-in table, so the test can tell a return to the default
    // palette from a fall back to the built-in one.
    DefaultPaletteFileName = Write("default.plt", Lines(254));
    auto cycler = MakeCycler();
    cycler->LoadPaletteFile(Write("user.plt", "1 2 3\n4 5 6\n7 8 9\n"));
    // Makes sure the user file took effect, black at entry 0 included; otherwise the restore would
    // have nothing to undo.
    EXPECT_EQ(cycler->Palette()[0], RGBColor(1, 2, 3));
    for (int i = 0; i < 5; ++i)
        cycler->CycleStep();
    cycler->RestoreDefaultPalette();
    ExpectEntries(cycler->Entries, DefaultFromLines());
    ExpectPaletteShowsEntries(*cycler); // black and white at 0 and 1 again, no rotation
    EXPECT_EQ(cycler->CycleIndex, 2);
}

TEST_F(PaletteFiles, CyclingRotatesEntries2To255AndReturnsAfter254Steps) {
    auto cycler = MakeCycler();
    // A copy, because the cycler's own palette changes with each step.
    const PaletteTable start = cycler->Palette();
    // Checks come before the step, so n = 0 tests the unrotated state and n = 254 the return to
    // it.
    for (int n = 0; n <= 254; ++n) {
        SCOPED_TRACE(n);
        ASSERT_EQ(cycler->CycleIndex, 2 + n % 254);
        // After one step entry 2 shows the starting colour of entry 3, and entry 255 shows that of
        // entry 2, as 2 + (253 + 1) % 254 = 2.
        const PaletteTable& p = cycler->Palette();
        EXPECT_EQ(p[0], start[0]);
        EXPECT_EQ(p[1], start[1]);
        // After n steps every colour has moved n entries down, cyclically within 2..255.
        for (int j = 0; j < 254; ++j)
            ASSERT_EQ(p[2 + j], start[2 + (j + n) % 254]) << j;
        cycler->CycleStep();
    }
    for (int i = 0; i < 17; ++i)
        cycler->CycleStep();
    // The loop made 255 steps and 17 more followed, so the index stands at 2 + 272 % 254 = 20
    // before the reset.
    cycler->ResetCycle();
    EXPECT_EQ(cycler->CycleIndex, 2);
    EXPECT_EQ(cycler->Palette(), start);
}

// A cycler changes its own palette in private until RealizeInto, then shares each step through
// LogicalPalette, and is private again after SelectOldPalette.
TEST_F(PaletteFiles, RealizePublishesThePaletteUntilTheOldOneIsSelected) {
    PaletteTable before{};
    for (int i = 0; i < 256; ++i)
        before[i] = RGBColor(i, i, 0);
    LogicalPalette() = before;

    auto cycler = MakeCycler();
    // Publishing doesn't depend on a palette device: the calls below take effect although none is
    // reported.
    EXPECT_FALSE(cycler->IsPaletteDevice);
    EXPECT_FALSE(cycler->CheckPaletteDevice(nullptr));
    EXPECT_EQ(LogicalPalette(), before); // nothing published before RealizeInto
    cycler->CycleStep();
    EXPECT_EQ(LogicalPalette(), before);

    cycler->RealizeInto(nullptr);
    EXPECT_EQ(LogicalPalette(), cycler->Palette());
    // Fatal, because the next line dereferences the optional.
    ASSERT_TRUE(cycler->OldPalette.has_value());
    EXPECT_EQ(*cycler->OldPalette, before);

    cycler->CycleStep(); // a realized palette animates at once
    EXPECT_EQ(LogicalPalette(), cycler->Palette());
    cycler->RealizeInto(nullptr); // a second realize keeps the first old palette
    // Had the second call saved again, the old palette would now be the cycler's own and could no
    // longer be brought back.
    EXPECT_EQ(*cycler->OldPalette, before);

    cycler->SelectOldPalette(nullptr);
    EXPECT_EQ(LogicalPalette(), before);
    // Steps once more to show that the link is really cut, not just that the old colours were
    // copied back once.
    cycler->CycleStep();
    EXPECT_EQ(LogicalPalette(), before);
}
