// The palette editor's real window, offscreen, driven by QTest events and its menu actions; colour and
// file dialogs and message boxes answered by TestUi.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <csignal>
#include <sys/resource.h>

#include "colourdialog/ColorDialogT.h"
#include "common/TempFiles.h"
#include "paletteeditor/AboutBox.h"
#include "paletteeditor/MainForm.h"
#include "paletteeditor/PaletteViews.h"
#include "platform/TestDoubles.h"

using namespace tv;
using namespace tv::editor;

namespace {

// Reads the file back byte for byte as the tests compare it, so line ends count: a saved line must
// end in \r\n, not in \n alone.
std::string ReadAll(const std::string& path) {
    return test::TTempFiles::ReadAll(path);
}

// The expected text of count white colours as the editor saves them, 13 bytes a line. Tests append
// it for the part of the palette they left untouched, for example 3 coloured lines plus
// WhiteLines(253) for a full palette of 256.
std::string WhiteLines(int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += "255 255 255\r\n";
    return s;
}

// Handling one event can post another, such as a resize that leads to a new layout and then a
// repaint, so the queue is run several times before a test looks at the window.
void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

// Each test gets a fresh window, a fresh temporary folder and its own queue of dialog answers, so
// no palette, file name or answer carries over from one test to the next.
class TintorWindow : public ::testing::Test {
protected:
    // Column widths and cell positions depend on a finished layout, and keyboard focus needs an
    // active window, so the form is shown, activated and exposed before the test body runs. A
    // failed ASSERT here keeps the body from running at all.
    void SetUp() override {
        ASSERT_TRUE(files_.IsValid());
        form = std::make_unique<TMainForm>();
        form->show();
        form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
        Settle();
    }

    std::string Path(const std::string& name) const { return files_.Path(name); }
    std::string Write(const std::string& name, const std::string& content) const {
        return files_.Write(name, content);
    }

    // Status texts by index: 0 holds the current cell's number, 1 the palette file's name and 2
    // the word Modified or nothing.
    std::string Panel(int i) const { return form->StatusPanels[i]->text().toStdString(); }

    // Cells are numbered from 1, as the user sees them, while model columns and form->Colors count
    // from 0: cell 5 is column 4 and Colors[4]. The point is in viewport coordinates and holds
    // only until the grid scrolls or is resized.
    QPoint CellCentre(int cell) const {
        return form->DrawGrid1->visualRect(form->DrawGrid1->model()->index(0, cell - 1)).center();
    }
    // The scroll comes first because it can move the cell; CellCentre is worked out afterwards, so
    // the click lands on the cell's new place.
    void ClickCell(int cell) {
        form->DrawGrid1->scrollTo(form->DrawGrid1->model()->index(0, cell - 1));
        QTest::mouseClick(form->DrawGrid1->viewport(), Qt::LeftButton, {}, CellCentre(cell));
        Settle();
    }
    // The single click brings the cell into view and makes it current; the double click then opens
    // the colour dialog. An answer for that dialog has to be queued with ui before this call, or
    // the dialog counts as cancelled.
    void DoubleClickCell(int cell) {
        ClickCell(cell);
        QTest::mouseDClick(form->DrawGrid1->viewport(), Qt::LeftButton, {}, CellCentre(cell));
        Settle();
    }
    // Qt gives a widget the focus only in the active window, which is why SetUp activates the
    // form. Settle lets whatever depends on the focus catch up before the test reads it.
    void Focus(QWidget* w) {
        w->setFocus(Qt::OtherFocusReason);
        Settle();
    }

    // The answer is queued before the action is triggered, since the file dialog asks for it while
    // trigger() is still running.
    void Open(const std::string& file) {
        ui.AnswerFileName(file);
        form->Open1->trigger();
        Settle();
    }

    // Apply with the given end colours and number text.
    void Apply(TColor min, TColor max, const char* number) {
        // Each colour is queued just before the button that asks for it, so min and max can't be
        // swapped. The number is set last and read when ShowBtn is clicked. Both dialogs are
        // recorded in ui.ColorTitles, min before max.
        ui.AnswerColor(min);
        QTest::mouseClick(form->MinBtn, Qt::LeftButton);
        ui.AnswerColor(max);
        QTest::mouseClick(form->MaxBtn, Qt::LeftButton);
        form->NumEdit->setText(QString::fromUtf8(number));
        QTest::mouseClick(form->ShowBtn, Qt::LeftButton);
        Settle();
    }

