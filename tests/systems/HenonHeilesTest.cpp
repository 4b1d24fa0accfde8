// The Henon-Heiles model: its settings as constructed, the energy, the equations as the Hamiltonian flow
// of that energy (and the energy change the non-conservative terms make), the energy level and the
// crossing of the section x1 = 0.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <vector>

#include "BuiltInTestSupport.h"
#include "SectionTestSupport.h"
#include "core/OdeTestSupport.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/HenonHl.h"

namespace tv {
namespace {

using testing::OdeTest;

using THenonHeilesModel = THenonHeilesSystem;

using State = std::array<long double, 4>;

void Put(TSystem& s, const State& x) {
    for (std::size_t i = 0; i < 4; ++i)
        s.X[i + 1] = x[i];
}

void SetParams(TSystem& s, const std::vector<long double>& p) {
    for (std::size_t i = 0; i < p.size(); ++i)
        s.Params[i + 1] = p[i];
}

using HenonHeiles = OdeTest;

TEST_F(HenonHeiles, ConstructorSetsTheModelItsAxesAndCountingValues) {
    THenonHeilesModel s;
    EXPECT_EQ(s.Name, "");
    EXPECT_EQ(s.Dimension, 4);
    testing::ExpectEquations(s,
                             {" x1' = x3", " x2' = x4", " x3' = -p1*x1 - 2*p4*x1*x2",
                              " x4' = -p2*x2 + p3*x2^2 +", "p4*(-x1^2 + p5*x4 + p6*x2*x4)"},
                             {1, 1, 1, 1, 0, 0});
    EXPECT_EQ(s.DrawType, DrawTypes::Map);
    EXPECT_EQ(s.NAvailDrawTypes, 2);
    EXPECT_EQ(s.WindowDim, 2);

    testing::ExpectAxes(s, {
                               {DrawTypes::Traject, 1, "t", 0, 0, 20, &s.T, &s.TPrev},
                               {DrawTypes::Traject, 2, "x1", 1, -1, 1, &s.X[1], &s.XPrev[1]},
                               {DrawTypes::Traject, 3, "x2", 2, -1, 1, &s.X[2], &s.XPrev[2]},
                               {DrawTypes::Traject, 4, "x3", 3, -1, 1, &s.X[3], &s.XPrev[3]},
                               {DrawTypes::Traject, 5, "x4", 0, -1, 1, &s.X[4], &s.XPrev[4]},
                               {DrawTypes::Map, 1, "x2", 1, -0.7L, 1, &s.X[2], &s.XPrev[2]},
                               {DrawTypes::Map, 2, "x4", 2, -0.7L, 0.7L, &s.X[4], &s.XPrev[4]},
                           });
    EXPECT_EQ(s.Axis(DrawTypes::Traject, 6).Name, "");
    EXPECT_EQ(s.Axis(DrawTypes::Map, 3).Name, "");
    EXPECT_EQ(s.CurAxis[1], &s.Axis(DrawTypes::Map, 1));
    EXPECT_EQ(s.CurAxis[2], &s.Axis(DrawTypes::Map, 2));

    EXPECT_EQ(s.X[1], 0);
    EXPECT_EQ(s.X[2], 0.5L);
    EXPECT_EQ(s.X[3], 0);
    EXPECT_EQ(s.X[4], 0);
    EXPECT_EQ(s.T, 0);
    EXPECT_EQ(s.Method, RungeKutta4Method);
    EXPECT_EQ(s.Energy, 1.0L / 6);
    EXPECT_EQ(s.EnergyTolerance, 1e-6L);
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_EQ(s.IntegrFault, 1e-5L);
    EXPECT_EQ(s.Iterations, 100);
    EXPECT_EQ(s.TimeInterval, 10);
    EXPECT_EQ(s.Division, 200);
    EXPECT_EQ(s.SeparIterations, 1);
    EXPECT_EQ(s.SubHarmonic, 1);
}

TEST_F(HenonHeiles, EnergyOfStatesWorkedOutByHand) {
    THenonHeilesModel s;
    struct Case {
        std::vector<long double> params;
        State x;
        long double energy;
    };
    const Case cases[] = {
        {{1, 1, 1, 1}, {0.1L, 0.2L, 0.3L, 0.4L}, 0.14933333333333335L},
        {{0.5L, 2, 1.5L, -0.7L}, {-0.3L, 0.6L, 0.25L, -0.1L}, 0.27295L},
        // The saddles of the classical potential at x2 = 1 and at (±√3/2, -1/2) lie on H = 1/6.
        {{1, 1, 1, 1}, {0, 1, 0, 0}, 1.0L / 6},
        {{1, 1, 1, 1}, {std::sqrt(3.0L) / 2, -0.5L, 0, 0}, 1.0L / 6},
    };
    for (const Case& c : cases) {
        SetParams(s, c.params);
        Put(s, c.x);
        EXPECT_NEAR(s.GetEnergy(), c.energy, 1e-18L) << static_cast<double>(c.x[0]);
    }
}

// ∂H/∂x_i by central differences of GetEnergy: H is cubic, so they are exact up to rounding.
State Gradient(THenonHeilesModel& s, const State& x) {
    const long double h = 1e-6L;
    State g{};
    for (std::size_t i = 0; i < 4; ++i) {
        State a = x, b = x;
        a[i] += h;
        b[i] -= h;
        Put(s, a);
        const long double ha = s.GetEnergy();
        Put(s, b);
        g[i] = (ha - s.GetEnergy()) / (2 * h);
    }
    return g;
}

TEST_F(HenonHeiles, EquationsAreTheFlowOfTheEnergyUpToTheNonConservativeTerms) {
    THenonHeilesModel s;
    const std::vector<std::vector<long double>> parameterSets = {
        {1, 1, 1, 1, 0, 0},    {0.5L, 2, 1.5L, -0.7L, 0, 0},       {1, 1, 1, 0, 0.8L, -1.2L}, // conservative
        {1, 1, 1, 1, 0.3L, 0}, {0.5L, 2, 1.5L, -0.7L, 0.4L, 0.9L},                            // not
    };
    const State points[] = {
        {0.1L, 0.2L, 0.3L, 0.4L}, {-0.3L, 0.6L, 0.25L, -0.1L}, {0.45L, -0.2L, -0.5L, 0.15L}};
    for (const auto& p : parameterSets) {
        SetParams(s, p);
        for (const State& x : points) {
            SCOPED_TRACE(static_cast<double>(p[4]) + 10 * static_cast<double>(x[0]));
            long double dx[4];
            s.RightSide(x.data(), 0, dx);
            const State g = Gradient(s, x);
            // Hamilton's equations for the positions; the momenta's too once the extra force is taken off.
            const long double extra = p[3] * (p[4] * x[3] + p[5] * x[1] * x[3]);
            EXPECT_NEAR(dx[0], g[2], 1e-12L);
            EXPECT_NEAR(dx[1], g[3], 1e-12L);
            EXPECT_NEAR(dx[2], -g[0], 1e-12L);
            EXPECT_NEAR(dx[3] - extra, -g[1], 1e-12L);
            // So H changes at the rate x4 · P4·(P5·x4 + P6·x2·x4), zero for the conservative sets.
            const long double rate = g[0] * dx[0] + g[1] * dx[1] + g[2] * dx[2] + g[3] * dx[3];
            EXPECT_NEAR(rate, x[3] * extra, 1e-12L);
        }
    }
}

TEST_F(HenonHeiles, TrajectoryStaysOnItsEnergyLevel) {
    THenonHeilesModel s;
    s.SetEnergyLevel();
    s.DrawType = DrawTypes::Traject;
    s.CurAxis[1] = &s.Axis(DrawTypes::Traject, 3);
    s.CurAxis[2] = &s.Axis(DrawTypes::Traject, 5);
    s.TimeInterval = 100;
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_TRUE(ui.Messages.empty());
    // Colour, interval, step, start time, the start point x1..x4, then T and x1..x4 per step.
    const std::vector<unsigned char> r = Record(0);
    const std::size_t start = 4 + 3 * ExtendedSize, first = start + 4 * ExtendedSize, step = 5 * ExtendedSize;
    ASSERT_EQ((r.size() - first) % step, 0u);
    const std::size_t steps = (r.size() - first) / step;
    EXPECT_GE(steps, 10000u);
    long double spread = 0;
    for (std::size_t k = 0; k < steps; ++k) {
        const std::size_t at = first + k * step + ExtendedSize;
        for (std::size_t i = 0; i < 4; ++i)
            s.X[i + 1] = GetExtended(r.data() + at + i * ExtendedSize);
        spread = std::max(spread, std::fabs(s.GetEnergy() - 1.0L / 6));
    }
    // The fourth-order method at the step 0.01 over 100 time units.
    EXPECT_LT(spread, 1e-9L);
}

TEST_F(HenonHeiles, EnergyLevelSetsTheNonNegativeMomentumX3) {
    THenonHeilesModel s;
    struct Case {
        State x; // x3 is what the level replaces
        long double energy;
        long double x3;
        long double tolerance = 1e-18L;
    };
    const Case cases[] = {
        // The default start: 2/6 - 1/4 + (2/3)/8 = 1/6.
        {{0, 0.5L, 0, 0}, 1.0L / 6, 0.40824829046386301637L},
        {{0, 0, -0.3L, 0}, 0.125L, 0.5L},
        {{0, 0.1L, 0.9L, 0.2L}, 1.0L / 12, std::sqrt(1.0L / 6 - 0.01L - 0.04L + 2.0L / 3 * 0.001L)},
        {{0.2L, -0.1L, 0, 0.1L},
         0.05L,
         std::sqrt(0.1L - 0.04L - 0.01L - 0.01L + 2 * 0.04L * 0.1L - 2.0L / 3 * 0.001L)},
        // Exactly on the level with nothing left for x3, but for the rounding of 1/6 under the root.
        {{0, 1, 0.7L, 0}, 1.0L / 6, 0, 1e-9L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.energy));
        Put(s, c.x);
        s.Energy = c.energy;
        s.SetEnergyLevel();
        EXPECT_NEAR(s.X[3], c.x3, c.tolerance);
        EXPECT_GE(s.X[3], 0);
        EXPECT_NEAR(s.GetEnergy(), c.energy, 1e-18L);
        EXPECT_EQ(s.X[1], c.x[0]);
        EXPECT_EQ(s.X[2], c.x[1]);
        EXPECT_EQ(s.X[4], c.x[3]);
    }
}

TEST_F(HenonHeiles, UnreachableLevelIsAnInvalidOperationThatKeepsTheState) {
    THenonHeilesModel s;
    const State unreachable[] = {
        {0, 0, 0.25L, 1},       // the momentum alone exceeds the level
        {0, 0.5L, 0.25L, 0.6L}, // 1/3 - 1/4 - 0.36 + 1/12 < 0
        {0.9L, 0, 0.25L, 0},    // the x1 well is too deep
        {0, NAN, 0.25L, 0},     // not a number is no point of the level
    };
    for (const State& x : unreachable) {
        SCOPED_TRACE(static_cast<double>(x[3]));
        Put(s, x);
        EXPECT_THROW(s.SetEnergyLevel(), EInvalidOp);
        EXPECT_EQ(s.X[3], 0.25L);
    }
}

TEST_F(HenonHeiles, SectionPointIsWhereTheChordOfTheLastStepMeetsX1Zero) {
    THenonHeilesModel s;
    struct Case {
        State before, after;
        long double x2, x4;
    };
    const Case cases[] = {
        // Crossing upwards a quarter of the way: x1 goes -0.1 → 0.3.
        {{-0.1L, 0.2L, 0, 1}, {0.3L, 0.6L, 0, -1}, 0.3L, 0.5L},
        // Crossing downwards at the middle.
        {{0.05L, -0.4L, 0, 0.2L}, {-0.05L, 0.4L, 0, 0.6L}, 0, 0.4L},
        // Landing exactly on the section.
        {{0.2L, 0.1L, 0, 0.3L}, {0, 0.5L, 0, -0.2L}, 0.5L, -0.2L},
        // No change of x1 over the step: the current point.
        {{0, 0.1L, 0, 0.3L}, {0, 0.7L, 0, -0.2L}, 0.7L, -0.2L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x2));
        for (std::size_t i = 0; i < 4; ++i)
            s.StepStartX[i + 1] = c.before[i];
        Put(s, c.after);
        long double a = NAN, b = NAN;
        s.SectionPoint(a, b);
        EXPECT_NEAR(a, c.x2, 1e-18L);
        EXPECT_NEAR(b, c.x4, 1e-18L);
    }
}

