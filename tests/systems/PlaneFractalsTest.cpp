// "Newton", "Mandelbrot", "Mira1 fractal" and "Mira3 fractal": their settings, exact indexes of known
// orbits, the symmetries of their maps bit for bit, the pictures against the counts, the area of the
// Mandelbrot set, and what a picture leaves behind.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FractalTestSupport.h"
#include "platform/Errors.h"
#include "systems/Mandel.h"
#include "systems/Mira1_fr.h"
#include "systems/MiraJulia.h"
#include "systems/Newton.h"

namespace tv::testing {
namespace {

using Complex = std::complex<long double>;

struct Member {
    const char* Name;
    std::function<std::unique_ptr<TJuliaFamilySystem>()> Make;
};

const Member Members[] = {
    {"Newton", [] { return std::make_unique<TNewtonSystem>(); }},
    {"Mandelbrot", [] { return std::make_unique<TMandelbrotSystem>(); }},
    {"Mira1_fr", [] { return std::make_unique<TMira1_frSystem>(); }},
    {"MiraJulia", [] { return std::make_unique<TMiraJuliaSystem>(); }},
};

using PlaneFractalsTest = FractalFixture;

TEST_F(PlaneFractalsTest, SettingsAtCreation) {
    struct Expected {
        std::vector<long double> Params;
        const char* Axis1;
        long double Min1, Max1;
        const char* Axis2;
        long double Min2, Max2;
        std::int32_t Iterations;
        std::int32_t Offered; // draw types
        std::size_t TextLines;
    };
    const Expected expected[] = {
        {{3}, "x", -2, 2, "y", -2, 2, 55, 2, 2},
        {{}, "p1", -2.25L, 1.3L, "p2", -1.8L, 1.8L, 56, 1, 2},
        {{2.68L, -0.1L, 0.9L}, "x", -2, 2, "y", -3, 3, 56, 1, 2},
        {{1, -0.22L, -0.74L}, "x", -2.5L, 2.5L, "y", -2.5L, 2.5L, 56, 1, 4},
    };
    for (int k = 0; k < 4; ++k) {
        const Member& m = Members[k];
        const Expected& e = expected[k];
        SCOPED_TRACE(m.Name);
        const auto s = m.Make();
        EXPECT_EQ(s->Name, m.Name);
        EXPECT_EQ(s->Dimension, 2);
        EXPECT_EQ(s->WindowDim, 2);
        EXPECT_EQ(s->DrawType, DrawTypes::Fractal);
        ASSERT_EQ(s->NParam, static_cast<std::int32_t>(e.Params.size()));
        for (std::size_t i = 0; i < e.Params.size(); ++i)
            EXPECT_EQ(s->Params[i + 1], e.Params[i]);
        const TAxis& a1 = s->PlottedAxis(1);
        const TAxis& a2 = s->PlottedAxis(2);
        EXPECT_EQ(a1.Name, e.Axis1);
        EXPECT_EQ(a2.Name, e.Axis2);
        EXPECT_EQ(a1.Min, e.Min1);
        EXPECT_EQ(a1.Max, e.Max1);
        EXPECT_EQ(a2.Min, e.Min2);
        EXPECT_EQ(a2.Max, e.Max2);
        EXPECT_EQ(a1.Value, &s->X[1]);
        EXPECT_EQ(a2.Value, &s->X[2]);
        EXPECT_EQ(a1.PrevValue, &s->XPrev[1]);
        EXPECT_EQ(s->Iterations, e.Iterations);
        EXPECT_EQ(s->NAvailDrawTypes, e.Offered);
        EXPECT_EQ(s->Text.size(), e.TextLines);
        EXPECT_EQ(s->X[1], 0);
        EXPECT_EQ(s->X[2], 0);
    }
    TNewtonSystem newton;
    EXPECT_EQ(newton.Axis(DrawTypes::Map, 1).Name, "x");
    EXPECT_EQ(newton.Axis(DrawTypes::Map, 2).Max, 2);
}

TEST_F(PlaneFractalsTest, MandelbrotIndexesOfKnownOrbits) {
    // c = 1: 0, 1, 2, 5 (|z|² = 25 > 4 at the third step); c = 2: 2, 6; c = 0.5: 0.5, 0.75, 1.0625,
    // 1.6289..., 3.153... at the fifth. Points that never escape, and one on the circle, give 0.
    struct Case {
        long double X, Y;
        std::int32_t Steps;
        std::int32_t Index;
    };
    const Case cases[] = {
        {1, 0, 56, 3},
        {2, 0, 56, 2},
        {0.5L, 0, 56, 5},
        {0.3L, 0, 56, 12},
        {0, 0, 56, 0},
        {-2, 0, 56, 0},
        {0.25L, 0, 56, 0},
        {0, 1, 56, 0},
        {-1, 0, 56, 0},
        // An escape at the last allowed step counts as none; no steps at all give 0.
        {1, 0, 3, 0},
        {1, 0, 4, 3},
        {2, 0, 0, 0},
        {2, 0, -5, 0},
    };
    TMandelbrotSystem s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.X)) + " + i" +
                     std::to_string(static_cast<double>(c.Y)) + ", " + std::to_string(c.Steps) + " steps");
        s.Iterations = c.Steps;
        EXPECT_EQ(s.EscapeIndex(c.X, c.Y, false), c.Index);
    }
}