    // Declared ahead of the form, so it is built before the window and destroyed after it: the
    // window can still reach its dialog answers while it is being torn down.
    TestUi ui;
    test::TTempFiles files_;
    std::unique_ptr<TMainForm> form;
};

} // namespace

TEST_F(TintorWindow, StartsWith256WhiteColoursAndTheCellNumberShown) {
    EXPECT_EQ(form->windowTitle(), "Color Palette Editor");
    EXPECT_EQ(form->Count, 256);
    EXPECT_EQ(form->DrawGrid1->model()->columnCount(), 256);
    for (TColor c : form->Colors)
        ASSERT_EQ(c, clWhite);
    EXPECT_EQ(form->NumEdit->text(), "256");
    EXPECT_EQ(Panel(0), "Color # 1");
    EXPECT_EQ(Panel(1), "");
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(form->StatusPanels[0]->width(), 150);
    EXPECT_EQ(form->StatusPanels[1]->width(), 350);
    EXPECT_EQ(form->StatusPanels[2]->width(), 100);
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(form->CopiedColor, clWhite);
    EXPECT_TRUE(form->PanelScaleControl->isVisible());
    EXPECT_TRUE(form->ColorScaleMaker1->isChecked());
    // All 256 cells fit in the grid, equally wide.
    const int cellWidth = form->DrawGrid1->columnWidth(0);
    EXPECT_GE(cellWidth, 2);
    EXPECT_EQ(form->DrawGrid1->columnWidth(255), cellWidth);
    // The width is rounded down to whole pixels, so the cells may leave a strip at the right but
    // can't overrun the grid: a viewport of 600 gives 2 pixels a cell and uses 512 of them.
    EXPECT_LE(256 * cellWidth, form->DrawGrid1->viewport()->width());
    EXPECT_EQ(form->DrawGrid1->rowHeight(0), 48);
    EXPECT_EQ(form->DrawGrid1->toolTip(), "Use mouse or keyboard to navigate through colors.\n"
                                          "Double click or press Enter to edit current color");
    const std::pair<QAction*, const char*> shortcuts[] = {
        {form->MenuNew, "Ctrl+N"}, {form->Open1, "Ctrl+O"},         {form->Save1, "Ctrl+S"},
        {form->Saveas1, "Ctrl+A"}, {form->MenuCopyColor, "Ctrl+C"}, {form->MenuPasteColor, "Ctrl+V"}};
    for (const auto& [action, keys] : shortcuts)
        EXPECT_EQ(action->shortcut().toString(), keys) << action->text().toStdString();
}

TEST_F(TintorWindow, DoubleClickOrEnterEditsTheCellThroughTheColourDialog) {
    // No answer is queued for this first double click, so the dialog is cancelled. It must still
    // have been opened once, with the cell's number as its title.
    DoubleClickCell(5);
    EXPECT_EQ(Panel(0), "Color # 5");
    ASSERT_EQ(ui.ColorTitles, std::vector<std::string>{"Color # 5"});
    EXPECT_EQ(form->Colors[4], clWhite); // cancelled: nothing changes
    EXPECT_EQ(Panel(2), "");

    ui.AnswerColor(RGBColor(10, 20, 30));
    DoubleClickCell(5);
    EXPECT_EQ(form->Colors[4], RGBColor(10, 20, 30));
    EXPECT_TRUE(form->Modified);
    EXPECT_EQ(Panel(2), "Modified");

    ui.AnswerColor(RGBColor(1, 2, 3));
    // The arrow key moves the current cell from 5 to 6 before Return opens the dialog, so the
    // answer must land in Colors[5], and the title and the status text must both say 6.
    QTest::keyClick(form->DrawGrid1, Qt::Key_Right);
    QTest::keyClick(form->DrawGrid1, Qt::Key_Return);
    Settle();
    EXPECT_EQ(ui.ColorTitles.back(), "Color # 6");
    EXPECT_EQ(form->Colors[5], RGBColor(1, 2, 3));
    EXPECT_EQ(Panel(0), "Color # 6");
}