// The section points of n crossings from the section start (x2, x4) on the level, with the crossing
// times interpolated as the points are.
struct Crossings {
    std::vector<long double> times;
    std::vector<long double> x3; // the sign tells the direction of the crossing
};

Crossings Cross(THenonHeilesModel& s, long double x2, long double x4, int n) {
    Put(s, {0, x2, 0, x4});
    s.SetEnergyLevel();
    s.T = 0;
    Crossings c;
    for (int k = 0; k < n; ++k) {
        EXPECT_EQ(s.PoincareStep(), 1);
        const long double share = s.X[1] / (s.X[1] - s.StepStartX[1]);
        c.times.push_back(s.T + (s.StepStartT - s.T) * share);
        c.x3.push_back(s.X[3]);
        EXPECT_TRUE(s.X[1] == 0 || s.X[1] * s.StepStartX[1] < 0);
    }
    return c;
}

TEST_F(HenonHeiles, CrossingsOfASmallOscillationComeEveryHalfPeriodInBothDirections) {
    // Near the bottom of the well x1 is a harmonic oscillation of frequency √P1: it crosses 0 every π
    // (the coupling to x2 shifts the frequency by about the energy).
    THenonHeilesModel s;
    s.Energy = 1e-4L;
    const Crossings c = Cross(s, 0, 0, 20);
    for (std::size_t k = 0; k < c.times.size(); ++k) {
        const long double before = k == 0 ? 0 : c.times[k - 1];
        EXPECT_NEAR(c.times[k] - before, std::acos(-1.0L), 1e-3L) << k;
        // Downwards first (the start moves upwards with x3 > 0), then alternating.
        EXPECT_EQ(c.x3[k] < 0, k % 2 == 0) << k;
    }
}

