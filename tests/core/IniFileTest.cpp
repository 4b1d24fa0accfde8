// Ini-style files: reading one value, rewriting one value with the normalisation the program relies on,
// and never losing the file when the rewrite fails.
#include "core/IniFile.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>

namespace tv {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every "\r" visible to the comparison. A file that cannot be opened gives an
// empty string, so a match with non-empty text also proves that the file exists.
std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spit(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary);
    out << content;
}

// The text must come with bare "\n" ends: "a\nb" becomes "a\r\nb" for CR LF, but a "\r\n" already
// present would turn into "\r\r\n".
std::string WithEndings(std::string text, const char* eol) {
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string(eol) : std::string(1, c);
    return out;
}

// The parameter is the line end of the input files, so each TEST_P runs once per line end.
class IniFile : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { ASSERT_TRUE(Dir_.isValid()); }
    std::string Path(const char* name) const { return Dir_.filePath(name).toStdString(); }
    QTemporaryDir Dir_;
};

// Result 1 means found and -1 means that the file was read but holds no such key in that section.
struct ReadCase {
    const char* Section;
    const char* Key;
    int Result;
    // Null where nothing is found: the caller's string must then keep what it held.
    const char* Value;
};

TEST_P(IniFile, ReadsTheFirstMatchingKeyOfTheFirstSection) {
    const std::string name = Path("slide.sld");
    Spit(name, WithEndings("; comment\n"
                           "[System]\n"
                           "Name=Lorenz\n"
                           "P10=5\n"
                           "P1=2\n"
                           "Empty=\n"
                           "KeyAlone\n"
                           "\n"
                           "Dup=first\n"
                           "Dup=second\n"
                           "Eq==x=\n"
                           "[Graph]\n"
                           "Only=1\n"
                           "[System]\n"
                           "Late=3\n"
                           "[Last]\n"
                           "NoNewline=end",
                           GetParam()));
    // Only the first '=' splits a line, so "Eq==x=" gives "=x=". "Empty=" is found with an empty
    // value, but "KeyAlone" has no '=' and counts as absent. The empty line before Dup does not
    // end the section. Names must match exactly, in case, spaces and brackets.
    const ReadCase cases[] = {
        {"[System]", "Name", 1, "Lorenz"},
        {"[System]", "P1", 1, "2"}, // P10 does not match P1
        {"[System]", "P10", 1, "5"},
        {"[System]", "Empty", 1, ""},
        {"[System]", "KeyAlone", -1, nullptr},
        {"[System]", "Dup", 1, "first"},
        {"[System]", "Eq", 1, "=x="},
        {"[System]", "Late", -1, nullptr}, // only the first section line counts
        {"[System]", "Only", -1, nullptr}, // beyond the next section line
        {"[Graph]", "Only", 1, "1"},
        {"[Last]", "NoNewline", 1, "end"},
        {"[Missing]", "Name", -1, nullptr},
        {"[system]", "Name", -1, nullptr},
        {"System", "Name", -1, nullptr},
        {"[System]", "name", -1, nullptr},
        {"[System]", "Name ", -1, nullptr},
    };
    for (const auto& c : cases) {
        // Set afresh for each case, so a value left from the case before cannot pass for a result.
        std::string value = "kept";
        EXPECT_EQ(ReadIniString(name, c.Section, c.Key, value), c.Result) << c.Section << " " << c.Key;
        EXPECT_EQ(value, c.Value ? c.Value : "kept") << c.Section << " " << c.Key;
    }
}

TEST_P(IniFile, UnopenableFileGivesZero) {
    std::string value = "kept";
    EXPECT_EQ(ReadIniString(Path("missing"), "[A]", "K", value), 0);
    // On Linux a folder can be opened for reading and fails only at the read itself, so a
    // successful open is not enough to tell a file.
    EXPECT_EQ(ReadIniString(Dir_.path().toStdString(), "[A]", "K", value), 0);
    EXPECT_EQ(value, "kept");
}

struct WriteCase {
    const char* Name;
    const char* Before; // '\n' stands for the parameter's line end
    const char* Section;
    const char* Key;
    const char* Value;
    const char* After; // always CR LF
};

