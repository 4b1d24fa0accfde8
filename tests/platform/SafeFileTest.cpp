// Whole-file replacement: the target changes only when the new content is complete.
#include "platform/SafeFile.h"
#include "common/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tv {
namespace {

namespace fs = std::filesystem;

// Binary mode, so line ends and zero bytes compare exactly as stored. A file that cannot be opened
// gives an empty string, not an error.
std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes straight into the file, without the code under test. The stream closes on return, so the
// content is there for the next step.
void Spit(const std::string& name, const std::string& content) {
    std::ofstream out(name, std::ios::binary);
    out << content;
}

// Hidden files count too, so a temporary file left under any name in the folder shows up as an
// extra entry.
int EntryCount(const std::string& dir) {
    int n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

using test::FileSizeLimit;

// Each test gets its own empty folder, which is why an EntryCount of 1 means the target and
// nothing else.
class SafeFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(Dir_.isValid()); }
    std::string Path(const char* name) const { return Dir_.filePath(name).toStdString(); }
    std::string DirPath() const { return Dir_.path().toStdString(); }
    QTemporaryDir Dir_;
};

TEST_F(SafeFile, CreatesAndReplacesWithoutLeftovers) {
    const std::string name = Path("a.txt");
    // The length is given because the text holds a zero byte: 3 + 2 + 1 + 3 = 9. Built without it,
    // the string would end after the line break and the test would miss content lost behind a
    // zero.
    ASSERT_TRUE(WriteFileSafely(name, std::string("one\r\n\0two", 9)));
    EXPECT_EQ(Slurp(name), std::string("one\r\n\0two", 9));
    ASSERT_TRUE(WriteFileSafely(name, "second"));
    EXPECT_EQ(Slurp(name), "second");
    EXPECT_EQ(EntryCount(DirPath()), 1);

    std::string content;
    ASSERT_TRUE(ReadWholeFile(name, content));
    EXPECT_EQ(content, "second");
    ASSERT_TRUE(CopyFileSafely(name, Path("b.txt")));
    EXPECT_EQ(Slurp(Path("b.txt")), "second");
}

TEST_F(SafeFile, FailedWriteKeepsTheOldFile) {
    const std::string name = Path("keep.txt");
    const std::string old = "old content that must survive\r\n";
    Spit(name, old);
    std::string error;
    {
        // 100000 bytes against a limit of 4096: the write starts but cannot finish, and the error
        // text must carry the system's reason for that.
        FileSizeLimit limit(4096);
        EXPECT_FALSE(WriteFileSafely(name, std::string(100000, 'x'), &error));
    }
    EXPECT_EQ(error, std::strerror(EFBIG));
    EXPECT_EQ(Slurp(name), old);
    EXPECT_EQ(EntryCount(DirPath()), 1) << "the temporary file must be gone";
}

TEST_F(SafeFile, MissingFolderOrFileFails) {
    std::string error;
    EXPECT_FALSE(WriteFileSafely(Path("no/such/folder/x.txt"), "x", &error));
    EXPECT_FALSE(error.empty());
    // A marker value: a failed read has to leave the caller's string as it was, neither emptied
    // nor partly filled.
    std::string content = "unchanged";
    EXPECT_FALSE(ReadWholeFile(Path("missing.txt"), content));
    EXPECT_EQ(content, "unchanged");
    EXPECT_FALSE(CopyFileSafely(Path("missing.txt"), Path("c.txt")));
    EXPECT_FALSE(fs::exists(Path("c.txt")));
}

