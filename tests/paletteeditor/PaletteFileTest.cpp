// The palette file as the editor writes and reads it, and Tavrel's loader on the same files.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "colour/PaletteText.h"
#include "common/TempFiles.h"
#include "core/ColorCycler.h"
#include "core/TvConsts.h"
#include "paletteeditor/PaletteFile.h"
#include "platform/SafeFile.h"
#include "platform/TestDoubles.h"

using namespace tv;
using namespace tv::editor;

namespace {

// The error for a file that could be read but yielded no colour. Files that can't be read at all
// carry a different text, and the tests keep the two apart.
constexpr const char* NotPalette = "The file is not valid RGB palette file";

std::vector<TColor> Rgb(std::initializer_list<std::array<int, 3>> list) {
    std::vector<TColor> v;
    for (const auto& c : list)
        v.push_back(RGBColor(c[0], c[1], c[2]));
    return v;
}

// count lines "k k+1 k+2" (components modulo 256).
std::string NumberedLines(int count) {
    std::string s;
    for (int k = 0; k < count; ++k)
        s += std::to_string(k % 256) + " " + std::to_string((k + 1) % 256) + " " +
             std::to_string((k + 2) % 256) + "\n";
    return s;
}

// The colours that NumberedLines(count) describes, built by the same formula; the two must be
// changed together.
std::vector<TColor> NumberedColors(int count) {
    std::vector<TColor> v;
    for (int k = 0; k < count; ++k)
        v.push_back(RGBColor(k % 256, (k + 1) % 256, (k + 2) % 256));
    return v;
}

class PaletteFileDir : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(files_.IsValid()); }
    std::string Path(const std::string& name) const { return files_.Path(name); }
    std::string Write(const std::string& name, const std::string& content) const {
        return files_.Write(name, content);
    }
    test::TTempFiles files_;
};

} // namespace

