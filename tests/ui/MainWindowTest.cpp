// The main window end to end: start-up, Select, Draw, Esc, undo, zoom, clear, resize and closing, driven
// through its actions and QTest events as a user would.
#include "FileTestSystems.h"
#include "MainWindowTestSupport.h"

#include "core/GraphSettings.h"
#include "core/System.h"
#include "ui/ActionMenuItem.h"
#include "ui/BuiltInSystems.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <set>

namespace tv::test {
namespace {

// ---- Start ----

TEST_F(MainWindowTest, StartsWithTheBuiltInCategoriesAndOnlyTheCommandsThatNeedNoSystem) {
    EXPECT_EQ(main->windowTitle(), "Tavrel");
    EXPECT_EQ(ApplicationTitle(), "Tavrel");
    EXPECT_EQ(CurrentSystem, nullptr);
    EXPECT_FALSE(main->RegistrationFailed());

    // The categories are those of the built-in systems in the program, in catalogue order.
    std::vector<std::string> expected;
    // Rows without a Create function are left out, and a category counts at its first row, so rows
    // of A, B, A give A, B.
    for (const TBuiltInSystem& row : BuiltInSystemTable())
        if (row.Create && std::find(expected.begin(), expected.end(), row.Category) == expected.end())
            expected.push_back(row.Category);
    EXPECT_EQ(forms->ChooseSystemForm->CategoryNames(), expected);

    // A menu item and its toolbar button are separate actions, so both are listed; enabling one
    // says nothing about the other.
    for (QAction* a : {main->Saveasslide1,  main->Savepicture1, main->Print1,        main->Showpoint1,
                       main->Boxedaxes1,    main->Draw1,        main->Count1,        main->Graph1,
                       main->FullData1,     main->Undo1,        main->Clear1,        main->Refresh1,
                       main->InitialPoint1, main->SaveSlSBtn,   main->SavePSBtn,     main->PrintSBtn,
                       main->InitPntSBtn,   main->SysParSBtn,   main->ForeColorSBtn, main->ClearSBtn,
                       main->DrawSBtn,      main->UndoSBtn,     main->CountOpSBtn,   main->GrOpSBtn,
                       main->Colorcycling1})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    // The entry of a menu in the menu bar is the menu's own action, so that action tells whether
    // the menu as a whole can be opened.
    EXPECT_FALSE(main->Edit1->menuAction()->isEnabled());
    for (QAction* a :
         {main->OpenSlide1, main->LoadPalette1, main->Exit1, main->ShowToolbar1, main->Choose1, main->New1,
          main->Usersystemproperties1, main->English1, main->Russian1, main->Contents1, main->About1,
          main->OpenSlSBtn, main->ChooseSBtn, main->NewSysSBtn, main->EdSysPSBtn})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(main->HoldsUserSystemsLock());

    // Captions in English, hints without '&', the picture the plot's size.
    EXPECT_EQ(main->File1->title().toStdString(), "&File");
    EXPECT_EQ(main->Choose1->text().toStdString(), "&Select...");
    EXPECT_EQ(main->DrawSBtn->toolTip().toStdString(), "Draw");
    EXPECT_EQ(main->Picture().Width(), main->PlotControl()->width());
    EXPECT_EQ(main->Picture().Height(), main->PlotControl()->height());
    EXPECT_EQ(main->StatusText(1), std::to_string(main->PlotControl()->width()) + "x" +
                                       std::to_string(main->PlotControl()->height()));
    EXPECT_FALSE(main->Gauge2Panel->isVisible());
    EXPECT_TRUE(ui.NothingShown());
}

TEST_F(MainWindowTest, SelectWithAnEmptyCatalogueSaysSo) {
    if (SystemList->Count() > 0)
        GTEST_SKIP() << "built-in systems are registered";
    main->Choose1->trigger();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Error: No systems"});
    EXPECT_EQ(CurrentSystem, nullptr);
}

// ---- Select ----

TEST_F(MainWindowTest, SelectMakesTheSystemCurrentDrawsItsAxesAndEnablesTheCommands) {
    THenonTestSystem* system = SelectHenon();
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Henon test - Map]");
    EXPECT_EQ(ApplicationTitle(), "Tavrel - [Henon test - Map]");
    EXPECT_EQ(dialogs.SystemParam.Calls, 1); // the parameters dialog opens after Select
    EXPECT_TRUE(system->StartNewSeparatrix);
    // The first range is saved on selection. Undo Scale needs it as the bottom of its stack.
    EXPECT_EQ(main->ScaleSaver().Count(), 1);
    for (QAction* a :
         {main->Draw1, main->Undo1, main->Clear1, main->InitialPoint1, main->DrawSBtn, main->UndoSBtn})
        EXPECT_TRUE(a->isEnabled()) << a->objectName().toStdString();
    EXPECT_TRUE(main->Edit1->menuAction()->isEnabled());
    EXPECT_FALSE(main->FullData1->isEnabled()); // not an equation
    EXPECT_FALSE(main->Colorcycling1->isEnabled());
    // The system's own command is in both menus.
    EXPECT_TRUE(main->MMEmpty[0]->isVisible());
    EXPECT_EQ(main->MMEmpty[0]->text().toStdString(), "Test command");
    // Both canvases hold the axes on the background colour, and the same picture.
    EXPECT_GT(PixelsOfColor(Picture(), GraphSettings.BackColor), 0);
    EXPECT_GT(PixelsOfColor(Picture(), GraphSettings.AxesColor), 0);
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    EXPECT_TRUE(main->CurrentPointLabel->isVisibleTo(main));
    EXPECT_NE(main->InitialPointLabel->text().indexOf("x="), -1);
}

TEST_F(MainWindowTest, SelectingAnotherSystemAsksBeforeItDropsTheDrawings) {
    THenonTestSystem* first = SelectHenon();
    THenonTestSystem* second = AddHenon("Henon other");
    main->Draw1->trigger();
    ASSERT_EQ(DrawingSaver->Count(), 1);

    // No ends the command before a dialog opens, so the action is triggered directly here. After
    // Yes the dialog does open, and SelectByDialog has to work it.
    ui.AnswerYesNo(false);
    main->Choose1->trigger();
    EXPECT_EQ(ui.Questions, std::vector<std::string>{"Unsaved drawing will be lost. Continue?"});
    EXPECT_EQ(CurrentSystem, first);
    EXPECT_EQ(DrawingSaver->Count(), 1);

    ui.AnswerYesNo(true);
    SelectByDialog("Map", "Henon other");
    EXPECT_EQ(CurrentSystem, second);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // The saved ranges start afresh with the new system: one entry, its own first range.
    EXPECT_EQ(main->ScaleSaver().Count(), 1);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Henon other - Map]");
}