TEST_F(HenonHeiles, SectionPointsStayOnTheEnergyLevel) {
    THenonHeilesModel s;
    for (const auto& start : {std::array<long double, 2>{0.5L, 0}, {0.1L, 0.3L}, {-0.2L, -0.1L}}) {
        Put(s, {0, start[0], 0, start[1]});
        s.SetEnergyLevel();
        long double spread = 0;
        for (int k = 0; k < 100; ++k) {
            ASSERT_EQ(s.PoincareStep(), 1);
            spread = std::max(spread, std::fabs(s.GetEnergy() - 1.0L / 6));
        }
        EXPECT_LT(spread, 1e-9L) << static_cast<double>(start[0]);
    }
}

TEST_F(HenonHeiles, EscStopsASearchThatNeverCrossesAgain) {
    // Without the x1 force the start drifts away along x1 for ever.
    THenonHeilesModel s;
    s.Params[1] = 0;
    s.Params[4] = 0;
    Put(s, {0, 0.5L, 0, 0});
    s.SetEnergyLevel();
    PumpEveryStep();
    testing::TPostedCall press([] { StopDrawingFlag = true; });
    press.Post();
    EXPECT_THROW(s.PoincareStep(), EStopDrawing);
    EXPECT_LE(s.T, 2 * s.TimeStep + 1e-18L);
    EXPECT_FALSE(StopDrawingFlag);
}

