// The in-memory ini document: one reading of a file per load, lookups past the index limits, the two
// layouts of the key writers, and files that are no slide at all.
#include "core/IniDocument.h"
#include "core/IniFile.h"
#include "core/Saver.h"
#include "core/Slide.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>

namespace tv {
namespace {

namespace fs = std::filesystem;

// Binary mode puts "\n" and "\r\n" on disk exactly as given. Opening truncates, so a second call
// on a name replaces the whole content, and the stream closes on return, before the next read.
void Spit(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary);
    out << content;
}

// Each test gets its own temporary folder, removed with the fixture, so tests can reuse file names
// and leave their files behind.
class IniDocumentFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir_.isValid()); }
    std::string Path(const char* name) const { return Dir_.filePath(name).toStdString(); }
    QTemporaryDir Dir_;
};

// Folds result code and value into one string so a single comparison checks both: code 1 gives the
// value, any other code gives itself in angle brackets, for example "<0>".
std::string Read(const std::string& file, const char* section, const std::string& key) {
    std::string value = "<none>";
    const std::int32_t result = ReadIniString(file, section, key, value);
    return result == 1 ? value : "<" + std::to_string(result) + ">";
}

TEST_F(IniDocumentFiles, AScopeReadsTheFileOnceAndServesEveryReaderFromThatReading) {
    const std::string file = Path("slide.ini");
    const std::vector<unsigned char> record{1, 2, 3, 4, 5};
    Spit(file, "[System]\r\nName=First\r\n\r\n[Drawing]\r\nD1=a\r\nD2=b\r\n\r\n[Data]\r\n" +
                   EncodeSlideRecord(record.data(), record.size()));
    const std::string other = Path("other.ini");
    Spit(other, "[System]\r\nName=Other\r\n");
    {
        // The scope needs a name to live to the end of the block. An unnamed temporary would end
        // on this line and the reads below would go back to the disk.
        const TIniReadScope reading(file);
        EXPECT_EQ(Read(file, "[System]", "Name"), "First");
        // The file changes, then goes: the load goes on with what it read.
        Spit(file, "[System]\r\nName=Second\r\n");
        EXPECT_EQ(Read(file, "[System]", "Name"), "First");
        fs::remove(file);
        EXPECT_EQ(Read(file, "[System]", "Name"), "First");
        EXPECT_EQ(ReadDrawingLines(file), (std::vector<std::string>{"a", "b"}));
        TSaver saver;
        ASSERT_TRUE(ReadSlideDataRecords(file, saver));
        // Fatal on purpose: the comparison below takes the memory and size of stream 0, which must
        // exist first.
        ASSERT_EQ(saver.Count(), 1);
        EXPECT_EQ(
            std::vector<unsigned char>(saver.StreamMemory(0), saver.StreamMemory(0) + saver.StreamSize(0)),
            record);
        {
            const TIniReadScope inner(file); // shares the outer reading
            EXPECT_EQ(Read(file, "[System]", "Name"), "First");
        }
        // Ending the inner scope must not drop the outer reading. The file is gone by now, so a
        // fresh read would give "<0>".
        EXPECT_EQ(Read(file, "[System]", "Name"), "First");
        // Other files are read as they are now.
        EXPECT_EQ(Read(other, "[System]", "Name"), "Other");
        Spit(other, "[System]\r\nName=Changed\r\n");
        EXPECT_EQ(Read(other, "[System]", "Name"), "Changed");
    }
    // With the last scope ended, the lookup goes to the disk again and finds the file removed.
    EXPECT_EQ(Read(file, "[System]", "Name"), "<0>");

    // A file missing when the scope began stays missing for it.
    const TIniReadScope reading(file);
    Spit(file, "[System]\r\nName=Late\r\n");
    EXPECT_EQ(Read(file, "[System]", "Name"), "<0>");
}