// ---- Draw ----

TEST_F(MainWindowTest, DrawPaintsBothCanvasesStoresTheOrbitAndPutsThePointerOnItsLastPoint) {
    THenonTestSystem* system = SelectHenon();
    // This copy holds the axes alone, and the difference from it further down is what the drawing
    // painted.
    const QImage before = Picture();
    main->Draw1->trigger();
    Settle();

    EXPECT_EQ(system->DrawCalls, 1);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * system->Iterations);
    EXPECT_GT(DifferentPixels(before, Picture()), 100);
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    EXPECT_FALSE(main->Busy());
    EXPECT_EQ(main->StatusText(0), "");
    EXPECT_FALSE(main->Gauge2Panel->isVisible());
    // A depth of zero together with a count of at least one shows that the busy state was entered
    // and left again.
    EXPECT_EQ(ui.BusyDepth, 0);
    EXPECT_GE(ui.BusyCount, 1);
    ASSERT_FALSE(ui.CursorMoves.empty());
    const TPoint last = system->GetScreenPos();
    // The system gives its position in the coordinates of the plot, while the pointer is moved in
    // those of the whole screen, so the point is mapped before the two are compared.
    const QPoint global = main->PlotControl()->mapToGlobal(QPoint(last.X, last.Y));
    EXPECT_EQ(ui.CursorMoves.back(), (TPoint{global.x(), global.y()}));
    EXPECT_TRUE(ui.NothingShown());
}

