// Segment clipping against the plot rectangle (y axis up).
#include "core/ClipLine.h"
#include "platform/FpGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace tv {
namespace {

// Tests ClipSegment with hand-computed cases, a narrow rectangle and random segments checked
// against sampled points. Each test passes a rectangle and a segment through Clip, which fills a
// second segment and reports visibility. The clipped ends are read only after a visible result.
// The fixed cases compare them through SameSegment, while the random test checks them by geometry,
// with no expected ends.
struct Seg {
    long double X1, Y1, X2, Y2;
};

struct ClipCase {
    const char* Name;
    Seg In;
    bool Visible;
    Seg Out; // compared as an unordered pair of end points
};

struct Rect {
    long double XMin, YMax, XMax, YMin;
};

bool Clip(const Rect& r, const Seg& in, Seg& out) {
    return ClipSegment(out.X1, out.Y1, out.X2, out.Y2, r.XMin, r.YMax, r.XMax, r.YMin, in.X1, in.Y1, in.X2,
                       in.Y2);
}

bool Near(long double a, long double b) {
    // The bound is absolute near zero and relative for large values: an expected 10 allows a
    // difference of 1.1e-14.
    return std::fabs(a - b) <= 1e-15L * (1 + std::fabs(b));
}

bool SameSegment(const Seg& a, const Seg& b) {
    // Ends are matched as whole points, so (0, 10)-(10, 0) does not pass for (0, 0)-(10, 10).
    const bool direct = Near(a.X1, b.X1) && Near(a.Y1, b.Y1) && Near(a.X2, b.X2) && Near(a.Y2, b.Y2);
    const bool swapped = Near(a.X1, b.X2) && Near(a.Y1, b.Y2) && Near(a.X2, b.X1) && Near(a.Y2, b.Y1);
    return direct || swapped;
}

TEST(ClipSegment, Cases) {
    const Rect square{0, 10, 10, 0};
    // "left to above" has slope 2: it meets x = 0 at y = 8 and y = 10 at x = 1. "beside the
    // corner" follows y = x + 13, so it is already at 13 where x = 0 and misses, though its ends
    // lie beyond different sides.
    const ClipCase cases[] = {
        {"wholly inside", {1, 1, 9, 8}, true, {1, 1, 9, 8}},
        {"one end left", {5, 5, -5, 5}, true, {0, 5, 5, 5}},
        {"both left", {-5, 1, -1, 9}, false, {}},
        {"both right", {11, 1, 20, 9}, false, {}},
        {"both below", {1, -1, 9, -9}, false, {}},
        {"both above", {1, 11, 9, 19}, false, {}},
        {"left to above, cut twice", {-2, 4, 4, 16}, true, {0, 8, 1, 10}},
        {"beside the corner", {-5, 8, 3, 16}, false, {}},
        {"beside the lower right corner", {8, -5, 16, 3}, false, {}},
        {"vertical through", {5, -5, 5, 15}, true, {5, 0, 5, 10}},
        {"horizontal through", {-5, 3, 15, 3}, true, {0, 3, 10, 3}},
        {"diagonal through", {-10, -10, 20, 20}, true, {0, 0, 10, 10}},
        {"inside to the lower right corner", {5, 5, 15, -5}, true, {5, 5, 10, 0}},
        {"on the edges", {0, 0, 10, 10}, true, {0, 0, 10, 10}},
        {"along the left edge", {0, 5, 0, 20}, true, {0, 5, 0, 10}},
        {"point inside", {3, 3, 3, 3}, true, {3, 3, 3, 3}},
        {"point outside", {-1, -1, -1, -1}, false, {}},
        {"far away ends", {-1e30L, 5, 1e30L, 5}, true, {0, 5, 10, 5}},
    };
    for (const auto& c : cases) {
        Seg out{};
        FpGuard guard;
        EXPECT_EQ(Clip(square, c.In, out), c.Visible) << c.Name;
        EXPECT_NO_THROW(guard.Check()) << c.Name << ": no division by zero or overflow";
        if (c.Visible) {
            EXPECT_TRUE(SameSegment(out, c.Out))
                << c.Name << ": got (" << static_cast<double>(out.X1) << ", " << static_cast<double>(out.Y1)
                << ")-(" << static_cast<double>(out.X2) << ", " << static_cast<double>(out.Y2) << ")";
        }
    }
}

TEST(ClipSegment, TallRectangleInTheYUpFrame) {
    // The segment follows y = 8x and reaches the top, 2, at x = 0.25; taking the half width 1 as
    // the top would give 0.125.
    const Rect r{-1, 2, 1, -2};
    Seg out{};
    ASSERT_TRUE(Clip(r, {0, 0, 0.5L, 4}, out));
    EXPECT_TRUE(SameSegment(out, {0, 0, 0.25L, 2}));
}

// Against geometry: the visible part lies on the segment and in the rectangle, and a segment reported
// invisible has no sample point strictly inside.
TEST(ClipSegment, AgreesWithSampledSegments) {
    const Rect r{-3, 2, 4, -1};
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> coord(-10, 10);
    for (int n = 0; n < 3000; ++n) {
        const Seg s{coord(rng), coord(rng), coord(rng), coord(rng)};
        bool anyInside = false;
        for (int k = 0; k <= 400 && !anyInside; ++k) {
            const long double t = k / 400.0L;
            const long double x = s.X1 + t * (s.X2 - s.X1), y = s.Y1 + t * (s.Y2 - s.Y1);
            // Strict comparisons leave segments that merely touch an edge or corner free to get
            // either answer.
            anyInside = x > r.XMin && x < r.XMax && y > r.YMin && y < r.YMax;
        }
        Seg out{};
        const bool visible = Clip(r, s, out);
        // The converse is not asserted: samples can lie up to about 0.07 apart (28.3 / 400), so a
        // short cut across a corner may fall between them.
        if (anyInside) {
            ASSERT_TRUE(visible) << n;
        }
        if (!visible)
            continue;
        const long double eps = 1e-14L;
        for (const auto& [x, y] : {std::pair{out.X1, out.Y1}, std::pair{out.X2, out.Y2}}) {
            EXPECT_TRUE(x >= r.XMin - eps && x <= r.XMax + eps && y >= r.YMin - eps && y <= r.YMax + eps)
                << n;
            // The cross product is zero for a point on the segment's infinite line; it is not
            // divided by the length.
            const long double cross = (s.X2 - s.X1) * (y - s.Y1) - (s.Y2 - s.Y1) * (x - s.X1);
            EXPECT_LT(std::fabs(cross), 1e-12L) << n;
            // Projects the point onto the segment, giving 0 at the start and 1 at the end, which
            // catches points on the line but beyond the ends.
            const long double t = ((x - s.X1) * (s.X2 - s.X1) + (y - s.Y1) * (s.Y2 - s.Y1)) /
                                  ((s.X2 - s.X1) * (s.X2 - s.X1) + (s.Y2 - s.Y1) * (s.Y2 - s.Y1));
            EXPECT_TRUE(t >= -eps && t <= 1 + eps) << n;
        }
    }
}

} // namespace
} // namespace tv