TEST_F(IniDocumentFiles, FilesThatAreNoSlideAreRefusedLikeAMissingOne) {
    const std::string fifo = Path("fifo");
    // A plain open of a fifo for reading waits for a writer, and none ever comes here, so code
    // that simply opened it would hang this test rather than fail it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Path("huge.ini");
    Spit(huge, "[System]\r\nName=Huge\r\n");
    // One byte over the limit is enough. The valid section and key stay at the start, so the
    // refusal can only come from the size, not from a failed lookup.
    fs::resize_file(huge, MaxSlideFileBytes + 1); // sparse: no disk space is taken
    // The devices cover both extremes: /dev/zero never reaches an end, while /dev/null ends at
    // once.
    const std::string files[] = {"/dev/zero", "/dev/null",        fifo, Dir_.path().toStdString(),
                                 huge,        Path("missing.ini")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        for (const bool scoped : {false, true}) {
            // The optional lets the scope outlive the if and last to the end of this pass. Left
            // empty, it gives the pass that reads without a scope.
            std::optional<TIniReadScope> reading;
            if (scoped)
                reading.emplace(file);
            std::string value = "kept";
            EXPECT_EQ(ReadIniString(file, "[System]", "Name", value), 0);
            EXPECT_EQ(value, "kept");
            EXPECT_TRUE(ReadDrawingLines(file).empty());
            TSaver saver;
            EXPECT_FALSE(ReadSlideDataRecords(file, saver));
            EXPECT_EQ(saver.Count(), 0);
        }
    }
}

TEST(IniDocument, LookupsBeyondTheIndexLimitsFollowTheSameRules) {
    // With a limit L, n is L + 3, so k0 to k(L-1) fill the first L places and k(L) to k(L+2) lie
    // beyond them. The key n - 1 named by last is therefore past the limit.
    const std::size_t n = TIniDocument::MaxIndexEntries + 3;
    const std::string last = std::to_string(n - 1);
    std::string text = "[Keys]\n";
    text.reserve(n * 32);
    for (std::size_t i = 0; i < n; ++i)
        text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // Later lines of a key do not count, before the limit or beyond it.
    text += "k3=late\nk" + last + "=again\nk" + std::to_string(n) + "=new\n";
    // Every section holds the same key K with the section's own number, so a lookup that lands in
    // the wrong section shows up as a wrong number.
    for (std::size_t i = 0; i < n; ++i)
        text += "[S" + std::to_string(i) + "]\nK=" + std::to_string(i) + "\n";
    // Nor do later sections of a name.
    text += "[S5]\nK=late\n[S" + last + "]\nK=again\n[Keys]\nk0=again\n";
    const TIniDocument document(std::move(text));
    const struct {
        std::string Section;
        std::string Key;
        std::optional<std::string_view> Value;
    } cases[] = {
        {"[S0]", "K", "0"},
        {"[S5]", "K", "5"},
        {"[S" + std::to_string(n - 3) + "]", "K", std::to_string(n - 3)},
        {"[S" + last + "]", "K", last},
        {"[S" + std::to_string(n) + "]", "K", std::nullopt},
        {"[S" + last + "]", "k0", std::nullopt},
        {"[Keys]", "k0", "0"},
        {"[Keys]", "k3", "3"},
        {"[Keys]", "k" + last, last},
        {"[Keys]", "k" + std::to_string(n), "new"},
        {"[Keys]", "k" + std::to_string(n + 1), std::nullopt},
        {"[Keys]", "K", std::nullopt},
    };
    // The key numbered n first appears among the late lines, so its value there, "new", counts,
    // while "again" for the key before it does not. Asking the last section for k0 finds nothing,
    // although [Keys] has it: a lookup stays in its section.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Section + " " + c.Key);
        EXPECT_EQ(document.Find(c.Section, c.Key), c.Value);
    }
}

