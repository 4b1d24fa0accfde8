// The four Julia systems: their settings, the maps against complex arithmetic, exact escape counts and
// the symmetries of the maps, the pictures against the counts pixel by pixel, the coarse passes, the
// records, colour cycling, narrow plots, the poles of "Julia3", arithmetic faults and Esc.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QTimer>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "FractalTestSupport.h"
#include "core/DrawingLoop.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/Pump.h"

namespace tv::testing {
namespace {

using Complex = std::complex<long double>;

std::unique_ptr<TJuliaFamilySystem> Make(int k) {
    switch (k) {
    case 0:
        return std::make_unique<TJuliaSystem>();
    case 1:
        return std::make_unique<TJulia2System>();
    case 2:
        return std::make_unique<TJulia_XSystem>();
    default:
        return std::make_unique<TJulia4System>();
    }
}

// One step of each map through its unit-level functions.
Complex Step(int k, const TSystem& s, Complex z) {
    const long double x = z.real(), y = z.imag();
    switch (k) {
    case 0:
        return {JuliaRe(s.Params[1], s.Params[2], x, y), JuliaIm(s.Params[1], s.Params[2], x, y)};
    case 1:
        return {Julia2Re(x, y), Julia2Im(x, y)};
    case 2:
        return {JuliaXRe(x, y), JuliaXIm(x, y)};
    default:
        return {Julia4Re(x, y), Julia4Im(x, y)};
    }
}

// The maps in complex arithmetic.
Complex Closed(int k, const TSystem& s, Complex z) {
    switch (k) {
    case 0:
        return z * z + Complex(s.Params[1], s.Params[2]);
    case 1:
        return (z + z * z * z) / 2.0L;
    case 2:
        return (z * z + 1.0L) * (z * z + 1.0L) / (4.0L * z * (z * z - 1.0L));
    default:
        return (5.0L * z - 2.0L * z * z * z) / 3.0L;
    }
}

const char* const Names[] = {"Julia", "Julia2", "Julia3", "Julia4"};

using JuliaTest = FractalFixture;

TEST_F(JuliaTest, SettingsAtCreation) {
    struct Expect {
        std::vector<std::string> text;
        std::int32_t nParam;
        std::int32_t drawTypes;
        long double xMin, xMax, yMin, yMax;
        long double escapeRadius;
    };
    const Expect expects[] = {
        {{" Xn+1 = Xn^2 - Yn^2 + P1", " Yn+1 = 2*Xn*Yn + P2"}, 2, 2, -2, 2, -2, 2, 0},
        {{" Xn+1 = (Xn+Xn^3 - 3*Xn*Yn^2)/2", " Yn+1 = (Yn-Yn^3 + 3*Yn*Xn^2)/2"}, 0, 1, -2, 2, -2, 2, 0},
        {{" Zn+1 = (Zn^2 + 1)^2 / (4*Zn*(Zn^2 - 1))"}, 0, 1, -20, 20, -20, 20, 100},
        {{" Xn+1 = (5*Xn - 2*Xn^3 + 6*Xn*Yn^2)/3", " Yn+1 = (5*Yn + 2*Yn^3 - 6*Yn*Xn^2)/3"},
         0,
         1,
         -2.25L,
         2.25L,
         -1.2L,
         1.2L,
         0},
    };
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(Names[k]);
        const auto s = Make(k);
        const Expect& e = expects[k];
        EXPECT_EQ(s->Name, Names[k]);
        EXPECT_EQ(s->Text, e.text);
        EXPECT_EQ(s->NParam, e.nParam);
        EXPECT_EQ(s->NAvailDrawTypes, e.drawTypes);
        EXPECT_EQ(s->AvailDrawTypes[e.drawTypes - 1], DrawTypes::Fractal);
        EXPECT_EQ(s->DrawType, DrawTypes::Fractal);
        EXPECT_EQ(s->WindowDim, 2);
        EXPECT_EQ(s->Dimension, 2);
        EXPECT_EQ(s->Iterations, 56);
        EXPECT_EQ(s->EscapeRadius, e.escapeRadius);
        EXPECT_EQ(s->X[1], 0);
        EXPECT_EQ(s->X[2], 0);
        for (int j = 1; j <= 2; ++j) {
            const TAxis& a = *s->CurAxis[j];
            EXPECT_EQ(&a, &s->Axis(DrawTypes::Fractal, j));
            EXPECT_EQ(a.Name, j == 1 ? "x" : "y");
            EXPECT_EQ(a.Role, j);
            EXPECT_EQ(a.Value, &s->X[j]);
            EXPECT_EQ(a.PrevValue, &s->XPrev[j]);
        }
        EXPECT_EQ(s->CurAxis[1]->Min, e.xMin);
        EXPECT_EQ(s->CurAxis[1]->Max, e.xMax);
        EXPECT_EQ(s->CurAxis[2]->Min, e.yMin);
        EXPECT_EQ(s->CurAxis[2]->Max, e.yMax);
    }
    TJuliaSystem julia;
    EXPECT_EQ(julia.Params[1], -0.22L);
    EXPECT_EQ(julia.Params[2], -0.74L);
    EXPECT_EQ(julia.AvailDrawTypes[0], DrawTypes::Map);
    EXPECT_EQ(julia.Axis(DrawTypes::Map, 1).Name, "x");
    EXPECT_EQ(julia.Axis(DrawTypes::Map, 2).Max, 2);
}

TEST_F(JuliaTest, MapsAgreeWithComplexArithmetic) {
    const Complex points[] = {{0.3L, -0.7L}, {-1.1L, 0.45L}, {1.7L, 1.3L}, {-0.05L, -1.9L}, {2.5L, 0.1L}};
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(Names[k]);
        const auto s = Make(k);
        for (const Complex& z : points) {
            const Complex want = Closed(k, *s, z);
            const Complex got = Step(k, *s, z);
            EXPECT_LE(std::abs(got - want), 1e-17L * std::abs(want)) << z;
            // ApplyMap of the systems that have one is the same map.
            if (k != 2) {
                std::array<long double, TSystem::MaxDimension> in{z.real(), z.imag()}, out{};
                s->ApplyMap(in, out);
                EXPECT_EQ(out[0], got.real());
                EXPECT_EQ(out[1], got.imag());
            }
        }
    }
    // The poles of "Julia3" have no finite image.
    for (const Complex& pole : {Complex(0, 0), Complex(1, 0), Complex(-1, 0)}) {
        EXPECT_TRUE(std::isinf(JuliaXRe(pole.real(), pole.imag()))) << pole;
        EXPECT_TRUE(std::isinf(JuliaXIm(pole.real(), pole.imag()))) << pole;
    }
}

