// The built-in two-dimensional maps: their settings as constructed, the maps against closed forms (fixed
// points, Jacobian determinants, area preservation, the rotation of Henon 1), the rotation angles
// following their parameters everywhere, and default drawings through the branches.
#include <QDir>
#include <QImage>

#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "systems/Cathala.h"
#include "systems/Chirikov.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"
#include "systems/Mira1.h"
#include "systems/Mira2.h"
#include "systems/Mira3.h"
#include "systems/MiraGum.h"
#include "systems/Nonmonot.h"
#include "systems/Zaslav.h"

namespace tv {
namespace {

using testing::OdeTest;
using Map = TGeneralMapSystem;
// The rotation test compares CosAngle and SinAngle exactly with values computed from this
// constant, and the cylinder test uses it as the bound on a wrapped x, so it must agree to the
// last bit with the π of the systems.
constexpr long double Pi = SeamPi;

struct TPoint2 {
    long double x, y;
};

// Converts between a point and the zero-based arrays of ApplyMap; the state X and Params of a
// system count from 1 instead. The unused coordinates are zero. The system is not const because an
// application may refresh cached values, as Henon 1 does with its sine and cosine.
TPoint2 Apply(Map& s, TPoint2 p) {
    std::array<long double, TSystem::MaxDimension> in{}, out{};
    in[0] = p.x;
    in[1] = p.y;
    s.ApplyMap(in, out);
    return {out[0], out[1]};
}

// The Jacobian determinant by central differences in long double (h = 1e-6: the truncation error of
// these polynomial and trigonometric maps is of order h², far below the tolerances used).
long double JacobianDet(Map& s, TPoint2 p) {
    // A much smaller step would let rounding dominate: an error near 1e-19 in the images, divided
    // by 1e-6, is about 1e-13, still far under the 1e-9 allowed by the caller.
    const long double h = 1e-6L;
    const TPoint2 xp = Apply(s, {p.x + h, p.y}), xm = Apply(s, {p.x - h, p.y});
    const TPoint2 yp = Apply(s, {p.x, p.y + h}), ym = Apply(s, {p.x, p.y - h});
    // a and c form the x column of the matrix, b and d the y column. For Henon 2 at (0.4, 0.1): a
    // = -2.8 · 0.4 = -1.12, c = 0.3, b = 1, d = 0, so the determinant is -0.3.
    const long double a = (xp.x - xm.x) / (2 * h), c = (xp.y - xm.y) / (2 * h);
    const long double b = (yp.x - ym.x) / (2 * h), d = (yp.y - ym.y) / (2 * h);
    return a * d - b * c;
}

// ---- Construction ----

struct TMapConstruction {
    // Names the row in failure traces. It is separate from Name, which is compared with the system
    // and is empty for the Nonmonoton row.
    const char* Label;
    std::function<std::unique_ptr<Map>()> Make;
    std::string Name;
    std::vector<std::string> Text;
    std::vector<long double> Params;
    // The expected plot limits, compared exactly with the axes. Fractional values need the L
    // suffix, since a double literal such as 0.7 differs from 0.7L in the low bits.
    long double XMin, XMax, YMin, YMax;
    TPoint2 X;
    int Iterations;
    int Steps; // basin settings; 0 for no basins
    long double Radius;
    bool Cylinder;
};

// Hides the concrete type behind a common signature, so one table can hold makers of different
// systems and each call constructs a new one with untouched defaults.
template <class T> std::function<std::unique_ptr<Map>()> Maker() {
    return [] { return std::make_unique<T>(); };
}

// Rows are initialised by position, in the field order of TMapConstruction; a field inserted in
// the middle shifts every value after it. Zaslavsky is the one row with Steps 0, which says that
// it must not be a basin system.
std::vector<TMapConstruction> Constructions() {
    return {
        {"Chirikov",
         Maker<TChirikovSystem>(),
         "Chirikov",
         {" Yn+1 = Yn + P1*sin(Xn)", " Xn+1 = Xn + Yn+1"},
         {0.7L},
         -3.1415926L,
         3.1415926L,
         -5,
         5,
         {0.5L, 0},
         300,
         50,
         10,
         true},
        {"Zaslavsky",
         Maker<TZaslavskySystem>(),
         "Zaslavsky",
         {" Xn+1 = (Xn + P1*sin(Yn))*", "cos(2*Pi/P2) +", "Yn*sin(2*Pi/P2)", " Yn+1 = -(Xn + P1*sin(Yn))*",
          "sin(2*Pi/P2) +", "Yn*cos(2*Pi/P2)"},
         {0.8L, 3},
         -50,
         50,
         -50,
         50,
         {0, 0},
         500,
         0,
         0,
         false},
        {"Mira1",
         Maker<TMira1System>(),
         "Mira1",
         {" Xn+1 = (1-p1)*Xn + Yn", " Yn+1 = p1*p2*Xn + p3*Yn - p1*Xn^3"},
         {2.68L, -0.1L, 0.9L},
         -1.5L,
         1.5L,
         -2,
         2,
         {0, 0},
         500,
         50,
         1.6L,
         false},
        {"Mira2",
         Maker<TMira2System>(),
         "Mira2",
         {" Xn+1 = p1*Xn + Yn", " Yn+1 = p2 + Xn^2"},
         {1, -0.5952L},
         -1.6L,
         1.2L,
         -0.8L,
         1.6L,
         {0, 0},
         500,
         300,
         2,
         false},
        {"Mira3",
         Maker<TMira3System>(),
         "Mira3",
         {" Xn+1 = Xn^2 - Yn^2 +", "       P1*Xn + P2", " Yn+1 = 2*Xn*Yn -", "       5*P1*Yn/2"},
         {-0.95126L, -0.8788L},
         -1.3L,
         1.3L,
         -1.5L,
         1.5L,
         {0, 0},
         500,
         300,
         1,
         false},
        {"Mira & Gumowski",
         Maker<TMiraGumowskiSystem>(),
         "Mira-Gumowski",
         {" Xn+1 = P2*Yn + F(Xn)", " Yn+1 = -Xn + F(Xn+1)", "", " F(X)=P1*X + (1-P1)*2X^2 / (1+X^2)"},
         {-0.1L, 1},
         -24,
         24,
         -18,
         18,
         {0, 0},
         500,
         300,
         1,
         false},
        {"Cathala",
         Maker<TCathalaSystem>(),
         "Cathala",
         {" Xn+1 = p1*Xn + Yn", " Yn+1 = p2 + Xn^2"},
         {0.7L, -0.82L},
         -1.6L,
         1,
         -1,
         1.5L,
         {0, 0},
         1000,
         500,
         2,
         false},
        {"Henon1",
         Maker<THenonSystem>(),
         "Henon 1",
         {" Xn+1 = -(Yn - Xn^2) * Sin(2*Pi/P1) +", "Xn*Cos(2*Pi/P1)", " Yn+1 = (Yn - Xn^2) * Cos(2*Pi/P1) +",
          "Xn*Sin(2*Pi/P1)"},
         {6},
         -1,
         1,
         -1,
         1,
         {0, 0},
         500,
         5000,
         1.5L,
         false},
        {"Henon2",
         Maker<THenon2System>(),
         "Henon 2",
         {" Xn+1 = Yn + 1 + P1*Xn^2", " Yn+1 = P2*Xn"},
         {-1.4L, 0.3L},
         -1.6L,
         1.6L,
         -0.6L,
         0.6L,
         {0, 0},
         500,
         50,
         1.5L,
         false},
        {"Nonmonoton",
         Maker<TNonmonotTwistMapSystem>(),
         "",
         {" Yn+1 = Yn + p1*p2*sin(Xn)", " Xn+1 = Xn + p1*(Yn+1)^2 + p3*Yn+1"},
         {0.4L, 1, 0},
         -3.1415926L,
         3.1415926L,
         -4,
         4,
         {0, 0},
         1000,
         50,
         10,
         true},
    };
}

using BuiltInMaps = OdeTest;

TEST_F(BuiltInMaps, ConstructorsSetTheirEquationsParametersAxesAndBasinSettings) {
    for (const TMapConstruction& c : Constructions()) {
        SCOPED_TRACE(c.Label);
        const std::unique_ptr<Map> s = c.Make();
        EXPECT_EQ(s->Name, c.Name);
        EXPECT_FALSE(s->IsUser);
        EXPECT_EQ(s->Dimension, 2);
        testing::ExpectEquations(*s, c.Text, c.Params);
        EXPECT_EQ(s->DrawType, DrawTypes::Map);
        EXPECT_EQ(s->NAvailDrawTypes, 1);
        EXPECT_EQ(s->WindowDim, 2);
        // References, not copies: the CurAxis checks below compare addresses, so the plotted axes
        // must be these very objects.
        const TAxis& ax = s->Axis(DrawTypes::Map, 1);
        const TAxis& ay = s->Axis(DrawTypes::Map, 2);
        // The last two arguments are addresses: the axis must point at the live coordinate and its
        // previous value, so that plotting follows the state as it moves.
        testing::ExpectAxis(ax, "x", 1, c.XMin, c.XMax, &s->X[1], &s->XPrev[1]);
        testing::ExpectAxis(ay, "y", 2, c.YMin, c.YMax, &s->X[2], &s->XPrev[2]);
        // An empty name in the third place shows that no axis follows x and y.
        EXPECT_EQ(s->Axis(DrawTypes::Map, 3).Name, "");
        EXPECT_EQ(s->CurAxis[1], &ax);
        EXPECT_EQ(s->CurAxis[2], &ay);
        EXPECT_EQ(s->X[1], c.X.x);
        EXPECT_EQ(s->X[2], c.X.y);
        EXPECT_EQ(s->Iterations, c.Iterations);
        EXPECT_EQ(s->Division, 20);
        EXPECT_EQ(s->SeparIterations, 1);
        EXPECT_EQ(s->SubHarmonic, 1);
        // The cast must succeed exactly when the row has a nonzero Steps. Without basins there is
        // no Graph to read, so Radius is compared only inside the branch.
        auto* basins = dynamic_cast<TFrBoundMapSystem*>(s.get());
        EXPECT_EQ(basins != nullptr, c.Steps != 0);
        if (basins) {
            EXPECT_EQ(basins->Graph->StepsForBoundaryCalc, c.Steps);
            EXPECT_EQ(basins->Graph->EscapeRadius, c.Radius);
        }
        EXPECT_EQ(dynamic_cast<TMapOnCylinder2PiSystem*>(s.get()) != nullptr, c.Cylinder);
    }
}

// ---- The maps against mathematics ----

TEST_F(BuiltInMaps, HenonTwoMapsItsTwoFixedPointsOntoThemselves) {
    THenon2System s;
    // x = 1 − a·x² + b·x: 1.4·x² + 0.7·x − 1 = 0, y = b·x.
    const long double root = std::sqrt(0.49L + 5.6L);
    // With a = 1.4 and b = 0.3 the root is √6.09 = 2.46779, giving x = 1.76779 / 2.8 = 0.63135 and
    // y = 0.3x = 0.18941. The coefficients are written out here, so a changed default parameter
    // fails the test.
    const TPoint2 fixed[] = {{(-0.7L + root) / 2.8L, 0.3L * (-0.7L + root) / 2.8L},
                             {(-0.7L - root) / 2.8L, 0.3L * (-0.7L - root) / 2.8L}};
    // A second source for the same points, given to ten decimals, which guards against a slip in
    // the quadratic above; hence the looser 1e-10 here against 1e-15 for the map itself.
    const TPoint2 published[] = {{0.6313544771L, 0.1894063431L}, {-1.1313544771L, -0.3394063431L}};
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(static_cast<double>(fixed[i].x), static_cast<double>(published[i].x), 1e-10);
        EXPECT_NEAR(static_cast<double>(fixed[i].y), static_cast<double>(published[i].y), 1e-10);
        const TPoint2 image = Apply(s, fixed[i]);
        EXPECT_NEAR(static_cast<double>(image.x), static_cast<double>(fixed[i].x), 1e-15);
        EXPECT_NEAR(static_cast<double>(image.y), static_cast<double>(fixed[i].y), 1e-15);
    }
}

TEST_F(BuiltInMaps, JacobianDeterminantsMatchTheirClosedForms) {
    TChirikovSystem chirikov;
    THenonSystem henon1;
    TZaslavskySystem zaslavsky;
    THenon2System henon2;
    TMira1System mira1;
    TMira2System mira2;
    TCathalaSystem cathala;
    TMira3System mira3;
    TNonmonotTwistMapSystem nonmonot;
    // The default P3 is 0, which would remove the term linear in the new y from the test. The
    // determinant stays 1 for any P3, because x is shifted by a function of the new y alone.
    nonmonot.Params[3] = 0.7L;
    // Read from the systems so that the closed forms follow the defaults. The lambdas below
    // capture these by reference, so they must outlive the loop over the cases.
    const long double m1 = mira1.Params[1], m2 = mira1.Params[2], m3 = mira1.Params[3];
    const long double p1 = mira3.Params[1];
    struct Case {
        const char* label;
        Map* s;
        TPoint2 at;
        std::function<long double(TPoint2)> det;
    };
    const auto one = [](TPoint2) { return 1.0L; };
    // Worked values: Mira1 at x = 0.5 gives -1.68 · 0.9 + 0.268 + 3 · 2.68 · 0.25 = 0.766, and
    // Mira2 at x = 0.5 gives -1. The sign matters too: a negative determinant means the map
    // reverses orientation.
    const Case cases[] = {
        // Area-preserving: a kick and a shear, a shear and a rotation, a kick and a rotation.
        {"Chirikov", &chirikov, {0.3L, -1.2L}, one},
        {"Chirikov", &chirikov, {2.9L, 4}, one},
        {"Henon1", &henon1, {0.2L, 0.4L}, one},
        {"Henon1", &henon1, {-0.7L, 0.1L}, one},
        {"Zaslavsky", &zaslavsky, {3, -7}, one},
        {"Nonmonoton", &nonmonot, {1.1L, -0.6L}, one},
        // The others contract or stretch.
        {"Henon2", &henon2, {0.4L, 0.1L}, [](TPoint2) { return -0.3L; }},
        {"Mira1",
         &mira1,
         {0.5L, 0.2L},
         [&](TPoint2 p) { return (1 - m1) * m3 - m1 * m2 + 3 * m1 * p.x * p.x; }},
        {"Mira2", &mira2, {0.5L, 0.2L}, [](TPoint2 p) { return -2 * p.x; }},
        {"Cathala", &cathala, {-0.3L, 0.9L}, [](TPoint2 p) { return -2 * p.x; }},
        // The real form of z² + P1·z with the imaginary weight −5/2: det = (2x + P1)(2x − 5P1/2) + 4y².
        {"Mira3",
         &mira3,
         {0.3L, 0.4L},
         [&](TPoint2 p) { return (2 * p.x + p1) * (2 * p.x - 5 * p1 / 2) + 4 * p.y * p.y; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_NEAR(static_cast<double>(JacobianDet(*c.s, c.at)), static_cast<double>(c.det(c.at)), 1e-9);
    }
}

TEST_F(BuiltInMaps, MapsAgainstTheirDefinitions) {
    // Chirikov: the new y drives x.
    TChirikovSystem chirikov;
    const TPoint2 c = Apply(chirikov, {1, 2});
    EXPECT_EQ(c.y, 2 + 0.7L * std::sin(1.0L));
    // Here x' = 1 + 2.58903 = 3.58903, which is beyond π: ApplyMap returns the raw image without
    // wrapping. The central differences of JacobianDet rely on this, since a jump of 2π between
    // two neighbours would ruin the quotient.
    EXPECT_EQ(c.x, 1 + c.y);
    // Nonmonoton from (1, 0): y' = 0.4·sin 1, x' = 1 + 0.4·y'².
    TNonmonotTwistMapSystem nonmonot;
    const TPoint2 n = Apply(nonmonot, {1, 0});
    EXPECT_NEAR(static_cast<double>(n.y), 0.336588, 1e-6);
    EXPECT_NEAR(static_cast<double>(n.x), 1.045317, 1e-6);
    // Mira-Gumowski: the origin and (1, 0) are fixed for any parameters, since F(0) = 0 and F(1) = 1.
    TMiraGumowskiSystem gumowski;
    // For (1, 0) the new x is P2 · 0 + F(1) = 1 and the new y is -1 + F(1) = 0. The three pairs
    // vary size and sign of both parameters, since the result must not depend on them.
    for (const auto& [a, b] : {std::pair{-0.1L, 1.0L}, std::pair{0.3L, -2.0L}, std::pair{-0.8L, 0.05L}}) {
        gumowski.Params[1] = a;
        gumowski.Params[2] = b;
        for (const TPoint2 p : {TPoint2{0, 0}, TPoint2{1, 0}}) {
            const TPoint2 q = Apply(gumowski, p);
            EXPECT_NEAR(static_cast<double>(q.x), static_cast<double>(p.x), 1e-15);
            EXPECT_NEAR(static_cast<double>(q.y), static_cast<double>(p.y), 1e-15);
        }
    }
    // Mira3 is z² + P2 on the real axis (y = 0 stays 0).
    TMira3System mira3;
    const TPoint2 m = Apply(mira3, {0.5L, 0});
    EXPECT_EQ(m.y, 0);
    EXPECT_EQ(m.x, 0.25L + mira3.Params[1] * 0.5L + mira3.Params[2]);
}

TEST_F(BuiltInMaps, MiraTwoAndCathalaWithEqualParametersDrawTheSameOrbit) {
    TMira2System mira2;
    TCathalaSystem cathala;
    // The two maps have the same equations but different defaults, (1, -0.5952) and (0.7, -0.82),
    // so the parameters are made equal first.
    cathala.Params[1] = mira2.Params[1] = 0.9L;
    cathala.Params[2] = mira2.Params[2] = -0.6L;
    TPoint2 a{0.1L, 0.2L}, b = a;
    for (int i = 0; i < 200; ++i) {
        a = Apply(mira2, a);
        b = Apply(cathala, b);
        // Exact equality asks that both systems round alike at each step. A tolerance would be a
        // weaker test, and the assertion stops at the first step where the orbits part.
        ASSERT_EQ(a.x, b.x);
        ASSERT_EQ(a.y, b.y);
    }
}

// ---- Rotation angles follow their parameters ----

TEST_F(BuiltInMaps, HenonOneRotatesByTheCurrentAngleInEveryUse) {
    THenonSystem s;
    // Near the origin the map is the rotation by 2π/P1: P1 turns bring a small point back.
    for (const long double p : {6.0L, 5.0L, 7.5L}) {
        SCOPED_TRACE(static_cast<double>(p));
        s.Params[1] = p;
        // The start is tiny because the map also subtracts x² from y: here x² = 1e-18 against x =
        // 1e-9 turns the angle by about 1e-9, within the 1e-8 allowed.
        const TPoint2 start{1e-9L, 0};
        const TPoint2 once = Apply(s, start);
        EXPECT_NEAR(static_cast<double>(std::atan2(once.y, once.x)), static_cast<double>(2 * Pi / p), 1e-8);
        EXPECT_EQ(s.CosAngle, std::cos(2 * Pi / p));
        EXPECT_EQ(s.SinAngle, std::sin(2 * Pi / p));
    }
    // A basin step after a change of P1, before any orbit is drawn, already uses the new angle.
    s.Params[1] = 6;
    // This application leaves the sine and cosine of 2π/6 in the system, so a stale angle would
    // show after P1 becomes 5.
    Apply(s, {0, 0});
    s.Params[1] = 5;
    s.X[1] = 0.3L;
    s.X[2] = 0.1L;
    s.MapStep();
    // v is y - x² = 0.01. With the angle 72° the step must give about (0.08319, 0.28841); MapStep
    // moves the state X itself, unlike Apply.
    const long double v = 0.1L - 0.09L;
    EXPECT_NEAR(static_cast<double>(s.X[1]),
                static_cast<double>(-v * std::sin(2 * Pi / 5) + 0.3L * std::cos(2 * Pi / 5)), 1e-15);
    EXPECT_NEAR(static_cast<double>(s.X[2]),
                static_cast<double>(v * std::cos(2 * Pi / 5) + 0.3L * std::sin(2 * Pi / 5)), 1e-15);
}

TEST_F(BuiltInMaps, ZeroRotationParameterIsADivisionByZero) {
    THenonSystem henon;
    TZaslavskySystem zaslavsky;
    struct Case {
        const char* label;
        Map* s;
        int param;
    };
    for (const Case& c : {Case{"Henon1", &henon, 1}, Case{"Zaslavsky", &zaslavsky, 2}}) {
        SCOPED_TRACE(c.label);
        c.s->Params[c.param] = 0;
        {
            // The guard has its own scope, so it is gone before Draw runs below.
            FpGuard guard;
            for (int twice = 0; twice < 2; ++twice) { // every application, not only the first
                Apply(*c.s, {0.1L, 0.1L});
                EXPECT_THROW(guard.Check(), EZeroDivide);
            }
        }
        // The drawing shows the fault and ends, the point back where it started.
        c.s->SetScale();
        // A start away from the default origin, so that a point put back can be told from one
        // reset to the defaults.
        c.s->X[1] = 0.1L;
        c.s->X[2] = 0.2L;
        // The fixture's messages are shared by both cases, so they are emptied before each drawing
        // whose messages are checked.
        ui.Messages.clear();
        EXPECT_EQ(c.s->Draw(&screen, &picture), 0);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0], "Floating point division by zero");
        EXPECT_EQ(c.s->X[1], 0.1L);
        EXPECT_EQ(c.s->X[2], 0.2L);
        // A usable parameter again gives a finite orbit.
        c.s->Params[c.param] = 4;
        ui.Messages.clear();
        EXPECT_EQ(c.s->Draw(&screen, &picture), 1);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_TRUE(std::isfinite(c.s->X[1]));
    }
}

// ---- Drawings through the branches ----

TEST_F(BuiltInMaps, ChirikovOrbitsWrapOnTheCylinder) {
    TChirikovSystem s;
    s.SetScale();
    s.Params[1] = 1.5L;
    s.X[1] = 0.5L;
    s.X[2] = 2.5L; // a running orbit: x grows by about 2.5 per step
    s.Iterations = 200;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::vector<unsigned char> r = Record(0);
    // Five leading bytes, then the start and 200 iterates at 20 bytes each, two ten-byte extended
    // numbers: 4025 bytes in all. The loop reads the x of each point; y would be ten bytes further
    // on.
    ASSERT_EQ(r.size(), 5u + 201u * 20u);
    for (std::size_t at = 5; at < r.size(); at += 20)
        ASSERT_LE(std::fabs(GetExtended(r.data() + at)), Pi);
}

TEST_F(BuiltInMaps, HenonTwoOrbitStaysOnTheAttractor) {
    THenon2System s;
    s.SetScale();
    s.DrawAxes(true, &screen, &picture);
    s.Iterations = 5000;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_TRUE(ui.Messages.empty());
    const std::vector<unsigned char> r = Record(0);
    // After the transient every point lies in the attractor's trapping region, inside the plot box.
    for (std::size_t at = 5 + 100 * 20; at < r.size(); at += 20) {
        ASSERT_LT(std::fabs(GetExtended(r.data() + at)), 1.3L);
        // The bound on y follows from the one on x: the new y is 0.3 times the old x, so |x| < 1.3
        // gives |y| < 0.39.
        ASSERT_LT(std::fabs(GetExtended(r.data() + at + 10)), 0.4L);
    }
    EXPECT_EQ(screen.Image(), picture.Image());
}

// ---- Pictures for a person to look at ----

TEST_F(BuiltInMaps, ShotsOfTheHenonAttractorAndTheChirikovPhasePortrait) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    {
        THenon2System s;
        s.SetScale();
        // A null screen is passed here and to Draw, so the shot is painted on the picture alone,
        // the canvas that is saved.
        s.DrawAxes(true, nullptr, &picture);
        s.Iterations = 50000;
        ASSERT_EQ(s.Draw(nullptr, &picture), 1);
        EXPECT_TRUE(picture.Image().save(dir + "/map_Henon2_attractor.png", "PNG"));
    }
    {
        TChirikovSystem s;
        s.SetScale();
        s.DrawAxes(true, nullptr, &picture);
        s.Iterations = 1500;
        const TColor colours[] = {clBlue, clRed, clGreen, clBlack, 0x800080, 0x808000, 0x000080, 0x008080};
        int k = 0;
        // Steps of 0.5 are exact in binary, so the loop includes 4.5 and draws 19 orbits; the
        // eight colours repeat, but neighbouring orbits differ.
        for (long double y0 = -4.5L; y0 <= 4.5L; y0 += 0.5L) {
            GraphSettings.DrawColor = colours[k++ % 8];
            // Both coordinates are set for each orbit because Draw leaves the state at the end of
            // the previous one.
            s.X[1] = 0.5L;
            s.X[2] = y0;
            ASSERT_EQ(s.Draw(nullptr, &picture), 1);
        }
        // The unstable manifold of the hyperbolic point (0, 0): with the kick +P1·sin x the saddle sits at
        // the origin and the centre at the seam ±π.
        GraphSettings.DrawColor = clRed;
        Install(s);
        s.SetSeparatrixChecks(true);
        // A small offset from the saddle, which itself would never move. With P1 = 0.7 the
        // linearised map stretches by (2.7 + √3.29) / 2 = 2.257 per step, so fourteen steps
        // multiply the offset by about 9e4, up to the scale of the portrait.
        s.X[1] = 1e-4L;
        s.X[2] = 0;
        s.SeparIterations = 14;
        ASSERT_EQ(s.Draw(nullptr, &picture), 1);
        EXPECT_TRUE(picture.Image().save(dir + "/map_Chirikov_portrait.png", "PNG"));
    }
}

} // namespace
} // namespace tv
