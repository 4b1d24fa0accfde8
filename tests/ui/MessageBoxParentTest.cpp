// Message boxes belong to the main window even when no window of the program is active, as right after a
// file dialog closed or at a close request from outside: Qt's real boxes, the file dialogs answered by
// the test double.
#include "MainWindowTestSupport.h"

#include <QFile>
#include <QMessageBox>
#include <QPushButton>

namespace tv::test {
namespace {

// Answers every message box that opens while it lives, as Esc would, and remembers its text and parent.
class BoxWatcher {
public:
    BoxWatcher() {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            Texts.push_back(box->text().toStdString());
            Parents.push_back(box->parentWidget());
            if (QAbstractButton* escape = box->escapeButton())
                escape->click();
            else
                box->reject();
        });
        timer_.start();
    }
    std::vector<std::string> Texts;
    std::vector<QWidget*> Parents;

private:
    QTimer timer_;
};

class MessageBoxParentTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Qt's boxes; the test double still answers the file dialogs.
        SetMessageService(nullptr);
    }
    std::string WriteFile(const char* name, const std::string& text) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.data(), qint64(text.size()));
        return path.toStdString();
    }
    // No window of the program is active, as while the window system has not yet handed the focus back.
    static void Deactivate() {
        QApplication::setActiveWindow(nullptr);
        ASSERT_EQ(QApplication::activeWindow(), nullptr);
    }

    QTemporaryDir dir_;
};

TEST_F(MessageBoxParentTest, BoxesAfterFileDialogsAndAtExitAreChildrenOfTheMainWindow) {
    SelectHenon();
    struct Case {
        const char* what;
        std::function<void()> command;
        std::string expectedText;
    };
    const std::vector<Case> cases = {
        {"a palette that cannot be read",
         [&] {
             ui.AnswerFileName(WriteFile("bad.plt", "not a palette\r\n"));
             main->LoadPalette1->trigger();
         },
         SCannotReadPalette},
        {"a slide of an unknown system",
         [&] {
             ui.AnswerFileName(
                 WriteFile("unknown.ini", "[System]\r\nName=Nowhere\r\n[Graph]\r\nDrawType=Map\r\n"));
             main->OpenSlide1->trigger();
         },
         SUnknownSystemName},
        {"Confirm exit",
         [&] {
             main->Draw1->trigger();
             ASSERT_GT(DrawingSaver->Count(), 0);
             main->close();
         },
         SConfirmExit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxWatcher boxes;
        Deactivate();
        c.command();
        Settle();
        ASSERT_EQ(boxes.Texts, std::vector<std::string>{c.expectedText});
        EXPECT_EQ(boxes.Parents[0], main);
    }
    EXPECT_TRUE(main->isVisible()); // No at "Confirm exit" kept the program running
}

} // namespace
} // namespace tv::test