TEST_F(MainWindowTest, EveryCommandIsRefusedWhileADrawingRunsEvenFromAMessageBoxOfTheLoop) {
    THenonTestSystem* system = SelectHenon();
    // The actions that still act while busy (closing is tested on its own).
    const std::set<QAction*> exempt{main->Exit1, main->Contents1, main->About1};
    int modalOpened = 0;
    QTimer watchdog; // a command that slipped through and opened a dialog would wait for ever
    // The timer fires only while events are processed, and the event loop of a modal dialog does
    // that. A dialog opened by mistake is therefore closed and counted, and the test fails at the
    // check of modalOpened instead of hanging.
    QObject::connect(&watchdog, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ++modalOpened;
            modal->close();
        }
    });
    watchdog.start(20);

    ui.AnswerYesNo(true); // would let Clear or Select through if they asked
    ui.AnswerYesNo(true);
    const std::uint8_t drawType = system->DrawType;
    const auto scaleCount = main->ScaleSaver().Count();
    system->OnStep = [&](std::int32_t step) {
        // One step is enough: the drawing is then well under way, and the commands are sent once.
        if (step != 100)
            return;
        // A computation reports a fault in a message box, whose event loop delivers the user's commands.
        Messages().ShowMessage("Floating point overflow");
        // The actions are searched for rather than listed, so a command added to the window later
        // is tried too. Submenus and separators are skipped because they are no commands, and
        // disabled actions because a user can't choose them.
        for (QAction* a : main->findChildren<QAction*>())
            if (!exempt.count(a) && !a->menu() && !a->isSeparator() && a->isEnabled())
                a->trigger();
        // Enter on the plot is a second way to start a drawing. If it were let through, a drawing
        // would start inside the running one and DrawCalls would become 2.
        QTest::keyClick(main->PlotControl(), Qt::Key_Return);
    };
    main->Draw1->trigger();
    // The hook refers to locals of this test, so it is removed as soon as the drawing it was meant
    // for has ended.
    system->OnStep = nullptr;
    Settle();

    EXPECT_EQ(modalOpened, 0);
    EXPECT_EQ(system->DrawCalls, 1);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(CurrentSystem, system);
    EXPECT_EQ(system->DrawType, drawType);
    EXPECT_EQ(main->ScaleSaver().Count(), scaleCount);
    // The one message is the one the hook shows itself. A refused command adds none of its own.
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Floating point overflow"});
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_TRUE(ui.FileRequests.empty());
    EXPECT_EQ(dialogs.SystemParam.Calls, 1); // only Select's
    EXPECT_EQ(dialogs.InitPoint.Calls + dialogs.GraphParam.Calls + dialogs.CountParam.Calls, 0);
    EXPECT_EQ(system->SpareClicks, 0);
    // Triggering a checkable action flips its mark before the handler runs, so a refusal has to
    // leave the marks as they were too, not just the settings behind them.
    EXPECT_TRUE(main->ShowToolbar1->isChecked());
    EXPECT_TRUE(main->Boxedaxes1->isChecked());
    EXPECT_TRUE(main->English1->isChecked());
}