// Escape index n: the step at which |z|² first exceeds the bound, counted from 1; 0 when that never
// happens within Iterations steps or happens only at the last one.
TEST_F(JuliaTest, ExactEscapeCounts) {
    struct Case {
        int system;
        long double cx, cy; // "Julia" only
        long double x, y;
        std::int32_t iterations;
        bool coarse;
        std::int32_t index;
    };
    const Case cases[] = {
        // z² with the bound 100: 2 -> 4 -> 16 (256 > 100).
        {0, 0, 0, 2, 0, 56, false, 2},
        {0, 0, 0, 0, 2, 56, false, 2},
        {0, 0, 0, -2, 0, 56, false, 2},
        // 1.5 -> 2.25 -> 5.0625 -> 25.6 (656 > 100).
        {0, 0, 0, 1.5L, 0, 56, false, 3},
        {0, 0, 0, 0, 1.5L, 56, false, 3},
        // Inside the unit disc, and on the unit circle, the orbit never leaves.
        {0, 0, 0, 0.6L, 0.7L, 56, false, 0},
        {0, 0, 0, 0.999L, 0, 56, false, 0},
        {0, 0, 0, 1, 0, 56, false, 0},
        {0, 0, 0, 0, -1, 56, false, 0},
        // An escape at the last step counts as none.
        {0, 0, 0, 1.5L, 0, 3, false, 0},
        {0, 0, 0, 1.5L, 0, 4, false, 3},
        {0, 0, 0, 2, 0, 2, false, 0},
        // |z|² = 100 exactly does not exceed the bound: 0 -> 10 -> 110.
        {0, 10, 0, 0, 0, 56, false, 2},
        {0, 10.0001L, 0, 0, 0, 56, false, 1},
        // One step only: nothing can escape before the last step.
        {0, 0, 0, 5, 5, 1, false, 0},
        // (z + z³)/2 with the bound 4: 2 -> 5; 1 is fixed; i -> 0, which is fixed.
        {1, 0, 0, 2, 0, 56, false, 1},
        {1, 0, 0, 1, 0, 56, false, 0},
        {1, 0, 0, 0, 1, 56, false, 0},
        // (5z − 2z³)/3 with the bound 100: 2 <-> −2 is a 2-cycle; 1 is fixed; 3 -> −13.
        {3, 0, 0, 2, 0, 56, false, 0},
        {3, 0, 0, 1, 0, 56, false, 0},
        {3, 0, 0, 3, 0, 56, false, 1},
        // "Julia3": the poles escape at once, i reaches the pole 0 at step 1 and escapes at step 2.
        {2, 0, 0, 0, 0, 56, false, 1},
        {2, 0, 0, 1, 0, 56, false, 1},
        {2, 0, 0, -1, 0, 56, false, 1},
        {2, 0, 0, 0, 1, 56, false, 2},
        {2, 0, 0, 0, -1, 56, false, 2},
        // The coarse stage steps off the pole: 1e-5 -> about −25000.
        {2, 0, 0, 0, 0, 56, true, 1},
        {2, 0, 0, 0, 0, 1, false, 0},
    };
    for (const Case& c : cases) {
        std::ostringstream trace;
        trace << Names[c.system] << " c=(" << c.cx << "," << c.cy << ") z0=(" << c.x << "," << c.y
              << ") steps=" << c.iterations << (c.coarse ? " coarse" : "");
        SCOPED_TRACE(trace.str());
        const auto s = Make(c.system);
        s->Params[1] = c.cx;
        s->Params[2] = c.cy;
        s->Iterations = c.iterations;
        EXPECT_EQ(s->EscapeIndex(c.x, c.y, c.coarse), c.index);
    }
}