TEST_F(TintorWindow, TheSharedColourDialogOpensTitledWithTheCellAndStartsAtItsColour) {
    // Tavrel's own colour dialog, as the program installs it.
    TColorDialogService colours(form.get());
    SetColorDialogService(&colours);
    // Set straight into the array, which leaves the Modified mark alone; the mark checked at the
    // end can therefore come only from the accepted dialog.
    form->Colors[2] = RGBColor(200, 100, 50);
    QString title;
    QColor start;
    ClickCell(3);
    // Answers the dialog once it is up.
    QTimer answer;
    // The double click below does not return until the modal dialog closes, so the dialog is
    // answered from a timer that fires inside its own event loop. The timer repeats every 10 ms
    // because the dialog may not be up at the first tick.
    QObject::connect(&answer, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        if (!open)
            return;
        // Stopped before the dialog is accepted, so a later tick can't answer a second time.
        answer.stop();
        title = open->windowTitle();
        start = open->currentColor();
        open->setCurrentColor(QColor(0, 128, 255));
        open->accept();
    });
    answer.start(10);
    QTest::mouseDClick(form->DrawGrid1->viewport(), Qt::LeftButton, {}, CellCentre(3));
    Settle();
    // colours is a local object and dies at the end of this test. The service pointer goes back to
    // ui first, so that it doesn't outlive what it points to.
    SetColorDialogService(&ui);
    EXPECT_EQ(title, "Color # 3");
    EXPECT_EQ(start, QColor(200, 100, 50));
    EXPECT_EQ(form->Colors[2], RGBColor(0, 128, 255));
    EXPECT_EQ(Panel(2), "Modified");
}

TEST_F(TintorWindow, CopyAndPasteAreEnabledOnlyWhileTheGridHasTheFocus) {
    struct Step {
        QWidget* focus;
        bool enabled;
    };
    // Neighbouring steps name different widgets, so from the second step on each one is a real
    // change of focus. The grid gains the focus twice and loses it twice, to an edit field and to
    // a check box.
    const Step steps[] = {{form->NumEdit, false},
                          {form->DrawGrid1, true},
                          {form->CheckBoxAtCurrent, false},
                          {form->DrawGrid1, true},
                          {form->NumEdit, false}};
    for (const Step& s : steps) {
        Focus(s.focus);
        EXPECT_EQ(form->MenuCopyColor->isEnabled(), s.enabled) << s.focus->metaObject()->className();
        EXPECT_EQ(form->MenuPasteColor->isEnabled(), s.enabled) << s.focus->metaObject()->className();
    }
}