TEST_F(MainWindowTest, EscStopsTheDrawingKeepsWhatWasDrawnAndUndoRemovesIt) {
    THenonTestSystem* system = SelectHenon();
    const QImage axesOnly = Picture();
    // Far more steps than the test could wait for, yet still within a 32-bit signed integer. The
    // drawing can end in time only by being stopped.
    system->Iterations = 2'000'000'000;
    bool posted = false;
    std::int32_t stoppedAfter = 0;
    system->OnStep = [&](std::int32_t step) {
        // The last step reached is kept, since the number of steps done before the key is handled
        // isn't fixed. The size of the stored drawing is worked out from it below.
        stoppedAfter = step;
        // The key is posted once. Qt takes ownership of a posted event and deletes it after
        // delivery, so it must be allocated with new.
        if (step == 1000 && !posted) {
            posted = true;
            // Delivered by the drawing's own event processing, as a real key press is.
            QCoreApplication::postEvent(main->PlotControl(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        }
        // This limit ends the run if the key is never handled; without it the test would go on for
        // the full two billion steps.
        if (step >= 500'000'000)
            throw std::runtime_error("Esc never reached the drawing");
    };
    main->Draw1->trigger();
    system->OnStep = nullptr;
    Settle();

    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Drawing canceled"});
    EXPECT_EQ(ui.MessageCaptions.front(), "Tavrel - [Henon test - Map]");
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_FALSE(main->Busy());
    ASSERT_EQ(DrawingSaver->Count(), 1);
    // Each step that was done is stored and nothing more: a stop after step 1000 would give 5 + 20
    // * 1000 = 20005.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * stoppedAfter);
    EXPECT_TRUE(ui.CursorMoves.empty()); // the pointer moves only after a drawing that ended normally
    EXPECT_GT(DifferentPixels(axesOnly, Picture()), 0);

    // Lowered by hand so that the check below can tell whether Undo raises it again.
    system->StartNewSeparatrix = false;
    main->Undo1->trigger();
    EXPECT_EQ(DrawingSaver->Count(), 0);
    EXPECT_TRUE(system->StartNewSeparatrix);
    EXPECT_EQ(DifferentPixels(axesOnly, Picture()), 0);
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
}

TEST_F(MainWindowTest, AStopRequestLeftOverFromAnotherOperationDoesNotStopTheNextDrawing) {
    THenonTestSystem* system = SelectHenon();
    // What a close request during a save or a redraw leaves behind.
    StopDrawingFlag = true;
    main->Draw1->trigger();
    EXPECT_TRUE(ui.Messages.empty());
    // A drawing stopped by the old request would be shorter than this.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * system->Iterations);
}

TEST_F(MainWindowTest, EnterAndAClickOnThePlotDraw) {
    THenonTestSystem* system = SelectHenon();
    QTest::keyClick(main->PlotControl(), Qt::Key_Return);
    EXPECT_EQ(system->DrawCalls, 1);

    // A click sets the point under the pointer and draws from there.
    const TPoint p = PixelOf(*system, 0.5L, 0.25L);
    // With a single iteration, X holds the image of the clicked point after the drawing, and the
    // formula below can be checked directly.
    system->Iterations = 1;
    QTest::mouseClick(main->PlotControl(), Qt::LeftButton, {}, QPoint(p.X, p.Y));
    EXPECT_EQ(system->DrawCalls, 2);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    // One step of the map from the clicked point (x0, y0): x1 = 1 - a x0^2 + y0, y1 = b x0.
    const long double inv1 = system->InvScale[1];
    const long double inv2 = system->InvScale[2];
    // The pixel is turned back into plot coordinates: InvScale is the length of one pixel along an
    // axis. Pixels count downwards while y grows upwards, so y is measured from YMax at the top
    // edge.
    const long double x0 = (p.X - GraphSettings.PlotRect.Left) * inv1 + THenonTestSystem::XMin;
    const long double y0 = THenonTestSystem::YMax - (p.Y - GraphSettings.PlotRect.Top) * inv2;
    // For a click at exactly (0.5, 0.25) the step gives x = 1 - 1.4 * 0.25 + 0.25 = 0.9 and y =
    // 0.3 * 0.5 = 0.15. The real click is on a whole pixel, so the expected values start from the
    // x0 and y0 of that pixel.
    EXPECT_NEAR(double(system->X[1]), double(1 - 1.4L * x0 * x0 + y0), 1e-12);
    EXPECT_NEAR(double(system->X[2]), double(0.3L * x0), 1e-12);
    // Rounding to a pixel may move the point, but by no more than the width of one pixel.
    EXPECT_NEAR(double(x0), 0.5, double(inv1));
}

TEST_F(MainWindowTest, CtrlEnterDrawsAnEquationBackwardsAndAnythingElseForwards) {
    auto owned = std::make_unique<TForcedOscillatorSystem>();
    // The plain pointer is taken before the move, because owned is empty once the system has been
    // handed to RegisterSystem.
    TForcedOscillatorSystem* oscillator = owned.get();
    RegisterSystem(oscillator->Name, "ODE", "", std::move(owned));
    SelectByDialog("ODE", oscillator->Name);
    Settle();
    ASSERT_EQ(CurrentSystem, oscillator);
    oscillator->Iterations = 1;
    const long double x0 = oscillator->X[1], y0 = oscillator->X[2];

    // One forcing period forwards, then one backwards: the map and its inverse bring the point back.
    QTest::keyClick(main->PlotControl(), Qt::Key_Return);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    // The point must really have moved. Otherwise two drawings that did nothing would pass the
    // check of the return below.
    EXPECT_GT(std::hypot(double(oscillator->X[1] - x0), double(oscillator->X[2] - y0)), 0.1);
    QTest::keyClick(main->PlotControl(), Qt::Key_Return, Qt::ControlModifier);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    EXPECT_NEAR(double(oscillator->X[1]), double(x0), 1e-5);
    EXPECT_NEAR(double(oscillator->X[2]), double(y0), 1e-5);
    // The step is the user's again, and "Reverse Time" never showed the borrowed direction.
    EXPECT_EQ(oscillator->TimeStep, 0.05L);
    EXPECT_FALSE(main->MMEmpty[0]->isChecked());

    THenonTestSystem* henon = AddHenon();
    // The answer has to be queued before the dialog is asked for, as the two stored drawings make
    // Select ask its question first.
    ui.AnswerYesNo(true); // drop the drawings of the oscillator
    SelectByDialog("Map", henon->Name);
    Settle();
    ASSERT_EQ(CurrentSystem, henon);
    QTest::keyClick(main->PlotControl(), Qt::Key_Return, Qt::ControlModifier);
    // For a map Ctrl+Enter is an ordinary drawing: it is neither ignored nor done twice.
    EXPECT_EQ(henon->DrawCalls, 1);
}

// ---- Zoom ----

TEST_F(MainWindowTest, ARubberBandOfAtLeastTenPixelsZoomsAndUndoScaleGoesBack) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    Settle();
    // These are references to the live axes and follow each zoom, while x0 to y1 are copies of the
    // ranges before the first one.
    const TAxis& ax = *system->CurAxis[1];
    const TAxis& ay = *system->CurAxis[2];
    const long double x0 = ax.Min, x1 = ax.Max, y0 = ay.Min, y1 = ay.Max;
    struct Case {
        int dx, dy;
        bool zooms;
    };
    // Below the threshold in either direction no rectangle exists; at it, one does.
    for (const Case& c : {Case{9, 40, false}, Case{40, 9, false}, Case{10, 10, true}, Case{60, 40, true}}) {
        SCOPED_TRACE(std::to_string(c.dx) + "x" + std::to_string(c.dy));
        // A zoom in an earlier case leaves a second range behind. Going back to one range lets
        // each case start from the same axes and the same count.
        while (main->ScaleSaver().Count() > 1)
            main->Undoscale1->trigger();
        Settle();
        const TRect plot = GraphSettings.PlotRect;
        const QPoint start(plot.Left + 30, plot.Top + 20);
        QWidget* box = main->PlotControl();
        const int drawsBefore = system->DrawCalls;
        QTest::mousePress(box, Qt::LeftButton, {}, start);
        QTest::mouseMove(box, start + QPoint(3, 3));
        QTest::mouseMove(box, start + QPoint(c.dx, c.dy));
        QTest::mouseMove(box, start + QPoint(c.dx, c.dy));
        QTest::mouseRelease(box, Qt::LeftButton, {}, start + QPoint(c.dx, c.dy));
        Settle();
        // The press is 30 pixels right of the plot's left edge and 20 below its top. On a plot 300
        // pixels wide with a range of length 3, the new Min would lie 30 * 3 / 300 = 0.3 above the
        // old one. The top edge of the rectangle gives the new maximum of y in the same way.
        if (c.zooms) {
            EXPECT_EQ(main->ScaleSaver().Count(), 2);
            // The rectangle's corners become the new ranges.
            EXPECT_NEAR(double(ax.Min),
                        double(x0 + (start.x() - plot.Left) * (x1 - x0) / (plot.Right - plot.Left)), 1e-9);
            EXPECT_NEAR(double(ay.Max),
                        double(y1 - (start.y() - plot.Top) * (y1 - y0) / (plot.Bottom - plot.Top)), 1e-9);
            EXPECT_LT(ax.Max - ax.Min, x1 - x0);
            EXPECT_EQ(system->DrawCalls, drawsBefore); // a plot is redrawn, not computed again
            EXPECT_GE(system->RedrawCalls, 1);
            EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
        } else {
            // Not a rectangle: a click at the press point, which draws from there.
            EXPECT_EQ(main->ScaleSaver().Count(), 1);
            // Compared exactly, since a click must not touch the ranges at all.
            EXPECT_EQ(ax.Min, x0);
            EXPECT_EQ(ay.Max, y1);
            EXPECT_EQ(system->DrawCalls, drawsBefore + 1);
        }
    }

    // The last case zoomed, so there are two ranges here and one step back reaches the first. The
    // limits must match to the last bit: the saved range comes back as it was.
    main->Undoscale1->trigger();
    Settle();
    EXPECT_EQ(main->ScaleSaver().Count(), 1);
    EXPECT_EQ(ax.Min, x0);
    EXPECT_EQ(ax.Max, x1);
    EXPECT_EQ(ay.Min, y0);
    EXPECT_EQ(ay.Max, y1);
    // The first range is never dropped.
    main->Undoscale1->trigger();
    EXPECT_EQ(main->ScaleSaver().Count(), 1);
    EXPECT_EQ(ax.Min, x0);
}

TEST_F(MainWindowTest, ARubberBandDraggedBackOrCancelledByEscLeavesThePlotAsItWas) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    Settle();
    const QImage before = Screen();
    const TRect plot = GraphSettings.PlotRect;
    QWidget* box = main->PlotControl();
    const QPoint start(plot.Left + 20, plot.Top + 20);
    const int draws = system->DrawCalls;

    // Shown, then dragged back under the threshold: the release does nothing.
    QTest::mousePress(box, Qt::LeftButton, {}, start);
    QTest::mouseMove(box, start + QPoint(50, 50));
    QTest::mouseMove(box, start + QPoint(60, 50));
    EXPECT_GT(DifferentPixels(before, Screen()), 0); // the rectangle shows
    // The height is still 50, but a width of 5 is under the threshold of ten, and one short side
    // is enough to take the rectangle away.
    QTest::mouseMove(box, start + QPoint(5, 50));
    EXPECT_EQ(DifferentPixels(before, Screen()), 0); // and is gone again
    QTest::mouseRelease(box, Qt::LeftButton, {}, start + QPoint(5, 50));
    Settle();
    // This differs from a drag that never reached the threshold, which counts as a click and
    // draws. Once a rectangle has been shown, dragging it back means that the user gave it up.
    EXPECT_EQ(system->DrawCalls, draws);
    EXPECT_EQ(main->ScaleSaver().Count(), 1);

    // Esc removes a rectangle; the release then neither zooms nor sets a point.
    QTest::mousePress(box, Qt::LeftButton, {}, start);
    QTest::mouseMove(box, start + QPoint(50, 50));
    QTest::mouseMove(box, start + QPoint(60, 55));
    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_EQ(DifferentPixels(before, Screen()), 0);
    // The button is still down when Esc is pressed, so its release comes later and must find
    // nothing left to finish.
    QTest::mouseRelease(box, Qt::LeftButton, {}, start + QPoint(60, 55));
    Settle();
    EXPECT_EQ(system->DrawCalls, draws);
    EXPECT_EQ(main->ScaleSaver().Count(), 1);
}