TEST_F(HenonHeiles, CountingDialogTakesTheLevelAndRefusesWhatCanNotBeDrawn) {
    THenonHeilesModel s;
    Install(s);
    forms.CountParam.AnswerOk({{0, "-0.125"}, {1, "-300"}, {2, "0"}}); // step 0: refused
    forms.CountParam.AnswerOk({{2, "-0.02"}});
    s.EditCountParams();
    EXPECT_EQ(ui.Beeps, 1);
    ASSERT_EQ(forms.CountParam.Shown.size(), 3u);
    const char* rows[] = {"Energy", "Number of dots", "Initial time step"};
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(forms.CountParam.Shown[i].Name, rows[i]);
    EXPECT_EQ(s.Energy, 0.125L);
    EXPECT_EQ(s.Iterations, 300);
    EXPECT_EQ(s.TimeStep, -0.02L);

    s.SeparatricesClick();
    forms.CountParam.AnswerOk({{2, "0"}, {4, "0"}});
    forms.CountParam.AnswerOk({{0, "0.1"}, {2, "50"}, {4, "2"}});
    s.EditCountParams();
    EXPECT_EQ(ui.Beeps, 2);
    ASSERT_EQ(forms.CountParam.Shown.size(), 5u);
    EXPECT_EQ(forms.CountParam.Shown[2].Name, "Number of partition subintervals");
    EXPECT_EQ(s.Energy, 0.1L);
    EXPECT_EQ(s.Division, 50);
    EXPECT_EQ(s.SubHarmonic, 2);

    s.DrawType = DrawTypes::Traject;
    forms.CountParam.AnswerOk({{0, "7"}});
    s.EditCountParams();
    EXPECT_EQ(s.TimeInterval, 7);
    EXPECT_EQ(forms.CountParam.Shown.size(), 2u);
}

