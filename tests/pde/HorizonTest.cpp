// The floating-horizon renderer against hand-worked cases: which pieces of a later segment show, where it
// meets the horizons (closed-form intersections, rounded half to even), how heights merge (truncated).
#include "pde/Horizon.h"
#include "platform/RecordingCanvas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv::testing {
namespace {

using namespace FloatHor;

// Plot rectangle (0, 0)-(100, 100): column x is screen x + 1, height h is 101 - screen y; H = 100.
constexpr TRect Plot{0, 0, 100, 100};

struct TSeg {
    int x1, h1, x2, h2; // columns and heights
};

// Draws one curve made of the segments, through the callback as the plots do.
void Curve(const std::vector<TSeg>& segments) {
    std::size_t next = 0;
    auto source = [&](int& X1, int& Y1, int& X2, int& Y2) {
        if (next == segments.size())
            return -1;
        const TSeg& s = segments[next++];
        X1 = s.x1 - 1;
        Y1 = 101 - s.h1;
        X2 = s.x2 - 1;
        Y2 = 101 - s.h2;
        return 1;
    };
    DrawHiddenLineCurve(source);
}

std::string Drawn(const TSeg& s) {
    return "polyline " + std::to_string(s.x1 - 1) + "," + std::to_string(101 - s.h1) + " " +
           std::to_string(s.x2 - 1) + "," + std::to_string(101 - s.h2);
}

class HorizonTest : public ::testing::Test {
protected:
    void SetUp() override {
        HorizonScreenCanvas = &screen;
        HorizonBitmapCanvas = nullptr;
        InitHorizons(Plot);
    }
    void TearDown() override { HorizonScreenCanvas = HorizonBitmapCanvas = nullptr; }
    // Two flat curves leave the band 40 < h < 60 hidden in every column.
    void Band() {
        Curve({{1, 40, 101, 40}});
        Curve({{1, 60, 101, 60}});
        screen.Clear();
    }
    RecordingCanvas screen{101, 101};
};

TEST_F(HorizonTest, VisibilityOfEveryEndPairFollowsTheTable) {
    // Segments over columns 11..31 against the band 40..60 (slope 1 or 2: crossings at whole columns).
    const struct {
        const char* Name;
        TSeg Segment;
        std::vector<TSeg> Pieces;
    } cases[] = {
        {"above, above", {11, 70, 31, 80}, {{11, 70, 31, 80}}},
        {"below, below", {11, 30, 31, 20}, {{11, 30, 31, 20}}},
        {"hidden, hidden", {11, 45, 31, 55}, {}},
        {"above, hidden", {11, 70, 31, 50}, {{11, 70, 21, 60}}},
        {"below, hidden", {11, 30, 31, 50}, {{11, 30, 21, 40}}},
        {"hidden, above", {11, 50, 31, 70}, {{21, 60, 31, 70}}},
        {"hidden, below", {11, 50, 31, 30}, {{21, 40, 31, 30}}},
        {"below, above", {11, 30, 31, 70}, {{11, 30, 16, 40}, {26, 60, 31, 70}}},
        {"above, below", {11, 70, 31, 30}, {{11, 70, 16, 60}, {26, 40, 31, 30}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        InitHorizons(Plot);
        Band();
        Curve({c.Segment});
        std::vector<std::string> expected;
        for (const TSeg& p : c.Pieces)
            expected.push_back(Drawn(p));
        EXPECT_EQ(screen.LinesOf("polyline"), expected);
        // A column the curve did not cover takes the horizon from before the previous curve: the vectors
        // are exchanged, not copied.
        EXPECT_EQ(UpperHorizon()[5], 40);
        EXPECT_EQ(LowerHorizon()[5], 40);
    }
}

TEST_F(HorizonTest, HiddenPiecesKeepTheOldHorizonsAndVisibleOnesRaiseThem) {
    Band();
    // Rises from inside the band to 70 over columns 11..31, crossing the upper horizon at column 21.
    Curve({{11, 50, 31, 70}});
    for (int x : {11, 15, 20})
        EXPECT_EQ(UpperHorizon()[static_cast<std::size_t>(x)], 60) << x;
    for (int x = 21; x <= 31; ++x)
        EXPECT_EQ(UpperHorizon()[static_cast<std::size_t>(x)], 60 + (x - 21)) << x;
    EXPECT_EQ(LowerHorizon()[25], 40);
}

TEST_F(HorizonTest, CrossingsAreRoundedHalfToEven) {
    Band();
    // From 30 to 46 over four columns: slope 4, the lower horizon 40 is met 2.5 columns in.
    const struct {
        TSeg Segment;
        int CrossingColumn;
    } cases[] = {{{10, 30, 14, 46}, 12}, {{11, 30, 15, 46}, 14}};
    for (const auto& c : cases) {
        const TColumnPoint p = HorizonCrossing(c.Segment.x1, c.Segment.h1, c.Segment.x2, c.Segment.h2, false);
        EXPECT_EQ(p, (TColumnPoint{c.CrossingColumn, 40}));
    }
    // A sloping horizon: the first curve from 20 at column 1 to 60 at column 41 (slope 1), then a flat
    // segment at 30 over columns 1..41 meets it at column 11 exactly.
    InitHorizons(Plot);
    Curve({{1, 20, 41, 60}});
    EXPECT_EQ(HorizonCrossing(1, 30, 41, 30, true), (TColumnPoint{11, 30}));
}

TEST(RoundPixelTest, HalvesGoToTheEvenNeighbour) {
    const struct {
        long double V;
        std::int32_t Pixel;
    } cases[] = {{2.5L, 2},    {3.5L, 4}, {-2.5L, -2},        {-3.5L, -4},        {0.4999L, 0},
                 {-0.51L, -1}, {7.0L, 7}, {1e30L, INT32_MAX}, {-1e30L, INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundPixel(c.V), c.Pixel) << static_cast<double>(c.V);
}

TEST_F(HorizonTest, DegenerateCrossings) {
    Band();
    // At most one column apart: the horizon's value at the end column.
    EXPECT_EQ(HorizonCrossing(10, 30, 11, 70, false), (TColumnPoint{11, 40}));
    EXPECT_EQ(HorizonCrossing(10, 30, 10, 70, true), (TColumnPoint{10, 60}));
    // Parallel to the horizon: the end column, on the segment's own line.
    EXPECT_EQ(HorizonCrossing(11, 45, 31, 45, true), (TColumnPoint{31, 45}));
}

TEST_F(HorizonTest, MergedHeightsAreTruncatedTowardZero) {
    const struct {
        TSeg Segment;
        std::vector<int> Heights; // columns x1..x2
    } cases[] = {
        {{1, 1, 3, 2}, {1, 1, 2}},
        {{1, -1, 3, -2}, {-1, -1, -2}},
        {{1, 10, 4, 0}, {10, 6, 3, 0}},
    };
    for (const auto& c : cases) {
        InitHorizons(Plot);
        MergeIntoHorizons(c.Segment.x1, c.Segment.h1, c.Segment.x2, c.Segment.h2);
        for (std::size_t n = 0; n < c.Heights.size(); ++n) {
            const auto x = static_cast<std::size_t>(c.Segment.x1) + n;
            const int h = c.Heights[n];
            EXPECT_EQ(UpperHorizon()[x], std::max(0, h)) << x;
            EXPECT_EQ(LowerHorizon()[x], std::min(100, h)) << x;
        }
    }
    // A vertical segment touches its column with its end height only.
    InitHorizons(Plot);
    MergeIntoHorizons(5, 10, 5, 30);
    EXPECT_EQ(UpperHorizon()[5], 30);
    EXPECT_EQ(LowerHorizon()[5], 30);
    EXPECT_EQ(UpperHorizon()[4], 0);
    EXPECT_EQ(UpperHorizon()[6], 0);
}

TEST_F(HorizonTest, TheFirstCurveIsDrawnWholeAndBecomesBothHorizons) {
    const std::vector<TSeg> zigzag{{1, 10, 21, 90}, {21, 90, 41, 5}, {41, 5, 61, 50}, {61, 50, 101, 50}};
    Curve(zigzag);
    std::vector<std::string> expected;
    for (const TSeg& s : zigzag)
        expected.push_back(Drawn(s));
    EXPECT_EQ(screen.LinesOf("polyline"), expected);
    EXPECT_EQ(UpperHorizon(), NewUpperHorizon());
    EXPECT_EQ(LowerHorizon(), NewLowerHorizon());
    EXPECT_EQ(UpperHorizon()[21], 90);
    EXPECT_EQ(LowerHorizon()[41], 5);
}

TEST_F(HorizonTest, PointsOnAHorizonAreVisible) {
    Band();
    const struct { int h, visibility; } cases[] = {{61, 1}, {60, 1}, {59, 0}, {41, 0}, {40, -1}, {0, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(PointVisibility(50, c.h), c.visibility) << c.h;
}

TEST_F(HorizonTest, AnEmptyCurveChangesNothingAndIsNoCurve) {
    Curve({});
    EXPECT_EQ(screen.Count("polyline"), 0u);
    // The next curve is still the first, drawn whole even where a later one would be hidden.
    Curve({{1, 50, 101, 50}});
    Curve({});
    Curve({{1, 50, 101, 50}});
    EXPECT_EQ(screen.Count("polyline"), 2u);
}

TEST_F(HorizonTest, TheRightEdgeHasAColumnOfItsOwn) {
    // A plot rectangle 100 pixels wide has columns 1..101: a point on the right edge is merged, not lost.
    EXPECT_EQ(Columns(), 101);
    EXPECT_EQ(Height(), 100);
    Curve({{95, 10, 101, 70}});
    EXPECT_EQ(UpperHorizon()[101], 70);
    // Points given beyond the rectangle are held to its columns: nothing is addressed outside them.
    Curve({{-20, 90, 130, 90}});
    EXPECT_EQ(UpperHorizon()[1], 90);
    EXPECT_EQ(UpperHorizon()[101], 90);
}

} // namespace
} // namespace tv::testing