TEST_F(JuliaTest, SymmetriesOfTheMapsHoldBitForBit) {
    const long double xs[] = {-1.93L, -1.27L, -0.71L, -0.26L, 0.13L, 0.44L, 0.87L, 1.38L, 1.91L};
    const long double ys[] = {-1.17L, -0.53L, -0.21L, 0.08L, 0.37L, 0.66L, 1.12L};
    for (int k = 0; k < 4; ++k) {
        const auto s = Make(k);
        const long double scale = k == 2 ? 10 : 1; // "Julia3" is drawn on a wider plane
        for (const bool realC : {false, true}) {
            if (realC && k != 0)
                continue;
            if (realC)
                s->Params[2] = 0;
            SCOPED_TRACE(std::string(Names[k]) + (realC ? " with P2 = 0" : ""));
            const bool odd = k != 0;                // "Julia" is even in z, the others odd
            const bool conjugate = k != 0 || realC; // real coefficients
            for (const long double x0 : xs)
                for (const long double y0 : ys) {
                    Complex z(x0 * scale, y0 * scale);
                    Complex minus(-z.real(), -z.imag());
                    Complex conj(z.real(), -z.imag());
                    const std::int32_t index = s->EscapeIndex(z.real(), z.imag(), false);
                    EXPECT_EQ(s->EscapeIndex(minus.real(), minus.imag(), false), index) << z;
                    if (conjugate) {
                        EXPECT_EQ(s->EscapeIndex(conj.real(), conj.imag(), false), index) << z;
                    }
                    // The first steps of the three orbits.
                    for (int step = 0; step < 4 && std::abs(z) < 1e6L; ++step) {
                        z = Step(k, *s, z);
                        minus = Step(k, *s, minus);
                        conj = Step(k, *s, conj);
                        EXPECT_EQ(minus.real(), odd ? -z.real() : z.real()) << step;
                        EXPECT_EQ(minus.imag(), odd ? -z.imag() : z.imag()) << step;
                        if (!odd)
                            minus = -minus; // an even map forgets the sign: follow z's mirror image
                        if (conjugate) {
                            EXPECT_EQ(conj.real(), z.real()) << step;
                            EXPECT_EQ(conj.imag(), -z.imag()) << step;
                        }
                    }
                }
        }
    }
}

TEST_F(JuliaTest, PaletteSlotsWrapLateEscapesIntoOneTo255) {
    const std::pair<std::int32_t, int> cases[] = {{0, 0},
                                                  {1, 1},
                                                  {2, 2},
                                                  {254, 254},
                                                  {255, 255},
                                                  {256, 1},
                                                  {257, 2},
                                                  {509, 254},
                                                  {510, 255},
                                                  {511, 1},
                                                  {100000, 100000 - 255 * 392}};
    for (const auto& [index, slot] : cases)
        EXPECT_EQ(PaletteSlot(index), slot) << index;
}

// ---- Pictures ----

// Every pixel of every picture is the count of its point, painted through the palette.
TEST_F(JuliaTest, PicturesAreTheCountsOfTheirPixels) {
    SetPlot(0, 0, 160, 120);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(Names[k]);
        const auto s = Make(k);
        ASSERT_EQ(DrawBare(*s), 1);
        EXPECT_TRUE(MatchesCounts(*s));
        // The colours are the palette's, and a cycling step recolours them without recomputation.
        const int slot = picture.PaletteIndexAt(80, 60);
        ASSERT_GE(slot, 0);
        EXPECT_EQ(picture.GetPixel(80, 60), LogicalPalette()[slot]);
        ColorCycler->CycleStep();
        ASSERT_TRUE(picture.RecolourFromPalette());
        EXPECT_EQ(picture.GetPixel(80, 60), LogicalPalette()[slot]);
        ColorCycler->ResetCycle();
        // The point is left at the last pixel.
        s->ScreenToPoint(160, 119);
        const long double x = s->X[1], y = s->X[2];
        ASSERT_EQ(DrawBare(*s), 1);
        EXPECT_EQ(s->X[1], x);
        EXPECT_EQ(s->X[2], y);
        // Nothing outside the plot.
        EXPECT_EQ(picture.PaletteIndexAt(0, 60), -1);
        EXPECT_EQ(picture.PaletteIndexAt(80, 120), -1);
        EXPECT_EQ(picture.PaletteIndexAt(161, 60), -1);
    }
}

TEST_F(JuliaTest, OneStepGivesAUniformBlackPicture) {
    SetPlot(0, 0, 200, 150);
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(Names[k]);
        const auto s = Make(k);
        s->Iterations = 1;
        ASSERT_EQ(DrawBare(*s), 1);
        EXPECT_TRUE(PictureMatches(picture, 1, 0, 201, 150, [](int, int) { return 0; }));
        EXPECT_EQ(picture.GetPixel(100, 75), clBlack);
    }
}

TEST_F(JuliaTest, LateEscapesStayInsideThePaletteAndOutOfTheInsideColour) {
    // Near the edge of the set many orbits need hundreds of steps.
    TJuliaSystem s;
    s.Iterations = 2000;
    s.CurAxis[1]->Min = -0.05L;
    s.CurAxis[1]->Max = 0.05L;
    s.CurAxis[2]->Min = 0.55L;
    s.CurAxis[2]->Max = 0.65L;
    SetPlot(0, 0, 100, 100);
    ASSERT_EQ(DrawBare(s), 1);
    EXPECT_TRUE(MatchesCounts(s));
    int late = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 1; x <= 100; ++x) {
            s.ScreenToPoint(x, y);
            const std::int32_t index = s.EscapeIndex(s.X[1], s.X[2], false);
            if (index > 255) {
                ++late;
                EXPECT_GE(picture.PaletteIndexAt(x, y), 1);
                EXPECT_LE(picture.PaletteIndexAt(x, y), 255);
            }
        }
    EXPECT_GT(late, 0) << "the region holds no escape later than step 255";
}