TEST_F(HenonHeiles, CountSectionKeepsTheLevelAndSkipsBadValues) {
    THenonHeilesModel s;
    s.Energy = 0.0625L;
    s.Iterations = 33;
    const std::string file = TempFile("count.ini");
    ASSERT_EQ(SaveSlideFile(file, false, [&] { s.WriteCountParams(); }), 1);
    THenonHeilesModel t;
    t.ReadCountParams(file);
    EXPECT_EQ(t.Energy, 0.0625L);
    EXPECT_EQ(t.Iterations, 33);
    EXPECT_EQ(t.TimeStep, 0.01L);

    const std::string bad = TempFile("bad.ini");
    {
        std::ofstream out(bad, std::ios::binary);
        out << "[Count]\r\nTimeStep=0\r\nDivision=0\r\nSubHarmonic=0\r\nEnergy=abc\r\n\r\n";
    }
    t.ReadCountParams(bad);
    EXPECT_EQ(t.Energy, 0.0625L);
    EXPECT_EQ(t.TimeStep, 0.01L);
    EXPECT_EQ(t.Division, 200);
    EXPECT_EQ(t.SubHarmonic, 1);
}

// ---- The section drawing ----

class HenonHeilesMap : public testing::SectionMapTest<THenonHeilesModel> {
protected:
    std::vector<std::string> SavedLines() {
        const std::string file = TempFile("lines.ini");
        EXPECT_EQ(s.SaveSlide(file, false), 1);
        return ReadDrawingLines(file);
    }
};

TEST_F(HenonHeilesMap, DefaultDrawingStartsOnTheLevelAndStoresEveryCrossing) {
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_TRUE(ui.NothingShown());
    ASSERT_EQ(Store().Count(), 1);
    const std::vector<unsigned char> r = Record(0);
    ASSERT_EQ(r.size(), 65u + 100 * 100);
    EXPECT_EQ(r[14], 'P');
    const long double start[] = {0, 0.5L, 0.40824829046386301637L, 0, 0};
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(GetExtended(r.data() + 15 + 10 * i), start[i], 1e-18L) << i;
    // Every entry brackets a crossing of x1 = 0 and lies on the level.
    for (std::size_t k = 0; k < 100; ++k) {
        const unsigned char* e = r.data() + 65 + 100 * k;
        const long double before = GetExtended(e), after = GetExtended(e + 50);
        EXPECT_TRUE(after == 0 || before * after < 0) << k;
        for (int i = 1; i <= 4; ++i)
            s.X[i] = GetExtended(e + 50 + 10 * (i - 1));
        EXPECT_NEAR(s.GetEnergy(), 1.0L / 6, 1e-9L) << k;
    }
}

TEST_F(HenonHeilesMap, UnreachableStartStoresNothing) {
    s.X[2] = 0.5L;
    s.X[4] = 0.6L;
    EXPECT_THROW(s.Draw(&screen, &picture), EInvalidOp);
    EXPECT_EQ(Store().Count(), 0);
    EXPECT_TRUE(s.StartNewSeparatrix);
}

