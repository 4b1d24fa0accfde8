// A picture of the main window after a drawing, for a person to look at: written only when the
// environment variable TAVREL_SHOTS_DIR names a folder.
#include "MainWindowTestSupport.h"

#include <QDir>

namespace tv::test {
namespace {

TEST_F(MainWindowTest, ScreenshotAfterADrawing) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    main->resize(640, 560);
    Settle();
    THenonTestSystem* system = SelectHenon();
    system->Iterations = 60000;
    main->Draw1->trigger();
    // A short second orbit in another colour, from another starting point.
    GraphSettings.DrawColor = RGBColor(220, 0, 0);
    system->X[1] = 0.6L;
    system->X[2] = 0.1L;
    system->Iterations = 400;
    main->Draw1->trigger();
    QTest::mouseMove(main->PlotControl(), QPoint(200, 150));
    Settle();
    const QString path = QDir(dir).filePath("main_window_henon.png");
    EXPECT_TRUE(main->grab().save(path)) << path.toStdString();

    // The choose dialog with a few categories, a user-defined system among them.
    AddHenon("Henon other", "Map");
    AddHenon("Lorenz", "ODE");
    THenonTestSystem* mine = AddHenon("My map", "Map");
    mine->IsUser = true;
    AddHenon("Julia", "Fractal");
    TChooseSystemForm& dialog = *forms->ChooseSystemForm;
    RunModal(
        dialog,
        [&] {
            dialog.CategoryListBox->setCurrentRow(0);
            dialog.CategoryBoxes[0]->setCurrentRow(0);
            QApplication::processEvents();
            EXPECT_TRUE(dialog.grab().save(QDir(dir).filePath("choose_system.png")));
        },
        [&] { return dialog.Execute(); });
}

} // namespace
} // namespace tv::test