TEST_F(JuliaTest, CoarseBlockSizesFollowThePlotWidth) {
    using Sizes = std::vector<std::int32_t>;
    const std::pair<std::int32_t, Sizes> cases[] = {
        {-5, {}},
        {0, {}},
        {5, {}},
        {6, {}},
        {25, {}},
        {26, {3}},
        {35, {4}},
        {50, {5}},
        {640, {64, 32, 16, 8, 4}},
        {600, {60, 30, 15, 8, 4}},
        {1000, {100, 50, 25, 12, 6, 3}},
    };
    for (const auto& [width, sizes] : cases)
        EXPECT_EQ(CoarseBlockSizes(width), sizes) << width;
}

// The gauge's values and how many canvas calls had been recorded at each.
TEST_F(JuliaTest, CoarsePassesByPlotWidthEachStandingWholeBeforeTheNext) {
    struct Case {
        int width;
        std::vector<int> blocks;
        std::vector<std::int32_t> coarseProgress;
    };
    const Case cases[] = {
        {640, {64, 32, 16, 8, 4}, {8, 16, 25, 33, 41}},
        {50, {5}, {25}},
        {25, {}, {}},
        {12, {}, {}},
    };
    const int height = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        TJuliaSystem s;
        SetPlot(0, 0, c.width, height);
        picture.Resize(Width, Height);
        // An event pass at every look of the pump, so that the canvases show every block at once.
        std::int64_t now = 0;
        SetPumpClock([&] { return now += 20'000'000; });
        const long double dx = (s.CurAxis[1]->Max - s.CurAxis[1]->Min) / c.width;
        const long double dy = (s.CurAxis[2]->Max - s.CurAxis[2]->Min) / height;
        std::vector<std::int32_t> progress;
        std::vector<bool> passStood;
        gauge.OnProgress = [&](std::int32_t value) {
            progress.push_back(value);
            const std::size_t pass = progress.size() - 1;
            if (pass >= c.blocks.size())
                return;
            // Each rough picture covers the whole plot, its blocks of its size in the colour of their
            // top-left corner's point, the block lying right of it and below.
            const int b = c.blocks[pass];
            passStood.push_back(
                PictureMatches(picture, 1, 0, std::min(c.width + 1, Width), height, [&](int x, int y) {
                    const int px = (x - 1) / b * b, py = y / b * b;
                    return PaletteSlot(s.EscapeIndex(s.CurAxis[1]->Min + static_cast<long double>(px) * dx,
                                                     s.CurAxis[2]->Max - static_cast<long double>(py) * dy,
                                                     true));
                }));
        };
        s.SetScale();
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        gauge.OnProgress = nullptr;
        SetPumpClock({});

        const std::size_t passes = c.blocks.size();
        ASSERT_GE(progress.size(), passes + height);
        EXPECT_EQ(std::vector<std::int32_t>(progress.begin(), progress.begin() + passes), c.coarseProgress);
        EXPECT_EQ(passStood, std::vector<bool>(passes, true));
        // Then the fine stage, the second half of the gauge row by row.
        EXPECT_EQ(progress[passes], 50 + 50 / height);
        EXPECT_EQ(progress.back(), 100);
        EXPECT_TRUE(MatchesCounts(s));
    }
}

// An index that tells apart points one bit apart: a coarse sample taken over for a pixel whose point is
// not the sample's to the last bit would show in the picture.
std::int32_t BitsIndex(long double x, long double y) {
    unsigned char bytes[20];
    std::memcpy(bytes, &x, 10);
    std::memcpy(bytes + 10, &y, 10);
    std::uint32_t h = 2166136261u;
    for (const unsigned char b : bytes)
        h = (h ^ b) * 16777619u;
    return static_cast<std::int32_t>(1 + h % 255);
}

