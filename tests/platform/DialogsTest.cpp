/*
 * Checks how a bar-separated filter text becomes Qt name filters, how the scripted TestUi answers
 * and records calls, and how the Qt services behave with nobody at the keyboard. The TestUi tests
 * queue answers first, then make calls through the global accessors such as Messages() and
 * FileDialogs(), which lead to the most recently built TestUi still alive, and finally read its
 * counters and lists. Accessors, application title and last dialog folder are shared state, so the
 * order of calls and the lifetime of each TestUi matter. The last test runs real modal dialogs and
 * works them from a timer that fires inside their event loop.
 */
#include "platform/Dialogs.h"
#include "platform/Cursor.h"
#include "platform/TestDoubles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <stdexcept>

namespace tv {
namespace {

// The text is read as pairs of label and patterns. The patterns come from the second half of a
// pair and use spaces between them, so "*.plt;*.map" gives "(*.plt *.map)", and "*.*" becomes "*",
// which also matches names without a dot. A label's own parenthesis is replaced only when it holds
// patterns: "Images (bitmaps)" keeps its words and gets "(*.bmp)" after them.
TEST(QtNameFilters, ConvertsTheBarSeparatedForm) {
    struct Case {
        const char* filter;
        std::vector<std::string> expected;
    };
    // The later rows hold the edge cases. A missing or empty pattern stands for "*", a trailing
    // bar adds no extra filter, an empty label takes the pattern as its name, and an empty text
    // still gives one filter, so the result has an entry in each row.
    const std::vector<Case> cases = {
        {"Palette files (*.plt)|*.plt|All files|*.*", {"Palette files (*.plt)", "All files (*)"}},
        // The unclosed parenthesis of the English palette filter text.
        {"Palette files (*.plt|*.plt|All files|*.*", {"Palette files (*.plt)", "All files (*)"}},
        {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\xD1\x8B (*.plt,*.map)|*.plt;*.map|All|*.*",
         {"\xD0\xA4\xD0\xB0\xD0\xB9\xD0\xBB\xD1\x8B (*.plt *.map)", "All (*)"}},
        {"Bitmap files (*.bmp)|*.bmp|EPS files (*.eps)|*.eps", {"Bitmap files (*.bmp)", "EPS files (*.eps)"}},
        {"Tavrel slide files (*.ini)|*.ini", {"Tavrel slide files (*.ini)"}},
        {"Images (bitmaps)|*.bmp", {"Images (bitmaps) (*.bmp)"}},
        {"Text|", {"Text (*)"}},
        {"Text", {"Text (*)"}},
        {"A|*.a|", {"A (*.a)"}},
        {"|*.txt", {"*.txt (*.txt)"}},
        {"", {"All files (*)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QtNameFilters(c.filter), c.expected) << c.filter;
}

// Each kind of question has its own queue of answers, used up in order. When a queue is empty the
// call gets the harmless answer, No or cancel, and for yes/no questions and file names the test
// sees Unscripted go up.
TEST(TestUi, AnswersAsScriptedThenSafely) {
    TestUi ui;
    ui.AnswerYesNo(true);
    ui.AnswerYesNo(false);
    EXPECT_TRUE(Messages().AskYesNo("Unsaved drawing will be lost. Continue?"));
    EXPECT_FALSE(Messages().AskYesNo("second"));
    EXPECT_EQ(ui.Unscripted, 0);
    EXPECT_FALSE(Messages().AskYesNo("third")); // no script left: No
    EXPECT_EQ(ui.Unscripted, 1);
    // The question is recorded whether or not an answer was scripted, so "third" is in the list
    // too.
    EXPECT_EQ(ui.Questions,
              (std::vector<std::string>{"Unsaved drawing will be lost. Continue?", "second", "third"}));

    ui.AnswerFileName("/tmp/a.ini");
    // The second argument is the filter index that SaveFileName hands back through its pointer.
    ui.AnswerFileName("/tmp/pic", 2);
    ui.AnswerFileName(""); // the user cancels
    EXPECT_EQ(
        FileDialogs().OpenFileName({.Title = "Open Slide", .Filter = "Tavrel slide files (*.ini)|*.ini"}),
        "/tmp/a.ini");
    int index = 0;
    EXPECT_EQ(FileDialogs().SaveFileName({.Title = "Save Picture"}, &index), "/tmp/pic");
    EXPECT_EQ(index, 2);
    // 7 is a marker that no scripted answer uses, so finding it afterwards proves that the
    // cancelled call did not write to index.
    index = 7;
    EXPECT_EQ(FileDialogs().SaveFileName({}, &index), "");
    EXPECT_EQ(index, 7) << "a cancelled dialog reports no filter";
    EXPECT_EQ(FileDialogs().OpenFileName({}), ""); // nothing scripted: cancel
    // Two opens and two saves were made, and the cancelled ones count as requests as well.
    ASSERT_EQ(ui.FileRequests.size(), 4u);
    EXPECT_EQ(ui.FileRequests[0].Options.Title, "Open Slide");
    EXPECT_FALSE(ui.FileRequests[0].Save);
    EXPECT_TRUE(ui.FileRequests[1].Save);
    // One for the third question and one for the last OpenFileName. The scripted empty name was a
    // planned cancel and is not counted.
    EXPECT_EQ(ui.Unscripted, 2);

    ui.AnswerColor(clRed);
    ui.CancelColor();
    // Starts as black so that the change to red can only come from the scripted answer. The two
    // calls after it, one cancelled by script and one with no script left, must leave that red
    // alone.
    TColor c = clBlack;
    EXPECT_TRUE(ColorDialogs().ChooseColor(c, "Foreground color"));
    EXPECT_EQ(c, clRed);
    EXPECT_FALSE(ColorDialogs().ChooseColor(c, "Background color"));
    EXPECT_FALSE(ColorDialogs().ChooseColor(c));
    EXPECT_EQ(c, clRed) << "a cancelled colour dialog keeps the colour";
    EXPECT_EQ(ui.ColorTitles, (std::vector<std::string>{"Foreground color", "Background color", ""}));
}

TEST(TestUi, CapturesMessagesBeepsAndHelp) {
    // The title belongs to the whole program and outlives this TestUi, so it is kept here and put
    // back below for the tests that run later.
    const std::string title = ApplicationTitle();
    TestUi ui;
    EXPECT_TRUE(ui.NothingShown());
    // Must come before the first message: a message without a caption of its own is recorded with
    // the application title as it stands at that moment.
    SetApplicationTitle("Tavrel - Henon map");
    Messages().ShowMessage("Drawing canceled");
    Messages().ShowMessage("Division by zero", "Formula runtime");
    Messages().Beep();
    Messages().Beep();
    Help().ShowHelp(1002);
    // Putting the title back before the checks does no harm, since the captions were stored as
    // text when the messages were shown.
    SetApplicationTitle(title);
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"Drawing canceled", "Division by zero"}));
    EXPECT_EQ(ui.MessageCaptions, (std::vector<std::string>{"Tavrel - Henon map", "Formula runtime"}));
    EXPECT_EQ(ui.Beeps, 2);
    EXPECT_EQ(ui.HelpContexts, (std::vector<int>{1002}));
    EXPECT_FALSE(ui.NothingShown());
}

// TestUi objects work like a stack: the constructor takes over the services and the destructor
// gives them back to the previous holder. They must therefore end in the reverse order of their
// creation, which nested blocks ensure.
TEST(TestUi, InstallsItselfForItsLifetime) {
    MessageService* before = &Messages();
    CursorService* cursorBefore = &Cursors();
    {
        TestUi outer;
        // The cast gives the address of the MessageService part of the object, which is what
        // Messages() refers to. A TestUi is a CursorService too, and the parts of one object can
        // have different addresses.
        EXPECT_EQ(&Messages(), static_cast<MessageService*>(&outer));
        {
            TestUi inner;
            Messages().Beep();
            EXPECT_EQ(inner.Beeps, 1);
            EXPECT_EQ(outer.Beeps, 0);
        }
        Messages().Beep();
        EXPECT_EQ(outer.Beeps, 1);
        EXPECT_EQ(&Cursors(), static_cast<CursorService*>(&outer));
    }
    EXPECT_EQ(&Messages(), before);
    EXPECT_EQ(&Cursors(), cursorBefore);
}

TEST(BusyCursor, NestsAndSurvivesExceptions) {
    TestUi ui;
    {
        BusyCursor busy;
        EXPECT_EQ(ui.BusyDepth, 1);
        try {
            // Destroyed while the exception unwinds, before the handler is entered, so the depth
            // is back from 2 to 1 without any code in the handler.
            BusyCursor inner;
            EXPECT_EQ(ui.BusyDepth, 2);
            throw std::runtime_error("stop");
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(ui.BusyDepth, 1);
    }
    EXPECT_EQ(ui.BusyDepth, 0);
    // BusyCount adds up the busy cursors begun and does not go down when they end, unlike
    // BusyDepth.
    EXPECT_EQ(ui.BusyCount, 2);
    Cursors().SetCursorPos({120, 80});
    EXPECT_EQ(Cursors().CursorPos(), (TPoint{120, 80}));
    EXPECT_EQ(ui.CursorMoves, (std::vector<TPoint>{{120, 80}}));
}

// The Qt services must not block or crash when driven without a user: the busy cursor and the pointer
// work on the offscreen platform.
TEST(QtServices, CursorWorksOffscreen) {
    { BusyCursor busy; }
    // The position read back is not compared; the calls only have to return.
    Cursors().SetCursorPos({3, 4});
    (void)Cursors().CursorPos();
}

// Qt's own file dialog: each one without a folder of its own opens where the previous one ended, also when
// the user typed the file's whole path.
TEST(QtServices, FileDialogsOpenWhereTheLastOneEnded) {
    QTemporaryDir start, a, b;
    ASSERT_TRUE(start.isValid() && a.isValid() && b.isValid());
    // Opening needs a file that exists, so both folders get a one.ini. The names typed into the
    // save dialogs, new.ini and plain.ini, are left uncreated.
    for (const QTemporaryDir* d : {&a, &b}) {
        QFile f(d->filePath("one.ini"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    struct Case {
        std::string initialDir; // empty: the folder where the previous dialog ended
        bool save;
        QString typed;       // what the user types into the name field
        QString expectedDir; // where the dialog opened
    };
    // The rows form a chain and must stay in this order. The first opens in start and ends in a;
    // the second has no folder, so it opens in a and ends in b; the third opens in b and ends in
    // a; the last two type bare names and therefore stay in a.
    const std::vector<Case> cases = {
        {start.path().toStdString(), false, a.filePath("one.ini"), start.path()},
        {"", false, b.filePath("one.ini"), a.path()},
        {"", true, a.filePath("new.ini"), b.path()},
        {"", true, "plain.ini", a.path()},
        {"", false, "one.ini", a.path()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        std::string openedIn;
        // Queued before the dialog call, because that call blocks until the dialog closes. The
        // timer fires in the dialog's own event loop, while openedIn and c, captured by reference,
        // are still alive.
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            // Read before anything is typed, so it tells where the dialog opened and not where the
            // typed path leads.
            openedIn = dialog->directory().absolutePath().toStdString();
            // The name field is found by the object name it has in Qt's own dialog; a native
            // system dialog has no such child.
            dialog->findChild<QLineEdit*>("fileNameEdit")->setText(c.typed);
            // accept is protected in QFileDialog, so it is called by name through the meta-object.
            QMetaObject::invokeMethod(dialog, "accept");
            // A dialog that did not accept the name would keep the modal loop running for good.
            // Rejecting it ends the call with an empty name, which the last check of the loop
            // reports.
            if (dialog->isVisible())
                dialog->reject();
        });
        const FileDialogOptions options{.Filter = "Tavrel slide files (*.ini)|*.ini", .InitialDir = c.initialDir};
        const std::string chosen =
            c.save ? FileDialogs().SaveFileName(options) : FileDialogs().OpenFileName(options);
        EXPECT_EQ(openedIn, c.expectedDir.toStdString());
        EXPECT_FALSE(chosen.empty());
    }
}

} // namespace
} // namespace tv