TEST_P(IniFile, RewritesWithTheNormalisationRules) {
    // In "blank lines after go, before stay" the two empty lines ahead of [A] survive. The three
    // blank ones ahead of [B], one of them holding spaces, shrink to one, and those inside and
    // after [B] vanish. In "first of two same sections" Z is added to the first [A] although the
    // second already has it, since a lookup would never reach the second.
    const WriteCase cases[] = {
        {"replace in place", "[A]\nK=1\n\n[B]\nX=2\n", "[A]", "K", "9", "[A]\r\nK=9\r\n\r\n[B]\r\nX=2\r\n"},
        {"new key ends its section", "[A]\nK=1\n\n[B]\nX=2\n", "[A]", "N", "5",
         "[A]\r\nK=1\r\nN=5\r\n\r\n[B]\r\nX=2\r\n"},
        {"new key in the last section", "[A]\nK=1\n", "[A]", "N", "5", "[A]\r\nK=1\r\nN=5\r\n"},
        {"blank lines after go, before stay", "; c\n\n\n[A]\nK=1\n\n\n  \n[B]\n\nX=2\n\n", "[A]", "K", "2",
         "; c\r\n\r\n\r\n[A]\r\nK=2\r\n\r\n[B]\r\nX=2\r\n"},
        {"later section gets one empty line", "[A]\nK=1\n[B]\nX=2", "[A]", "K", "1",
         "[A]\r\nK=1\r\n\r\n[B]\r\nX=2\r\n"},
        {"part before the section kept", "[A]\nK=1\n[B]\nX=2", "[B]", "X", "3",
         "[A]\r\nK=1\r\n[B]\r\nX=3\r\n"},
        {"prefix is not the key", "[A]\nP10=5\nP1=2\n", "[A]", "P1", "7", "[A]\r\nP10=5\r\nP1=7\r\n"},
        {"every matching line replaced", "[A]\nK=1\nK=2\n", "[A]", "K", "3", "[A]\r\nK=3\r\nK=3\r\n"},
        {"missing section appended", "[A]\nK=1\n", "[B]", "X", "1", "[A]\r\nK=1\r\n\r\n[B]\r\nX=1\r\n"},
        {"first of two same sections", "[A]\nK=1\n[A]\nZ=1\n", "[A]", "Z", "2",
         "[A]\r\nK=1\r\nZ=2\r\n\r\n[A]\r\nZ=1\r\n"},
        {"empty value", "[A]\nK=1\n", "[A]", "K", "", "[A]\r\nK=\r\n"},
        {"key alone is not a key line", "[A]\nK\n", "[A]", "K", "1", "[A]\r\nK\r\nK=1\r\n"},
        {"empty file", "", "[A]", "K", "1", "\r\n[A]\r\nK=1\r\n"},
    };
    for (const auto& c : cases) {
        // All cases share one file name; each Spit replaces what the case before wrote.
        const std::string name = Path("sys.tvs");
        Spit(name, WithEndings(c.Before, GetParam()));
        ASSERT_TRUE(WriteIniString(name, c.Section, c.Key, c.Value)) << c.Name;
        EXPECT_EQ(Slurp(name), c.After) << c.Name;
        std::string value;
        // Reading back ties the two functions together: the line written must be the one that a
        // lookup finds first.
        EXPECT_EQ(ReadIniString(name, c.Section, c.Key, value), 1) << c.Name;
        EXPECT_EQ(value, c.Value) << c.Name;
    }
}

// Test names may hold only letters, digits and underscores, so the raw line ends need readable
// names. The first character is enough to tell them apart.
INSTANTIATE_TEST_SUITE_P(LineEnds, IniFile, ::testing::Values("\n", "\r\n"),
                         [](const auto& info) { return std::string(info.param[0] == '\r' ? "CRLF" : "LF"); });

class IniWrite : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir_.isValid()); }
    std::string Path(const char* name) const { return Dir_.filePath(name).toStdString(); }
    // Counts everything in the test's folder, so a temporary file left beside the target shows up
    // as a second entry.
    int EntryCount() const {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(Dir_.path().toStdString()))
            ++n;
        return n;
    }
    QTemporaryDir Dir_;
};

