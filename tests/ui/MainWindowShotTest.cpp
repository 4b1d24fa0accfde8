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
    // A second orbit in another colour, from another starting point.
    GraphSettings.DrawColor = RGBColor(200, 0, 0);
    system->X[1] = 0.6L;
    system->X[2] = 0.1L;
    system->Iterations = 20000;
    main->Draw1->trigger();
    QTest::mouseMove(main->PlotControl(), QPoint(200, 150));
    Settle();
    const QString path = QDir(dir).filePath("main_window_henon.png");
    EXPECT_TRUE(main->grab().save(path)) << path.toStdString();
}

} // namespace
} // namespace tv::test
