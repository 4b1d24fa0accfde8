// Built-in forced equations chosen from the catalogue and drawn through the main window: a chaotic
// attractor of the damped Duffing oscillator and a portrait of the forced pendulum. With
// TAVREL_SHOTS_DIR set, the window is also saved as a picture for a person to look at.
#include "MainWindowTestSupport.h"

#include <QDir>

#include <cmath>
#include <functional>

#include "systems/Cyl2Pi.h"
#include "systems/Duffing1.h"
#include "systems/Pendulum.h"

namespace tv::test {
namespace {

class ForcedSystemsWindowTest : public MainWindowTest {
protected:
    // Picks `name` of the category "ODE" from the catalogue with the choose dialog, lets `configure`
    // change it and shows the new scale.
    template <class T> T* Select(const std::string& name, const std::function<void(T&)>& configure) {
        SelectByDialog("ODE", name);
        T* s = dynamic_cast<T*>(CurrentSystem);
        EXPECT_NE(s, nullptr);
        if (!s)
            return nullptr;
        configure(*s);
        s->SetScale();
        main->ScaleChanged();
        Settle();
        return s;
    }
    // Draws from (x, y) in `color` through the Draw command; the number of pixels of that colour after.
    int DrawFrom(TDiffEq3_2System& s, long double x, long double y, TColor color) {
        GraphSettings.DrawColor = color;
        s.X[1] = x;
        s.X[2] = y;
        const std::int32_t records = DrawingSaver->Count();
        main->Draw1->trigger();
        Settle();
        EXPECT_EQ(DrawingSaver->Count(), records + 1);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
        return PixelsOfColor(Picture(), color);
    }
    void Shot(const char* file) {
        const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
        if (dir.isEmpty())
            return;
        QDir().mkpath(dir);
        const QString path = QDir(dir).filePath(file);
        EXPECT_TRUE(main->grab().save(path)) << path.toStdString();
    }
};

TEST_F(ForcedSystemsWindowTest, UedaAttractorOfTheDampedDuffingOscillator) {
    main->resize(700, 600);
    Settle();
    auto* s = Select<TDuffing1System>("DuffingVanDerPole", [](TDuffing1System& d) {
        // x'' + 0.05·x' + x³ = 7.5·sin t: the strange attractor Ueda found, a single chaotic set of the
        // stroboscopic map within |x| < 2.5, -2 < y < 3.
        const long double params[] = {0, 1, -0.05L, 0, 7.5L, 1};
        for (std::size_t k = 0; k < std::size(params); ++k)
            d.Params[k + 1] = params[k];
        d.DrawType = DrawTypes::Map;
        d.CurAxis[1] = &d.Axis(DrawTypes::Map, 1);
        d.CurAxis[2] = &d.Axis(DrawTypes::Map, 2);
        d.Axis(DrawTypes::Map, 1).Min = -2.5L;
        d.Axis(DrawTypes::Map, 1).Max = 2.5L;
        d.Axis(DrawTypes::Map, 2).Min = -2;
        d.Axis(DrawTypes::Map, 2).Max = 3;
    });
    // The transient from the start lands on the attractor; a second orbit from elsewhere fills the same
    // set in another colour.
    s->Iterations = 1500;
    EXPECT_GT(DrawFrom(*s, 0.5L, 0, RGBColor(0, 0, 200)), 400);
    s->Iterations = 600;
    EXPECT_GT(DrawFrom(*s, -1, 1, RGBColor(200, 0, 0)), 150);
    EXPECT_LT(std::fabs(s->X[1]), 2.5L);
    Shot("window_duffing_attractor.png");
}

TEST_F(ForcedSystemsWindowTest, PortraitOfTheForcedPendulumOnItsCylinder) {
    main->resize(700, 600);
    Settle();
    auto* s = Select<TPendulumSystem>("Pendulum", [](TPendulumSystem& p) {
        p.Params[1] = 0.1L; // a weak forcing keeps islands, resonances and a thin chaotic layer
    });
    ASSERT_EQ(s->DrawType, DrawTypes::Map);
    s->Iterations = 200;
    const TColor colors[] = {RGBColor(0, 0, 200),   RGBColor(200, 0, 0),   RGBColor(0, 140, 0),
                             RGBColor(160, 0, 160), RGBColor(0, 130, 160), RGBColor(200, 120, 0),
                             RGBColor(90, 90, 90)};
    const long double starts[][2] = {{0.3L, 0}, {1.2L, 0},  {2.2L, 0},   {3, 0},
                                     {0, 2.1L}, {0, -2.4L}, {2.9L, 0.5L}};
    int k = 0;
    for (const auto& start : starts) {
        const TColor color = colors[k++];
        EXPECT_GT(DrawFrom(*s, start[0], start[1], color), 50) << k;
        EXPECT_LE(std::fabs(s->X[1]), SeamPi);
    }
    Shot("window_pendulum_portrait.png");
}

} // namespace
} // namespace tv::test