TEST_F(PlaneFractalsTest, NewtonIndexesOfKnownOrbits) {
    struct Case {
        long double P1;
        long double X, Y;
        std::int32_t Steps;
        std::int32_t Index;
    };
    const Case cases[] = {
        // From 2 the real iteration x' = (2x + 1/x²)/3 reaches 1 within 0.0005 after four steps.
        {3, 2, 0, 55, 4},
        {3, -1, 0, 55, 7},
        {3, 1, 0, 55, 0}, // on a root: no step
        {3, 0, 0, 55, 0}, // the origin is not iterated
        {3, 1e-7L, -1e-7L, 55, 0},
        {4, 2, 0, 55, 5},
        {4, -1, 0, 55, 0}, // −1 is a root of z⁴ = 1
        {3, -0.5L, 0.8660254037844386L, 55, 0},
        {3, 2, 0, 3, 0}, // needs four steps
        {3, 2, 0, 4, 4},
        {3, 2, 0, 0, 0}, // one step, then no count
        {3, 2, 0, -7, 0},
    };
    TNewtonSystem s;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.P1)) + ": " +
                     std::to_string(static_cast<double>(c.X)) + ", " +
                     std::to_string(static_cast<double>(c.Y)) + ", " + std::to_string(c.Steps));
        s.Params[1] = c.P1;
        s.Iterations = c.Steps;
        EXPECT_EQ(s.EscapeIndex(c.X, c.Y, false), c.Index);
    }
}

// Real Newton iteration for x^p = 1 from x0 > 0: the steps until |x − 1| <= 0.0005.
int RealNewtonSteps(long double p, long double x) {
    int m = 0;
    while (std::abs(x - 1) > 0.0005L && m < 1000) {
        x = x - (std::pow(x, p) - 1) / (p * std::pow(x, p - 1));
        ++m;
    }
    return m;
}

TEST_F(PlaneFractalsTest, NewtonWithARealExponentStepsWithItAndTestsRoundedRoots) {
    TNewtonSystem s;
    for (const long double p : {2.6L, 3.4L, 5.2L}) {
        SCOPED_TRACE(static_cast<double>(p));
        s.Params[1] = p;
        // On the positive real axis the polar step is the real Newton step for x^p = 1, whose root 1 is
        // also the first of the Round(p) roots of unity.
        for (const long double x0 : {1.7L, 2.5L, 0.6L})
            EXPECT_EQ(s.EscapeIndex(x0, 0, false), RealNewtonSteps(p, x0)) << static_cast<double>(x0);
    }
}

TEST_F(PlaneFractalsTest, NewtonMapIsNewtonsStep) {
    TNewtonSystem s;
    struct Case {
        long double P1;
        Complex Z;
    };
    const Case cases[] = {{3, {0.7L, -1.3L}}, {3, {-2, 0.25L}},   {4, {0.7L, -1.3L}}, {4, {1.5L, 1.5L}},
                          {5, {0.7L, -1.3L}}, {2, {-0.4L, 0.9L}}, {7, {1.1L, 0.2L}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.P1));
        s.Params[1] = c.P1;
        std::array<long double, TSystem::MaxDimension> in{}, out{};
        in[0] = c.Z.real();
        in[1] = c.Z.imag();
        s.ApplyMap(in, out);
        const int n = static_cast<int>(c.P1);
        const Complex expected = c.Z - (std::pow(c.Z, n) - 1.0L) / (c.P1 * std::pow(c.Z, n - 1));
        EXPECT_NEAR(static_cast<double>(out[0]), static_cast<double>(expected.real()), 1e-15);
        EXPECT_NEAR(static_cast<double>(out[1]), static_cast<double>(expected.imag()), 1e-15);
        // The polar step of the pictures agrees.
        long double x = c.Z.real(), y = c.Z.imag();
        NewtonPolarStep(c.P1, x, y);
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(expected.real()), 1e-15);
        EXPECT_NEAR(static_cast<double>(y), static_cast<double>(expected.imag()), 1e-15);
    }
}

