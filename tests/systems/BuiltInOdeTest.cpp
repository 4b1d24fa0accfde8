// The built-in differential equations "Lorenz", "Roessler", "Chua", "Kolmogorov-Volterra", "Volterra" and
// "Brusselator" and the built-in map "Meiss-Gomez": their settings as constructed, their right-hand sides
// and map against closed forms (equilibria, divergence, first integrals, the inverse map, volume
// preservation), and one default drawing of each through the real branch.
#include <QDir>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "systems/Brus.h"
#include "systems/Chua.h"
#include "systems/KV.h"
#include "systems/Lorenz.h"
#include "systems/Meiss.h"
#include "systems/Roessler.h"
#include "systems/Volterra.h"

namespace tv {
namespace {

using testing::OdeTest;
using Point = std::vector<long double>;

// The right-hand side of a system at a point (the time does not matter: all are autonomous).
Point Rhs(TDiffEqSystem& s, const Point& x) {
    Point dx(x.size(), NAN);
    s.RightSide(x.data(), 0, dx.data());
    return dx;
}

// The largest component in magnitude.
long double MaxAbs(const Point& v) {
    long double m = 0;
    for (const long double c : v)
        m = std::max(m, std::fabs(c));
    return m;
}

// The divergence of the vector field by central differences. Every component of the fields tested this
// way is at most quadratic in its own variable, so the differences are exact up to rounding.
long double Divergence(TDiffEqSystem& s, const Point& x) {
    const long double h = 1e-5L;
    long double div = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        Point a = x, b = x;
        a[i] += h;
        b[i] -= h;
        div += (Rhs(s, a)[i] - Rhs(s, b)[i]) / (2 * h);
    }
    return div;
}

::testing::AssertionResult VanishesAt(TDiffEqSystem& s, const Point& x, long double scale) {
    const Point dx = Rhs(s, x);
    if (MaxAbs(dx) <= 1e-15L * scale)
        return ::testing::AssertionSuccess();
    auto failure = ::testing::AssertionFailure() << "F(";
    for (const long double c : x)
        failure << static_cast<double>(c) << " ";
    failure << ") =";
    for (const long double c : dx)
        failure << " " << static_cast<double>(c);
    return failure;
}

// ---- Construction ----

struct TAxisExpect {
    const char* Name;
    int Role;
    long double Min, Max;
    int Shows; // 0 the time, k the coordinate X[k]
};

struct TConstruction {
    const char* Label;
    std::function<std::unique_ptr<TSystem>()> Make;
    std::vector<std::string> Text;
    Point Params;
    int Dimension;
    std::uint8_t DrawType;
    int WindowDim;
    std::vector<TAxisExpect> Axes;
    std::vector<int> Plotted; // positions of CurAxis[1..] in the row
    Point X;
    long double Counting; // TimeInterval of an ODE, Iterations of a map
};

template <class T> std::function<std::unique_ptr<TSystem>()> Maker() {
    return [] { return std::make_unique<T>(); };
}

std::vector<TConstruction> Constructions() {
    const std::vector<TAxisExpect> space3 = {
        {"t", 0, 0, 20, 0}, {"x1", 1, -30, 30, 1}, {"x2", 2, -30, 30, 2}, {"x3", 3, -10, 50, 3}};
    return {
        {"Meiss-Gomez",
         Maker<TMeissGomezSystem>(),
         {" Xn+1 = -Yn + 2*Xn*Zn", " Yn+1 = Zn", " Zn+1 = -Xn - 2*Yn*Zn + 4*Xn*Zn^2"},
         {},
         3,
         DrawTypes::Map,
         3,
         {{"X", 1, -1, 1, 1}, {"Y", 2, -1, 1, 2}, {"Z", 3, -1, 1, 3}},
         {1, 2, 3},
         {0, 0, 0},
         300},
        {"Lorenz",
         Maker<TLorenzSystem>(),
         {" x1' = - p1*(x1 - x2)", " x2' = - x1*x3 - x2 + p2*x1", " x3' = - p3*x3 + x2*x1"},
         {10, 28, 2.6L},
         3,
         DrawTypes::Traject,
         3,
         space3,
         {2, 3, 4},
         {10, 0, 0},
         5},
        {"Roessler",
         Maker<TRoesslerSystem>(),
         {" x1' = - (x2 + x3)", " x2' = x1 + 1/5*x2", " x3' = 1/5 + x3*(x1 - p1)"},
         {5.7L},
         3,
         DrawTypes::Traject,
         3,
         space3,
         {2, 3, 4},
         {10, 0, 0},
         10},
        {"Chua",
         Maker<TChuaSystem>(),
         {" x1' = p1*(x2 - p4*x1 -", "(p3-p4)*[|x1+1| - |x1-1|])", " x2' = x1 - x2 + x3", " x3' = -p2*x2"},
         {9.85L, 14.3L, -0.14L, 0.28L},
         3,
         DrawTypes::Traject,
         3,
         {{"t", 0, 0, 20, 0}, {"x1", 1, -3, 3, 1}, {"x2", 2, -3, 3, 2}, {"x3", 3, -3, 3, 3}},
         {2, 3, 4},
         {1, 0, 0},
         5},
        {"Kolmogorov-Volterra",
         Maker<TKVSystem>(),
         {" x' = x*(1 - x^2)/(1 + x^2)", "- P1*y*x/(1 + x^2)", " y' = y*(P2*x^2 - 1)/(x^2 + 1)"},
         {2, 2, 4},
         2,
         DrawTypes::Traject,
         2,
         {{"t", 3, 0, 20, 0}, {"x", 1, -0.4L, 4, 1}, {"y", 2, 0, 4, 2}},
         {2, 3},
         {0.5L, 0},
         10},
        {"Volterra",
         Maker<TVolterraSystem>(),
         {" x' = exp(y) - 1 + p2*(exp(x)-1) / (P2 + exp(2*x))*exp(y)", " y' = p1*(1-exp(x))- ",
          "- p1*p2*(exp(x)-1) / (P2 + exp(2*x))*exp(x) "},
         {1, 0.001L},
         2,
         DrawTypes::Traject,
         2,
         {{"t", 3, 0, 20, 0}, {"x", 1, -2, 2, 1}, {"y", 2, -2, 2, 2}},
         {2, 3},
         {0.5L, 0},
         10},
        {"Brusselator",
         Maker<TBrSystem>(),
         {" x' = p1-p2*x+x^2*y-x", " y' = p2*x-x^2*y"},
         {0.5L, 0},
         2,
         DrawTypes::Traject,
         2,
         {{"t", 3, 0, 20, 0}, {"x", 1, -0.3L, 4, 1}, {"y", 2, 0, 4, 2}},
         {2, 3},
         {0.5L, 0},
         10},
    };
}

using BuiltInOde = OdeTest;

TEST_F(BuiltInOde, ConstructorsSetTheirEquationsParametersAxesAndCountingDefaults) {
    for (const TConstruction& c : Constructions()) {
        SCOPED_TRACE(c.Label);
        const std::unique_ptr<TSystem> s = c.Make();
        auto* ode = dynamic_cast<TDiffEqSystem*>(s.get());
        auto* map = dynamic_cast<TMapSystem*>(s.get());
        ASSERT_TRUE(c.DrawType == DrawTypes::Map ? map != nullptr : ode != nullptr);

        EXPECT_EQ(s->Name, ""); // the catalogue names it
        EXPECT_FALSE(s->IsUser);
        testing::ExpectEquations(*s, c.Text, c.Params);
        EXPECT_EQ(s->Dimension, c.Dimension);
        EXPECT_EQ(s->DrawType, c.DrawType);
        EXPECT_EQ(s->NAvailDrawTypes, 1);
        EXPECT_EQ(s->AvailDrawTypes[0], c.DrawType);
        EXPECT_EQ(s->WindowDim, c.WindowDim);

        for (std::size_t j = 0; j < c.Axes.size(); ++j) {
            const TAxisExpect& e = c.Axes[j];
            const TAxis& a = s->Axis(c.DrawType, static_cast<int>(j) + 1);
            if (e.Shows == 0) {
                ASSERT_NE(ode, nullptr);
                testing::ExpectAxis(a, e.Name, e.Role, e.Min, e.Max, &ode->T, &ode->TPrev);
            } else {
                const auto k = static_cast<std::size_t>(e.Shows);
                testing::ExpectAxis(a, e.Name, e.Role, e.Min, e.Max, &s->X[k], &s->XPrev[k]);
            }
        }
        EXPECT_EQ(s->Axis(c.DrawType, static_cast<int>(c.Axes.size()) + 1).Name, ""); // nothing more
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_EQ(s->CurAxis[i + 1], i < c.Plotted.size() ? &s->Axis(c.DrawType, c.Plotted[i]) : nullptr);
        for (std::size_t i = 0; i < c.X.size(); ++i)
            EXPECT_EQ(s->X[i + 1], c.X[i]);

        if (ode) {
            EXPECT_EQ(ode->T, 0);
            EXPECT_EQ(ode->Method, RungeKutta4Method);
            EXPECT_NE(ode->Method, nullptr);
            EXPECT_EQ(ode->TimeStep, 0.01L);
            EXPECT_EQ(ode->IntegrFault, 0.001L);
            EXPECT_EQ(ode->TimeInterval, c.Counting);
        } else {
            EXPECT_EQ(map->Iterations, c.Counting);
            EXPECT_EQ(map->Division, 20);
            EXPECT_EQ(map->SeparIterations, 1);
            EXPECT_EQ(map->SubHarmonic, 1);
        }
    }
}

// Paints a drawing as the main window does (scale, axes, then Draw on both canvases) and counts the
// pixels of the picture that the drawing changed.
int PaintedPixels(TSystem& s, ImageCanvas& screen, ImageCanvas& picture) {
    s.SetScale();
    s.DrawAxes(true, &screen, &picture);
    const QImage before = picture.Image().copy();
    EXPECT_EQ(s.Draw(&screen, &picture), 1);
    int changed = 0;
    const QImage& after = picture.Image();
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            changed += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(screen.Image(), picture.Image());
    return changed;
}

TEST_F(BuiltInOde, EachDefaultDrawingPaintsThroughItsBranch) {
    for (const TConstruction& c : Constructions()) {
        SCOPED_TRACE(c.Label);
        const std::unique_ptr<TSystem> s = c.Make();
        DrawingSaver->Clear();
        const int painted = PaintedPixels(*s, screen, picture);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(DrawingSaver->Count(), 1);
        if (c.DrawType == DrawTypes::Map) {
            EXPECT_GE(painted, 1); // the orbit of the origin is the origin
        } else if (std::string(c.Label) == "Brusselator") {
            // The default start (0.5, 0) is the equilibrium (A, B/A) of A = 0.5, B = 0: it stays there.
            EXPECT_EQ(s->X[1], 0.5L);
            EXPECT_EQ(s->X[2], 0);
            s->X[1] = 1;
            s->X[2] = 1;
            EXPECT_GE(PaintedPixels(*s, screen, picture), 100);
        } else {
            EXPECT_GE(painted, 100);
        }
    }
}

// ---- Lorenz ----

TEST_F(BuiltInOde, LorenzVanishesAtTheOriginAndAtTheTwoConvectionEquilibria) {
    struct Case {
        long double sigma, r, beta;
    };
    TLorenzSystem s;
    // Defaults (b = 2.6, so the equilibria are (±√70.2, ±√70.2, 27)), the classic b = 8/3 and r < 1.
    for (const Case& c :
         {Case{10, 28, 2.6L}, Case{10, 28, 8.0L / 3}, Case{16, 45.92L, 4}, Case{3, 0.5L, 1}}) {
        SCOPED_TRACE(static_cast<double>(c.r));
        s.Params[1] = c.sigma;
        s.Params[2] = c.r;
        s.Params[3] = c.beta;
        EXPECT_TRUE(VanishesAt(s, {0, 0, 0}, 1));
        if (c.r <= 1)
            continue; // only the origin
        const long double a = std::sqrt(c.beta * (c.r - 1));
        for (const long double sign : {1.0L, -1.0L}) {
            const Point eq = {sign * a, sign * a, c.r - 1};
            EXPECT_TRUE(VanishesAt(s, eq, c.r * a));
        }
    }
    // The defaults' equilibria in the numbers written out: b (r - 1) = 2.6 · 27 = 70.2.
    TLorenzSystem defaults;
    EXPECT_TRUE(VanishesAt(defaults, {std::sqrt(70.2L), std::sqrt(70.2L), 27}, 28 * 8.4L));
    EXPECT_TRUE(VanishesAt(defaults, {-std::sqrt(70.2L), -std::sqrt(70.2L), 27}, 28 * 8.4L));
    // And not elsewhere: one step off the equilibrium in x3 leaves x3' = -b.
    const Point off = Rhs(defaults, {std::sqrt(70.2L), std::sqrt(70.2L), 28});
    EXPECT_NEAR(static_cast<double>(off[2]), -2.6, 1e-15);
    EXPECT_NEAR(static_cast<double>(off[1]), -std::sqrt(70.2), 1e-14);
}

// ---- Divergence: how phase volume shrinks, a closed form for each field ----

TEST_F(BuiltInOde, DivergenceOfEachFieldMatchesItsClosedForm) {
    TLorenzSystem lorenz;
    TRoesslerSystem roessler;
    TChuaSystem chua;
    TBrSystem brus;
    brus.Params[2] = 3;
    const long double m0 = chua.Params[3], m1 = chua.Params[4];
    struct Case {
        const char* label;
        TDiffEqSystem* s;
        Point x;
        long double div;
    };
    const Case cases[] = {
        {"Lorenz", &lorenz, {1, 2, 3}, -(10 + 1 + 2.6L)},
        {"Lorenz", &lorenz, {-12.5L, 7, 40}, -(10 + 1 + 2.6L)},
        {"Roessler", &roessler, {1, 2, 3}, 0.2L + 1 - 5.7L},
        {"Roessler", &roessler, {-4, 0.5L, 12}, 0.2L - 4 - 5.7L},
        {"Chua inner", &chua, {0.3L, 0.2L, -1}, -9.85L * m0 - 1},
        {"Chua outer", &chua, {2.1L, 0.2L, -1}, -9.85L * m1 - 1},
        {"Chua outer", &chua, {-1.7L, 0.4L, 2}, -9.85L * m1 - 1},
        {"Brusselator", &brus, {1.5L, 2, 0}, -3 + 2 * 1.5L * 2 - 1 - 1.5L * 1.5L},
        {"Brusselator", &brus, {0.2L, 4, 0}, -3 + 2 * 0.2L * 4 - 1 - 0.2L * 0.2L},
    };
    for (const Case& c : cases) {
        Point x = c.x;
        if (c.s->Dimension == 2)
            x.resize(2);
        EXPECT_NEAR(static_cast<double>(Divergence(*c.s, x)), static_cast<double>(c.div), 1e-9) << c.label;
    }
}

// ---- Roessler ----

TEST_F(BuiltInOde, RoesslerVanishesAtTheRootsOfItsQuadratic) {
    TRoesslerSystem s;
    // At the origin only the constant of x3' is left.
    const Point origin = Rhs(s, {0, 0, 0});
    EXPECT_EQ(origin, (Point{0, 0, 0.2L}));
    // x2 = -x1/a, x3 = x1/a with x1² - c·x1 + a·b = 0, a = b = 0.2.
    for (const long double c : {5.7L, 4.0L, 18.0L, 0.5L}) {
        SCOPED_TRACE(static_cast<double>(c));
        s.Params[1] = c;
        const long double large = (c + std::sqrt(c * c - 0.16L)) / 2;
        const long double small = 0.04L / large; // the product of the roots, without cancellation
        for (const long double x1 : {large, small})
            EXPECT_TRUE(VanishesAt(s, {x1, -x1 / 0.2L, x1 / 0.2L}, 1 + c * std::fabs(x1) / 0.2L));
    }
}

// ---- Chua ----

TEST_F(BuiltInOde, ChuaIsPiecewiseLinearWithItsThreeEquilibria) {
    TChuaSystem s;
    const long double alpha = s.Params[1], m0 = s.Params[3], m1 = s.Params[4];
    // The diode: slope m0 on [-1, 1], m1 outside, continuous at ±1.
    struct Case {
        long double x1, x2, dx1;
    };
    const Case cases[] = {
        {0, 0.3L, alpha * 0.3L},
        {0.5L, 0.1L, alpha * (0.1L - m0 * 0.5L)},
        {-0.75L, 0, alpha * (m0 * 0.75L)},
        {1, 0.2L, alpha * (0.2L - m0)},
        {-1, 0.2L, alpha * (0.2L + m0)},
        {2.5L, 0.2L, alpha * (0.2L - m1 * 2.5L - (m0 - m1))},
        {-2.5L, 0.2L, alpha * (0.2L + m1 * 2.5L + (m0 - m1))},
    };
    for (const Case& c : cases) {
        const Point dx = Rhs(s, {c.x1, c.x2, 0.7L});
        EXPECT_NEAR(static_cast<double>(dx[0]), static_cast<double>(c.dx1), 1e-15)
            << static_cast<double>(c.x1);
        EXPECT_EQ(dx[1], c.x1 - c.x2 + 0.7L);
        EXPECT_EQ(dx[2], -s.Params[2] * c.x2);
    }
    // x2 = 0, x3 = -x1 and m1·x1 + (m0 - m1)·sign(x1) = 0 outside: x1 = ±(1 - m0/m1) = ±1.5 here.
    for (const Point& p : {Point{9.85L, 14.3L, -0.14L, 0.28L}, Point{12, 20, -0.5L, 0.25L}}) {
        s.Params[1] = p[0];
        s.Params[2] = p[1];
        s.Params[3] = p[2];
        s.Params[4] = p[3];
        EXPECT_TRUE(VanishesAt(s, {0, 0, 0}, 1));
        const long double outer = 1 - p[2] / p[3];
        ASSERT_GT(outer, 1);
        EXPECT_TRUE(VanishesAt(s, {outer, 0, -outer}, 10 * p[0] * outer));
        EXPECT_TRUE(VanishesAt(s, {-outer, 0, outer}, 10 * p[0] * outer));
    }
    TChuaSystem defaults;
    EXPECT_TRUE(VanishesAt(defaults, {1.5L, 0, -1.5L}, 100));
    EXPECT_TRUE(VanishesAt(defaults, {-1.5L, 0, 1.5L}, 100));
}

// ---- Kolmogorov-Volterra ----

TEST_F(BuiltInOde, KolmogorovVolterraVanishesAtItsEquilibria) {
    TKVSystem s;
    // Defaults P1 = 2, P2 = 2, P3 = 4: (2, 0) and the coexistence point (1/√2, 7/4).
    EXPECT_EQ(Rhs(s, {2, 0}), (Point{0, 0}));
    EXPECT_EQ(Rhs(s, {-2, 0}), (Point{0, 0}));
    EXPECT_EQ(Rhs(s, {0, 0}), (Point{0, 0}));
    EXPECT_TRUE(VanishesAt(s, {1 / std::sqrt(2.0L), 1.75L}, 4));
    // In general: (±√K, 0) and (1/√b, (K - 1/b)/a).
    for (const Point& p : {Point{1, 3, 2}, Point{0.5L, 1.5L, 9}}) {
        s.Params[1] = p[0];
        s.Params[2] = p[1];
        s.Params[3] = p[2];
        EXPECT_TRUE(VanishesAt(s, {std::sqrt(p[2]), 0}, p[2]));
        const long double x = 1 / std::sqrt(p[1]);
        EXPECT_TRUE(VanishesAt(s, {x, (p[2] - 1 / p[1]) / p[0]}, 4 * p[2]));
    }
    // The prey alone grows logistically: x' = x(K - x²)/(1 + x²) on y = 0.
    s.Params[3] = 4;
    const Point dx = Rhs(s, {0.5L, 0});
    EXPECT_NEAR(static_cast<double>(dx[0]), 0.5 * 3.75 / 1.25, 1e-18);
    EXPECT_EQ(dx[1], 0);
}

// ---- Volterra ----

// H = P1·(eˣ - x) + (eʸ - y), kept by the classical system (P2 = 0).
long double VolterraH(long double p1, long double x, long double y) {
    return p1 * (std::exp(x) - x) + (std::exp(y) - y);
}

TEST_F(BuiltInOde, VolterraRestsAtTheOriginAndChangesHAsTheSaturationSays) {
    TVolterraSystem s;
    for (const Point& p : {Point{1, 0.001L}, Point{2, 0.5L}, Point{0.3L, 0}}) {
        s.Params[1] = p[0];
        s.Params[2] = p[1];
        EXPECT_EQ(Rhs(s, {0, 0}), (Point{0, 0}));
        // dH/dt = ∇H·F = P1·q·(eˣ - eʸ) with q = P2·(eˣ - 1)/(e²ˣ + P2).
        for (const Point& x : {Point{0.5L, 0}, Point{-1.2L, 0.7L}, Point{1.5L, -0.4L}}) {
            const Point dx = Rhs(s, x);
            const long double ex = std::exp(x[0]), ey = std::exp(x[1]);
            const long double dH = p[0] * (ex - 1) * dx[0] + (ey - 1) * dx[1];
            const long double q = p[1] * (ex - 1) / (ex * ex + p[1]);
            EXPECT_NEAR(static_cast<double>(dH), static_cast<double>(p[0] * q * (ex - ey)), 1e-15);
        }
    }
}

TEST_F(BuiltInOde, ClassicalVolterraKeepsItsFirstIntegralOverADrawing) {
    TVolterraSystem s;
    s.Params[2] = 0;
    const long double h0 = VolterraH(s.Params[1], s.X[1], s.X[2]);
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_NEAR(static_cast<double>(s.T), 10, 1e-15);
    // Fourth order with a step of 0.01 over ten time units: a drift of order 1e-10 at most.
    EXPECT_NEAR(static_cast<double>(VolterraH(s.Params[1], s.X[1], s.X[2])), static_cast<double>(h0), 1e-9);
    EXPECT_GT(std::fabs(s.X[1] - 0.5L) + std::fabs(s.X[2]), 0.01L); // it did move

    // With the default saturation the same orbit does not keep H.
    TVolterraSystem damped;
    damped.SetScale();
    ASSERT_EQ(damped.Draw(&screen, &picture), 1);
    EXPECT_GT(std::fabs(VolterraH(1, damped.X[1], damped.X[2]) - h0), 1e-4L);
}

TEST_F(BuiltInOde, VolterraOverflowEndsTheDrawingWithAMessageAtTheLastGoodPoint) {
    TVolterraSystem s;
    s.X[1] = 20000; // e^20000 is beyond the largest extended number
    s.SetScale();
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(s.X[1], 20000);
    EXPECT_EQ(s.X[2], 0);
}

// ---- Brusselator ----

TEST_F(BuiltInOde, BrusselatorRestsAtAAndBOverA) {
    TBrSystem s;
    for (const Point& p : {Point{0.5L, 0}, Point{1, 3}, Point{2, 5.5L}, Point{0.7L, 0.1L}}) {
        s.Params[1] = p[0];
        s.Params[2] = p[1];
        EXPECT_TRUE(VanishesAt(s, {p[0], p[1] / p[0]}, 4 * (1 + p[1]) * p[0]));
    }
    // Away from it, x' + y' = A - x.
    s.Params[1] = 1;
    s.Params[2] = 3;
    const Point dx = Rhs(s, {0.25L, 2});
    EXPECT_EQ(dx[0] + dx[1], 0.75L);
}

// ---- Meiss-Gomez ----

Point MeissImage(TMeissGomezSystem& s, const Point& p) {
    std::array<long double, TSystem::MaxDimension> x{}, y{};
    std::copy(p.begin(), p.end(), x.begin());
    s.ApplyMap(x, y);
    return Point(y.begin(), y.begin() + 3);
}

// The inverse of the map, solved by hand: z = Y, x = 2·X·Y - Z, y = 2·x·Y - X.
Point MeissPreimage(const Point& q) {
    const long double x = 2 * q[0] * q[1] - q[2];
    return {x, 2 * x * q[1] - q[0], q[1]};
}

TEST_F(BuiltInOde, MeissGomezImagesByHandAndItsInverse) {
    TMeissGomezSystem s;
    struct Case {
        Point from, to;
    };
    // (1, 2, 3): 2·1·3 - 2 = 4; 3; -1 - 2·2·3 + 4·1·9 = 23.
    const Case cases[] = {
        {{1, 2, 3}, {4, 3, 23}},
        {{0, 0, 0}, {0, 0, 0}},
        {{-1, 0.5L, 2}, {-4.5L, 2, 1 - 2 - 16}},
        {{0.5L, -0.25L, 0.125L}, {0.375L, 0.125L, -0.5L + 0.0625L + 0.03125L}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeissImage(s, c.from), c.to);

    // Aliased arrays: the image is computed from the old point.
    std::array<long double, TSystem::MaxDimension> p{1, 2, 3};
    s.ApplyMap(p, p);
    EXPECT_EQ(Point(p.begin(), p.begin() + 3), (Point{4, 3, 23}));

    for (const Point& x : {Point{0.3L, -0.7L, 0.45L}, Point{-0.9L, 0.1L, -0.6L}, Point{0.05L, 0.2L, 0.99L}}) {
        const Point back = MeissPreimage(MeissImage(s, x));
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(static_cast<double>(back[i]), static_cast<double>(x[i]), 1e-17);
    }
}

TEST_F(BuiltInOde, MeissGomezPreservesVolume) {
    TMeissGomezSystem s;
    const long double h = 1e-6L;
    for (const Point& x : {Point{0.3L, -0.7L, 0.45L}, Point{-0.9L, 0.1L, -0.6L}, Point{2, -3, 1.5L}}) {
        long double j[3][3];
        for (int k = 0; k < 3; ++k) {
            Point a = x, b = x;
            a[k] += h;
            b[k] -= h;
            const Point fa = MeissImage(s, a), fb = MeissImage(s, b);
            for (int i = 0; i < 3; ++i)
                j[i][k] = (fa[i] - fb[i]) / (2 * h);
        }
        const long double det = j[0][0] * (j[1][1] * j[2][2] - j[1][2] * j[2][1]) -
                                j[0][1] * (j[1][0] * j[2][2] - j[1][2] * j[2][0]) +
                                j[0][2] * (j[1][0] * j[2][1] - j[1][1] * j[2][0]);
        EXPECT_NEAR(static_cast<double>(det), 1, 1e-9);
    }
}

TEST_F(BuiltInOde, MeissGomezOrbitOfTheOriginStaysThere) {
    TMeissGomezSystem s;
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.X[1], 0);
    EXPECT_EQ(s.X[2], 0);
    EXPECT_EQ(s.X[3], 0);
    // Colour, kind 'P', then the start point and 300 iterates, every coordinate zero.
    const std::vector<unsigned char> record = Record(0);
    ASSERT_EQ(record.size(), 4u + 1u + 301u * 3u * 10u);
    EXPECT_EQ(record[4], 'P');
    EXPECT_TRUE(std::all_of(record.begin() + 5, record.end(), [](unsigned char b) { return b == 0; }));
}

// ---- Pictures for a person to look at ----

TEST_F(BuiltInOde, ShotsOfTheDefaultTrajectories) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    for (const TConstruction& c : Constructions()) {
        if (c.DrawType != DrawTypes::Traject)
            continue;
        const std::unique_ptr<TSystem> s = c.Make();
        DrawingSaver->Clear();
        s->SetScale();
        s->DrawAxes(true, nullptr, &picture);
        ASSERT_EQ(s->Draw(nullptr, &picture), 1) << c.Label;
        const QString path = dir + "/ode_" + QString(c.Label).replace(' ', '_') + ".png";
        EXPECT_TRUE(picture.Image().save(path, "PNG")) << path.toStdString();
    }
}

} // namespace
} // namespace tv