TEST_F(JuliaTest, AnIndexOfThePointAloneTakesTheCoarseSamplesOverWithoutChangingAPixel) {
    struct Case {
        const char* name;
        TRect plot;
        long double min1, max1, min2, max2;
        bool takenOver; // the samples of the last pass are known to be pixels' points, bit for bit
    };
    const Case cases[] = {
        {"pixels of a power of two", {0, 0, 640, 480}, -2, 2, -2, 2, true},
        {"blocks of five, an offset plot", {30, 20, 430, 320}, -2.25L, 1.3L, -1.8L, 1.8L, false},
        // Here the samples and the pixels' points part by an ulp in places.
        {"a range of thirds", {0, 0, 300, 200}, -1.0L / 3, 2.0L / 3, 0.1L, 0.7L, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetPlot(c.plot.Left, c.plot.Top, c.plot.Right, c.plot.Bottom);
        TJuliaSystem s;
        s.CurAxis[1]->Min = c.min1;
        s.CurAxis[1]->Max = c.max1;
        s.CurAxis[2]->Min = c.min2;
        s.CurAxis[2]->Max = c.max2;
        s.SetScale();
        // The same index asked with the stage (never taken over) and without it.
        long calls = 0, stagedCalls = 0;
        ImageCanvas staged(Width, Height), taken(Width, Height);
        {
            TEscapeTimeRenderer renderer(s, nullptr, &staged);
            renderer.Render([&](long double x, long double y, bool) {
                ++stagedCalls;
                return BitsIndex(x, y);
            });
        }
        {
            TEscapeTimeRenderer renderer(s, nullptr, &taken);
            renderer.Render([&](long double x, long double y) {
                ++calls;
                return BitsIndex(x, y);
            });
        }
        const long pixels = long{c.plot.Width()} * c.plot.Height();
        if (c.takenOver) {
            EXPECT_LT(calls, stagedCalls - pixels / 20);
        } else {
            EXPECT_LE(calls, stagedCalls);
        }
        EXPECT_TRUE(PictureMatches(taken, c.plot.Left + 1, c.plot.Top, std::min(c.plot.Right + 1, Width),
                                   c.plot.Bottom, [&](int x, int y) {
                                       s.ScreenToPoint(x, y);
                                       return BitsIndex(s.X[1], s.X[2]);
                                   }));
        EXPECT_TRUE(PictureMatches(taken, 0, 0, Width, Height,
                                   [&](int x, int y) { return staged.PaletteIndexAt(x, y); }));
    }
}

// ---- Records ----

TEST_F(JuliaTest, RecordsOfAPicture) {
    SetPlot(0, 0, 40, 30);
    GraphSettings.DrawColor = clRed;
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(Names[k]);
        DrawingSaver->Clear();
        const auto s = Make(k);
        ASSERT_EQ(DrawBare(*s), 1);
        ASSERT_EQ(DrawBare(*s), 1);
        // Only the last picture is kept.
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
        EXPECT_EQ(s->Undo(&screen, &picture), 1);
        EXPECT_EQ(DrawingSaver->Count(), 0);
    }
    DrawingSaver->Clear();
    TJulia4System s;
    s.X[1] = 0.25L;
    s.X[2] = -0.5L;
    ASSERT_EQ(DrawBare(s), 1);
    ASSERT_EQ(DrawBare(s), 1);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    std::int32_t colour = 0;
    std::memcpy(&colour, DrawingSaver->StreamMemory(0), 4);
    EXPECT_EQ(colour, clRed);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 24);
    EXPECT_EQ(GetExtended(DrawingSaver->StreamMemory(0) + 4), 0.25L);
    EXPECT_EQ(GetExtended(DrawingSaver->StreamMemory(0) + 14), -0.5L);
    // The second picture started where the first left the point: at its last pixel.
    EXPECT_NE(GetExtended(DrawingSaver->StreamMemory(1) + 4), 0.25L);
    // Each Undo takes one picture back and erases the picture to the axes.
    EXPECT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    const TRect plot = GraphSettings.PlotRect;
    EXPECT_TRUE(PictureMatches(picture, plot.Left + 1, plot.Top, plot.Right, plot.Bottom,
                               [](int, int) { return -1; }));
}

TEST_F(JuliaTest, JuliaDrawsOrbitsInTheDrawTypeMap) {
    TJuliaSystem s;
    Install(s);
    s.DrawType = DrawTypes::Map;
    s.CurAxis[1] = &s.Axis(DrawTypes::Map, 1);
    s.CurAxis[2] = &s.Axis(DrawTypes::Map, 2);
    SetPlot(0, 0, 639, 479);
    s.SetScale();
    s.Iterations = 5;
    s.X[1] = 0.1L;
    s.X[2] = 0.2L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    ASSERT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * 6);
    EXPECT_EQ(DrawingSaver->StreamMemory(0)[4], 'P');
    long double x = 0.1L, y = 0.2L;
    for (int n = 1; n <= 5; ++n) {
        const Complex z = Complex(x, y) * Complex(x, y) + Complex(s.Params[1], s.Params[2]);
        const long double nx = JuliaRe(s.Params[1], s.Params[2], x, y);
        y = JuliaIm(s.Params[1], s.Params[2], x, y);
        x = nx;
        EXPECT_NEAR(static_cast<double>(x), static_cast<double>(z.real()), 1e-15);
        EXPECT_EQ(GetExtended(DrawingSaver->StreamMemory(0) + 5 + 20 * n), x) << n;
        EXPECT_EQ(GetExtended(DrawingSaver->StreamMemory(0) + 15 + 20 * n), y) << n;
    }
    EXPECT_EQ(s.X[1], x);
    EXPECT_EQ(s.X[2], y);
}

// ---- Narrow plots, poles, faults, Esc ----

