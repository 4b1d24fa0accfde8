// The Henon-Heiles model: its settings as constructed, the energy, the equations as the Hamiltonian flow
// of that energy (and the energy change the non-conservative terms make), the energy level and the
// crossing of the section x1 = 0.
#include <cmath>
#include <fstream>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/HenonHl.h"

namespace tv {
namespace {

using testing::OdeTest;

// The model with the section drawing left out.
class THenonHeilesModel : public THenonHeilesSystem {
public:
    std::int16_t DrawPoincareMap(Canvas*, Canvas*) override { return 0; }
    std::int16_t RedrawPoincare(Canvas*, Canvas*) override { return 1; }
    std::int16_t ReplayPoincareEPS(TEPSFile&) override { return 1; }
};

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

    struct Axis {
        std::uint8_t drawType;
        int position;
        const char* name;
        int role;
        long double min, max;
        const long double* value;
        const long double* prev;
    };
    const Axis axes[] = {
        {DrawTypes::Traject, 1, "t", 0, 0, 20, &s.T, &s.TPrev},
        {DrawTypes::Traject, 2, "x1", 1, -1, 1, &s.X[1], &s.XPrev[1]},
        {DrawTypes::Traject, 3, "x2", 2, -1, 1, &s.X[2], &s.XPrev[2]},
        {DrawTypes::Traject, 4, "x3", 3, -1, 1, &s.X[3], &s.XPrev[3]},
        {DrawTypes::Traject, 5, "x4", 0, -1, 1, &s.X[4], &s.XPrev[4]},
        {DrawTypes::Map, 1, "x2", 1, -0.7L, 1, &s.X[2], &s.XPrev[2]},
        {DrawTypes::Map, 2, "x4", 2, -0.7L, 0.7L, &s.X[4], &s.XPrev[4]},
    };
    for (const Axis& e : axes)
        testing::ExpectAxis(s.Axis(e.drawType, e.position), e.name, e.role, e.min, e.max, e.value, e.prev);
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

} // namespace
} // namespace tv