// ---- Editing commands ----

TEST_F(MainWindowTest, ClearAsksAndOnlyYesClears) {
    THenonTestSystem* system = SelectHenon();
    const QImage axesOnly = Picture();
    // The axes alone don't count as a drawing, so there is nothing to lose and no reason to ask.
    main->Clear1->trigger(); // nothing drawn: nothing asked
    EXPECT_TRUE(ui.Questions.empty());

    main->Draw1->trigger();
    const QImage drawn = Picture();
    ui.AnswerYesNo(false);
    main->Clear1->trigger();
    EXPECT_EQ(ui.Questions, std::vector<std::string>{"Are you sure to clear the plot?"});
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DifferentPixels(drawn, Picture()), 0);

    // Lowered so that the check after Clear shows that the command raises it.
    system->StartNewSeparatrix = false;
    ui.AnswerYesNo(true);
    // This time the command comes from the toolbar button, so both ways to it are covered.
    main->ClearSBtn->trigger();
    // The list still holds the question answered with No, so the second one makes two.
    EXPECT_EQ(ui.Questions.size(), 2u);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    EXPECT_TRUE(system->StartNewSeparatrix);
    EXPECT_EQ(DifferentPixels(axesOnly, Picture()), 0);
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
}

TEST_F(MainWindowTest, RefreshShowsThePictureAgainWithoutRedrawing) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    Settle();
    // Something spoils the screen only.
    ImageCanvas& back = main->PlotControl()->BackBuffer();
    back.SetBrushColor(clRed);
    back.FillRect({0, 0, 20, 20});
    // Makes sure that the red square really shows on the screen canvas. Without that difference
    // Refresh would pass with nothing to repair.
    ASSERT_GT(DifferentPixels(Picture(), Screen()), 0);
    const int redraws = system->RedrawCalls;
    main->Refresh1->trigger();
    // repaint() paints at once instead of waiting for the event loop.
    main->PlotControl()->repaint();
    Settle();
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    // The screen is restored from the stored picture, so the system isn't asked to draw its orbit
    // again.
    EXPECT_EQ(system->RedrawCalls, redraws);
}