TEST(EditorPaletteReader, RecordTable) {
    struct Case {
        const char* name;
        std::string text;
        // An empty list stands for a refusal, so a case can't expect both no colours and no error.
        std::vector<TColor> colors; // empty: refused as not a palette file
    };
    // The value is 1 whatever the number of zeros, so the 32 and 33 character cases differ in
    // length alone: one more zero turns a number into a bad token.
    const std::string longOne = std::string(31, '0') + "1"; // 32 characters: still a number
    // A record is three tokens, wherever the line breaks fall; the rest of the third token's line
    // is skipped. One bad token drops the whole record: in "1 x\n2 3 4\n5 6 7" the tokens 1, x and
    // 2 form a bad record, "3 4" goes with it, and 5 6 7 is the first colour. Numbers missing at
    // the end of the text read as 0. Of each integer the low byte counts: 300 - 256 = 44, and -1
    // gives 255.
    const Case cases[] = {
        {"two lines", "0 0 0\r\n255 255 255\r\n", Rgb({{0, 0, 0}, {255, 255, 255}})},
        {"a bad line between good ones is skipped", "1 2 3\n12 x 7\n4 5 6\n", Rgb({{1, 2, 3}, {4, 5, 6}})},
        {"a missing last number reads 0", "1 2 3\n10 20", Rgb({{1, 2, 3}, {10, 20, 0}})},
        {"two numbers missing at the end", "7", Rgb({{7, 0, 0}})},
        {"low byte of each integer", "300 -1 7\n", Rgb({{44, 255, 7}})},
        {"words after the third number", "1 2 3 other words\n4 5 6 7 8\n", Rgb({{1, 2, 3}, {4, 5, 6}})},
        {"hexadecimal forms", "$FF x10 X20\n0x7f 0XA0 -$1\n", Rgb({{255, 16, 32}, {127, 160, 255}})},
        {"hexadecimal digits of either case", "$aB 0xcD $Ef\n", Rgb({{0xAB, 0xCD, 0xEF}})},
        {"signs", "+7 +8 -0\n", Rgb({{7, 8, 0}})},
        {"a record spread over lines", "1\n2\n3 rest\n4 5 6", Rgb({{1, 2, 3}, {4, 5, 6}})},
        {"control characters are blanks",
         "\t\x01 7 \x1f"
         "8 9\x02\n",
         Rgb({{7, 8, 9}})},
        {"blank lines and leading blanks", "\n\n   1 2 3\n\n\n\t4 5 6\n\n", Rgb({{1, 2, 3}, {4, 5, 6}})},
        {"32 characters", longOne + " 2 3\n", Rgb({{1, 2, 3}})},
        {"33 characters", "0" + longOne + " 2 3\n4 5 6\n", Rgb({{4, 5, 6}})},
        {"32-bit limits", "-2147483648 2147483647 $FFFFFFFF\n", Rgb({{0, 255, 255}})},
        {"beyond 32 bits", "2147483648 0 0\n$100000000 0 0\n-2147483649 0 0\n1 1 1\n", Rgb({{1, 1, 1}})},
        {"not integers", "1.5 2 3\n12abc 0 0\n0x 1 1\n$ 1 1\n- 1 1\n+ 1 1\n0xG 1 1\n9 9 9\n",
         Rgb({{9, 9, 9}})},
        {"a bad record at the end", "1 2 3\n4 y", Rgb({{1, 2, 3}})},
        {"reading goes on after the line of the third token", "1 x\n2 3 4\n5 6 7\n", Rgb({{5, 6, 7}})},
        {"empty", "", {}},
        {"blanks only", " \r\n\t \x01\n", {}},
        {"one blank line", "\r\n", {}},
        {"wholly unreadable", "red green blue\ncyan magenta yellow\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPaletteReadResult r = ReadPaletteText(c.text);
        // A refused text must give both the message and an empty list, so a caller can rely on
        // either; a text with some good records gives no error, even if others were dropped.
        if (c.colors.empty()) {
            EXPECT_EQ(r.Error, NotPalette);
            EXPECT_TRUE(r.Colors.empty());
        } else {
            EXPECT_EQ(r.Error, "");
            EXPECT_EQ(r.Colors, c.colors);
        }
    }
}

TEST(EditorPaletteReader, NeverMoreThan256Colours) {
    // The counts lie on both sides of the limit. Longer texts are cut and not refused: of 257
    // lines the first 256 are kept, without an error for the rest.
    for (int lines : {255, 256, 257, 300, 1000}) {
        SCOPED_TRACE(lines);
        const TPaletteReadResult r = ReadPaletteText(NumberedLines(lines));
        ASSERT_EQ(r.Colors.size(), std::size_t(std::min(lines, 256)));
        EXPECT_EQ(r.Colors, NumberedColors(std::min(lines, 256)));
    }
}

TEST(EditorPaletteWriter, OneLinePerColourWithSingleBlanksAndCrLf) {
    EXPECT_EQ(PaletteFileText(Rgb({{255, 0, 0}, {0, 255, 0}, {0, 0, 255}})),
              "255 0 0\r\n0 255 0\r\n0 0 255\r\n");
    EXPECT_EQ(PaletteFileText(Rgb({{255, 128, 0}})), "255 128 0\r\n");
    // Only the low three bytes of a colour are written.
    EXPECT_EQ(PaletteFileText({clBtnFace}), "240 240 240\r\n");
    std::string white;
    for (int i = 0; i < 256; ++i)
        white += "255 255 255\r\n";
    EXPECT_EQ(PaletteFileText(std::vector<TColor>(256, clWhite)), white);
}

TEST(EditorPaletteWriter, EveryWrittenPaletteReadsBack) {
    for (int count : {1, 2, 16, 255, 256}) {
        SCOPED_TRACE(count);
        std::vector<TColor> colors;
        // The components run at different speeds and in different directions, so swapped
        // components or shifted lines would not compare equal. The round trip goes through text in
        // memory, without a file.
        for (int k = 0; k < count; ++k)
            colors.push_back(RGBColor(k * 7 + 3, 255 - k, (k * k) % 256));
        const TPaletteReadResult r = ReadPaletteText(PaletteFileText(colors));
        EXPECT_EQ(r.Error, "");
        EXPECT_EQ(r.Colors, colors);
    }
}

TEST_F(PaletteFileDir, FilesThatCannotBeReadGiveTheirReason) {
    // Opening a pipe for reading normally waits until somebody opens it for writing. Nobody does
    // here, so the test would hang if the reader simply opened it and waited.
    const std::string fifo = Path("pipe.plt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string file;
    };
    const Case cases[] = {{"missing", Path("missing.plt")},
                          {"endless device", "/dev/zero"},
                          {"pipe", fifo},
                          {"folder", Path("")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TPaletteReadResult r = ReadPaletteFromFile(c.file);
        EXPECT_FALSE(r.Error.empty());
        // The reason must be about the reading itself: nothing was read, so nothing can be said
        // about the content being a palette or not.
        EXPECT_NE(r.Error, NotPalette);
        EXPECT_TRUE(r.Colors.empty());
    }
    EXPECT_EQ(ReadPaletteFromFile(Write("blank.plt", "\r\n")).Error, NotPalette);
    EXPECT_EQ(ReadPaletteFromFile(Write("good.plt", "1 2 3\r\n")).Colors, Rgb({{1, 2, 3}}));
}

namespace {

// Runs Tavrel's own loader on files in the temporary folder, with ui_ catching its messages, to
// show that both programs see the same colours.
class TavrelLoader : public PaletteFileDir {
protected:
    void SetUp() override {
        // The base class comes first: it checks the temporary folder, which Path needs further
        // down. The English texts are loaded because a test compares a message word for word.
        PaletteFileDir::SetUp();
        LoadEnglishTexts();
        savedDefault_ = DefaultPaletteFileName;
        // The default name is shared by the whole process. It is pointed at a file that doesn't
        // exist, so a failed load can't pick up a real default palette and has to end at the
        // built-in one.
        DefaultPaletteFileName = Path("no-default.plt");
    }
    // Runs after a failed test too, so later tests get the original name back.
    void TearDown() override { DefaultPaletteFileName = savedDefault_; }

    // The colours of entries 0..count-1 after Tavrel's Load Palette of the file.
    std::vector<TColor> LoadInTavrel(const std::string& file, std::size_t count) {
        // A new cycler for each call, so entries from an earlier load can't make a failed one look
        // right. The caller keeps count within the number of entries; with 0 only the load and its
        // messages matter.
        TColorCycler cycler;
        cycler.LoadPaletteFile(file);
        std::vector<TColor> v;
        for (std::size_t i = 0; i < count; ++i)
            v.push_back(TColorCycler::ColorOfEntry(cycler.Entries[i]));
        return v;
    }

    std::string savedDefault_;
    TestUi ui_;
};

} // namespace

TEST_F(TavrelLoader, ReadsEveryFileTheEditorWritesWithTheSameColours) {
    for (int count : {1, 3, 16, 200, 256}) {
        SCOPED_TRACE(count);
        std::vector<TColor> colors;
        for (int k = 0; k < count; ++k)
            colors.push_back(RGBColor(255 - k, k * 3, (k * 101) % 256));
        const std::string file = Path("editor.plt");
        // The same file is overwritten in each round, from 1 colour up to 256, and then read by
        // both programs, so the two results come from identical bytes.
        ASSERT_TRUE(WriteFileSafely(file, PaletteFileText(colors)));
        EXPECT_EQ(ReadPaletteFromFile(file).Colors, colors);
        EXPECT_EQ(LoadInTavrel(file, colors.size()), colors);
        EXPECT_TRUE(ui_.Messages.empty());
    }
}

TEST_F(TavrelLoader, AgreesWithTheEditorWhereBothFormatsSayTheSame) {
    // Decimal records, with remarks, spread over lines, beyond a byte: both readers take the same colours.
    struct Case {
        const char* name;
        std::string text;
        std::vector<TColor> colors;
    };
    // In "1 2\n3 4 5\n6 7 8" the first record ends with the 3 on the second line; both readers
    // drop the rest of that line, 4 and 5, and go on with 6 7 8.
    const Case cases[] = {
        {"two lines", "0 0 0\r\n255 255 255\r\n", Rgb({{0, 0, 0}, {255, 255, 255}})},
        {"low byte", "300 -1 7\n", Rgb({{44, 255, 7}})},
        {"words after the third number", "1 2 3 other words\n4 5 6 7 8\n", Rgb({{1, 2, 3}, {4, 5, 6}})},
        {"a record spread over lines", "1 2\n3 4 5\n6 7 8\n", Rgb({{1, 2, 3}, {6, 7, 8}})},
        {"signs and tabs", "+5\t+6 +7\r\n", Rgb({{5, 6, 7}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string file = Write("shared.plt", c.text);
        EXPECT_EQ(ReadPaletteFromFile(file).Colors, c.colors);
        // As many entries are compared as the file has colours; what the loader does with the
        // entries after them is not tested here.
        EXPECT_EQ(LoadInTavrel(file, c.colors.size()), c.colors);
        EXPECT_TRUE(ui_.Messages.empty());
    }
    // Blank files: both refuse.
    const std::string blank = Write("blank.plt", " \r\n");
    EXPECT_EQ(ReadPaletteFromFile(blank).Error, NotPalette);
    // The returned colours are of no interest, so none are asked for. The loop above left the
    // message list empty, so the one message expected next comes from this load.
    LoadInTavrel(blank, 0);
    EXPECT_EQ(ui_.Messages, std::vector<std::string>{"Can not read palette file. Built-in palette is used"});
}
