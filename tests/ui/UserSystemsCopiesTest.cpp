// Two running copies and the user-systems file: only the copy holding the lock writes it, a copy whose
// lock was taken from it notices, and a copy that died leaves a lock the next copy takes over.
#include "MainWindowTestSupport.h"

#include "ui/GridEditor.h"
#include "ui/NewSystemForm.h"
#include "ui/UserSysFile.h"
#include "ui/UserSystemsLock.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QTabWidget>

namespace tv::test {
namespace {

// Another running copy holding the lock: this test program run as the child test of the lock tests
// (UserSystemsLockChild), which holds the lock until its input closes.
class HoldingCopy {
public:
    explicit HoldingCopy(const std::string& userSystemsFile) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TAVREL_HOLD_LOCK", QString::fromStdString(userSystemsFile));
        env.insert("QT_QPA_PLATFORM", "offscreen");
        process_.setProcessEnvironment(env);
        process_.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=UserSystemsLockChild.*"});
        QByteArray out;
        while (!out.contains("locked") && process_.waitForReadyRead(10000))
            out += process_.readAllStandardOutput();
        locked_ = out.contains("locked");
    }
    ~HoldingCopy() { Kill(); }
    bool Locked() const { return locked_; }
    // Dies without letting go: the lock file stays behind.
    void Kill() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished(10000);
        }
    }

private:
    QProcess process_;
    bool locked_ = false;
};

const char* const OneSystemFile =
    "# Tavrel user-defined systems configuration file\r\n\r\n"
    "[User-defined systems]\r\nCount=1\r\nS1=Decay\r\n\r\n"
    "[Decay]\r\nType=Diff. eq.\r\nCategory=Mine\r\nDimension=1\r\nText1= -x1\r\n"
    "NParam=0\r\n";

class UserSystemsCopiesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        qputenv("TAVREL_DATA_DIR", dir_.path().toLocal8Bit());
        LoadEnglishTexts();
        QApplication::setQuitOnLastWindowClosed(false);
        Write(File(), OneSystemFile);
    }
    void TearDown() override {
        forms_.reset();
        qunsetenv("TAVREL_DATA_DIR");
    }
    TTvMainForm& Start() {
        forms_.reset();
        forms_ = std::make_unique<TProgramForms>(false);
        forms_->MainForm->show();
        Settle();
        return *forms_->MainForm;
    }
    void Stop() { forms_.reset(); }
    std::string File() const { return dir_.filePath(UserSystemsBaseName).toStdString(); }
    std::string Path(const char* name) const { return dir_.filePath(name).toStdString(); }
    static void Write(const std::string& file, const std::string& content) {
        QFile f(QString::fromStdString(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
    }
    std::string FileText() const {
        QFile f(QString::fromStdString(File()));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<none>";
    }

    TestUi ui;
    ScriptedDialogs dialogs;

private:
    QTemporaryDir dir_;
    std::unique_ptr<TProgramForms> forms_;
};

TEST_F(UserSystemsCopiesTest, TheSecondCopyCannotWriteAndANewCopyTakesTheStaleLockOver) {
    HoldingCopy first(File());
    ASSERT_TRUE(first.Locked());
    TTvMainForm& second = Start();
    EXPECT_FALSE(second.HoldsUserSystemsLock());
    EXPECT_NE(SystemList->IndexOf("Decay"), -1); // reading needs no lock
    emit second.System1->aboutToShow();
    EXPECT_FALSE(second.New1->isEnabled());
    EXPECT_FALSE(second.Usersystemproperties1->isEnabled());
    second.NewSysSBtn->trigger();
    second.EdSysPSBtn->trigger();
    EXPECT_TRUE(ui.NothingShown());
    auto* editor = second.findChild<TNewSystemForm*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isVisible());

    // A slide's system may be shown here, but the file is not this copy's to write.
    const std::string slide = Path("growth.ini");
    Write(slide,
          "\r\n[System]\r\nName=Growth\r\nType=Diff. eq.\r\nCategory=Mine\r\nDimension=1\r\nText1=x1\r\n"
          "\r\n[Graph]\r\nDrawType=Traject\r\nWindowDim=2\r\nAxis1=t\r\nMin1=0\r\nMax1=20\r\nMark1=0\r\n"
          "Axis2=x1\r\nMin2=-1\r\nMax2=1\r\nMark2=0\r\n");
    ui.AnswerFileName(slide);
    ui.AnswerYesNo(true);
    second.OpenSlide1->trigger();
    ASSERT_NE(SystemList->IndexOf("Growth"), -1);
    EXPECT_EQ(CurrentSystem, SystemList->Objects(SystemList->IndexOf("Growth")));
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind("Error: Failed to write configuration file:\r\n", 0), 0u)
        << ui.Messages[0];
    EXPECT_EQ(FileText(), OneSystemFile);
    Stop();

    // The holder dies; the next copy takes its lock over and may change the file.
    first.Kill();
    TTvMainForm& third = Start();
    EXPECT_TRUE(third.HoldsUserSystemsLock());
    EXPECT_TRUE(third.New1->isEnabled());
    TNewSystemForm& f = *third.findChild<TNewSystemForm*>();
    RunModal(
        f,
        [&] {
            f.SysNameEdit->setText("Growth");
            const int type = f.SystemTypeCombo->findText("Diff. eq.");
            f.SystemTypeCombo->setCurrentIndex(type);
            emit f.SystemTypeCombo->activated(type);
            f.SysDimEdit->setText("1");
            f.PageControl1->setCurrentIndex(TNewSystemForm::TextPage);
            f.SysTextGrid->SetValueText(0, "p1*x1");
            f.OkBtn()->click();
        },
        [&] {
            third.New1->trigger();
            return 0;
        });
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Decay", "Growth"}));
}

