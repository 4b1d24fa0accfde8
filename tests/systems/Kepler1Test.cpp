// Kepler1: its settings as constructed, its equations, the stroboscopic map of the undamped radial
// motion against its first integrals, and its one menu item.
#include <cmath>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "core/Slide.h"
#include "platform/Extended.h"
#include "systems/Kepler1.h"

namespace tv {
namespace {

using testing::OdeTest;
using Kepler1 = OdeTest;

// Most of the expected values are compared exactly, which holds because they are set, not
// computed. The long double suffix matters there: 0.02 as a plain double rounds differently where
// long double is wider.
TEST_F(Kepler1, ConstructorSetsTheModelItsAxesAndCountingValues) {
    TKepler1System s;
    EXPECT_EQ(s.Name, "Kepler1");
    EXPECT_EQ(s.Dimension, 3);
    testing::ExpectEquations(s,
                             {" x' = y", " y' = z^2/x^3 - p1/x^2 - p2*y*F_kepl", " z' = -p2*z*F_kepl", "",
                              " F_kepl = p3 - (p4 + sin(p5*t))/x"},
                             {1, 0, 0, 0, 1});
    // Compared by address, so that a changed P5, the factor of t in the forcing, is seen through
    // Frequency too.
    EXPECT_EQ(s.Frequency, &s.Params[5]);
    EXPECT_EQ(s.DrawType, DrawTypes::Traject);
    EXPECT_EQ(s.WindowDim, 2);
    testing::ExpectAxes(s, {
                               {DrawTypes::Traject, 1, "t", 0, 0, 20, &s.T, &s.TPrev},
                               {DrawTypes::Traject, 2, "x", 1, 0, 4, &s.X[1], &s.XPrev[1]},
                               {DrawTypes::Traject, 3, "y", 2, -2, 2, &s.X[2], &s.XPrev[2]},
                               {DrawTypes::Traject, 4, "z", 3, -2, 2, &s.X[3], &s.XPrev[3]},
                               {DrawTypes::Map, 1, "x", 1, 0, 4, &s.X[1], &s.XPrev[1]},
                               {DrawTypes::Map, 2, "y", 2, -2, 2, &s.X[2], &s.XPrev[2]},
                               {DrawTypes::Map, 3, "z", 3, 0.9L, 1.1L, &s.X[3], &s.XPrev[3]},
                           });
    EXPECT_EQ(s.CurAxis[1], &s.Axis(DrawTypes::Traject, 2));
    EXPECT_EQ(s.CurAxis[2], &s.Axis(DrawTypes::Traject, 3));
    // This start gives z²/x³ − P1/x² = 8 − 4 = 4, so the motion sets off outwards from rest in x.
    EXPECT_EQ(s.X[1], 0.5L);
    EXPECT_EQ(s.X[2], 0);
    EXPECT_EQ(s.X[3], 1);
    EXPECT_EQ(s.T, 0);
    EXPECT_EQ(s.Method, RungeKutta4Method);
    EXPECT_EQ(s.TimeStep, 0.02L);
    EXPECT_EQ(s.IntegrFault, 0.001L);
    EXPECT_EQ(s.Iterations, 200);
    EXPECT_EQ(s.TimeInterval, 10);
    EXPECT_EQ(s.Division, 200);
}

TEST_F(Kepler1, RightSideWorkedOutByHand) {
    TKepler1System s;
    struct Case {
        std::vector<long double> p;
        long double x[3], t;
        long double dx[3];
    };
    const long double s1 = std::sin(0.5L);
    // By hand: the second case gives y' = 1.125 − 0.25 = 0.875. The third has P5·t = 0.5, so F is
    // about 0.3603, y' about −0.1229 and z' about −0.1729; its negative y makes the drag term push
    // y' upwards.
    const Case cases[] = {
        // The circular orbit of z = 1 at x = 1 is at rest.
        {{1, 0, 0, 0, 1}, {1, 0, 1}, 0, {0, 0, 0}},
        {{1, 0, 0, 0, 1}, {2, 0.5L, 3}, 0, {0.5L, 9.0L / 8 - 0.25L, 0}},
        // F = P3 − (P4 + sin(P5·t))/x = 0.7 − (0.2 + sin 0.5)/2.
        {{1.5L, 0.4L, 0.7L, 0.2L, 2},
         {2, -0.5L, 1.2L},
         0.25L,
         {-0.5L, 1.44L / 8 - 1.5L / 4 - (0.7L - (0.2L + s1) / 2) * 0.4L * -0.5L,
          -(0.7L - (0.2L + s1) / 2) * 0.4L * 1.2L}},
    };
    for (const Case& c : cases) {
        // Params counts from 1 while the list counts from 0. RightSide takes its arrays counted
        // from 0, unlike s.X.
        for (std::size_t i = 0; i < c.p.size(); ++i)
            s.Params[i + 1] = c.p[i];
        long double dx[3];
        s.RightSide(c.x, c.t, dx);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(dx[i], c.dx[i], 1e-18L) << i;
    }
}

// y²/2 + z²/(2x²) − P1/x, conserved without drag.
long double RadialEnergy(const TSystem& s) {
    // Its time derivative is y·(y' − z²/x³ + P1/x²), which vanishes only while P2·F is zero and z
    // stays constant. x must not be 0.
    return s.X[2] * s.X[2] / 2 + s.X[3] * s.X[3] / (2 * s.X[1] * s.X[1]) - s.Params[1] / s.X[1];
}

TEST_F(Kepler1, UndampedMapKeepsTheRadialEnergyAndTheAngularMomentum) {
    TKepler1System s;
    s.Params[3] = 0.5L; // a forcing that P2 = 0 switches off
    s.Params[4] = 0.3L;
    struct Case {
        long double x[3];
    };
    // The energies are about −0.455, −0.378 and −0.540. Being negative, they keep x bounded, so
    // the orbits oscillate instead of escaping.
    for (const Case& c : {Case{{1, 0.3L, 1}}, Case{{1.5L, -0.2L, 1.1L}}, Case{{0.8L, 0.1L, 0.95L}}}) {
        // T is not reset between cases; with P2 = 0 no term containing t acts on the motion.
        for (int i = 0; i < 3; ++i)
            s.X[i + 1] = c.x[i];
        const long double e = RadialEnergy(s);
        for (int k = 0; k < 50; ++k) {
            ASSERT_EQ(s.PoincareStep(), 1);
            // Exact, since z' is a product with P2 = 0 and the steps add nothing to z. The energy
            // below is only near, as the integration conserves it approximately, and it is held
            // against the start so that drift adds up.
            EXPECT_EQ(s.X[3], c.x[2]);
            EXPECT_NEAR(RadialEnergy(s), e, 1e-8L) << k;
        }
    }
}

TEST_F(Kepler1, CircularOrbitStaysAndTheParabolicStartEscapes) {
    TKepler1System s;
    s.X = {0, 1, 0, 1};
    for (int k = 0; k < 20; ++k)
        ASSERT_EQ(s.PoincareStep(), 1);
    // Exact equality works because 1/1 − 1/1 is exactly zero, so x' and y' vanish at each stage of
    // a step.
    EXPECT_EQ(s.X[1], 1);
    EXPECT_EQ(s.X[2], 0);
    EXPECT_EQ(s.X[3], 1);

    // The default start has energy 1/(2·0.25) − 1/0.5 = 0: it never comes back.
    TKepler1System d;
    EXPECT_NEAR(RadialEnergy(d), 0, 1e-18L);
    long double last = d.X[1];
    for (int k = 0; k < 20; ++k) {
        ASSERT_EQ(d.PoincareStep(), 1);
        // With zero energy y can vanish only where 1/(2x²) = 1/x, that is at the starting x = 0.5,
        // so x has no outer turning point.
        EXPECT_GT(d.X[1], last);
        last = d.X[1];
    }
    EXPECT_GT(last, 5);
}

TEST_F(Kepler1, MenuHasReverseTimeAlone) {
    TKepler1System s;
    s.DrawType = DrawTypes::Map;
    Install(s);
    EXPECT_TRUE(mainItems[0].Visible());
    EXPECT_EQ(mainItems[0].Caption(), "&Reverse Time");
    EXPECT_TRUE(popupItems[0].Visible());
    EXPECT_FALSE(mainItems[1].Visible());
    EXPECT_FALSE(popupItems[1].Visible());
    EXPECT_TRUE(mainSeparator.Visible());
    mainItems[0].Click();
    // The click flips the sign of the step and keeps its size.
    EXPECT_EQ(s.TimeStep, -0.02L);
    EXPECT_TRUE(mainItems[0].Checked());
    s.RemoveMenuItems();
    EXPECT_FALSE(mainItems[0].Visible());
    EXPECT_FALSE(mainSeparator.Visible());
}

TEST_F(Kepler1, MapRecordsKeepAllThreeCoordinatesThroughSlidesRedrawAndUndo) {
    TKepler1System s;
    Install(s);
    s.DrawType = DrawTypes::Map;
    s.CurAxis[1] = &s.Axis(DrawTypes::Map, 1);
    // Only x and y are on the axes; z is not drawn, yet the records must hold it.
    s.CurAxis[2] = &s.Axis(DrawTypes::Map, 2);
    s.Params[2] = 0.1L; // with drag z changes too
    s.SetScale();
    s.DrawAxes(true, &screen, &picture);
    struct Case {
        std::int32_t iterations;
        long double x, y, z;
    };
    const Case cases[] = {{0, 1, 0.3L, 1}, {25, 1, 0.3L, 1}, {10, 1.5L, -0.2L, 1.05L}};
    for (const Case& c : cases) {
        s.Iterations = c.iterations;
        s.X = {0, c.x, c.y, c.z};
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        const std::int32_t last = Store().Count() - 1;
        // Each point takes three 10-byte numbers after 15 leading bytes, and the start counts as a
        // point: 0, 25 and 10 iterations give 45, 795 and 345 bytes. The first z therefore lies at
        // 15 + 20 = 35.
        EXPECT_EQ(Store().StreamSize(last), 15 + 30 * (c.iterations + 1));
        EXPECT_EQ(GetExtended(Store().StreamMemory(last) + 35), c.z);
    }
    const QImage drawn = picture.Image().copy();
    const auto state = s.X;
    // Redraw has to repeat the picture from the records and leave this new start alone.
    s.X[1] = 2; // a start chosen since
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == drawn);
    EXPECT_EQ(s.X[1], 2);

    const std::string file = TempFile("kepler1.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    const std::vector<std::string> lines = ReadDrawingLines(file);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find(",P,0,1,0.3,1"), std::string::npos) << lines[0];
    EXPECT_NE(lines[2].find(",P,10,1.5,-0.2,1.05"), std::string::npos) << lines[2];
    const std::vector<unsigned char> third = Record(2);
    // Emptied so that the three records found below can only come from the file. The new system
    // keeps its constructed settings, so whatever the picture needs must be loaded as well.
    Store().Clear();
    TKepler1System t;
    Install(t);
    ASSERT_EQ(t.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 3);
    EXPECT_EQ(Record(2), third);
    EXPECT_TRUE(picture.Image() == drawn);

    // Undo: the last point of the record before, all three coordinates.
    s.X = state;
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    const std::vector<unsigned char> second = Record(1);
    // The last point fills the final 30 bytes: in a record of 795 bytes x, y and z start at 765,
    // 775 and 785.
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(s.X[i], GetExtended(second.data() + second.size() - 10 * (4 - i))) << i;
}

} // namespace
} // namespace tv