TEST_F(HenonHeilesMap, DriftOfAConservedEnergyIsReportedOnlyWhenItRises) {
    // P4 = 0 leaves two uncoupled oscillators; Euler's method gains energy on them.
    s.Params[4] = 0;
    s.Method = EulerMethod;
    s.TimeStep = 0.001L;
    try {
        s.Draw(&screen, &picture);
        ADD_FAILURE() << "no deviation reported";
    } catch (const Exception& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind(SEnergyDeviation, 0), 0u) << text;
        EXPECT_NE(text.find("\r\nE="), std::string::npos);
        EXPECT_NE(text.find("\r\nd="), std::string::npos);
    }
    // The drawing is complete nevertheless.
    EXPECT_EQ(Size(0), 65u + 100 * 100);
    EXPECT_NEAR(s.GetEnergy() - s.Energy, 0.05L, 0.01L);
    // Below the level is no rise: a drawing that continues beneath a raised level says nothing.
    s.Method = RungeKutta4Method;
    s.Energy = 0.3L;
    EXPECT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().Count(), 2);
}

TEST_F(HenonHeilesMap, OverflowEndsTheDrawingAtThePreviousPoint) {
    // Euler at 0.01 from the default start escapes over the saddle and blows up.
    s.Method = EulerMethod;
    s.Energy = 0.2L;
    s.Iterations = 100000;
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], EOverflow().what());
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(s.X[i], s.XPrev[i]);
    EXPECT_TRUE(std::isfinite(s.X[2]));
    EXPECT_EQ((Size(0) - 65) % 100, 0u);
}

TEST_F(HenonHeilesMap, RecordsAndLinesOfEveryKind) {
    struct Case {
        bool separatrices;
        bool fresh;
        std::int32_t division, passes, iterations;
        std::size_t size;
        const char* line; // the line's fields after colour and step
    };
    const Case cases[] = {
        {false, true, 0, 0, 7, 65 + 700, "P,7,0.5,0"},
        {false, false, 0, 0, 3, 15 + 300, "Q,3,"},
        {false, false, 0, 0, 0, 15, "Q,0,0,0"},
        {true, true, 2, 0, 0, 63, "S,2,0,1,"},
        {true, true, 1, 3, 0, 63 + 20 * 3, "S,1,3,1,"},
        {true, false, 1, 2, 0, 23 + 20 * 3, "C,1,2,1"},
        {true, true, 200, 1, 0, 63 + 20 * 200, "S,200,1,1,"},
        {true, false, 200, 2, 0, 23 + 20 * 200 * 3, "C,200,2,1"},
        {true, true, 2, 2, 0, 63 + 20 * 2 * 2, "S,2,2,1,"},
    };
    for (const Case& c : cases) {
        Separatrices(c.separatrices);
        s.StartNewSeparatrix = c.fresh;
        s.Division = c.division > 0 ? c.division : s.Division;
        s.SeparIterations = c.passes;
        s.Iterations = c.iterations;
        if (c.fresh) {
            s.X[2] = 0.5L;
            s.X[4] = 0;
        }
        ASSERT_EQ(s.Draw(&screen, &picture), 1) << c.line;
        EXPECT_EQ(Size(Store().Count() - 1), c.size) << c.line;
    }
    const std::vector<std::string> lines = SavedLines();
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const std::string fields = lines[k].substr(lines[k].find(',', lines[k].find(',') + 1) + 1);
        EXPECT_EQ(fields.rfind(cases[k].line, 0), 0u) << lines[k];
    }
}

TEST_F(HenonHeilesMap, CutPassCountsAsTheNearestWholeNumber) {
    Separatrices(true);
    s.Division = 10;
    s.SeparIterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::size_t whole = Size(0);
    ASSERT_EQ(whole, 63u + 20 * 10 * 2);
    struct Case {
        std::size_t cut; // points left out of the last pass
        const char* passes;
    };
    for (const Case& c : {Case{3, ",2,"}, Case{6, ",1,"}, Case{10, ",1,"}}) {
        Store().SetStreamSize(0, static_cast<std::int32_t>(whole - 20 * c.cut));
        const std::vector<std::string> lines = SavedLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(std::string("S,10") + c.passes), std::string::npos) << lines[0];
        // Only whole passes can be continued: a new separatrix starts instead.
        s.StartNewSeparatrix = false;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_EQ(Record(1)[14], c.cut == 10 ? 'C' : 'S');
        Store().DeleteLast();
        Store().SetStreamSize(0, static_cast<std::int32_t>(whole));
    }
}

TEST_F(HenonHeilesMap, ContinuationAfterPointsStartsANewSeparatrix) {
    s.Iterations = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Separatrices(true);
    s.Division = 4;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Record(1)[14], 'S');
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Record(2)[14], 'C');
    // The continuation starts from the last points of the separatrix before.
    const std::vector<unsigned char> before = Record(1), after = Record(2);
    EXPECT_TRUE(std::equal(before.end() - 80, before.end(), after.begin() + 23));
}