TEST_F(UserSystemsCopiesTest, ALockTakenFromThisCopyIsNeitherReliedOnNorRemoved) {
    TTvMainForm& main = Start();
    ASSERT_TRUE(main.HoldsUserSystemsLock());
    const QString lockFile = QString::fromStdString(File() + ".lock");
    // Someone removed the lock file and another copy locked anew.
    ASSERT_TRUE(QFile::remove(lockFile));
    TUserSystemsLock other(File());
    ASSERT_TRUE(other.TryTake());

    // Before each change the holder looks again: it holds nothing now.
    main.New1->trigger();
    auto* editor = main.findChild<TNewSystemForm*>();
    EXPECT_FALSE(editor->isVisible());
    EXPECT_FALSE(main.HoldsUserSystemsLock());
    EXPECT_FALSE(main.New1->isEnabled());
    ASSERT_NE(SystemList->IndexOf("Decay"), -1);
    EXPECT_FALSE(RewriteUserSystems(SystemList->Objects(SystemList->IndexOf("Decay"))));
    EXPECT_EQ(FileText(), OneSystemFile);

    // Going, it leaves the other copy's lock in place.
    Stop();
    EXPECT_TRUE(QFile::exists(lockFile));
    EXPECT_TRUE(other.TryTake());
    TUserSystemsLock third(File());
    EXPECT_FALSE(third.TryTake());
}

TEST(UserSystemsLockRecheck, AHolderWhoseFileWasReplacedLetsItAlone) {
    QTemporaryDir dir;
    const std::string file = dir.filePath(UserSystemsBaseName).toStdString();
    TUserSystemsLock a(file);
    ASSERT_TRUE(a.TryTake());
    ASSERT_TRUE(QFile::remove(QString::fromStdString(a.LockFileName())));
    TUserSystemsLock b(file);
    ASSERT_TRUE(b.TryTake());
    EXPECT_FALSE(a.TryTake());
    a.Release();
    EXPECT_TRUE(QFile::exists(QString::fromStdString(b.LockFileName())));
    EXPECT_TRUE(b.TryTake());
    b.Release();
    EXPECT_FALSE(QFile::exists(QString::fromStdString(b.LockFileName())));
    EXPECT_TRUE(a.TryTake());
}

} // namespace
} // namespace tv::test