TEST_F(JuliaTest, NarrowAndEmptyPlots) {
    struct Case {
        int width, height;
    };
    const Case cases[] = {{0, 10}, {10, 0}, {0, 0},  {-3, 10}, {10, -2},
                          {1, 10}, {3, 7},  {5, 10}, {6, 1},   {25, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        DrawingSaver->Clear();
        picture.Resize(Width, Height);
        screen.Resize(Width, Height);
        gauge.Values.clear();
        TJuliaSystem s;
        SetPlot(100, 100, 100 + c.width, 100 + c.height);
        s.SetScale();
        std::int16_t result = 0;
        ASSERT_NO_THROW(result = s.Draw(&screen, &picture));
        EXPECT_EQ(result, 1);
        EXPECT_EQ(DrawingSaver->Count(), 1);
        if (c.width <= 0 || c.height <= 0) {
            EXPECT_FALSE(picture.HasPaletteIndexes());
            EXPECT_TRUE(gauge.Values.empty());
        } else {
            EXPECT_TRUE(MatchesCounts(s));
            EXPECT_EQ(gauge.Values.back(), 100);
        }
    }
}

TEST_F(JuliaTest, Julia3CompletesItsDefaultPictureThroughThePoles) {
    TJulia_XSystem s;
    s.SetScale();
    // On this plot the fine stage meets the pole 0 exactly.
    s.ScreenToPoint(320, 240);
    ASSERT_EQ(s.X[1], 0);
    ASSERT_EQ(s.X[2], 0);
    std::int16_t result = 0;
    ASSERT_NO_THROW(result = s.Draw(&screen, &picture));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(picture.PaletteIndexAt(320, 240), 1);
    EXPECT_TRUE(MatchesCounts(s));
    EXPECT_TRUE(ui.NothingShown());

    // And with the axes, as the main window draws it.
    EXPECT_EQ(s.DrawAxes(true, &screen, &picture), 1);
    ASSERT_NO_THROW(result = s.Draw(&screen, &picture));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(gauge.Values.back(), 100);
}

TEST_F(JuliaTest, TheNewRadiusOfJulia3AppliesToThePicture) {
    TJulia_XSystem s;
    dialogs.CountParam.AnswerOk({{1, "4"}});
    ASSERT_EQ(s.EditCountParams(), 1);
    ASSERT_EQ(s.EscapeRadius, 4);
    SetPlot(0, 0, 120, 90);
    ASSERT_EQ(DrawBare(s), 1);
    EXPECT_TRUE(MatchesCounts(s));
    EXPECT_EQ(s.EscapeIndex(1.1L, 0, false), 1) << "f(1.1) = 5.29..., beyond |z|² = 4";
}

TEST_F(JuliaTest, ArithmeticFaultsEndTheDrawingWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(TJuliaFamilySystem&)> setUp;
        int system;
        std::string message;
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const Case cases[] = {
        {"cubes beyond the range",
         [](TJuliaFamilySystem& s) {
             s.CurAxis[1]->Min = 1e2000L;
             s.CurAxis[1]->Max = 2e2000L;
         },
         3, "Floating point overflow"},
        {"fourth powers beyond the range under a huge radius",
         [](TJuliaFamilySystem& s) {
             s.EscapeRadius = 1e4000L;
             s.CurAxis[1]->Min = 1e1500L;
             s.CurAxis[1]->Max = 2e1500L;
         },
         2, "Floating point overflow"},
        {"a parameter that is not a number", [nan](TJuliaFamilySystem& s) { s.Params[1] = nan; }, 0,
         "Invalid floating point operation"},
    };
    // Met first by the coarse stage, and by the fine stage of a plot too narrow for coarse passes.
    for (const int width : {64, 20})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + " on a plot " + std::to_string(width) + " wide");
            SetPlot(0, 0, width, 48);
            picture.Resize(Width, Height);
            const auto s = Make(c.system);
            c.setUp(*s);
            s->SetScale();
            try {
                s->Draw(&screen, &picture);
                ADD_FAILURE() << "the drawing ended normally";
            } catch (const EMathError& e) {
                EXPECT_EQ(std::string(e.what()), c.message);
            }
            // The faulty point was not painted as a colour of its own.
            EXPECT_FALSE(picture.HasPaletteIndexes());
            EXPECT_TRUE(ui.NothingShown()) << "the caller shows the message";
        }
    TJuliaSystem s;
    s.Params[1] = nan;
    EXPECT_EQ(s.EscapeIndex(0, 0, false), NoIndex);
}

TEST_F(JuliaTest, AFaultInTheFineStageKeepsThePixelsBeforeIt) {
    // (5z − 2z³)/3 squared overflows from about x = 1.2e822 on: columns to the left escape cleanly.
    TJulia4System s;
    const int width = 20; // no coarse pass
    SetPlot(0, 0, width, 3);
    s.CurAxis[1]->Min = 0;
    s.CurAxis[1]->Max = 4e822L;
    s.CurAxis[2]->Min = -1;
    s.CurAxis[2]->Max = 1;
    s.SetScale();
    int firstFault = -1;
    for (int x = 1; x <= width && firstFault < 0; ++x) {
        FpGuard guard;
        s.ScreenToPoint(x, 0);
        const std::int32_t index = s.EscapeIndex(s.X[1], s.X[2], false);
        FpKeep(index);
        if (std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO))
            firstFault = x;
    }
    ASSERT_GT(firstFault, 2) << "the plot must start with pixels that escape without a fault";
    EXPECT_THROW(s.Draw(&screen, &picture), EOverflow);
    EXPECT_TRUE(PictureMatches(picture, 1, 0, width + 1, 1, [&](int x, int y) {
        if (x >= firstFault)
            return -1;
        s.ScreenToPoint(x, y);
        return PaletteSlot(s.EscapeIndex(s.X[1], s.X[2], false));
    }));
    EXPECT_FALSE(picture.PaletteIndexAt(1, 1) >= 0);
    // The point stands on the last pixel painted.
    const long double x = s.X[1];
    s.ScreenToPoint(firstFault - 1, 0);
    EXPECT_EQ(x, s.X[1]);
}