TEST_F(TintorWindow, PasteCopiesTheColourAndLeavesModifiedAsItWas) {
    form->Colors[1] = RGBColor(255, 0, 0);
    ClickCell(2);
    Focus(form->DrawGrid1);
    // Sent to the grid as real keys, so the shortcut, the enabled state and the action are all
    // exercised together; the later part of the test triggers the actions directly.
    QTest::keyClick(form->DrawGrid1, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(form->CopiedColor, RGBColor(255, 0, 0));
    ClickCell(9);
    QTest::keyClick(form->DrawGrid1, Qt::Key_V, Qt::ControlModifier);
    Settle();
    EXPECT_EQ(form->Colors[8], RGBColor(255, 0, 0));
    EXPECT_FALSE(form->Modified);
    EXPECT_EQ(Panel(2), "");

    // After an edit, Paste keeps the mark.
    form->SetModified(true);
    ClickCell(10);
    form->MenuPasteColor->trigger();
    EXPECT_EQ(form->Colors[9], RGBColor(255, 0, 0));
    EXPECT_EQ(Panel(2), "Modified");

    // From the number field the keys do not reach the palette.
    Focus(form->NumEdit);
    form->MenuPasteColor->trigger();
    // Cell 10 is still current and is red, so a Copy that went through would turn this black into
    // red. A disabled QAction ignores trigger(), so the black stays.
    form->CopiedColor = clBlack;
    form->MenuCopyColor->trigger();
    EXPECT_EQ(form->CopiedColor, clBlack);
    EXPECT_EQ(form->Colors[9], RGBColor(255, 0, 0));
}

TEST_F(TintorWindow, ApplyMakesTheRampAndMarksThePaletteModified) {
    Apply(RGBColor(255, 0, 0), RGBColor(0, 0, 255), "5");
    EXPECT_EQ(ui.ColorTitles, (std::vector<std::string>{"Min color", "Max color"}));
    // The ramp walks through the hues instead of mixing the two ends. Red is hue 0 and blue is hue
    // 240; five cells have four gaps, so each step is 60 degrees: red, yellow, green, cyan, blue.
    // A plain mix would have given purple in the middle.
    const TColor expected[] = {RGBColor(255, 0, 0), RGBColor(255, 255, 0), RGBColor(0, 255, 0),
                               RGBColor(0, 255, 255), RGBColor(0, 0, 255)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(form->Colors[std::size_t(i)], expected[i]) << i;
    EXPECT_EQ(form->Colors[5], clWhite);
    EXPECT_EQ(form->Count, 256);
    EXPECT_EQ(Panel(2), "Modified");
    // The swatches show the chosen colours.
    EXPECT_EQ(form->MinPanel->palette().color(QPalette::Window), QColor(255, 0, 0));
    EXPECT_EQ(form->MaxPanel->palette().color(QPalette::Window), QColor(0, 0, 255));
}

TEST_F(TintorWindow, NumberFieldAndStartPosition) {
    struct Case {
        const char* typed;
        const char* shown;
        bool atCurrent;
        int firstCell, lastCell; // the cells that take the ramp
    };
    // Text that is no number becomes 10, too large a number is cut to 256, and blanks around a
    // number are dropped. Ten cells from cell 250 would end at 259, so only the seven up to 256
    // are written. Zero and negative numbers stay in the field as typed and write nothing; the
    // range 0 to -1 matches no cell.
    const Case cases[] = {
        {"letters", "10", false, 1, 10}, {"1000", "256", false, 1, 256}, {" 3 ", "3", false, 1, 3},
        {"10", "10", true, 250, 256},    {"0", "0", false, 0, -1},       {"-4", "-4", true, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Back to an all-white palette without the mark, so that cells or a mark left by the
        // previous case can't pass for the work of this one.
        form->MenuNewClick();
        form->SetModified(false);
        form->CheckBoxAtCurrent->setChecked(c.atCurrent);
        // Cell 250 is current in every case, also where the box is unchecked; those ramps must
        // still start at cell 1, which shows that the check box decides the start and not the
        // selection.
        form->DrawGrid1->SelectCell(250);
        // Black to white in steps that the cell count decides; only which cells change matters here.
        Apply(clBlack, RGBColor(0, 0, 1), c.typed);
        EXPECT_EQ(form->NumEdit->text().toStdString(), c.shown);
        EXPECT_EQ(Panel(2), "Modified"); // even when nothing was written
        for (int cell = 1; cell <= 256; ++cell) {
            const bool ramp = cell >= c.firstCell && cell <= c.lastCell;
            // White means not written: both end colours are close to black, so a cell that took
            // part in the ramp can't be mistaken for an untouched one.
            ASSERT_EQ(form->Colors[std::size_t(cell - 1)] != clWhite, ramp) << cell;
        }
    }
}

TEST_F(TintorWindow, EnterInTheNumberFieldAppliesToo) {
    ui.AnswerColor(clBlack);
    form->MinBtnClick();
    ui.AnswerColor(clWhite);
    form->MaxBtnClick();
    form->NumEdit->setText(QStringLiteral("3"));
    Focus(form->NumEdit);
    // ShowBtn is not clicked in this test, so the Return key is the only thing that can have made
    // the ramp.
    QTest::keyClick(form->NumEdit, Qt::Key_Return);
    Settle();
    // 255 / 2 = 127.5 is cut toward zero.
    EXPECT_EQ(form->Colors[0], clBlack);
    EXPECT_EQ(form->Colors[1], RGBColor(127, 127, 127));
    EXPECT_EQ(form->Colors[2], clWhite);
    EXPECT_EQ(form->Colors[3], clWhite);
    EXPECT_EQ(Panel(2), "Modified");
}

TEST_F(TintorWindow, ResizingKeepsTheCellsSpreadOverTheGrid) {
    for (int width : {1600, 900, 400}) {
        SCOPED_TRACE(width);
        form->resize(width, form->height());
        Settle();
        const int viewport = form->DrawGrid1->viewport()->width();
        // Whole pixels per cell, but at least one: a viewport of 900 gives 3, one of 400 gives 1,
        // and below 256 the division gives 0, which would make the cells vanish.
        EXPECT_EQ(form->DrawGrid1->columnWidth(0), std::max(viewport / 256, 1));
        EXPECT_EQ(form->DrawGrid1->columnWidth(255), form->DrawGrid1->columnWidth(0));
    }
}

TEST_F(TintorWindow, OneColourIsTheMinColour) {
    // A single cell leaves no gap to divide the colour range by (1 - 1 = 0), so this count is a
    // case of its own: the min colour is written and the max colour is not used.
    Apply(RGBColor(90, 90, 90), RGBColor(0, 0, 255), "1");
    EXPECT_EQ(form->Colors[0], RGBColor(90, 90, 90));
    EXPECT_EQ(form->Colors[1], clWhite);
}

TEST_F(TintorWindow, OpenOfA16ColourFileShowsSixteenCellsAndHidesTheScalePanel) {
    std::string text;
    for (int k = 0; k < 16; ++k)
        text += std::to_string(k * 16) + " 0 " + std::to_string(255 - k * 16) + "\r\n";
    const std::string file = Write("sixteen.plt", text);
    // Marked as modified beforehand, so the empty third panel checked below shows that a
    // successful Open clears the mark.
    form->SetModified(true);
    Open(file);
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_EQ(ui.FileRequests.size(), 1u);
    EXPECT_EQ(ui.FileRequests[0].Options.Title, "Open palette file");
    EXPECT_EQ(ui.FileRequests[0].Options.Filter, "Palete files (*.plt)|*.plt|All files|*.*");
    EXPECT_EQ(ui.FileRequests[0].Options.InitialDir, QCoreApplication::applicationDirPath().toStdString());
    EXPECT_EQ(form->Count, 16);
    EXPECT_EQ(form->DrawGrid1->model()->columnCount(), 16);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(form->Colors[std::size_t(k)], RGBColor(k * 16, 0, 255 - k * 16)) << k;
    EXPECT_EQ(form->Colors[16], clWhite); // the rest of the palette stays as it was
    EXPECT_EQ(Panel(1), file);
    EXPECT_EQ(Panel(2), "");
    EXPECT_FALSE(form->PanelScaleControl->isVisible());
    EXPECT_FALSE(form->ColorScaleMaker1->isChecked());
    // Sixteen wide cells fill the grid.
    const int cellWidth = form->DrawGrid1->columnWidth(0);
    EXPECT_EQ(cellWidth, form->DrawGrid1->viewport()->width() / 16);
    EXPECT_EQ(form->DrawGrid1->columnWidth(15), cellWidth);

    // View > Color Scale Control brings the panel back; Apply still writes up to cell 256.
    form->ColorScaleMaker1->trigger();
    EXPECT_TRUE(form->PanelScaleControl->isVisible());
    EXPECT_TRUE(form->ColorScaleMaker1->isChecked());
    form->CheckBoxAtCurrent->setChecked(true);
    form->DrawGrid1->SelectCell(16);
    // The ramp is laid out for the 256 colours asked for and then cut off at the last cell, not
    // squeezed into the 241 cells that remain. With 255 gaps the step is 1, and cell 256 lies 240
    // steps after cell 16.
    Apply(clBlack, clWhite, "256");
    // From cell 16 the grey ramp of step 1 reaches 240 at cell 256.
    EXPECT_EQ(form->Colors[15], clBlack);
    EXPECT_EQ(form->Colors[16], RGBColor(1, 1, 1));
    EXPECT_EQ(form->Colors[255], RGBColor(240, 240, 240));
    EXPECT_EQ(form->Count, 16);

    // Saving writes only the 16 colours shown.
    form->Save1->trigger();
    const std::string saved = ReadAll(file);
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 16);
    // The first cell lies before the ramp's start, so it still holds the colour read from the
    // file: 7 characters and the line end make 9.
    EXPECT_EQ(saved.substr(0, 9), "0 0 255\r\n");
}

TEST_F(TintorWindow, AFailedOpenKeepsThePaletteAndTheCurrentName) {
    const std::string good = Write("good.plt", "1 2 3\r\n4 5 6\r\n");
    Open(good);
    ASSERT_EQ(form->Count, 2);
    struct Case {
        const char* name;
        std::string file;
        bool notPalette;
    };
    // The first two files can be read but hold no colour, which has its own fixed message. The
    // last two fail earlier, in the reading itself, and need only give some reason. /dev/zero has
    // no end, so a reader that waited for one would hang here.
    const Case cases[] = {
        {"one blank line", Write("blank.plt", "\r\n"), true},
        {"unreadable", Write("words.plt", "red green blue\r\n"), true},
        {"missing", Path("missing.plt"), false},
        {"endless device", "/dev/zero", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.Messages.clear();
        // Set again for each case, because a failed Open must not clear the mark: the palette in
        // the window still has unsaved changes.
        form->SetModified(true);
        Open(c.file);
        ASSERT_EQ(ui.Messages.size(), 1u);
        if (c.notPalette)
            EXPECT_EQ(ui.Messages[0], "The file is not valid RGB palette file");
        else
            EXPECT_NE(ui.Messages[0], "");
        EXPECT_EQ(ui.MessageCaptions.back(), ApplicationTitle());
        EXPECT_EQ(form->Count, 2);
        EXPECT_EQ(form->Colors[0], RGBColor(1, 2, 3));
        EXPECT_EQ(Panel(1), good);
        EXPECT_EQ(form->FileName(), good);
        EXPECT_EQ(Panel(2), "Modified");
    }
    // Save after the failures writes to the file that was read, never over the one that was not.
    form->Save1->trigger();
    EXPECT_EQ(ReadAll(good), "1 2 3\r\n4 5 6\r\n");
    EXPECT_EQ(ReadAll(Path("blank.plt")), "\r\n");
    EXPECT_EQ(Panel(2), "");

    // Cancelling the dialog does nothing.
    ui.Messages.clear();
    // No file name is queued, so the dialog counts as cancelled, and that must not produce a
    // message.
    form->Open1->trigger();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Panel(1), good);
}

TEST_F(TintorWindow, SaveWritesTheColoursAndSaveAsAsksForTheName) {
    form->Colors[0] = RGBColor(255, 0, 0);
    form->Colors[1] = RGBColor(0, 255, 0);
    form->Colors[2] = RGBColor(0, 0, 255);
    form->SetModified(true);

    // No name yet: Save runs Save as; cancelled there, Save ends silently.
    form->Save1->trigger();
    ASSERT_EQ(ui.FileRequests.size(), 1u);
    EXPECT_TRUE(ui.FileRequests[0].Save);
    EXPECT_EQ(ui.FileRequests[0].Options.Title, "Save palette file");
    EXPECT_EQ(ui.FileRequests[0].Options.Filter, "Palete files (*.plt)|*.plt|All files|*.*");
    EXPECT_EQ(ui.FileRequests[0].Options.DefaultExt, "plt");
    EXPECT_FALSE(ui.FileRequests[0].Options.ConfirmOverwrite);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Panel(2), "Modified");

    // Cancelled from the menu, Save as says so.
    form->Saveas1->trigger();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Name not specified"});
    EXPECT_EQ(Panel(1), "");

    // The file already holds other text, so the comparison below also shows that saving replaces
    // the old content whole instead of adding to it.
    const std::string file = Write("rgb.plt", "an older file");
    ui.Messages.clear();
    ui.AnswerFileName(file);
    form->Saveas1->trigger();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(Panel(1), file);
    EXPECT_EQ(Panel(2), "");
    EXPECT_EQ(ReadAll(file), "255 0 0\r\n0 255 0\r\n0 0 255\r\n" + WhiteLines(253));

    // New after that: Save writes 256 white lines over the same file without asking.
    form->MenuNew->trigger();
    EXPECT_EQ(Panel(1), file);
    form->Save1->trigger();
    EXPECT_EQ(ReadAll(file), WhiteLines(256));
    // Three requests in all: the first Save without a name, the cancelled Save as and the answered
    // one. The last Save already had a name and did not ask.
    EXPECT_EQ(ui.FileRequests.size(), 3u);
}

TEST_F(TintorWindow, AFailedSaveKeepsTheOldFileWholeAndSaysWhy) {
    const std::string file = Write("old.plt", "1 2 3\r\n");
    Open(file);
    Apply(clBlack, clWhite, "256");
    ASSERT_EQ(Panel(2), "Modified");

    // A file-size limit below the palette's size: the write fails part-way.
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Going over the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write returns an error instead, and the editor can report it.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The opened
    // file had one colour, so Save writes one line, "0 0 0\r\n", whose 7 bytes don't fit into 4.
    small.rlim_cur = 4;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    form->Save1->trigger();
    // The limit holds for the whole process, so it is lifted right after the save and before the
    // next ASSERT, which could otherwise leave the test with the limit still in force.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);

    ASSERT_EQ(ui.Messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the text. The size check after it requires a reason to follow.
    EXPECT_EQ(ui.Messages[0].rfind("Can not save palette file: ", 0), 0u) << ui.Messages[0];
    EXPECT_GT(ui.Messages[0].size(), std::string("Can not save palette file: ").size());
    EXPECT_EQ(ReadAll(file), "1 2 3\r\n");
    EXPECT_EQ(Panel(2), "Modified");

    // A folder that does not exist.
    ui.Messages.clear();
    ui.AnswerFileName(Path("no such folder/x.plt"));
    form->Saveas1->trigger();
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind("Can not save palette file: ", 0), 0u) << ui.Messages[0];
    EXPECT_EQ(Panel(2), "Modified");
}

TEST_F(TintorWindow, PreviewShowsEachColourInItsStrip) {
    form->MenuNewClick();
    Apply(RGBColor(255, 0, 0), RGBColor(0, 0, 255), "5");
    // Apply leaves the number of colours at 256, so the five colours are opened from a file to get
    // five strips in the preview. The lines end in \n alone, which the reader accepts as well.
    const std::string file = Write("five.plt", "255 0 0\n255 255 0\n0 255 0\n0 255 255\n0 0 255\n");
    Open(file);
    form->PaintBox1->resize(503, 40);
    const QImage image = form->PaintBox1->grab().toImage();
    // w = 503 / 5 = 100.6: colour k fills Trunc((k - 1) w) .. Trunc(k w) - 1.
    const QColor expected[] = {QColor(255, 0, 0), QColor(255, 255, 0), QColor(0, 255, 0), QColor(0, 255, 255),
                               QColor(0, 0, 255)};
    const int starts[] = {0, 100, 201, 301, 402, 503};
    // On a scaled screen the grabbed image has more pixels than the widget has units, so x is
    // converted before the pixel is read.
    const qreal ratio = image.devicePixelRatio();
    for (int k = 0; k < 5; ++k) {
        SCOPED_TRACE(k);
        // The first and the last pixel of each strip are checked, so a border that is off by one
        // shows up on one side or the other.
        for (int x : {starts[k], starts[k + 1] - 1})
            EXPECT_EQ(image.pixelColor(int(x * ratio), 20), expected[k]) << x;
    }
}

TEST_F(TintorWindow, AboutBoxNamesTheProgramAndItsVersion) {
    QString caption, product, version;
    // Queued before the action is triggered, because the modal box blocks trigger() until it
    // closes. The callback runs in the box's own event loop, copies the texts while the box exists
    // and then clicks OK, which lets trigger() return.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<TAboutBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        caption = box->windowTitle();
        product = box->ProductName->text();
        version = box->Version->text();
        EXPECT_TRUE(box->OKButton->isDefault());
        QTest::mouseClick(box->OKButton, Qt::LeftButton);
    });
    form->About1->trigger();
    EXPECT_EQ(caption, "About");
    EXPECT_EQ(product, "Color Palette Editor");
    EXPECT_EQ(version, "Version 0.1");
}

TEST_F(TintorWindow, ExitClosesWithoutAQuestion) {
    // Unsaved changes are the case in which a program might ask before closing; here the window
    // must close without showing anything.
    form->SetModified(true);
    form->Exit1->trigger();
    Settle();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(ui.NothingShown());
}

// A picture for a person to look at: written only when TAVREL_SHOTS_DIR names a folder.
TEST_F(TintorWindow, ScreenshotAfterAHueRamp) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    // Red is hue 0 and magenta hue 300, so 256 cells run through nearly the whole colour circle in
    // steps of about 1.2 degrees.
    Apply(RGBColor(255, 0, 0), RGBColor(255, 0, 255), "256");
    ClickCell(100);
    const QString path = QDir(dir).filePath(QStringLiteral("tintor_hue_ramp.png"));
    EXPECT_TRUE(form->grab().save(path)) << path.toStdString();
}
