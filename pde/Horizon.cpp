/*
 * Draws curves with hidden parts removed by keeping, per screen column, the highest and lowest
 * height drawn so far. InitHorizons empties this band, then each DrawHiddenLineCurve call pulls
 * segments from its source and converts them to columns and heights. The first curve is drawn
 * whole and widens the band in place. Later curves are tested against Upper and Lower while their
 * result gathers in NewUpper and NewLower, and the pairs are exchanged when the curve ends. All of
 * this lives in one shared state, so pictures cannot be interleaved.
 */
#include "pde/Horizon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tv {

// Either may stay null: segments then skip that canvas, while the horizons are still updated.
Canvas* HorizonScreenCanvas = nullptr;
Canvas* HorizonBitmapCanvas = nullptr;

namespace {

struct THorizonState {
    // Sized once per picture, never per curve: at the end of a curve the vectors are exchanged.
    std::vector<std::int32_t> Upper, Lower, NewUpper, NewLower;
    TRect Rect;
    std::int32_t Columns = 0; // W + 1: a point on the right edge lands in column W + 1
    std::int32_t Height = 0;
};

THorizonState& State() {
    static THorizonState state;
    return state;
}

std::int32_t ClampColumn(std::int64_t x) {
    // The upper bound is at least 1 because std::clamp needs ordered bounds even when there are no
    // columns.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 1, std::max(State().Columns, 1)));
}

// Heights along a segment, truncated toward zero, handed to `put` per column.
template <class F>
void AlongSegment(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2, F&& put) {
    if (State().Columns < 1)
        return;
    // A vertical piece has no slope, so its column receives the end height alone.
    if (x1 == x2) {
        put(ClampColumn(x2), h2);
        return;
    }
    if (x2 < x1)
        return;
    const long double s = static_cast<long double>(h2 - h1) / static_cast<long double>(x2 - x1);
    // Only the columns are clamped; heights still follow the line from the original x1. From (1,
    // 10) to (5, 12) the columns get 10, 10, 11, 11, 12.
    const std::int32_t from = ClampColumn(x1), to = ClampColumn(x2);
    for (std::int32_t x = from; x <= to; ++x)
        put(x, static_cast<std::int32_t>(std::trunc(static_cast<long double>(x - x1) * s + h1)));
}

// Recognises a fresh picture by the New horizons still holding their InitHorizons values in every
// column. Without columns it stays true, so every curve is drawn whole.
bool FirstCurve() {
    const THorizonState& st = State();
    for (std::int32_t x = 1; x <= st.Columns; ++x)
        if (st.NewUpper[static_cast<std::size_t>(x)] != 0 ||
            st.NewLower[static_cast<std::size_t>(x)] != st.Height)
            return false;
    return true;
}

} // namespace

void InitHorizons(const TRect& rect) {
    THorizonState& st = State();
    st.Rect = rect;
    st.Columns = std::max(rect.Right - rect.Left + 1, 0);
    st.Height = rect.Bottom - rect.Top;
    const auto size = static_cast<std::size_t>(st.Columns) + 1;
    // The empty band is inverted, upper at 0 and lower at the full height. No height lies between
    // them, and the first max and min replace both.
    st.Upper.assign(size, 0);
    st.NewUpper.assign(size, 0);
    st.Lower.assign(size, st.Height);
    st.NewLower.assign(size, st.Height);
}

namespace FloatHor {

int PointVisibility(std::int32_t x, std::int32_t h) {
    const THorizonState& st = State();
    if (st.Columns < 1)
        return 1;
    const auto c = static_cast<std::size_t>(ClampColumn(x));
    if (st.Lower[c] < h && h < st.Upper[c])
        return 0;
    return h >= st.Upper[c] ? 1 : -1;
}

void MergeIntoHorizons(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2) {
    THorizonState& st = State();
    AlongSegment(x1, h1, x2, h2, [&st](std::int32_t x, std::int32_t h) {
        const auto c = static_cast<std::size_t>(x);
        st.Upper[c] = std::max(st.Upper[c], h);
        st.Lower[c] = std::min(st.Lower[c], h);
    });
}

// Widens the old band, not the one being built, so a curve never hides its own later parts. A
// column written twice keeps the last result, which makes the order of calls matter.
void MergeIntoNewHorizons(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2) {
    THorizonState& st = State();
    AlongSegment(x1, h1, x2, h2, [&st](std::int32_t x, std::int32_t h) {
        const auto c = static_cast<std::size_t>(x);
        st.NewUpper[c] = std::max(st.Upper[c], h);
        st.NewLower[c] = std::min(st.Lower[c], h);
    });
}

// Copies the old band where nothing is drawn. Skipping it would leave outdated values in the New
// vectors, which become the reference after the exchange.
void CarryHorizons(std::int32_t x1, std::int32_t x2) {
    THorizonState& st = State();
    if (x2 < x1 || st.Columns < 1)
        return;
    for (std::int32_t x = ClampColumn(x1); x <= ClampColumn(x2); ++x) {
        const auto c = static_cast<std::size_t>(x);
        st.NewUpper[c] = st.Upper[c];
        st.NewLower[c] = st.Lower[c];
    }
}

TColumnPoint HorizonCrossing(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2, bool upper) {
    const THorizonState& st = State();
    const std::vector<std::int32_t>& horizon = upper ? st.Upper : st.Lower;
    if (st.Columns < 1)
        return {x2, h2};
    const std::int32_t c1 = ClampColumn(x1), c2 = ClampColumn(x2);
    // Neighbouring or equal columns have no interior to intersect, and equal ones would divide by
    // zero below.
    if (x2 - x1 <= 1)
        return {x2, horizon[static_cast<std::size_t>(c2)]};
    const long double dx = static_cast<long double>(x2) - x1;
    // Both the segment and the horizon become lines h = m * x + c, which are then equated. From
    // (10, 60) to (20, 40) with the horizon at 50, m is -2, c is 80 and the crossing is (15, 50).
    const long double m = (static_cast<long double>(h2) - h1) / dx;
    const long double c = h2 - x2 * m;
    const long double mh = (static_cast<long double>(horizon[static_cast<std::size_t>(c2)]) -
                            horizon[static_cast<std::size_t>(c1)]) /
                           dx;
    const long double ch = horizon[static_cast<std::size_t>(c2)] - x2 * mh;
    long double xc = x2;
    // Parallel lines skip the division and leave the crossing at x2.
    if (std::fabs(m - mh) >= 1e-400L)
        xc = (ch - c) / (m - mh);
    // Truncated horizons can put the meeting point of the two lines a little outside the segment, and
    // nearly parallel lines anywhere: the crossing stays on the segment, so the horizons are never
    // addressed beyond the columns it spans.
    xc = std::clamp<long double>(xc, x1, x2);
    return {RoundPixel(xc), RoundPixel(m * xc + c)};
}

void DrawHorizonSegment(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2) {
    const THorizonState& st = State();
    // Undoes the conversion made in DrawHiddenLineCurve: column 1 is the Left pixel and height 1
    // the Bottom pixel.
    const std::array<TPoint, 2> points{TPoint{x1 + st.Rect.Left - 1, st.Rect.Bottom - h1 + 1},
                                       TPoint{x2 + st.Rect.Left - 1, st.Rect.Bottom - h2 + 1}};
    for (Canvas* c : {HorizonScreenCanvas, HorizonBitmapCanvas})
        if (c)
            c->Polyline(points);
}

const std::vector<std::int32_t>& UpperHorizon() {
    return State().Upper;
}
const std::vector<std::int32_t>& LowerHorizon() {
    return State().Lower;
}
const std::vector<std::int32_t>& NewUpperHorizon() {
    return State().NewUpper;
}
const std::vector<std::int32_t>& NewLowerHorizon() {
    return State().NewLower;
}
std::int32_t Columns() {
    return State().Columns;
}
std::int32_t Height() {
    return State().Height;
}

} // namespace FloatHor