TEST(IniDocument, SectionLinesThatAreNoHeaderMatchAnyLine) {
    // A section runs from the line after the match to the next bracketed header. [A] thus covers
    // K=2, x=y and K=3 and gives 2 for K, while "x=y" starts later in the same stretch and gives
    // 3.
    const TIniDocument document("head\n\nK=1\n[A]\nK=2\nx=y\nK=3\n[B]\nK=4\n");
    const struct {
        std::string_view Section;
        std::string_view Key;
        std::optional<std::string_view> Value;
    } cases[] = {
        {"", "K", "1"},     // the first empty line opens the "section"
        {"head", "K", "1"}, // any line does
        {"x=y", "K", "3"},  // a key line too, up to the next header
        {"x=y", "x", std::nullopt},
        {"[A]", "x", "y"},
        {"[A]", "x=", std::nullopt}, // a key holding '=' needs one more '=' after it
        {"[A]", "K", "2"},
        {"[B]", "K", "4"},
        {"[C]", "K", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(document.Find(c.Section, c.Key), c.Value) << c.Section << " " << c.Key;
    // SectionBody stops before [B], whereas TextAfter runs on through later headers to the end of
    // the text.
    EXPECT_EQ(document.SectionBody("x=y"), "K=3\n");
    EXPECT_EQ(document.TextAfter("[A]"), "K=2\nx=y\nK=3\n[B]\nK=4\n");
    EXPECT_EQ(document.TextAfter("[C]"), std::nullopt);
}

TEST(IniDocument, TheTwoKeyWritersDifferOnlyInLayout) {
    // Both layouts normalise the target section and what follows it; they differ in the text
    // before it. When [B] is written after "[A]\nK=1\n", FromSection leaves the two sections run
    // together and Whole puts one empty line between them.
    const struct {
        const char* What;
        const char* Before;
        const char* Section;
        const char* Key;
        const char* Value;
        // A section appended here gets an empty line in front whatever precedes it, so empty text
        // yields a leading "\r\n" and "# c\n\n" ends up with two empty lines.
        const char* FromSection; // WriteIniString
        // An appended section gets no empty line at the start of the text and no second one where
        // the text already ends with one.
        const char* Whole;       // the user-systems file
    } cases[] = {
        {"blank lines before the section", "; c\n\n\n[A]\nK=1\n\n\n[B]\n\nX=2\n", "[B]", "X", "3",
         "; c\r\n\r\n\r\n[A]\r\nK=1\r\n\r\n\r\n[B]\r\nX=3\r\n",
         "; c\r\n\r\n\r\n[A]\r\nK=1\r\n\r\n[B]\r\nX=3\r\n"},
        {"empty text", "", "[A]", "K", "1", "\r\n[A]\r\nK=1\r\n", "[A]\r\nK=1\r\n"},
        {"comment only", "# c\n", "[A]", "K", "1", "# c\r\n\r\n[A]\r\nK=1\r\n", "# c\r\n\r\n[A]\r\nK=1\r\n"},
        {"comment and empty line", "# c\n\n", "[A]", "K", "1", "# c\r\n\r\n\r\n[A]\r\nK=1\r\n",
         "# c\r\n\r\n[A]\r\nK=1\r\n"},
        {"sections run together", "[A]\nK=1\n[B]\nX=2\n", "[B]", "X", "3", "[A]\r\nK=1\r\n[B]\r\nX=3\r\n",
         "[A]\r\nK=1\r\n\r\n[B]\r\nX=3\r\n"},
        {"same from the section on", "[A]\n\nK=1\nK=2\n[B]\nX=2", "[A]", "K", "9",
         "[A]\r\nK=9\r\nK=9\r\n\r\n[B]\r\nX=2\r\n", "[A]\r\nK=9\r\nK=9\r\n\r\n[B]\r\nX=2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        // SetKey changes the document in place, so each layout needs its own copy of the starting
        // text.
        TIniDocument fromSection(c.Before), whole(c.Before);
        fromSection.SetKey(c.Section, c.Key, c.Value, TIniLayout::FromSection);
        whole.SetKey(c.Section, c.Key, c.Value, TIniLayout::Whole);
        EXPECT_EQ(fromSection.Source(), c.FromSection);
        EXPECT_EQ(whole.Source(), c.Whole);
        // Looks the key up in the document just changed, so SetKey must leave lookups in step with
        // the new text.
        EXPECT_EQ(whole.Find(c.Section, c.Key), c.Value);
    }
}

} // namespace
} // namespace tv
