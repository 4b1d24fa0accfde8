// The uncertainty exponent against mathematics: a smooth basin boundary has the exponent 1, the fractal
// boundary of x' = 3x mod 1, y' = 1.5y + cos 2πx has ln 1.5 / ln 3; the log it writes, the settings that
// give no estimate, faults and stops inside the computation.
#include <algorithm>
#include <cfenv>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/FormulaProgram.h"
#include "core/OdeTestSupport.h"
#include "core/TvLog.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "systems/FrBound.h"

#include "BasinTestSupport.h"

namespace tv {
namespace {

using testing::BasinFixture;
using testing::NameMapAxes;
using testing::TMapAxisNames;
using testing::TTestMap;

// The axes of these maps are x and y.
constexpr TMapAxisNames XY{"x", "y"};

// x' = x³, y' = y/2: the basin of (0, 0) is the strip |x| < 1, whose smooth edges give the exponent 1.
void Cubic(long double& x, long double& y) {
    x = x * x * x;
    y = y / 2;
}

// x' = 3x mod 1, y' = 1.5y + cos 2πx with y held within ±1000: the basins of y = +1000 and y = -1000
// are divided by a Weierstrass-like curve of dimension 2 - ln 1.5 / ln 3.
class TWeierstrassMap final : public TFrBoundMapSystem {
public:
    TWeierstrassMap() {
        Name = "Triple and cosine";
        SetDimension(2);
        NameMapAxes(*this, 0, 1, -3, 3, XY);
        SetDefaults();
    }
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        constexpr long double TwoPi = 6.283185307179586476925286766559005768L;
        const long double t = 3 * x[0];
        y[0] = t - std::floor(t);
        // The cosine in double precision: the statistics do not need more, and it is much quicker.
        const long double c = std::cos(static_cast<double>(TwoPi * x[0]));
        y[1] = std::clamp(1.5L * x[1] + c, -1000.0L, 1000.0L);
    }
};

// One level's block of the log.
struct TLevel {
    std::int32_t N = 0;
    long double Eps = 0;
    std::int32_t Uncertain = 0;
};

class UncertaintyTest : public BasinFixture {
protected:
    void Exponent(TFrBoundMapSystem& s) {
        Install(s);
        s.SetScale();
        mainItems[3].Click(); // "Compute Uncertainity Exponent" (with the basins)
        ASSERT_TRUE(mainItems[2].Checked());
        // Fixed seeds make a run repeatable; the clock seeds the program's runs.
        s.Graph->SeedSource = [n = std::uint64_t{0}]() mutable { return ++n * 0x9E3779B97F4A7C15ULL; };
    }
    static std::vector<std::string> Lines() { return DefaultLog().Lines; }
    static std::vector<TLevel> Levels() {
        std::vector<TLevel> levels;
        const std::vector<std::string> lines = Lines();
        for (std::size_t i = 0; i + 3 < lines.size(); ++i)
            if (lines[i].rfind("  N = ", 0) == 0) {
                TLevel level;
                level.N = StrToInt(lines[i].substr(6));
                EXPECT_EQ(lines[i + 1].rfind("  eps = ", 0), 0u);
                level.Eps = StrToFloat(lines[i + 1].substr(8));
                EXPECT_EQ(lines[i + 2].rfind("  Nuncertain = ", 0), 0u);
                level.Uncertain = StrToInt(lines[i + 2].substr(15));
                EXPECT_EQ(lines[i + 3], "  -----");
                levels.push_back(level);
            }
        return levels;
    }
    static int Count(const std::string& prefix) {
        int n = 0;
        for (const std::string& line : Lines())
            n += line.rfind(prefix, 0) == 0;
        return n;
    }
    static std::optional<long double> Alpha() {
        for (const std::string& line : Lines())
            if (line.rfind("  alpha = ", 0) == 0)
                return StrToFloat(line.substr(10));
        return std::nullopt;
    }
    static bool EndsWith(const std::string& line, const std::string& text) {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    }
    // The frame of every run: an empty line, the name, the start and, last, the end.
    static void ExpectFrame(const std::string& name) {
        const std::vector<std::string> lines = Lines();
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(lines[0], "");
        EXPECT_EQ(lines[1], name);
        EXPECT_TRUE(EndsWith(lines[2], "Uncertainity Exponent: Start..."));
        EXPECT_NE(lines[2], "Uncertainity Exponent: Start...") << "with the time";
        EXPECT_TRUE(EndsWith(lines.back(), "Uncertainity Exponent: End"));
    }
};

TEST_F(UncertaintyTest, SmoothBoundaryHasTheExponentOne) {
    TTestMap s(Cubic, -2, 2, -1, 1, XY);
    Exponent(s);
    TBasinBoundaryGraph& g = *s.Graph;
    g.InitCondError = 0.1L;
    g.ErrorDecrFactor = 2;
    g.NumOfDecreases = 6;
    g.NumOfInitCond = 20000;
    s.X[1] = 0.3L, s.X[2] = 0.4L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().Count(), 0) << "the computation stores nothing";
    EXPECT_EQ(s.X[1], 0.3L);
    EXPECT_EQ(s.X[2], 0.4L);
    ExpectFrame("Test map");
    // A point is uncertain when it lies within eps of x = ±1: the fraction 2·2eps / 4 = eps of the window.
    const std::vector<TLevel> levels = Levels();
    ASSERT_GE(levels.size(), 5u);
    long double eps = 0.1L;
    for (const TLevel& level : levels) {
        EXPECT_EQ(level.N, 20000);
        EXPECT_NEAR(level.Eps, eps, 1e-15L);
        const long double expected = level.N * eps;
        EXPECT_NEAR(level.Uncertain, expected, 5 * std::sqrt(expected) + 1) << "eps " << eps;
        eps /= 2;
    }
    EXPECT_EQ(Count("  alpha ~ "), static_cast<int>(levels.size()) - 1) << "every level but the first";
    const std::optional<long double> alpha = Alpha();
    ASSERT_TRUE(alpha);
    EXPECT_GE(*alpha, 0.9L);
    EXPECT_LE(*alpha, 1.1L);
}

