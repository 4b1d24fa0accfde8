// The heavy rigid body: its settings as constructed, the conserved quantities of its equations, the
// Andoyer variables and the way back from a section point to a state, the root search for G and the
// crossings of the section g = π/2.
#include <cmath>
#include <numbers>
#include <vector>

#include "BuiltInTestSupport.h"
#include "SectionTestSupport.h"
#include "core/OdeTestSupport.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/RigidSys.h"

namespace tv {
namespace {

using testing::OdeTest;
// Angles here are long double throughout because many comparisons allow only 1e-15 to 1e-18, which
// a double π, off by about 1e-16, would spoil.
constexpr long double Pi = std::numbers::pi_v<long double>;

using TRigidBodyModel = TRigidBodySystem;

using A = TRigidBodySystem;
using RigidBody = OdeTest;

// a and b are the first indices of two triples in the 1-based X: 1 starts M (x1..x3) and 4 starts
// γ (x4..x6). Dot3(s, 1, 4) is x1·x4 + x2·x5 + x3·x6.
long double Dot3(const TSystem& s, int a, int b) {
    return s.X[a] * s.X[b] + s.X[a + 1] * s.X[b + 1] + s.X[a + 2] * s.X[b + 2];
}
long double AreaOf(const TSystem& s) {
    return Dot3(s, 1, 4);
}
// The squared length, not the length; the section starts give γ the length 1, so both agree there.
long double GammaSquare(const TSystem& s) {
    return Dot3(s, 4, 4);
}

TEST_F(RigidBody, ConstructorSetsTheModelItsAxesAndCountingValues) {
    TRigidBodyModel s;
    EXPECT_EQ(s.Dimension, 6);
    testing::ExpectEquations(s,
                             {" M' = [M,AM] - Mu*[r,gamma]", " gamma' = [gamma,AM]", "", "M = (x1, x2, x3)",
                              "gamma = (x4, x5, x6)", "    || p1   0   0 ||", "A = ||  0  p2   0 ||",
                              "    ||  0   0  p3 ||", "r = (p4, p5, p6)", "Mu = p7"},
                             {0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L});
    EXPECT_EQ(s.DrawType, DrawTypes::Map);
    EXPECT_EQ(s.NAvailDrawTypes, 2);
    EXPECT_EQ(s.WindowDim, 2);
    // The map axes point into Andoyer and PrevPlotAndoyer, not into X, so a section drawing shows
    // whatever the conversion from the state last put there.
    testing::ExpectAxes(
        s, {
               {DrawTypes::Traject, 1, "t", 0, 0, 20, &s.T, &s.TPrev},
               {DrawTypes::Traject, 2, "x1", 1, -1, 1, &s.X[1], &s.XPrev[1]},
               {DrawTypes::Traject, 3, "x2", 2, -1, 1, &s.X[2], &s.XPrev[2]},
               {DrawTypes::Traject, 4, "x3", 3, -1, 1, &s.X[3], &s.XPrev[3]},
               {DrawTypes::Traject, 5, "x4", 0, -1, 1, &s.X[4], &s.XPrev[4]},
               {DrawTypes::Traject, 6, "x5", 0, -1, 1, &s.X[5], &s.XPrev[5]},
               {DrawTypes::Traject, 7, "x6", 0, -1, 1, &s.X[6], &s.XPrev[6]},
               {DrawTypes::Map, 1, "l", 1, -Pi, Pi, &s.Andoyer[A::Al], &s.PrevPlotAndoyer[A::Al]},
               {DrawTypes::Map, 2, "L/G", 2, -1, 1, &s.Andoyer[A::ALG], &s.PrevPlotAndoyer[A::ALG]},
           });
    // Addresses are compared: the current axes must be the very objects of the Map draw type, not
    // equal copies.
    EXPECT_EQ(s.CurAxis[1], &s.Axis(DrawTypes::Map, 1));
    EXPECT_EQ(s.CurAxis[2], &s.Axis(DrawTypes::Map, 2));
    // γ is zero here, so M·γ = 0 and not the AreaIntegral of 5 checked below. The constructed X is
    // therefore not on the levels; StateFromSection has to run before anything that relies on
    // them.
    const long double x[] = {10, 5, 15, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(s.X[i + 1], x[i]);
    EXPECT_EQ(s.Method, RungeKutta4Method);
    EXPECT_EQ(s.Energy, 50);
    EXPECT_EQ(s.AreaIntegral, 5);
    EXPECT_EQ(s.EnergyTolerance, 1e-6L);
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_EQ(s.IntegrFault, 1e-5L);
    EXPECT_EQ(s.Iterations, 100);
    EXPECT_EQ(s.TimeInterval, 10);
    EXPECT_EQ(s.Division, 200);
    EXPECT_EQ(s.Andoyer[A::Al], 0);
    EXPECT_EQ(s.Andoyer[A::ALG], 0);
}

// ∂f/∂x_i by central differences; energy, area and |γ|² are quadratic, so exact up to rounding.
using Quantity = long double (*)(TRigidBodyModel&);

// For each quantity Q the test sums ∂Q/∂x_i · dx_i, which is dQ/dt along the flow by the chain
// rule, and expects 0. No integration is involved, so a failure points at RightSide or GetEnergy
// and not at the step method.
TEST_F(RigidBody, EquationsConserveEnergyAreaAndTheLengthOfGamma) {
    TRigidBodyModel s;
    const std::vector<std::vector<long double>> parameterSets = {{0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L},
                                                                 {0.2L, 0.7L, 1.3L, -0.4L, 0.9L, 0.6L, 2.5L},
                                                                 {1, 1, 1, 0, 0, 1, -1}};
    // The length of γ is deliberately not 1 in every point: the second has γ² = 0.01 + 0.49 + 0.04
    // = 0.54. The three rates must vanish at any state, not only on the levels that a section
    // start produces.
    const std::array<long double, 6> points[] = {
        {10, 5, 15, 0.6L, 0, 0.8L}, {-1.5L, 2, 0.3L, 0.1L, -0.7L, 0.2L}, {0.4L, -3, 7, -0.9L, 0.3L, 0.5L}};
    const Quantity quantities[] = {[](TRigidBodyModel& m) { return m.GetEnergy(); },
                                   [](TRigidBodyModel& m) { return AreaOf(m); },
                                   [](TRigidBodyModel& m) { return GammaSquare(m); }};
    for (const auto& p : parameterSets) {
        for (std::size_t i = 0; i < p.size(); ++i)
            s.Params[i + 1] = p[i];
        for (const auto& x : points) {
            long double dx[6];
            // RightSide reads and fills 0-based arrays, while X and Params count from 1; hence the
            // i + 1 on one side only.
            s.RightSide(x.data(), 0, dx);
            for (const Quantity q : quantities) {
                long double rate = 0;
                const long double h = 1e-5L;
                for (std::size_t i = 0; i < 6; ++i) {
                    // All six coordinates are restored for each i, because the previous pass left
                    // its own coordinate at x − h.
                    for (std::size_t k = 0; k < 6; ++k)
                        s.X[k + 1] = x[k];
                    s.X[i + 1] = x[i] + h;
                    const long double up = q(s);
                    s.X[i + 1] = x[i] - h;
                    // q(s) here is the value at x − h, since X was changed after up was taken. For
                    // x² the quotient is ((x + h)² − (x − h)²) / 2h = 2x, with no error term in h.
                    rate += (up - q(s)) / (2 * h) * dx[i];
                }
                EXPECT_NEAR(rate, 0, 1e-9L) << static_cast<double>(p[6]) << " " << static_cast<double>(x[0]);
            }
        }
    }
}

// With the default levels 50 and 5 and the start l = 0, L/G = 0, StateFromSection has to find the
// G whose state has that energy. The three terms at G ≈ 17.2989 are 49.8754 + 0.0957 + 0.0289 =
// 50.
TEST_F(RigidBody, DefaultSectionStartIsTheRootOfTheEnergyOnTheLevel) {
    TRigidBodyModel s;
    s.StateFromSection();
    const long double g = s.Andoyer[A::AG];
    EXPECT_NEAR(g, 17.2989071224L, 1e-9L);
    // G²/6 + 0.1·√(1 − 25/G²) + 0.5/G = 50 at l = 0, L/G = 0.
    EXPECT_NEAR(g * g / 6 + 0.1L * std::sqrt(1 - 25 / (g * g)) + 0.5L / g, 50, 1e-15L);
    // At l = 0 and L/G = 0 the momentum lies along axis 2. γ has the part 5/G ≈ 0.289 along it,
    // which gives M·γ = 5, and the rest of its unit length along axis 1.
    const long double expected[] = {0, g, 0, std::sqrt(1 - (5 / g) * (5 / g)), 5 / g, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_NEAR(s.X[i + 1], expected[i], 1e-16L) << i;
    EXPECT_EQ(s.Andoyer[A::Ag], Pi / 2);
    EXPECT_EQ(s.Andoyer[A::AH], 5);
    // RootFunction takes only G; the other variables come from the system as StateFromSection left
    // them.
    EXPECT_NEAR(s.RootFunction(g), 0, 1e-15L);
}

// A round trip: (l, L/G) and the two levels give a state, and CalcAndoyerVariables must return the
// same variables from that state.
TEST_F(RigidBody, EverySectionStartLiesOnBothLevelsAndGivesItsAndoyerVariablesBack) {
    TRigidBodyModel s;
    struct Case {
        std::vector<long double> params;
        long double energy, area, l, lg;
    };
    // The l values reach all four quadrants (0.3, 2.9, −2.5, −1.0) and L/G takes both signs, so an
    // arctangent without quadrant handling would fail. One area level is negative, and the second
    // parameter set has three nonzero components of r.
    const Case cases[] = {
        {{0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L}, 50, 5, 0.3L, 0.2L},
        {{0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L}, 50, 5, -2.5L, -0.6L},
        {{0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L}, 50, 5, 2.9L, 0.9L},
        {{0.5L, 1.0L / 3, 1, 1, 1, 0, 0.1L}, 20, -3, 1.2L, -0.3L},
        {{0.2L, 0.7L, 1.3L, -0.4L, 0.9L, 0.6L, 2.5L}, 30, 2, -1.0L, 0.5L},
        {{0.2L, 0.7L, 1.3L, -0.4L, 0.9L, 0.6L, 2.5L}, 30, 2, 0.7L, -0.75L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.l));
        for (std::size_t i = 0; i < c.params.size(); ++i)
            s.Params[i + 1] = c.params[i];
        s.Energy = c.energy;
        s.AreaIntegral = c.area;
        // Clearing removes the G, g and H of the case before, so they have to be computed anew
        // from l and L/G.
        s.Andoyer = {};
        s.Andoyer[A::Al] = c.l;
        s.Andoyer[A::ALG] = c.lg;
        s.StateFromSection();
        EXPECT_NEAR(AreaOf(s), c.area, 1e-15L);
        EXPECT_NEAR(GammaSquare(s), 1, 1e-17L);
        EXPECT_NEAR(s.GetEnergy(), c.energy, 1e-12L);
        // A separate zeroed target keeps the start variables in s.Andoyer intact for the
        // comparison of G.
        TRigidBodySystem::TAndoyer back{};
        s.CalcAndoyerVariables(back);
        EXPECT_NEAR(back[A::Al], c.l, 1e-15L);
        EXPECT_NEAR(back[A::ALG], c.lg, 1e-17L);
        EXPECT_NEAR(back[A::AG], s.Andoyer[A::AG], 1e-15L);
        EXPECT_EQ(back[A::AH], c.area);
    }
}

TEST_F(RigidBody, AndoyerAnglesFollowAStateTurnedAboutItsMomentum) {
    // γ turned by g about M from the section state: cos g and the sign of sin g come back in all four
    // quadrants, and l away from the axes.
    TRigidBodyModel s;
    s.Andoyer[A::Al] = 0.8L;
    s.Andoyer[A::ALG] = 0.4L;
    s.StateFromSection();
    // H, lambda and l repeat the area level and the start set above; only G is taken from the
    // system.
    const long double G = s.Andoyer[A::AG], H = 5, lambda = 0.4L, l = 0.8L;
    // j is the part of the unit momentum across axis 3, √(1 − 0.16) ≈ 0.917, and i is the length
    // of γ's part perpendicular to M.
    const long double j = std::sqrt(1 - lambda * lambda), i = std::sqrt(1 - (H / G) * (H / G));
    // 0.3 and 1.4 lie in the first quadrant, 2.2 in the second, 3.5 and 4.4 in the third, 6.0 in
    // the fourth. The last must come back as 6.0 and not as 6.0 − 2π, so g counts from 0 to 2π,
    // unlike l.
    for (const long double g : {0.3L, 1.4L, 2.2L, 3.5L, 4.4L, 6.0L}) {
        // eb, ea and m are orthonormal, with m along M. At g = π/2 only the ea part remains beside
        // H/G·m, which is the form of a section start.
        const long double eb[3] = {lambda * std::sin(l), lambda * std::cos(l), -j};
        const long double ea[3] = {std::cos(l), -std::sin(l), 0};
        const long double m[3] = {j * std::sin(l), j * std::cos(l), lambda};
        // Only γ is replaced. M stays as it was, and M·γ stays H because eb and ea are
        // perpendicular to M, so the AreaIntegral still fits the state.
        for (int k = 0; k < 3; ++k)
            s.X[k + 4] = H / G * m[k] + i * (std::cos(g) * eb[k] + std::sin(g) * ea[k]);
        TRigidBodySystem::TAndoyer a{};
        s.CalcAndoyerVariables(a);
        EXPECT_NEAR(a[A::Ag], g, 1e-15L);
        EXPECT_NEAR(a[A::Al], l, 1e-17L);
    }
}

// CalcAndoyerVariables leaves an angle alone in these special states, so its target must already
// hold a meaningful value: the caller's old angle survives.
TEST_F(RigidBody, UndeterminedAnglesKeepTheirValues) {
    TRigidBodyModel s;
    struct Case {
        std::array<long double, 6> x;
        bool lKept, gKept;
    };
    const Case cases[] = {
        {{0, 3, 4, 0.6L, 0.8L, 0}, true, false},  // x1 = 0
        {{3, 0, 4, 0.8L, 0.6L, 0}, true, false},  // x2 = 0
        {{3, 4, 0, 0.8L, -0.6L, 0}, false, true}, // cos g = 0 exactly: L·H/G² = x6 = 0
    };
    for (const Case& c : cases) {
        for (std::size_t k = 0; k < 6; ++k)
            s.X[k + 1] = c.x[k];
        // The level has to match the hand-made state. In the first case it is 3·0.8 = 2.4, in the
        // third 3·0.8 − 4·0.6 = 0.
        s.AreaIntegral = AreaOf(s);
        TRigidBodySystem::TAndoyer a{};
        // 7 and 9 are markers above 2π, so no computed angle can equal them; finding one
        // afterwards proves that the entry was not written.
        a[A::Al] = 7;
        a[A::Ag] = 9;
        s.CalcAndoyerVariables(a);
        EXPECT_EQ(a[A::Al] == 7, c.lKept);
        EXPECT_EQ(a[A::Ag] == 9, c.gKept);
    }
}

TEST_F(RigidBody, RootSearchOfAnUnreachableLevelGivesUp) {
    TRigidBodyModel s;
    // With M·γ = 5 and a unit γ, |M| is at least 5, so the kinetic part is at least ½·(1/3)·25 ≈
    // 4.17. The weight can take off no more than 0.1·√2 ≈ 0.14, which leaves every state well
    // above 0.
    s.Energy = 0; // below every state with M·γ = 5
    try {
        s.StateFromSection();
        // Reached only if no exception came; without it, a search that returned some value would
        // pass unnoticed.
        FAIL();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can't calculate root with 500 iterations");
    }
    // The derivative is that of the function.
    s.Energy = 50;
    s.Andoyer[A::AH] = 5;
    // Every g exceeds H = 5, because the function contains √(1 − H²/G²); at 6 the radicand is 1 −
    // 25/36 ≈ 0.31. The derivative is compared with a central difference, which limits the
    // tolerance.
    for (const long double g : {6.0L, 12.0L, 17.3L, 40.0L}) {
        const long double h = 1e-6L;
        EXPECT_NEAR(s.RootDerivative(g), (s.RootFunction(g + h) - s.RootFunction(g - h)) / (2 * h), 1e-7L);
    }
}

TEST_F(RigidBody, WrapMovesLByOneTurnOnlyOnTheMap) {
    TRigidBodyModel s;
    struct Case {
        long double l, wrapped;
        bool moved;
    };
    // Both ends, π and −π, count as inside and stay. 3.5 becomes about −2.78, while 10 becomes
    // about 3.72, still above π: one call takes off one turn and does not repeat until l is in
    // range.
    const Case cases[] = {
        {0.5L, 0.5L, false},          {Pi, Pi, false},        {-Pi, -Pi, false}, {3.5L, 3.5L - 2 * Pi, true},
        {-3.5L, 2 * Pi - 3.5L, true}, {10, 10 - 2 * Pi, true}};
    for (const Case& c : cases) {
        s.Andoyer[A::Al] = c.l;
        EXPECT_EQ(s.WrapPoint(), c.moved);
        EXPECT_NEAR(s.Andoyer[A::Al], c.wrapped, 1e-18L);
    }
    // For trajectories l is not folded, so 4 stays although it exceeds π.
    s.DrawType = DrawTypes::Traject;
    s.Andoyer[A::Al] = 4;
    EXPECT_FALSE(s.WrapPoint());
    EXPECT_EQ(s.Andoyer[A::Al], 4);
}

TEST_F(RigidBody, SectionPointInterpolatesToHalfPiAcrossTheSeam) {
    TRigidBodyModel s;
    struct Case {
        long double l0, g0, lg0, l, g, lg;
        long double at, lgAt, lAfter;
    };
    const Case cases[] = {
        // A quarter of the way: g from π/2 − 0.1 to π/2 + 0.3.
        {0.2L, Pi / 2 - 0.1L, 0.1L, 0.6L, Pi / 2 + 0.3L, 0.5L, 0.3L, 0.2L, 0.6L},
        // Falling g, at the middle.
        {-1, Pi / 2 + 0.2L, -0.4L, -0.6L, Pi / 2 - 0.2L, 0, -0.8L, -0.2L, -0.6L},
        // Over the seam from 3.0 to −3.1: the current l moves to 2π − 3.1 first.
        {3, Pi / 2 - 0.1L, 0, -3.1L, Pi / 2 + 0.1L, 0, (3 + 2 * Pi - 3.1L) / 2, 0, 2 * Pi - 3.1L},
        // And back from −3.0 to 3.1.
        {-3, Pi / 2 - 0.1L, 0, 3.1L, Pi / 2 + 0.1L, 0, (-3 + 3.1L - 2 * Pi) / 2, 0, 3.1L - 2 * Pi},
    };
    for (const Case& c : cases) {
        s.PrevStepAndoyer[A::Al] = c.l0;
        s.PrevStepAndoyer[A::Ag] = c.g0;
        s.PrevStepAndoyer[A::ALG] = c.lg0;
        s.Andoyer[A::Al] = c.l;
        s.Andoyer[A::Ag] = c.g;
        s.Andoyer[A::ALG] = c.lg;
        // NAN makes a comparison fail if SectionPoint leaves an output unset.
        long double a = NAN, b = NAN;
        s.SectionPoint(a, b);
        EXPECT_NEAR(a, c.at, 1e-17L);
        EXPECT_NEAR(b, c.lgAt, 1e-17L);
        // The call also changes the system: after a seam crossing the current l stays shifted by a
        // turn and may lie outside ±π, so a caller that needs it in range must wrap it.
        EXPECT_NEAR(s.Andoyer[A::Al], c.lAfter, 1e-17L);
    }
}

// The crossing times of n section points from the section start (l, L/G), each interpolated linearly.
std::vector<long double> CrossingTimes(TRigidBodyModel& s, int n) {
    // The start itself has g = π/2 but is not recorded; the first time belongs to the first
    // crossing after it.
    s.StateFromSection();
    s.T = 0;
    std::vector<long double> times;
    for (int k = 0; k < n; ++k) {
        // EXPECT rather than ASSERT, because a fatal assertion returns without a value and cannot
        // stand in a function that returns a vector.
        EXPECT_EQ(s.PoincareStep(), 1);
        const long double g0 = s.PrevStepAndoyer[A::Ag], g = s.Andoyer[A::Ag];
        // The same fraction that SectionPoint uses, applied to the time between the start and the
        // end of the last step. A step from 1.08 to 1.09 with g from π/2 − 0.03 to π/2 + 0.03
        // crosses at 1.085.
        times.push_back(s.StepStartT + (s.T - s.StepStartT) * (Pi / 2 - g0) / (g - g0));
    }
    return times;
}

TEST_F(RigidBody, FreeTopTurnsGammaAboutASteadyMomentum) {
    // Without weight M = (0, G, 0) is a steady rotation about axis 2 and γ turns about it at P2·G.
    TRigidBodyModel s;
    // Parameter 7 is Mu, so the weight term drops out of both the equations and the energy. The
    // level 50 then means G²/6 = 50, or G = √300 ≈ 17.32.
    s.Params[7] = 0;
    const std::vector<long double> times = CrossingTimes(s, 20);
    EXPECT_NEAR(s.Andoyer[A::AG], std::sqrt(300.0L), 1e-12L);
    long double l = NAN, lg = NAN;
    s.SectionPoint(l, lg);
    // Exact zeros are expected: M stays on axis 2, where [M, AM] vanishes, and with x1 = 0 the
    // conversion keeps the old l, which was 0.
    EXPECT_EQ(l, 0);
    EXPECT_EQ(lg, 0);
    // γ turns at P2·G = √300 / 3 ≈ 5.77, so a turn takes 2π / 5.77 ≈ 1.088.
    const long double period = 2 * Pi * 3 / std::sqrt(300.0L);
    EXPECT_NEAR(period, 1.0882796L, 1e-7L);
    for (std::size_t k = 1; k < times.size(); ++k)
        EXPECT_NEAR(times[k] - times[k - 1], period, 1e-6L) << k;
}

// At the step 0.1 a turn of g has only about eleven steps, so g moves by more than half a radian
// in each, and the search must still recognise the passage through π/2.
TEST_F(RigidBody, EveryCrossingIsFoundAtLargeStepsAndOnlyInTheDirectionOfTime) {
    struct Case {
        long double step;
    };
    for (const long double step : {0.01L, 0.03L, 0.1L, -0.03L}) {
        SCOPED_TRACE(static_cast<double>(step));
        TRigidBodyModel s;
        s.TimeStep = step;
        s.IntegrFault = 1; // Euler-sized estimates of the large steps are no concern here
        const std::vector<long double> times = CrossingTimes(s, 30);
        for (std::size_t k = 1; k < times.size(); ++k) {
            // One turn of g takes about 1.089 whatever the step; a missed crossing would double it.
            EXPECT_NEAR(std::fabs(times[k] - times[k - 1]), 1.089L, 0.03L) << k;
        }
        // Each crossing moved g towards rising values forwards, falling ones backwards.
        EXPECT_EQ(s.Andoyer[A::Ag] > s.PrevStepAndoyer[A::Ag], step > 0);
    }
}

TEST_F(RigidBody, IntegralsDriftAtTheOrderOfTheMethod) {
    // The fourth-order method: halving the step divides the energy error by about 2⁵ over the same
    // hundred crossings.
    long double drift[2] = {};
    const long double steps[] = {0.01L, 0.005L};
    for (int k = 0; k < 2; ++k) {
        TRigidBodyModel s;
        // The step has to be set before the crossings, and each run has its own system, so the two
        // drifts start from the same section state.
        s.TimeStep = steps[k];
        s.StateFromSection();
        long double areaMove = 0;
        for (int n = 0; n < 100; ++n) {
            ASSERT_EQ(s.PoincareStep(), 1);
            // The area is followed through all hundred crossings and its largest deviation kept,
            // while the energy is compared only at the end, with its sign.
            areaMove = std::max(areaMove, std::fabs(AreaOf(s) - 5));
        }
        EXPECT_LT(areaMove, 2e-6L);
        drift[k] = s.GetEnergy() - 50;
    }
    EXPECT_NEAR(drift[0], -3.5e-6L, 1e-6L);
    EXPECT_NEAR(drift[1], -1.1e-7L, 0.4e-7L);
    // The bounds enclose the expected 32 and exclude the neighbouring powers of two: a ratio of 16
    // or 64 would fail. The measured drifts give about 3.5e-6 / 1.1e-7 ≈ 32.
    EXPECT_GT(drift[0] / drift[1], 20);
    EXPECT_LT(drift[0] / drift[1], 45);
}

TEST_F(RigidBody, EscStopsTheCrossingSearchWithinAStep) {
    TRigidBodyModel s;
    s.StateFromSection();
    // The stop flag is set by a posted call, which is delivered only when the messages are
    // processed; pumping at every step lets it arrive in the middle of the search.
    PumpEveryStep();
    testing::TPostedCall press([] { StopDrawingFlag = true; });
    press.Post();
    const long double t0 = s.T;
    EXPECT_THROW(s.PoincareStep(), EStopDrawing);
    // A crossing lies about 109 steps of 0.01 away. The bound allows one full step with room for
    // rounding but not a second, so the stop must be noticed inside PoincareStep and not after it.
    EXPECT_LE(s.T - t0, s.TimeStep * 1.5L);
}

// An answer maps field numbers to typed text. A refused entry beeps and the dialog takes the next
// queued answer, so each refusal needs a further answer behind it.
TEST_F(RigidBody, CountingDialogTakesBothLevelsAndRefusesWhatCanNotBeDrawn) {
    TRigidBodyModel s;
    Install(s);
    forms.CountParam.AnswerOk({{0, "-40"}, {1, "-6"}, {2, "-300"}, {3, "0"}}); // step 0: refused
    // Only the step is typed again; the final energy 40 and area 6 show that the entries of the
    // refused round were kept. The signs of energy, area and dot count are dropped, but the step
    // keeps its own, since a negative step means reversed time.
    forms.CountParam.AnswerOk({{3, "-0.02"}});
    s.EditCountParams();
    EXPECT_EQ(ui.Beeps, 1);
    ASSERT_EQ(forms.CountParam.Shown.size(), 4u);
    const char* points[] = {"Energy", "Area integral", "Number of dots", "Initial time step"};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(forms.CountParam.Shown[i].Name, points[i]);
    EXPECT_EQ(s.Energy, 40);
    EXPECT_EQ(s.AreaIntegral, 6);
    EXPECT_EQ(s.Iterations, 300);
    EXPECT_EQ(s.TimeStep, -0.02L);
    // The first spare item marks reversed time and has to follow the step entered in the dialog.
    EXPECT_TRUE(mainItems[0].Checked());

    // In separatrix mode the dialog has six fields: the step moves to number 2, followed by
    // Division, SeparIterations and SubHarmonic at 3, 4 and 5.
    s.SeparatricesClick();
    forms.CountParam.AnswerOk({{3, "0"}});                        // D = 0
    forms.CountParam.AnswerOk({{3, "-30"}, {4, "-2"}, {5, "0"}}); // m = 0
    forms.CountParam.AnswerOk({{2, "0.01"}, {5, "-3"}});
    s.EditCountParams();
    // Beeps is cumulative: one from the first dialog and two from the refusals here.
    EXPECT_EQ(ui.Beeps, 3);
    ASSERT_EQ(forms.CountParam.Shown.size(), 6u);
    EXPECT_EQ(forms.CountParam.Shown[5].Name, "Order of subharmonic");
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_EQ(s.Division, 30);
    EXPECT_EQ(s.SeparIterations, 2);
    EXPECT_EQ(s.SubHarmonic, 3);

    forms.CountParam.AnswerCancel();
    s.EditCountParams();
    EXPECT_EQ(s.Energy, 40);
}

TEST_F(RigidBody, CountSectionKeepsBothLevelsAndRefusesWhatCanNotBeDrawn) {
    TRigidBodyModel s;
    s.Energy = 42.5L;
    s.AreaIntegral = -3.25L;
    s.Iterations = 77;
    const std::string file = TempFile("count.ini");
    // WriteCountParams runs as the callback of SaveSlideFile, which supplies the file it writes
    // to.
    ASSERT_EQ(SaveSlideFile(file, false, [&] { s.WriteCountParams(); }), 1);
    // A second system still holding the defaults 50, 5 and 100 proves that the values come from
    // the file. 42.5 and −3.25 are exact in binary, so they can be compared for equality, and the
    // area keeps the sign that the dialog would drop.
    TRigidBodyModel t;
    t.ReadCountParams(file);
    EXPECT_EQ(t.Energy, 42.5L);
    EXPECT_EQ(t.AreaIntegral, -3.25L);
    EXPECT_EQ(t.Iterations, 77);

    // A negative level starts the root search above its magnitude and lands on it.
    t.StateFromSection();
    EXPECT_NEAR(AreaOf(t), -3.25L, 1e-15L);
    EXPECT_NEAR(t.GetEnergy(), 42.5L, 1e-12L);
}

// ---- The section drawing ----

using RigidBodyMap = testing::SectionMapTest<TRigidBodyModel>;

TEST_F(RigidBodyMap, DefaultDrawingStaysOnTheLevelsWithoutADriftMessage) {
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_TRUE(ui.NothingShown());
    // A fresh section record has a 35-byte head and 160 bytes for each of the default 100
    // crossings.
    ASSERT_EQ(Size(0), 35u + 160 * 100);
    const std::vector<unsigned char> r = Record(0);
    EXPECT_EQ(r[14], 'P');
    // The start l and L/G follow the kind letter as ten-byte extended numbers at 15 and 25, which
    // ends the head at 35.
    EXPECT_EQ(GetExtended(r.data() + 15), 0);
    EXPECT_EQ(GetExtended(r.data() + 25), 0);
    EXPECT_NEAR(s.GetEnergy(), 50, 1e-5L);
    // The energy error of this method and step is negative, about −3.5e-6 after a hundred
    // crossings, so the final value may not exceed the level.
    EXPECT_LE(s.GetEnergy(), 50);
    EXPECT_NEAR(AreaOf(s), 5, 2e-6L);
    // Every entry brackets g = π/2 rising, with G its own.
    for (std::size_t k = 0; k < 100; ++k) {
        const unsigned char* e = r.data() + 35 + 160 * k;
        // An entry holds the variables before and after the crossing step, 80 bytes each; g stands
        // 40 bytes into either half.
        const long double g0 = GetExtended(e + 40), g = GetExtended(e + 80 + 40);
        EXPECT_LT(g0, Pi / 2) << k;
        EXPECT_GE(g, Pi / 2) << k;
    }
}

TEST_F(RigidBodyMap, RecordsAndLineCountsOfEveryKind) {
    struct Case {
        bool separatrices, fresh;
        std::int32_t division, passes, iterations;
        std::size_t size;
        const char* line;
    };
    // P and S start anew, Q and C continue. The head is 35 bytes for P, 15 for Q, 63 for S and 23
    // for C. Section entries take 160 bytes, separatrix points 20: S with Division 5 and 2 passes
    // stores 5·2 points. A continued C with Division 1 and 3 passes stores 4.
    const Case cases[] = {
        {false, true, 0, 0, 4, 35 + 160 * 4, "P,4,0.3,0.2"},
        {false, false, 0, 0, 2, 15 + 160 * 2, "Q,2,"},
        {false, false, 0, 0, 0, 15, "Q,0,0,0"},
        {true, true, 1, 2, 0, 63 + 20 * 2, "S,1,2,1,0.3,0.2"},
        {true, false, 1, 3, 0, 23 + 20 * 4, "C,1,3,1"},
        {true, true, 5, 0, 0, 63, "S,5,0,1,"},
        {true, true, 5, 2, 0, 63 + 20 * 5 * 2, "S,5,2,1,"},
    };
    // One system runs through the whole table, so the order matters: a continuing case follows a
    // drawing of its own kind, and the saved lines are later matched by position.
    for (const Case& c : cases) {
        Separatrices(c.separatrices);
        s.StartNewSeparatrix = c.fresh;
        // 0 in the table means that Division is left as it is; it is not a value to draw with.
        if (c.division > 0)
            s.Division = c.division;
        s.SeparIterations = c.passes;
        s.Iterations = c.iterations;
        s.Andoyer[A::Al] = 0.3L;
        s.Andoyer[A::ALG] = 0.2L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1) << c.line;
        EXPECT_EQ(Size(Store().Count() - 1), c.size) << c.line;
    }
    const std::string file = TempFile("lines.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    const std::vector<std::string> lines = ReadDrawingLines(file);
    ASSERT_EQ(lines.size(), std::size(cases));
    for (std::size_t k = 0; k < lines.size(); ++k) {
        // Cuts off the first two comma-separated fields, so the comparison starts at the kind
        // letter.
        const std::string fields = lines[k].substr(lines[k].find(',', lines[k].find(',') + 1) + 1);
        // rfind with position 0 tests for a prefix, so the table may leave out the end of a line.
        EXPECT_EQ(fields.rfind(cases[k].line, 0), 0u) << lines[k];
    }
}

TEST_F(RigidBodyMap, SeparatrixAcrossTheSeamRedrawsTheSamePicture) {
    Separatrices(true);
    s.Division = 40;
    s.SeparIterations = 6;
    s.Andoyer[A::Al] = 3.0L;
    s.Andoyer[A::ALG] = 0.3L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // A separate copy is needed because Redraw paints into the same picture.
    const QImage drawn = picture.Image().copy();
    // Some stored points lie beyond the seam, moved there so that their segment is the short one.
    const std::vector<unsigned char> r = Record(0);
    bool beyond = false;
    // Points start after the 63-byte head, with l first in each 20-byte pair. The start at 3.0
    // lies close to π, so the curve soon leaves the range; a point folded to −3.1 after one at 3.1
    // would draw a line right across the picture.
    for (std::size_t at = 63; at + 20 <= r.size(); at += 20)
        beyond = beyond || std::fabs(GetExtended(r.data() + at)) > Pi;
    EXPECT_TRUE(beyond);
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == drawn);
}

TEST_F(RigidBodyMap, UndoStartsAnewFromTheLastSectionPoint) {
    s.Iterations = 10;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage first = picture.Image().copy();
    long double l = 0, lg = 0;
    s.SectionPoint(l, lg);
    // WrapPoint works only on the system's own l, so the interpolated value passes through it.
    // This gives l the range in which Undo is expected to return it.
    s.Andoyer[A::Al] = l;
    s.WrapPoint();
    l = s.Andoyer[A::Al];
    // The second drawing continues the first, so undoing it must leave the first picture and its
    // last section point as the new start.
    s.StartNewSeparatrix = false;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const auto x = s.X;
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == first);
    EXPECT_TRUE(s.StartNewSeparatrix);
    // Undo restores the picture and the section variables but not X, which still holds the state
    // at the end of the undone drawing; the next drawing has to start anew.
    EXPECT_EQ(s.X, x);
    EXPECT_NEAR(s.Andoyer[A::Al], l, 1e-18L);
    EXPECT_NEAR(s.Andoyer[A::ALG], lg, 1e-18L);
}

} // namespace
} // namespace tv