TEST_F(IniWrite, MissingFileIsCreatedWithThreeLines) {
    const std::string name = Path("TvSys.TVS");
    ASSERT_TRUE(WriteIniString(name, "[User-defined systems]", "Count", "0"));
    EXPECT_EQ(Slurp(name), "\r\n[User-defined systems]\r\nCount=0\r\n");
    ASSERT_TRUE(WriteIniString(name, "[Duffing]", "Type", "ODE"));
    // By now [Duffing] follows the first section, so S1 must be inserted in the middle, after
    // Count=0, and not at the end of the file. The next call then changes Count in place.
    ASSERT_TRUE(WriteIniString(name, "[User-defined systems]", "S1", "Duffing"));
    ASSERT_TRUE(WriteIniString(name, "[User-defined systems]", "Count", "1"));
    EXPECT_EQ(Slurp(name),
              "\r\n[User-defined systems]\r\nCount=1\r\nS1=Duffing\r\n\r\n[Duffing]\r\nType=ODE\r\n");
    EXPECT_EQ(EntryCount(), 1) << "no temporary file is left behind";
}

TEST_F(IniWrite, LineBreaksInArgumentsAreRefused) {
    const std::string name = Path("a.ini");
    const std::string old = "[A]\r\nK=1\r\n";
    Spit(name, old);
    // Written as it stands, this value would end its line early and start a section of its own.
    // The same goes for breaks in the key and in the section name, and a refusal must leave the
    // file untouched.
    EXPECT_FALSE(WriteIniString(name, "[A]", "K", "2\r\n[Injected]"));
    EXPECT_FALSE(WriteIniString(name, "[A]", "K\n", "2"));
    EXPECT_FALSE(WriteIniString(name, "[A]\n[B]", "K", "2"));
    EXPECT_EQ(Slurp(name), old);
}

TEST_F(IniWrite, FailedWriteKeepsTheOldFile) {
    const std::string name = Path("TvSys.TVS");
    const std::string old = "\r\n[User-defined systems]\r\nCount=0\r\n";
    Spit(name, old);
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Exceeding the file size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the code under test can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit drops, so it can be raised again afterwards. The old file fits well
    // within 1024 bytes, the new one with its 50000-character value does not, so the write breaks
    // off partway.
    small.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &small);
    const bool ok = WriteIniString(name, "[User-defined systems]", "Text1", std::string(50000, 'x'));
    // Limit and handler belong to the whole process, so both are restored before any expectation
    // can fail and write output of its own.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(ok);
    EXPECT_EQ(Slurp(name), old);
    EXPECT_EQ(EntryCount(), 1);
}

TEST_F(IniWrite, UnreadableOrUnwritableTargetFails) {
    EXPECT_FALSE(WriteIniString(Dir_.path().toStdString(), "[A]", "K", "1")) << "a folder is no file";
    // Missing parent folders make the write fail, unlike a missing file, which is created.
    EXPECT_FALSE(WriteIniString(Path("no/such/folder/x.ini"), "[A]", "K", "1"));
}

TEST_F(IniWrite, TempFileNameAndCopy) {
    // The call creates an empty file and returns its absolute path. Both files exist at the same
    // time, so the names must differ, and the caller has to remove them.
    const std::string t1 = TempFileName();
    const std::string t2 = TempFileName();
    ASSERT_FALSE(t1.empty());
    EXPECT_NE(t1, t2);
    EXPECT_TRUE(fs::path(t1).is_absolute());
    EXPECT_TRUE(fs::exists(t1));
    EXPECT_EQ(fs::file_size(t1), 0u);
    Spit(t1, "[A]\r\nK=1\r\n");
    const std::string dest = Path("copy.ini");
    // The destination exists beforehand, so the copy has to replace its content.
    Spit(dest, "old");
    EXPECT_TRUE(CopyFileLZ(t1, dest));
    EXPECT_EQ(Slurp(dest), "[A]\r\nK=1\r\n");
    fs::remove(t1);
    fs::remove(t2);
    std::string error;
    // The source is gone now. A failed copy must fill in the error text and leave the destination
    // from the earlier copy as it was.
    EXPECT_FALSE(CopyFileLZ(t1, dest, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Slurp(dest), "[A]\r\nK=1\r\n");
}

TEST(ReadIniLine, LfAndCrLf) {
    std::istringstream in("a\r\nb\n\r\nc");
    std::string line;
    std::vector<std::string> lines;
    // The lone "\r\n" gives an empty line and not the end of input, and the final "c" counts
    // although no line end follows it. Only the call after that stops the loop.
    while (ReadIniLine(in, line))
        lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b", "", "c"}));
}

} // namespace
} // namespace tv