TEST_F(MainWindowTest, BoxedAxesToolbarAndPointPanelTogglesRedrawThePlot) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    Settle();

    const int redraws = system->RedrawCalls;
    main->Boxedaxes1->trigger();
    Settle();
    EXPECT_FALSE(main->Boxedaxes1->isChecked());
    EXPECT_FALSE(GraphSettings.BoxedAxes);
    // One toggle costs exactly one redraw; a second one would double the wait on a long orbit.
    EXPECT_EQ(system->RedrawCalls, redraws + 1);

    // Measured while the toolbar is visible. Hiding it gives its height to the plot, and the
    // picture behind the plot has to grow with it.
    const int heightWithToolbar = main->PlotControl()->height();
    main->ShowToolbar1->trigger();
    Settle();
    EXPECT_FALSE(main->ShowToolbar1->isChecked());
    EXPECT_FALSE(main->ToolBarPanel->isVisible());
    EXPECT_GT(main->PlotControl()->height(), heightWithToolbar);
    EXPECT_EQ(main->Picture().Height(), main->PlotControl()->height());

    const int widthWithPanel = main->PlotControl()->width();
    main->Showpoint1->trigger();
    Settle();
    EXPECT_FALSE(main->Showpoint1->isChecked());
    EXPECT_FALSE(main->PointPanel->isVisible());
    EXPECT_GT(main->PlotControl()->width(), widthWithPanel);
    EXPECT_EQ(main->Picture().Width(), main->PlotControl()->width());
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    // The three toggles change how the plot is shown, and the stored drawing outlives them.
    EXPECT_EQ(DrawingSaver->Count(), 1);
}

// Every line of the state text shows whole in the font in use, however large its values grow (the time of
// a long Lorenz run passes 100000); the plot follows the panel's width.
TEST_F(MainWindowTest, ThePointPanelHoldsTheWholeStateText) {
    // The system is taken from the catalogue by name and selected directly, without the dialog, so
    // the test depends on an entry called Lorenz.
    TSystem* lorenz = SystemList->Objects(SystemList->IndexOf("Lorenz"));
    main->SelectSystem(lorenz);
    Settle();
    ASSERT_EQ(CurrentSystem, lorenz);
    // PointPanelWidth is a lower limit: the panel may be wider if the text needs it.
    EXPECT_GE(main->PointPanel->width(), TTvMainForm::PointPanelWidth);
    // The values differ in sign, number of digits and size, and a short one comes last, so the
    // text is also checked after it has shrunk again.
    for (const long double value : {0.5L, -105005.123456L, 3.5e11L, 1.25L}) {
        SCOPED_TRACE(double(value));
        // An axis may be missing, have no name or have no value behind it. Those are skipped; for
        // the others the number is written straight into the variable the axis points to.
        for (const auto& axis : lorenz->Axes[lorenz->DrawType])
            if (axis && !axis->Name.empty() && axis->Value)
                *axis->Value = value;
        main->ShowStateText();
        Settle();
        const QLabel* label = main->InitialPointLabel;
        const QStringList lines = label->text().split('\n', Qt::SkipEmptyParts);
        // Stops here if the label is nearly empty, since the width check below would pass with no
        // lines to measure.
        ASSERT_GE(lines.size(), 4); // x1, x2, x3 and t
        for (const QString& line : lines)
            EXPECT_LE(label->fontMetrics().horizontalAdvance(line), label->contentsRect().width())
                << line.toStdString();
        EXPECT_EQ(main->Picture().Width(), main->PlotControl()->width());
    }
}