TEST_F(JuliaTest, FaultsOfOthersAreNotBlamedOnThePicture) {
    // A fault pending before the drawing, and faults that event handlers leave during it.
    SetPlot(0, 0, 160, 40);
    TJuliaSystem s;
    std::int64_t now = 0;
    SetPumpClock([&now] { return now += 20'000'000; }); // every look at the clock processes events
    QTimer faulty;
    int handled = 0;
    QObject::connect(&faulty, &QTimer::timeout, [&handled] {
        volatile long double zero = 0;
        volatile long double r = 1 / zero;
        (void)r;
        ++handled;
    });
    faulty.start(0);
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_DIVBYZERO);
    std::int16_t result = 0;
    EXPECT_NO_THROW(result = DrawBare(s));
    faulty.stop();
    SetPumpClock({});
    EXPECT_EQ(result, 1);
    EXPECT_GT(handled, 10);
    EXPECT_TRUE(MatchesCounts(s));
    // The caller's own flag is as it was.
    EXPECT_TRUE(std::fetestexcept(FE_DIVBYZERO));
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST_F(JuliaTest, EveryEventPassAndEveryEndShowsThePictureAsIfPaintedBlockByBlock) {
    // The canvases may lag behind the computation, but not where the window can look: at every event
    // pass, and when the drawing ends or stops, both show what painting every coarse block the moment its
    // sample is computed, and every fine row once it is done, would have left. The plane is the pixel grid
    // itself (one unit a pixel, x rightwards, -y downwards), and a sample's index tells the largest block
    // size its point is a corner of: a sample of a pass always differs from the block it lies in. The
    // other pixels escape after 100 steps, an orbit long enough for the fine stage to pump after it.
    constexpr int width = 160, height = 100; // blocks of 16, 8 and 4
    SetPlot(0, 0, width, height);
    TJuliaSystem s;
    s.CurAxis[1]->Min = 0;
    s.CurAxis[1]->Max = width;
    s.CurAxis[2]->Min = -height;
    s.CurAxis[2]->Max = 0;
    s.SetScale();
    const auto index = [](long double x, long double y) {
        const auto on = [&](int b) { return std::fmod(x, b) == 0 && std::fmod(y, b) == 0; };
        return on(16) ? 3 : on(8) ? 2 : on(4) ? 1 : 100;
    };
    std::vector<int> finalAt; // the finished picture
    for (int y = 0; y < height; ++y)
        for (int x = 1; x <= width; ++x)
            finalAt.push_back(index(x, -y));
    struct Case {
        const char* name;
        std::int64_t nanosecondsPerLook; // how far the pump's clock moves at each look
        int stopRow, stopColumn;         // Esc at this fine-stage pixel; -1 for none
        bool pumpInside = false;         // the index pumps too, as a long orbit does at its checkpoints
    };
    // Looks now and then, so that blocks gather between them; a look at every step; passes made from
    // inside the index's computation; Esc in the middle of a fine row, once with event passes, once on
    // a clock that stands still, so that the whole rough picture is still to be painted when it stops.
    for (const Case c :
         {Case{"blocks gather", 900'000, -1, -1}, Case{"a look at every step", 2'000'000, -1, -1},
          Case{"passes from inside the orbits", 900'000, -1, -1, true},
          Case{"Esc in the fine stage", 900'000, 61, 50}, Case{"Esc before any event pass", 0, 61, 50}}) {
        SCOPED_TRACE(c.name);
        screen.Resize(Width, Height);
        picture.Resize(Width, Height);
        // The palette entry that painting one by one leaves at plot pixel (x, y), x = 1 .. width.
        std::vector<int> rough(static_cast<std::size_t>(width) * height, -1);
        const auto roughAt = [&](int x, int y) -> int& {
            return rough[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x - 1)];
        };
        int b = 16;           // the block size of the pass being computed
        int fineRow = -1;     // the row of the fine pixel computed last: the rows above it are done
        int stoppedAfter = 0; // the columns of the stop row painted fine
        const auto expected = [&](int x, int y) {
            const bool fine = y < fineRow || (y == fineRow && x <= stoppedAfter);
            return fine ? finalAt[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x - 1)]
                        : roughAt(x, y);
        };
        std::int64_t now = 0;
        SetPumpClock([&] { return now += c.nanosecondsPerLook; });
        long samples = 0;
        int coarsePasses = 0, finePasses = 0;
        QTimer pass;
        QObject::connect(&pass, &QTimer::timeout, [&] {
            ++(fineRow < 0 ? coarsePasses : finePasses);
            ASSERT_TRUE(PictureMatches(screen, 1, 0, width + 1, height, expected)) << "screen";
            ASSERT_TRUE(PictureMatches(picture, 1, 0, width + 1, height, expected)) << "picture";
        });
        pass.start(0);
        gauge.OnProgress = [&](std::int32_t value) {
            if (value < 50)
                b /= 2;
        };
        bool stopped = false;
        {
            TEscapeTimeRenderer renderer(s, &screen, &picture);
            try {
                renderer.Render([&](long double x, long double y, bool coarse) {
                    const int px = static_cast<int>(x), py = static_cast<int>(-y);
                    if (!coarse)
                        fineRow = py;
                    if (c.pumpInside)
                        ProcessMessages();
                    if (coarse) {
                        ++samples;
                        for (int row = py; row < std::min(py + b, height); ++row)
                            for (int col = px + 1; col <= std::min(px + b, width); ++col)
                                roughAt(col, row) = index(x, y);
                    } else {
                        if (py == c.stopRow && px == c.stopColumn)
                            StopDrawingFlag = true;
                    }
                    return index(x, y);
                });
            } catch (const EStopDrawing&) {
                // The pixel computed when Esc was seen is painted, nothing after it.
                stopped = true;
                stoppedAfter = c.stopColumn;
            }
        }
        pass.stop();
        gauge.OnProgress = nullptr;
        SetPumpClock({});
        EXPECT_EQ(samples, 41 * 26);
        if (c.nanosecondsPerLook > 0) {
            EXPECT_GT(coarsePasses, 2);
            EXPECT_GT(finePasses, 2);
        } else {
            EXPECT_EQ(coarsePasses + finePasses, 0);
        }
        EXPECT_EQ(stopped, c.stopRow >= 0);
        if (!stopped)
            fineRow = height;
        EXPECT_TRUE(PictureMatches(screen, 1, 0, width + 1, height, expected)) << "screen at the end";
        EXPECT_TRUE(PictureMatches(picture, 1, 0, width + 1, height, expected)) << "picture at the end";
    }
}

TEST_F(JuliaTest, EscStopsTheDrawing) {
    TJuliaSystem s;
    // Set before the first block: one block is painted, then the drawing stops.
    SetPlot(0, 0, 640, 480);
    StopDrawingFlag = true;
    try {
        DrawBare(s);
        ADD_FAILURE() << "the drawing ended normally";
    } catch (const EStopDrawing& e) {
        EXPECT_EQ(std::string(e.what()), SDrawingCanceled);
        EXPECT_EQ(SDrawingCanceled, "Drawing canceled");
    }
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_GE(picture.PaletteIndexAt(1, 0), 0);
    EXPECT_EQ(picture.PaletteIndexAt(66, 0), -1);
    EXPECT_EQ(DrawingSaver->Count(), 1) << "the partial picture stays stored";

    // In the fine stage (no coarse pass on this plot): Esc after the second row.
    picture.Resize(Width, Height);
    SetPlot(0, 0, 20, 10);
    gauge.OnProgress = [](std::int32_t value) {
        if (value == 60)
            StopDrawingFlag = true;
    };
    EXPECT_THROW(DrawBare(s), EStopDrawing);
    gauge.OnProgress = nullptr;
    EXPECT_FALSE(StopDrawingFlag);
    const long double x = s.X[1], y = s.X[2];
    const auto counted = [&](int x, int y) {
        s.ScreenToPoint(x, y);
        return PaletteSlot(s.EscapeIndex(s.X[1], s.X[2], false));
    };
    EXPECT_TRUE(PictureMatches(picture, 1, 0, 21, 2, counted));
    // The pixel computed when Esc was seen is painted, nothing after it.
    EXPECT_TRUE(PictureMatches(picture, 1, 2, 2, 3, counted));
    EXPECT_TRUE(PictureMatches(picture, 2, 2, 21, 10, [](int, int) { return -1; }));
    // The point stands on that pixel.
    s.ScreenToPoint(1, 2);
    EXPECT_EQ(s.X[1], x);
    EXPECT_EQ(s.X[2], y);
}

TEST_F(JuliaTest, EscReachesAnInsidePixelOfTheLargestCount) {
    // 0 is a fixed point of z² (c = 0), of (z³ + z)/2 and of the fourth map: its orbit never leaves, so
    // the largest count the counting dialog gives (2^31 - 1) runs to its end unless Esc ends it, which
    // it must within a few million steps. A count a little beyond those steps still ends inside.
    for (const int k : {0, 1, 3}) { // Julia, Julia2, Julia4
        SCOPED_TRACE(k);
        const auto s = Make(k);
        s->Params[1] = 0;
        s->Params[2] = 0;
        s->Iterations = std::numeric_limits<std::int32_t>::max();
        StopDrawingFlag = true;
        EXPECT_THROW(s->EscapeIndex(0, 0, false), EStopDrawing);
        EXPECT_FALSE(StopDrawingFlag);
        s->Iterations = 3 * LongLoopCheckSteps + 5;
        EXPECT_EQ(s->EscapeIndex(0, 0, false), 0);
    }
}

// Pictures of the default settings for a person to look at: with TAVREL_SHOTS_DIR set, each Julia picture
// is drawn with its axes in the default palette and saved as a PNG file there.
TEST_F(JuliaTest, ShotsOfTheDefaultPictures) {
    const QString shots = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (shots.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(shots);
    DefaultPaletteFileName = TV_SOURCE_DIR "/resources/palette/default.plt";
    ColorCycler->RestoreDefaultPalette();
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(Names[k]);
        const auto s = Make(k);
        SetPlot(0, 0, Width, Height);
        s->DrawAxes(true, &screen, &picture);
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        const QString path = shots + "/" + Names[k] + ".png";
        EXPECT_TRUE(picture.Image().save(path, "PNG")) << path.toStdString();
    }
}

} // namespace
} // namespace tv::testing