TEST_F(HenonHeilesMap, RedrawAndUndoGiveThePictureAndTheStateBack) {
    GraphSettings.DrawColor = clRed;
    s.Iterations = 40;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage first = picture.Image().copy();
    const auto state = s.X;
    const long double t = s.T;
    Separatrices(true);
    GraphSettings.DrawColor = clGreen;
    s.Division = 30;
    s.StartNewSeparatrix = true;
    s.X[2] = 0.1L;
    s.X[4] = 0.1L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage both = picture.Image().copy();
    // A replay leaves a start point chosen since alone.
    s.X[2] = 0.3L;
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == both);
    EXPECT_EQ(s.X[2], 0.3L);

    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == first);
    EXPECT_FALSE(mainItems[1].Checked());
    EXPECT_EQ(s.X, state);
    EXPECT_EQ(s.T, t);
    // Draw continues exactly where the first drawing ended: 40 + 10 points are 50 points.
    s.Iterations = 10;
    GraphSettings.DrawColor = clRed;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    THenonHeilesModel once;
    once.Iterations = 50;
    once.StartNewSeparatrix = true;
    const std::vector<unsigned char> continued = Record(1);
    Store().Clear();
    ASSERT_EQ(once.Draw(nullptr, nullptr), 1);
    const std::vector<unsigned char> whole = Record(0);
    // Each drawing counts its time from 0; the states are the same.
    ASSERT_EQ(continued.size(), 15u + 1000);
    for (std::size_t k = 0; k < 10; ++k)
        for (const std::size_t part : {0u, 50u})
            EXPECT_TRUE(std::equal(continued.begin() + 15 + 100 * k + part,
                                   continued.begin() + 55 + 100 * k + part,
                                   whole.end() - 1000 + 100 * k + part))
                << k;
}

TEST_F(HenonHeilesMap, SlidesRebuildTheirDrawingsAndSkipAContinuationAfterPoints) {
    s.Iterations = 20;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Separatrices(true);
    s.Division = 8;
    s.SeparIterations = 2;
    s.StartNewSeparatrix = true;
    s.X[2] = 0.2L;
    s.X[4] = 0.05L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage drawn = picture.Image().copy();
    const std::vector<std::vector<unsigned char>> records = {Record(0), Record(1), Record(2)};
    const std::string file = TempFile("slide.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);

    THenonHeilesModel t;
    Install(t);
    Store().Clear();
    ASSERT_EQ(t.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 3);
    // The level comes back with 15 digits: the same drawings, to that precision.
    for (std::int32_t k = 0; k < 3; ++k) {
        const std::vector<unsigned char>& r = records[static_cast<std::size_t>(k)];
        const std::vector<unsigned char> back = Record(k);
        ASSERT_EQ(back.size(), r.size()) << k;
        EXPECT_EQ(back[14], r[14]);
        for (std::size_t at = r[14] == 'P' ? 15 : 23; at + 10 <= r.size(); at += 10)
            EXPECT_NEAR(GetExtended(back.data() + at), GetExtended(r.data() + at), 1e-9L) << k << " " << at;
    }
    EXPECT_TRUE(picture.Image() == drawn);

    // A continuation first, or right after points, is left out; the next one is read.
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find("D1=");
    const std::size_t end = text.find("\r\n", at);
    const std::string first = text.substr(at, end - at);
    const std::string cont =
        text.substr(text.find("D3="), text.find("\r\n", text.find("D3=")) - text.find("D3="));
    std::string lines = "D1=" + cont.substr(3) + "\r\n" + first.substr(0, 1) + "2" + first.substr(2) +
                        "\r\nD3=" + cont.substr(3) + "\r\nD4=" + cont.substr(3) + "\r\n";
    text = text.substr(0, at) + lines;
    std::ofstream(file, std::ios::binary) << text;
    Store().Clear();
    ASSERT_EQ(t.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 2);
    EXPECT_EQ(Record(0)[14], 'P');
    EXPECT_EQ(Record(1)[14], 'S'); // after points, the continuation starts anew
}

} // namespace
} // namespace tv
