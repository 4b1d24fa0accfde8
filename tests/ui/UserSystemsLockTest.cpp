// The user-systems lock between running copies: a second copy cannot change user systems while the
// first runs, and takes over once the first has ended, also when it died without letting go.
#include "MainWindowTestSupport.h"

#include "ui/NewSystemForm.h"
#include "ui/UserSystemsLock.h"

#include <QMenu>
#include <QProcess>
#include <iostream>

namespace tv::test {
namespace {

// Run only as the child process of the tests below: holds the lock until its standard input closes.
TEST(UserSystemsLockChild, HoldsTheLockUntilItsInputCloses) {
    const QByteArray file = qgetenv("TAVREL_HOLD_LOCK");
    if (file.isEmpty())
        GTEST_SKIP() << "run by the lock tests as their second copy";
    TUserSystemsLock lock(file.toStdString());
    ASSERT_TRUE(lock.TryTake());
    std::cout << "locked" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

// Another running copy of the program, holding the lock of `userSystemsFile`.
class OtherCopy {
public:
    explicit OtherCopy(const std::string& userSystemsFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVREL_HOLD_LOCK", QString::fromStdString(userSystemsFile));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(),
                       {"--gtest_filter=UserSystemsLockChild.*", "--gtest_also_run_disabled_tests"});
        QByteArray out;
        while (!out.contains("locked") && process_.waitForReadyRead(10000))
            out += process_.readAllStandardOutput();
        locked_ = out.contains("locked");
    }
    ~OtherCopy() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    bool Locked() const { return locked_; }
    // Ends normally: the lock is released.
    void Exit() {
        process_.closeWriteChannel();
        process_.waitForFinished(10000);
    }
    // Dies without releasing: the lock file stays behind.
    void Kill() {
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
    bool locked_ = false;
};

std::string UserSystemsFile(const QTemporaryDir& dir) {
    return dir.filePath(UserSystemsBaseName).toStdString();
}

TEST(UserSystemsLock, OnlyOneHolderAtATime) {
    QTemporaryDir dir;
    TUserSystemsLock first(UserSystemsFile(dir));
    TUserSystemsLock second(UserSystemsFile(dir));
    EXPECT_TRUE(first.TryTake());
    EXPECT_TRUE(first.TryTake()); // taking again keeps it
    EXPECT_FALSE(second.TryTake());
    first.Release();
    EXPECT_TRUE(second.TryTake());
    EXPECT_FALSE(first.TryTake());
}

TEST(UserSystemsLock, TheLockOfACopyThatDiedIsTakenOver) {
    QTemporaryDir dir;
    OtherCopy other(UserSystemsFile(dir));
    ASSERT_TRUE(other.Locked());
    TUserSystemsLock mine(UserSystemsFile(dir));
    EXPECT_FALSE(mine.TryTake());
    other.Kill();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(mine.LockFileName())));
    EXPECT_TRUE(mine.TryTake());
}

class SecondCopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("TAVREL_DATA_DIR", dir_.path().toLocal8Bit());
        LoadEnglishTexts();
    }
    void TearDown() override {
        forms_.reset();
        qunsetenv("TAVREL_DATA_DIR");
    }
    TTvMainForm& Start() {
        forms_ = std::make_unique<TProgramForms>(false);
        forms_->MainForm->show();
        return *forms_->MainForm;
    }
    void Stop() { forms_.reset(); }
    std::string File() const { return UserSystemsFile(dir_); }
    static void OpenSystemMenu(TTvMainForm& main) { emit main.System1->aboutToShow(); }

    TestUi ui;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TProgramForms> forms_;
};

TEST_F(SecondCopyTest, CannotEditUserSystemsWhileTheFirstRunsAndCanAfterItExits) {
    OtherCopy first(File());
    ASSERT_TRUE(first.Locked());
    TTvMainForm& main = Start();
    EXPECT_FALSE(main.HoldsUserSystemsLock());
    OpenSystemMenu(main);
    EXPECT_FALSE(main.New1->isEnabled());
    EXPECT_FALSE(main.Usersystemproperties1->isEnabled());
    // The two tool buttons re-check and then do nothing.
    main.NewSysSBtn->trigger();
    main.EdSysPSBtn->trigger();
    EXPECT_TRUE(ui.NothingShown());

    first.Exit();
    OpenSystemMenu(main);
    EXPECT_TRUE(main.HoldsUserSystemsLock());
    EXPECT_TRUE(main.New1->isEnabled());
    EXPECT_TRUE(main.Usersystemproperties1->isEnabled());
}

TEST_F(SecondCopyTest, AToolButtonTakesTheLockOverOnceTheHolderHasGone) {
    auto holder = std::make_unique<TUserSystemsLock>(File());
    ASSERT_TRUE(holder->TryTake());
    TTvMainForm& main = Start();
    EXPECT_FALSE(main.HoldsUserSystemsLock());
    holder.reset();
    // The button opens the editor of a new system (closed again here).
    auto* editor = main.findChild<TNewSystemForm*>();
    ASSERT_NE(editor, nullptr);
    RunModal(
        *editor, [] {},
        [&] {
            main.NewSysSBtn->trigger();
            return 0;
        });
    EXPECT_TRUE(main.HoldsUserSystemsLock());
    EXPECT_TRUE(main.New1->isEnabled());
}

TEST_F(SecondCopyTest, TheWindowReleasesTheLockWhenItGoes) {
    TUserSystemsLock later(File());
    TTvMainForm& main = Start();
    EXPECT_TRUE(main.HoldsUserSystemsLock());
    EXPECT_FALSE(later.TryTake());
    Stop();
    EXPECT_TRUE(later.TryTake());
}

} // namespace
} // namespace tv::test