TEST_F(MainWindowTest, ResizingRedrawsTheStoredDrawingsAtTheNewSize) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    Settle();
    // The number of pixels in the drawing colour at the old size, for the comparison after the
    // resize.
    const int drawn = PixelsOfColor(Picture(), GraphSettings.DrawColor);

    main->resize(main->width() + 200, main->height() + 150);
    Settle();
    EXPECT_EQ(main->Picture().Width(), main->PlotControl()->width());
    EXPECT_EQ(main->Picture().Height(), main->PlotControl()->height());
    EXPECT_EQ(main->StatusText(1), std::to_string(main->PlotControl()->width()) + "x" +
                                       std::to_string(main->PlotControl()->height()));
    // A resize may leave the redraw for later; after Settle none may still be waiting.
    EXPECT_FALSE(main->ScaleChangePending());
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    // The same orbit, spread over a larger plot.
    EXPECT_GT(PixelsOfColor(Picture(), GraphSettings.DrawColor), drawn);
    // The larger picture comes from the stored orbit: the system drew once and was not asked to
    // compute again.
    EXPECT_EQ(system->DrawCalls, 1);

    // The plot never gets smaller than 50 x 50 pixels.
    main->resize(10, 10);
    Settle();
    EXPECT_GE(main->PlotControl()->width(), 50);
    EXPECT_GE(main->PlotControl()->height(), 50);
}

TEST_F(MainWindowTest, AResizeDuringADrawingRedrawsInsideItAndBothCanvasesEndEqual) {
    THenonTestSystem* system = SelectHenon();
    // Long enough that the resize at step 5000 falls inside the drawing, with 15000 steps still to
    // come at the new size.
    system->Iterations = 20000;
    system->OnStep = [&](std::int32_t step) {
        if (step == 5000) {
            main->resize(main->width() + 120, main->height() + 80);
            Settle(); // the events a drawing processes as it goes
        }
    };
    main->Draw1->trigger();
    system->OnStep = nullptr;
    Settle();
    EXPECT_TRUE(system->SawRepaint);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    // The redraw in the middle neither cuts the stored orbit short nor adds to it: 5 + 20 * 20000
    // = 400005.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * 20000);
    EXPECT_EQ(main->Picture().Width(), main->PlotControl()->width());
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    EXPECT_TRUE(ui.Messages.empty());
}

// ---- Closing ----

TEST_F(MainWindowTest, ClosingWithDrawingsAsksConfirmExit) {
    SelectHenon();
    main->Draw1->trigger();

    ui.AnswerYesNo(false);
    // close() returns false when the window refuses the close event.
    EXPECT_FALSE(main->close());
    EXPECT_EQ(ui.Questions, std::vector<std::string>{"Confirm exit"});
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(DrawingSaver->Count(), 1);

    ui.AnswerYesNo(true);
    // Exit takes the same road as closing the window: it asks too, and after Yes the window is
    // gone and the drawings are dropped.
    main->Exit1->trigger();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(DrawingSaver->Count(), 0);
}

TEST_F(MainWindowTest, ClosingWithNothingDrawnAsksNothing) {
    SelectHenon();
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(ui.Questions.empty());
}

TEST_F(MainWindowTest, ClosingWhileDrawingRefusesAndStopsTheDrawing) {
    THenonTestSystem* system = SelectHenon();
    system->Iterations = 100000;
    // Starts as true so that the check below fails if the hook never gets to call close().
    bool closed = true;
    system->OnStep = [&](std::int32_t step) {
        if (step == 100)
            closed = main->close();
    };
    main->Draw1->trigger();
    system->OnStep = nullptr;
    EXPECT_FALSE(closed);
    EXPECT_TRUE(main->isVisible());
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Drawing canceled"});
    // The drawing ends with the very step in which the close was asked for: 5 + 20 * 100 = 2005,
    // not one point more.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * 100);
}

// ---- The current system going away ----