TEST_F(UncertaintyTest, WeierstrassBoundaryHasTheExponentOfItsDimension) {
    UsePicture(160, 120);
    TWeierstrassMap s;
    Install(s);
    s.SetScale();
    s.DrawAxes(true, &screen, &picture);
    // The reference point on the attractor y = +1000, set by a basin picture.
    s.X[1] = 0.5L;
    s.X[2] = 1000;
    mainItems[2].Click();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.Graph->ReferencePoint[2], 1000);
    s.RemoveMenuItems();
    s.X[1] = 0.2L, s.X[2] = 0;
    Exponent(s);
    TBasinBoundaryGraph& g = *s.Graph;
    g.NumOfInitCond = 100000;
    g.InitCondError = 0.1L;
    g.ErrorDecrFactor = 10;
    g.NumOfDecreases = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().Count(), 1) << "only the basin picture";
    const std::optional<long double> alpha = Alpha();
    ASSERT_TRUE(alpha);
    EXPECT_NEAR(*alpha, std::log(1.5L) / std::log(3.0L), 0.03L);
}

TEST_F(UncertaintyTest, LevelsEndAsTheirCountsAllow) {
    struct Case {
        const char* what;
        long double eps, factor;
        std::int32_t points, decreases;
        std::size_t levels; // blocks in the log
        int estimates;      // "alpha ~" lines
        bool noRegion;      // "No uncertain region"
        bool fit;           // "alpha =" line
    };
    const Case cases[] = {
        {"one level", 0.1L, 10, 1000, 0, 1, 0, false, false},
        {"fewer than 100 uncertain points end the levels", 0.1L, 10, 2000, 3, 2, 1, false, false},
        {"a level without uncertain points", 0, 10, 500, 3, 2, 0, true, false},
        // The first level counts nothing, the second something: there is no ratio to take.
        {"nothing, then something", 1e-12L, 1e-11L, 2000, 3, 2, 0, true, false},
        {"a factor below 1 makes eps grow", 0.01L, 0.5L, 20000, 2, 3, 2, false, true},
        {"zero decreases need no factor", 0.1L, 1, 1000, 0, 1, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DefaultLog().Lines.clear();
        TTestMap s(Cubic, -2, 2, -1, 1, XY);
        Exponent(s);
        s.Graph->InitCondError = c.eps;
        s.Graph->ErrorDecrFactor = c.factor;
        s.Graph->NumOfInitCond = c.points;
        s.Graph->NumOfDecreases = c.decreases;
        EXPECT_NO_THROW(s.Draw(&screen, &picture));
        ExpectFrame("Test map");
        EXPECT_EQ(Levels().size(), c.levels);
        EXPECT_EQ(Count("  alpha ~ "), c.estimates);
        EXPECT_EQ(Count("  No uncertain region"), c.noRegion ? 1 : 0);
        EXPECT_EQ(Alpha().has_value(), c.fit);
        s.RemoveMenuItems();
    }
}

TEST_F(UncertaintyTest, FactorsThatCannotShrinkEpsEndTheEstimateWithALogLine) {
    for (const long double factor : {1.0L, 0.0L, -2.0L}) {
        SCOPED_TRACE(FormatG(factor));
        DefaultLog().Lines.clear();
        TTestMap s(Cubic, -2, 2, -1, 1, XY);
        Exponent(s);
        s.Graph->ErrorDecrFactor = factor;
        s.Graph->NumOfInitCond = 100;
        EXPECT_NO_THROW(s.Draw(&screen, &picture));
        ExpectFrame("Test map");
        EXPECT_EQ(Count("  Error decrease factor = "), 1);
        EXPECT_TRUE(Levels().empty());
        EXPECT_EQ(s.Calls, 0);
        s.RemoveMenuItems();
    }
}

TEST_F(UncertaintyTest, DistancesTooLargeToComputeEscape) {
    // Right of x = 0.5 the end point lies so far out that the square of its distance overflows: it
    // escapes, and the uncertain points are those within eps of x = 0.5, the fraction eps of [-1, 1].
    TTestMap s([](long double& x, long double& y) { x = x > 0.5L ? 1e4000L : x / 2, y = y / 2; }, -1, 1, -1,
               1, XY);
    Exponent(s);
    s.Graph->InitCondError = 0.01L;
    s.Graph->NumOfInitCond = 20000;
    s.Graph->NumOfDecreases = 0;
    ASSERT_NO_THROW(s.Draw(&screen, &picture));
    const std::vector<TLevel> levels = Levels();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0].Uncertain, 200, 5 * std::sqrt(200.0));
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW));
}