TEST(PolarAngle, QuadrantsAxesAndOrigin) {
    constexpr long double pi = 3.14159265358979323846264338327950288L;
    struct Case {
        long double X, Y, Angle;
    };
    const Case cases[] = {
        {1, 1, pi / 4}, {-1, 1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}, {1, -1, 7 * pi / 4}, {2, 0, 0},
        {0, 3, pi / 2}, {-2, 0, pi},         {0, -3, -pi / 2},     {0, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(static_cast<double>(PolarAngle(c.X, c.Y)), static_cast<double>(c.Angle), 1e-15)
            << static_cast<double>(c.X) << ", " << static_cast<double>(c.Y);
}

TEST_F(PlaneFractalsTest, SymmetriesOfTheMapsHoldBitForBit) {
    // Mandelbrot and Mira3 fractal with P3 = 0 commute with conjugation, Mira1 fractal is odd.
    TMandelbrotSystem mandelbrot;
    TMira1_frSystem mira1;
    TMiraJuliaSystem mira3;
    mira3.Params[3] = 0;
    mandelbrot.Iterations = mira1.Iterations = mira3.Iterations = 300;
    int escapes[3] = {0, 0, 0};
    int inside[3] = {0, 0, 0};
    for (long double x = -2.5L; x <= 2.5L; x += 0.03125L)
        for (long double y = 0.015625L; y <= 3; y += 0.046875L) {
            const std::int32_t m = mandelbrot.EscapeIndex(x, y, false);
            ASSERT_EQ(mandelbrot.EscapeIndex(x, -y, false), m);
            const std::int32_t a = mira1.EscapeIndex(x, y, false);
            ASSERT_EQ(mira1.EscapeIndex(-x, -y, false), a);
            const std::int32_t b = mira3.EscapeIndex(x, y, false);
            ASSERT_EQ(mira3.EscapeIndex(x, -y, false), b);
            const std::int32_t all[] = {m, a, b};
            for (int k = 0; k < 3; ++k)
                (all[k] == 0 ? inside : escapes)[k]++;
        }
    for (int k = 0; k < 3; ++k) {
        EXPECT_GT(escapes[k], 100) << k;
        EXPECT_GT(inside[k], 10) << k;
    }
}

TEST_F(PlaneFractalsTest, PicturesAreTheCountsOfTheirPixels) {
    SetPlot(0, 0, 160, 120);
    for (const Member& m : Members) {
        SCOPED_TRACE(m.Name);
        const auto s = m.Make();
        ASSERT_EQ(DrawBare(*s), 1);
        EXPECT_TRUE(MatchesCounts(*s));
        // One marker record of four bytes, also after a second picture.
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
        EXPECT_EQ(gauge.Progress(), 100);
    }
}

TEST_F(PlaneFractalsTest, NewtonKeepsItsPointTheOthersEndOnTheLastFinePixel) {
    SetPlot(10, 5, 170, 125);
    for (const Member& m : Members) {
        SCOPED_TRACE(m.Name);
        const auto s = m.Make();
        s->X[1] = 0.375L;
        s->X[2] = -0.625L;
        ASSERT_EQ(DrawBare(*s), 1);
        if (std::string(m.Name) == "Newton") {
            EXPECT_EQ(s->X[1], 0.375L);
            EXPECT_EQ(s->X[2], -0.625L);
        } else {
            const TAxis& a1 = s->PlottedAxis(1);
            const TAxis& a2 = s->PlottedAxis(2);
            EXPECT_EQ(s->X[1], (170 - 10) * s->InvScale[1] + a1.Min);
            EXPECT_EQ(s->X[2], a2.Max - (125 - 1 - 5) * s->InvScale[2]);
        }
    }
}

TEST_F(PlaneFractalsTest, NewtonWithMoreThanFiftyRootsPaintsNothing) {
    TNewtonSystem s;
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 77);
    for (const long double p : {51.0L, 50.5001L, 1e6L}) {
        SCOPED_TRACE(static_cast<double>(p));
        s.Params[1] = p;
        SetPlot(0, 0, 100, 80);
        EXPECT_THROW(DrawBare(s), ERangeError);
        EXPECT_FALSE(picture.HasPaletteIndexes());
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
    }
    // Fifty roots are held; 50.5 rounds to the even 50.
    for (const long double p : {50.0L, 50.5L})
        EXPECT_EQ(TNewtonCount(p, 55)(1.001L, 0), 1);
}

// The area of the index-0 pixels of the default Mandelbrot window on a 710 × 720 plot (pixels of
// 0.005 × 0.005) falls with the step count towards the area of the set, 1.50659 (Förstemann's estimate
// from pixel counting, confirmed by Mitchell and Bittner).
TEST_F(PlaneFractalsTest, AreaOfTheMandelbrotSet) {
    constexpr int w = 710, h = 720;
    ImageCanvas screen2(w + 1, h + 1), picture2(w + 1, h + 1);
    struct Case {
        std::int32_t Steps;
        double Area;
    };
    const Case cases[] = {{56, 1.5837}, {256, 1.5238}, {1000, 1.5118}};
    double previous = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Steps);
        TMandelbrotSystem s;
        s.Iterations = c.Steps;
        SetPlot(0, 0, w, h);
        s.SetScale();
        ASSERT_EQ(s.Draw(&screen2, &picture2), 1);
        long long black = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 1; x <= w; ++x)
                black += picture2.PaletteIndexAt(x, y) == 0;
        const double area = static_cast<double>(black) * static_cast<double>(s.InvScale[1] * s.InvScale[2]);
        EXPECT_NEAR(area, c.Area, 0.0005);
        EXPECT_LT(area, previous);
        previous = area;
    }
    EXPECT_NEAR(previous, 1.50659, 0.01);
}

} // namespace
} // namespace tv::testing