TEST_F(SafeFile, ReadOnlyFolderFails) {
    // Permission bits do not stop root, so the write below would succeed and the test would fail
    // for no reason.
    if (geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    const std::string name = Path("ro.txt");
    Spit(name, "old");
    // Without the write bit the folder takes no new entries, while the existing file itself could
    // still be opened and overwritten. The expected failure thus also shows that the writer does
    // not fall back to writing in place.
    fs::permissions(DirPath(), fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(WriteFileSafely(name, "new"));
    // Given back before the fixture goes, as the temporary folder could not delete its file
    // otherwise. The check above is an EXPECT, so this line is reached even when that check fails.
    fs::permissions(DirPath(), fs::perms::owner_all);
    EXPECT_EQ(Slurp(name), "old");
}

TEST_F(SafeFile, StreamingWriterShowsNothingBeforeCommit) {
    const std::string name = Path("slide.txt");
    Spit(name, "previous");
    TSafeFileWriter w(name);
    ASSERT_TRUE(w.IsOpen());
    EXPECT_TRUE(w.WriteLine("[System]"));
    EXPECT_TRUE(w.WriteLine("Name=Lorenz"));
    // Without an argument only the line end is written, which gives the empty line before "tail"
    // in the expected text.
    EXPECT_TRUE(w.WriteLine());
    EXPECT_TRUE(w.Write("tail"));
    EXPECT_EQ(Slurp(name), "previous");
    ASSERT_TRUE(w.Commit());
    EXPECT_FALSE(w.IsOpen());
    EXPECT_EQ(Slurp(name), "[System]\r\nName=Lorenz\r\n\r\ntail");
    EXPECT_EQ(EntryCount(DirPath()), 1);
    EXPECT_FALSE(w.Commit()) << "nothing is open any more";
}

TEST_F(SafeFile, ShortWriteAtCommitKeepsTheOldFile) {
    // Small writes stay in the writer's buffer and meet the limit only when it is flushed at commit.
    const std::string name = Path("short.txt");
    Spit(name, "previous");
    TSafeFileWriter w(name);
    ASSERT_TRUE(w.IsOpen());
    {
        FileSizeLimit limit(100);
        // 100 lines of 10 characters plus CR LF make 1200 bytes, well over the limit of 100. The
        // single results are not checked, since a buffered line may be accepted before the limit
        // is met.
        for (int i = 0; i < 100; ++i)
            w.WriteLine("0123456789");
        EXPECT_FALSE(w.Commit());
    }
    EXPECT_EQ(w.ErrorText(), std::strerror(EFBIG)) << "the system's reason, not Qt's \"Unknown error\"";
    EXPECT_EQ(Slurp(name), "previous");
    EXPECT_EQ(EntryCount(DirPath()), 1) << "no temporary file is left";
}

TEST_F(SafeFile, CancelAndDestructionKeepTheOldFile) {
    const std::string name = Path("kept.txt");
    Spit(name, "previous");
    {
        TSafeFileWriter w(name);
        w.WriteLine("new");
        // Cancel closes the writer at once; a later line is refused and does not start a new file.
        w.Cancel();
        EXPECT_FALSE(w.IsOpen());
        EXPECT_FALSE(w.WriteLine("more"));
    }
    {
        TSafeFileWriter w(name);
        w.WriteLine("new"); // dropped when w goes without a commit
    }
    EXPECT_EQ(Slurp(name), "previous");
    EXPECT_EQ(EntryCount(DirPath()), 1);
}

TEST_F(SafeFile, FolderVanishingUnderTheWriterIsReported) {
    const std::string sub = Path("sub");
    fs::create_directory(sub);
    TSafeFileWriter w(sub + "/data.txt");
    ASSERT_TRUE(w.IsOpen());
    w.WriteLine("line");
    // Takes the folder away together with whatever the open writer has in it. The commit then has
    // to fail with a text and must not create the folder again.
    fs::remove_all(sub);
    EXPECT_FALSE(w.Commit());
    EXPECT_FALSE(w.ErrorText().empty());
    EXPECT_FALSE(fs::exists(sub));
}

TEST_F(SafeFile, FailedStreamingWriteIsSticky) {
    const std::string name = Path("big.txt");
    Spit(name, "old");
    TSafeFileWriter w(name);
    ASSERT_TRUE(w.IsOpen());
    bool ok = true;
    {
        FileSizeLimit limit(4096);
        const std::string line(1000, 'y');
        // Each line takes 1002 bytes, so the fifth passes 4096; buffering may let the failure show
        // up later than that.
        for (int i = 0; i < 200 && ok; ++i)
            ok = w.WriteLine(line);
        // Replaces the loop's result on purpose: after a failed write the commit itself must fail
        // too, or a caller who checks only the commit would get a cut-off file.
        ok = w.Commit();
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(Slurp(name), "old");
    EXPECT_EQ(EntryCount(DirPath()), 1);
}

TEST_F(SafeFile, AFileThatDoesNotReadBackAsWrittenIsNotCommitted) {
    const std::string name = Path("slide.ini");
    Spit(name, "old");
    const std::string content(200000, 'x');
    // What the disk holds may differ from what the system accepted: a byte changed, or the file cut short
    // at its old size.
    const struct {
        const char* What;
        // Both ways of spoiling overwrite bytes within the 200000 and leave the length as it was,
        // so comparing sizes alone would not notice them.
        std::function<void(int fd)> Spoil;
    } cases[] = {
        {"a byte changed", [](int fd) { ASSERT_EQ(::pwrite(fd, "y", 1, 100), 1); }},
        {"the end zeroed",
         [&](int fd) {
             const std::string zeros(1000, '\0');
             ASSERT_EQ(::pwrite(fd, zeros.data(), zeros.size(), 150000), 1000);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TSafeFileWriter w(name);
        ASSERT_TRUE(w.IsOpen());
        // The damage lasts only if the bytes at the spoiled offsets have already left the writer's
        // buffer; a later flush would write over it.
        ASSERT_TRUE(w.Write(content));
        // The writer's temporary file may have no name in the folder: find it among the open files.
        std::string temp;
        // Each entry here is a link to one open file of this process. For a file without a name
        // Linux still shows a path inside its folder, so the prefix test below finds it either
        // way.
        for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
            std::error_code ec;
            const std::string target = fs::read_symlink(e.path(), ec).string();
            if (!ec && target.rfind(DirPath() + "/", 0) == 0 && target != name)
                temp = e.path().string();
        }
        ASSERT_FALSE(temp.empty());
        // Opening the link reaches the same file even if it has no name. The new descriptor has
        // its own position, so the writer's is not moved.
        const int fd = ::open(temp.c_str(), O_WRONLY);
        ASSERT_GE(fd, 0);
        c.Spoil(fd);
        ::close(fd);
        EXPECT_FALSE(w.Commit());
        EXPECT_NE(w.ErrorText().find("incomplete write"), std::string::npos) << w.ErrorText();
        EXPECT_EQ(Slurp(name), "old");
        EXPECT_EQ(EntryCount(DirPath()), 1);
    }
    // Untouched, the same content goes through.
    ASSERT_TRUE(WriteFileSafely(name, content));
    EXPECT_EQ(Slurp(name), content);
}

TEST_F(SafeFile, InputFilesMustBeRegularAndBounded) {
    const std::string name = Path("in.txt");
    Spit(name, "12345");
    std::string content;
    // Five bytes with a cap of five: the cap itself is still allowed, and the first refused case
    // below is one less.
    ASSERT_TRUE(ReadInputFile(name, 5, content));
    EXPECT_EQ(content, "12345");

    struct Case {
        std::string File;
        std::uint64_t Cap;
    };
    ::mkfifo(Path("fifo").c_str(), 0600);
    // The high cap of 1 << 30 keeps size from being the reason for the fifo and the folder. Nobody
    // writes to the fifo, so an ordinary blocking open would hang here instead of failing.
    const Case refused[] = {
        {name, 4},               // one byte over the cap
        {"/dev/zero", 1u << 30}, // a device never ends
        {Path("fifo"), 1u << 30},
        {DirPath(), 1u << 30},
        {Path("missing.txt"), 1u << 30},
    };
    for (const Case& c : refused) {
        std::string error;
        content = "unchanged";
        EXPECT_FALSE(ReadInputFile(c.File, c.Cap, content, &error)) << c.File;
        EXPECT_FALSE(error.empty()) << c.File;
        EXPECT_EQ(content, "unchanged") << c.File;
    }
}

// Without the start-up set-up, the kernel kills a process that writes past its file-size limit; with it,
// the write fails like any other and the old file stays.
TEST_F(SafeFile, WritePastTheFileSizeLimitFailsOnceTheSignalIsIgnored) {
    // EXPECT_EXIT runs its block in a child process, so the lowered limit and the ignored signal
    // do not reach the other tests. The child reports through its exit code: 0 only if the write
    // failed, the reason was EFBIG and the old content is still there.
    const std::string name = Path("limit.txt");
    Spit(name, "previous");
    EXPECT_EXIT(
        {
            IgnoreFileSizeSignal();
            rlimit l{};
            getrlimit(RLIMIT_FSIZE, &l);
            l.rlim_cur = 100;
            setrlimit(RLIMIT_FSIZE, &l);
            std::string error;
            const bool written = WriteFileSafely(name, std::string(100000, 'x'), &error);
            std::_Exit(!written && error == std::strerror(EFBIG) && Slurp(name) == "previous" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace tv