TEST_F(UncertaintyTest, EscStopsTheComputation) {
    TTestMap s(Cubic, -2, 2, -1, 1, XY);
    Exponent(s);
    s.X[1] = 0.5L;
    s.OnCall = [](long calls) {
        if (calls == 30000)
            StopDrawingFlag = true;
    };
    try {
        s.Draw(&screen, &picture);
        FAIL() << "no stop";
    } catch (const EStopDrawing& e) {
        EXPECT_EQ(std::string(e.what()), SDrawingCanceled);
    }
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_TRUE(EndsWith(Lines().back(), "Stopped"));
    EXPECT_EQ(s.X[1], 0.5L);
    EXPECT_EQ(Store().Count(), 0);
}

TEST_F(UncertaintyTest, FormulaRunTimeErrorsShowOneMessage) {
    int reported = 0;
    setFormulaMessageHandler([&](FormulaMessageKind, const std::string&, const std::string&) { ++reported; });
    auto s = CreateUserSystem<TFrBoundMapSystem>();
    s->SetDimension(2);
    s->Name = "Root map";
    s->SetFormulaText("y1 = sqrt(x1); y2 = x2/2", FormulaTextCapacity);
    NameMapAxes(*s, -1, 1, -1, 1);
    Exponent(*s);
    s->Graph->NumOfInitCond = 300;
    s->Graph->NumOfDecreases = 0;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    EXPECT_EQ(reported, 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Error: Square root of a negative");
    ASSERT_EQ(Levels().size(), 1u);
}

TEST_F(UncertaintyTest, ForcedEquationComputesFromTheForcingPhaseZero) {
    // x1 grows by e^(2π) in a period: with the radius 1 the points with |x1| above about 1/620 escape,
    // a strip whose two edges are met by the fraction 2·2eps / 0.02 of the window.
    class TForcedSaddle final : public TDiffEq3_2FrBoundSystem {
    public:
        TForcedSaddle() {
            Name = "Forced saddle";
            SetDimension(2);
            SetFrequencyValue(1);
            NameMapAxes(*this, -0.01L, 0.01L, -1, 1);
            DrawType = DrawTypes::Map;
            TimeStep = 0.0625L;
            IntegrFault = 1;
            SetDefaults();
        }
        void RightSide(const long double* x, long double t, long double* dx) override {
            dx[0] = x[0];
            dx[1] = -x[1] + std::cos(t);
        }
    } s;
    Install(s);
    s.SetScale();
    mainItems[3].Click();
    s.Graph->SeedSource = [n = std::uint64_t{0}]() mutable { return ++n; };
    s.Graph->StepsForBoundaryCalc = 1;
    s.Graph->EscapeRadius = 1;
    s.Graph->InitCondError = 1e-4L;
    s.Graph->NumOfInitCond = 2000;
    s.Graph->NumOfDecreases = 0;
    s.T = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.T, 0);
    const std::vector<TLevel> levels = Levels();
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_NEAR(levels[0].Uncertain, 2000 * 0.02L, 5 * std::sqrt(40.0L));
}

} // namespace
} // namespace tv