namespace {

using namespace FloatHor;

// One segment of a later curve, by the visibility of its ends.
void LaterSegment(std::int32_t x1, std::int32_t h1, std::int32_t x2, std::int32_t h2, int s) {
    const int e = PointVisibility(x2, h2);
    // Only the ends are tested: if both lie on the same visible side, the whole segment is drawn.
    if (s == e && s != 0) {
        DrawHorizonSegment(x1, h1, x2, h2);
        MergeIntoNewHorizons(x1, h1, x2, h2);
    } else if (s == 0 && e == 0) {
        CarryHorizons(x1, x2);
    } else if (e == 0) {
        const TColumnPoint c = HorizonCrossing(x1, h1, x2, h2, s == 1);
        DrawHorizonSegment(x1, h1, c.X, c.H);
        // Both calls write the crossing column, so the carry goes first and the merged height
        // survives.
        CarryHorizons(c.X, x2);
        MergeIntoNewHorizons(x1, h1, c.X, c.H);
    } else if (s == 0) {
        const TColumnPoint c = HorizonCrossing(x1, h1, x2, h2, e == 1);
        DrawHorizonSegment(c.X, c.H, x2, h2);
        CarryHorizons(x1, c.X);
        MergeIntoNewHorizons(c.X, c.H, x2, h2);
    } else {
        // From one side to the other through the hidden band: the middle is not drawn.
        const TColumnPoint c1 = HorizonCrossing(x1, h1, x2, h2, s == 1);
        // With the band from 30 to 50, a segment from (1, 60) to (41, 20) is drawn up to column 11
        // and again from column 31.
        DrawHorizonSegment(x1, h1, c1.X, c1.H);
        CarryHorizons(c1.X, x2);
        MergeIntoNewHorizons(x1, h1, c1.X, c1.H);
        // This second merge overwrites the part of the carried stretch that is visible again.
        const TColumnPoint c2 = HorizonCrossing(x1, h1, x2, h2, e == 1);
        DrawHorizonSegment(c2.X, c2.H, x2, h2);
        MergeIntoNewHorizons(c2.X, c2.H, x2, h2);
    }
}

} // namespace

void DrawHiddenLineCurve(TSegmentSource getSegment) {
    THorizonState& st = State();
    const bool first = FirstCurve();
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
    bool any = false;
    for (;;) {
        int r = 0;
        do
            r = getSegment(X1, Y1, X2, Y2);
        while (r == 0);
        if (r == -1)
            break;
        any = true;
        const std::int32_t x1 = X1 - st.Rect.Left + 1, h1 = st.Rect.Bottom - Y1 + 1;
        const std::int32_t x2 = X2 - st.Rect.Left + 1, h2 = st.Rect.Bottom - Y2 + 1;
        if (first) {
            DrawHorizonSegment(x1, h1, x2, h2);
            MergeIntoHorizons(x1, h1, x2, h2);
        } else {
            // The start is tested afresh, since after a skipped piece it need not be the previous
            // end.
            LaterSegment(x1, h1, x2, h2, PointVisibility(x1, h1));
        }
    }
    // An exchange without a curve would bring the previous horizons back.
    if (!any)
        return;
    if (first) {
        // Both pairs must agree after the first curve; this also makes FirstCurve false for the
        // next one.
        st.NewUpper = st.Upper;
        st.NewLower = st.Lower;
    } else {
        std::swap(st.Upper, st.NewUpper);
        std::swap(st.Lower, st.NewLower);
    }
}

} // namespace tv