TEST_F(MainWindowTest, DeletingTheCurrentSystemLeavesNoUseOfTheFreedObject) {
    THenonTestSystem* system = SelectHenon();
    main->Draw1->trigger();
    ASSERT_TRUE(main->MMEmpty[0]->isVisible());

    // The caller now owns the system, which is still alive. The window has to let go of it during
    // this call, because the next step frees it.
    std::unique_ptr<TSystem> removed = UnregisterSystem(system);
    ASSERT_EQ(removed.get(), system);
    // The object is destroyed here, and whatever the window does from now on must manage without
    // it.
    removed.reset();

    EXPECT_EQ(CurrentSystem, nullptr);
    EXPECT_EQ(main->windowTitle(), "Tavrel");
    EXPECT_EQ(ApplicationTitle(), "Tavrel");
    EXPECT_FALSE(main->Draw1->isEnabled());
    EXPECT_FALSE(main->Edit1->menuAction()->isEnabled());
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // The spare items the system had bound are unbound and hidden.
    EXPECT_FALSE(main->MMEmpty[0]->isVisible());
    // The items are hidden but triggered all the same: a binding left in either menu would call
    // into the freed system.
    main->MMEmpty[0]->trigger();
    main->CMEmpty[0]->trigger();
    // Nothing repaints, redraws or draws with it.
    main->ScaleChanged();
    main->resize(main->width() + 30, main->height() + 30);
    // Enter and a click would each start a drawing if a system were current. With none they must
    // do nothing, not even show a message.
    QTest::keyClick(main->PlotControl(), Qt::Key_Return);
    QTest::mouseClick(main->PlotControl(), Qt::LeftButton, {}, QPoint(40, 40));
    Settle();
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(MainWindowTest, ReplacingTheCurrentSystemByANewObjectOfTheSameName) {
    THenonTestSystem* old = SelectHenon();
    std::unique_ptr<TSystem> removed = UnregisterSystem(old);
    removed.reset();
    // The new object has the name of the old one and may even be given the same address, so
    // nothing kept from the old one may be taken for it.
    THenonTestSystem* replacement = AddHenon("Henon test", "Map");
    SelectByDialog("Map", "Henon test");
    EXPECT_EQ(CurrentSystem, replacement);
    main->Draw1->trigger();
    EXPECT_EQ(replacement->DrawCalls, 1);
}

// ---- Language ----

TEST_F(MainWindowTest, RussianAndBackRenameTheMenusAndHints) {
    SelectHenon();
    main->Russian1->trigger();
    EXPECT_TRUE(main->Russian1->isChecked());
    EXPECT_FALSE(main->English1->isChecked());
    // SMenuFile is read after the switch and holds the text of the language now loaded.
    EXPECT_EQ(main->File1->title().toStdString(), SMenuFile);
    // Guards the check above, which would also pass if the switch had changed neither the text nor
    // the menu.
    EXPECT_NE(SMenuFile, "&File");
    EXPECT_EQ(main->DrawSBtn->toolTip().toStdString(), HintFromCaption(SMenuDraw));
    main->English1->trigger();
    EXPECT_EQ(main->File1->title().toStdString(), "&File");
    EXPECT_TRUE(main->English1->isChecked());
}

TEST(MainWindowHelpers, HintFromCaptionDropsAmpersandsButKeepsDoubledOnes) {
    struct Case {
        const char* caption;
        const char* hint;
    };
    // Read from the left, a pair of ampersands gives one and a single one is dropped. In "&&&x"
    // the first two become "&" and the third goes, which leaves "&x"; in "End&" the last one has
    // no partner and goes as well.
    for (const Case& c :
         {Case{"&Draw", "Draw"}, Case{"Undo &Scale", "Undo Scale"},
          Case{"Mira && Gumowski", "Mira & Gumowski"}, Case{"End&", "End"}, Case{"&&&x", "&x"}, Case{"", ""}})
        EXPECT_EQ(HintFromCaption(c.caption), c.hint) << c.caption;
}

TEST(MainWindowHelpers, ForceExtensionAppendsUnlessTheExtensionIsExactlyThere) {
    struct Case {
        const char* name;
        const char* ext;
        const char* result;
    };
    // The end of the name is compared with case: "pic.BMP" doesn't end in ".bmp" and gets it
    // added. Another extension is kept, not replaced, and a dot in a folder name has no effect.
    // "pic." gains a dot and the extension, hence the two dots in "pic..eps".
    for (const Case& c : {Case{"pic", "bmp", "pic.bmp"}, Case{"pic.bmp", "bmp", "pic.bmp"},
                          Case{"pic.BMP", "bmp", "pic.BMP.bmp"}, Case{"pic.bmp", "eps", "pic.bmp.eps"},
                          Case{"/a.b/pic", "eps", "/a.b/pic.eps"}, Case{"pic.", "eps", "pic..eps"}})
        EXPECT_EQ(ForceExtension(c.name, c.ext), c.result) << c.name;
}

} // namespace
} // namespace tv::test
