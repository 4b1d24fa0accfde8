// The PDE pictures through the real main window: the colour plane of a hot spot, a surface drawn by the
// hidden-line renderer on the window's two canvases. With TAVREL_SHOTS_DIR set, pictures of the regimes
// are written there for a person to look at.
#include "MainWindowTestSupport.h"

#include "core/GraphSettings.h"
#include "pde/Horizon.h"
#include "pde/PDESys.h"

#include <QDir>

#include <algorithm>
#include <cstdint>

namespace tv::test {
namespace {

class PdePicturesWindowTest : public MainWindowTest {
protected:
    TParabolicSystem* Select(const char* category, const char* name) {
        if (DrawingSaver->Count() > 0)
            ui.AnswerYesNo(true);
        SelectByDialog(category, name);
        auto* system = dynamic_cast<TParabolicSystem*>(CurrentSystem);
        Settle();
        return system;
    }
    // The settings changed behind the window's back: the window redraws the picture from the records.
    void Refresh() {
        main->ScaleChanged();
        Settle();
    }
    void Draw() {
        main->Draw1->trigger();
        Settle();
    }
    void Shot(const QString& name) {
        const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        EXPECT_TRUE(main->grab().save(QDir(dir).filePath(name + ".png")));
    }
    // The 3D view of a two-dimensional system: i across, j in depth, variable 1 up.
    static void ShowSurface(TParabolic2DSystem& s) {
        s.DrawRegime = 1;
        s.WindowDim = 3;
        s.CurAxis[1] = s.IndexAxes[1].get();
        s.CurAxis[2] = s.IndexAxes[2].get();
        s.CurAxis[3] = s.ColorAxes[0].get();
        for (int p = 1; p <= 3; ++p)
            s.CurAxis[static_cast<std::size_t>(p)]->Role = p;
    }
};

void HotSpot(TParabolicSystem& s) {
    auto& plane = dynamic_cast<TParabolic2DSystem&>(s);
    for (int i = 1; i <= plane.NodeCount; ++i)
        for (int j = 1; j <= plane.NodeCount; ++j) {
            const int di = i - 30, dj = j - 25;
            plane.CurrentGrids.At(1, i, j) = di * di + dj * dj <= 36 ? 1.0L : 0.0L;
        }
}

TEST_F(PdePicturesWindowTest, ThermalHotSpotAndItsSurface) {
    EXPECT_EQ(HorizonScreenCanvas, main->PlotCanvas());
    EXPECT_EQ(HorizonBitmapCanvas, main->PictureCanvas());
    auto* s = dynamic_cast<TParabolic2DSystem*>(Select("PDE (Diffusion)", "Thermal Conductivity 2D"));
    ASSERT_NE(s, nullptr);
    HotSpot(*s);
    s->TimeInterval = 2;
    Refresh();
    Draw();
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_TRUE(ui.Messages.empty());
    // The plane: the hot spot's centre shows the colour of its value, the screen shows the picture.
    const QImage picture = Picture();
    const TRect& plot = GraphSettings.PlotRect;
    const int x = static_cast<int>(plot.Left + (30 - 0.5) * s->CellWidth);
    const int y = static_cast<int>(plot.Bottom - (25 - 0.5) * s->CellHeight);
    const TColor centre = s->ColorAxes[0]->ColorOf(s->CurrentGrids.At(1, 30, 25));
    EXPECT_EQ(picture.pixel(x, y) & 0xFFFFFF,
              qRgb(RedOf(centre), GreenOf(centre), BlueOf(centre)) & 0xFFFFFF);
    EXPECT_EQ(DifferentPixels(picture, Screen()), 0);
    Shot("pde_thermal_hot_spot");

    // The same state as a surface: the rows are drawn on both of the window's canvases. With the time
    // axis up the view shows the axes only; the surface adds its rows to them.
    ShowSurface(*s);
    s->CurAxis[3] = s->TimeAxis.get();
    s->CurAxis[3]->Role = 3;
    Refresh();
    const int axesOnly = PixelsOfColor(Picture(), clBlack);
    ShowSurface(*s);
    Refresh();
    EXPECT_GT(PixelsOfColor(Picture(), clBlack), axesOnly + 2000);
    EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
    Shot("pde_thermal_surface");
}

TEST_F(PdePicturesWindowTest, ScreenshotsOfTheRegimes) {
    if (qEnvironmentVariable("TAVREL_SHOTS_DIR").isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";

    // Lengyel-Epstein from a slightly disturbed equilibrium: a Turing pattern by t = 60.
    auto* cima = dynamic_cast<TParabolic2DSystem*>(Select("PDE (Diffusion)", "Lengyel-Epstein"));
    ASSERT_NE(cima, nullptr);
    const long double h = cima->NodeSpacing;
    cima->SetNodeCount(40);
    cima->SetAreaWidth(h * 39);
    cima->PeriodicalBoundCond = true;
    cima->TimeInterval = 60;
    cima->StepsBeforePaint = 500;
    std::uint64_t state = 12345;
    const auto noise = [&state] {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<long double>(state >> 11) / static_cast<long double>(1ULL << 52) - 1;
    };
    for (int i = 1; i <= 40; ++i)
        for (int j = 1; j <= 40; ++j) {
            cima->CurrentGrids.At(1, i, j) = 2.4L + 0.01L * noise();
            cima->CurrentGrids.At(2, i, j) = 6.76L + 0.01L * noise();
        }
    Refresh();
    Draw();
    Shot("pde_lengyel_epstein_t60");

    // The Brusselator PDE as a waterfall: one profile behind the other as time goes on.
    auto* bruss = dynamic_cast<TParabolic1DSystem*>(Select("PDE (Diffusion)", "Brusselator PDE"));
    ASSERT_NE(bruss, nullptr);
    bruss->DrawRegime = 1;
    bruss->WindowDim = 3;
    bruss->CurAxis[1] = bruss->IndexAxes[1].get();
    bruss->CurAxis[2] = bruss->TimeAxis.get();
    bruss->CurAxis[3] = bruss->ColorAxes[0].get();
    for (int p = 1; p <= 3; ++p)
        bruss->CurAxis[static_cast<std::size_t>(p)]->Role = p;
    bruss->TimeAxis->Min = 0;
    bruss->TimeAxis->Max = bruss->TimeInterval;
    // About forty profiles over the run.
    bruss->StepsBeforePaint =
        std::max<std::int32_t>(1, static_cast<std::int32_t>(bruss->TimeInterval / bruss->TimeStep / 40));
    Refresh();
    Draw();
    Shot("pde_brusselator_waterfall");

    // Two runs of one node of the Thermal plane in time, in two colours.
    auto* thermal = dynamic_cast<TParabolic2DSystem*>(Select("PDE (Diffusion)", "Thermal Conductivity 2D"));
    ASSERT_NE(thermal, nullptr);
    HotSpot(*thermal);
    thermal->DrawRegime = 2;
    thermal->WindowDim = 2;
    thermal->CurAxis[1] = thermal->TimeAxis.get();
    thermal->CurAxis[2] = thermal->ColorAxes[0].get();
    thermal->CurAxis[1]->Role = 1;
    thermal->CurAxis[2]->Role = 2;
    thermal->TimeAxis->Min = 0;
    thermal->TimeAxis->Max = 4;
    thermal->FixedIndexCount = 0;
    thermal->FixedIndex[1] = 2;
    thermal->FixedIndexValue[1] = 25;
    thermal->IndexAxes[1]->Min = 24;
    thermal->IndexAxes[1]->Max = 36;
    thermal->IndexIntervalMin[1][1] = 20;
    thermal->IndexIntervalMax[1][1] = 40;
    thermal->IndexIntervalMin[1][2] = 20;
    thermal->IndexIntervalMax[1][2] = 30;
    thermal->TimeInterval = 2;
    Refresh();
    GraphSettings.DrawColor = clRed;
    Draw();
    GraphSettings.DrawColor = clBlue;
    Draw();
    Refresh(); // rebuilt from the two records
    Shot("pde_time_plot_two_runs");
}

} // namespace
} // namespace tv::test
