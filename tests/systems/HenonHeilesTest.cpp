// The Henon-Heiles model: its settings as constructed, the energy, the equations as the Hamiltonian flow
// of that energy (and the energy change the non-conservative terms make), the energy level and the
// crossing of the section x1 = 0.
#include <cmath>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/HenonHl.h"

namespace tv {
namespace {

using testing::OdeTest;

// The model with the section drawing left out.
class THenonHeilesModel : public THenonHeilesSystem {
public:
    std::int16_t PoincareStep() override { return 0; }
    std::int16_t DrawPoincareMap(Canvas*, Canvas*) override { return 0; }
    std::int16_t RedrawPoincare(Canvas*, Canvas*) override { return 1; }
    std::int16_t LoadPoincareSlide(const std::string&, Canvas*, Canvas*) override { return 0; }
    std::int16_t SavePoincareSlide(const std::string&, bool) override { return 0; }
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

} // namespace
} // namespace tv
