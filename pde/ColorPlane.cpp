/*
 * Paints one variable of a two-dimensional system as coloured cells and draws the labelled frame
 * around them. DrawColorPlaneFrame measures the texts, hands the plane's left and bottom edges
 * back through l and b, and stores the cell counts and sizes. DrawColorPlane then turns the shown
 * nodes into colours, and FillNodeRect places them by those sizes and GraphSettings.PlotRect, so
 * the frame has to come first and the rectangle has to agree with its l and b. TIndexTicks picks
 * the cell boundaries that get labels.
 */
#include "pde/ColorPlane.h"

#include "core/GraphSettings.h"
#include "pde/NodeRange.h"
#include "pde/PDESys.h"
#include "pde/PictureCopy.h"
#include "platform/NumText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tv {

long double IndexTickStep(long double min, long double max) {
    const long double span = max - min;
    // The negated comparison sends a NaN span and a reversed range here as well.
    if (!(span / 1 >= 10))
        return 1;
    // Both bounds are strict: a span of 60 gives quotients 30, 12 and then 6, so the step is 10.
    for (const long double s : {2.0L, 5.0L, 10.0L, 20.0L, 50.0L})
        if (4 < span / s && span / s < 10)
            return s;
    long double s = 50;
    // A span of 1000 passes 50, 100 and 200 and stops at 400, where the quotient is 2.5. The
    // finiteness test ends the doubling for an infinite span.
    while (span / s > 4 && std::isfinite(s))
        s *= 2;
    return s;
}

TIndexTicks::TIndexTicks(long double mark, long double min, long double max) {
    if (mark == -1) {
        any_ = false;
        return;
    }
    // Sign and fraction are dropped, so -3.7 means every 3 cells; NaN counts as automatic.
    long double step = std::isnan(mark) ? 0 : std::trunc(std::fabs(mark));
    // 0 is automatic, and so is a step of less than one cell: "every 0 cells" labels nothing sensible.
    if (step == 0)
        step = std::trunc(IndexTickStep(min, max));
    // Beyond 2^62 no index but 0 is a multiple of the step; no integer conversion may overflow.
    step_ = step > 0x1p62L || !std::isfinite(step)
                ? 0
                : std::max<std::int64_t>(1, static_cast<std::int64_t>(step));
}

bool TIndexTicks::Ticked(std::int64_t index) const {
    if (!any_)
        return false;
    // Step 0 is handled apart because a remainder by zero is undefined. Negative indexes work too:
    // -10 % 5 is 0.
    return step_ == 0 ? index == 0 : index % step_ == 0;
}

namespace {

std::int32_t CellCount(const TAxis& a) {
    const long double n = std::trunc(a.Max - a.Min + 1);
    // An empty or reversed range still gets one cell, so no cell size divides by zero.
    if (!(n >= 1))
        return 1;
    // The cap of 2^30 keeps the cast in range and the frame's inclusive loop counters from
    // overflowing.
    return static_cast<std::int32_t>(std::min<long double>(n, 1 << 30));
}

FontSpec InAxesColor(FontSpec font) {
    font.Color = GraphSettings.AxesColor;
    return font;
}

void Line(Canvas& c, int x1, int y1, int x2, int y2) {
    const std::array<TPoint, 2> points{TPoint{x1, y1}, TPoint{x2, y2}};
    c.Polyline(points);
}

} // namespace

void TParabolic2DSystem::FillNodeRect(std::int32_t I, std::int32_t J, Canvas* canvasA, Canvas* canvasB,
                                      TColor color) {
    const TRect& plot = GraphSettings.PlotRect;
    const long double pl = plot.Left, pb = plot.Bottom;
    const TRect cell{static_cast<int>(std::trunc(pl + (I - 1) * CellWidth)),
                     static_cast<int>(std::trunc(pb - J * CellHeight + 1)),
                     static_cast<int>(std::trunc(pl + I * CellWidth)),
                     static_cast<int>(std::trunc(pb - (J - 1) * CellHeight + 1))};
    for (Canvas* c : {canvasB, canvasA})
        if (c) {
            c->SetBrushColor(color);
            c->FillRect(cell);
        }
}

std::int16_t TParabolic2DSystem::DrawColorPlane(Canvas* canvas1, Canvas* canvas2) {
    if (!CurAxis[1] || !CurAxis[2] || CurrentVariable < 1 || CurrentVariable > Dimension ||
        static_cast<std::size_t>(CurrentVariable) > ColorAxes.size())
        return 1;
    const std::int64_t i0 = TruncIndex(CurAxis[1]->Min), i1 = TruncIndex(CurAxis[1]->Max);
    const std::int64_t j0 = TruncIndex(CurAxis[2]->Min), j1 = TruncIndex(CurAxis[2]->Max);
    const TColorAxis& axis = *ColorAxes[static_cast<std::size_t>(CurrentVariable - 1)];
    // Off screen; the screen gets the finished picture in one copy.
    Canvas* target = canvas2 ? canvas2 : canvas1;
    const std::int64_t n = NodeCount;
    // Only the grid's own nodes are read, whatever the axes' range.
    for (std::int64_t i = std::max<std::int64_t>(i0, 1); i <= std::min(i1, n); ++i)
        for (std::int64_t j = std::max<std::int64_t>(j0, 1); j <= std::min(j1, n); ++j) {
            const long double v =
                CurrentGrids.At(CurrentVariable, static_cast<std::int32_t>(i), static_cast<std::int32_t>(j));
            // Cells are placed relative to the axis minimum: with Min 11, node 11 fills column 1;
            // with Min 0, node 1 fills column 2.
            FillNodeRect(static_cast<std::int32_t>(i - i0 + 1), static_cast<std::int32_t>(j - j0 + 1), target,
                         nullptr, axis.ColorOf(v));
        }
    if (canvas2)
        CopyPicture(canvas1, canvas2);
    return 1;
}

void TParabolic2DSystem::DrawColorPlaneFrame(TAxis& a1, TAxis& a2, Canvas& canvas, int& l, int& b, int t,
                                             int r, int h) {
    const FontSpec tickFont = InAxesColor(GraphSettings.TickFont);
    const FontSpec titleFont = InAxesColor(GraphSettings.TitleFont);
    const std::string v =
        CurrentVariable >= 1 && static_cast<std::size_t>(CurrentVariable) <= ColorAxes.size()
            ? ColorAxes[static_cast<std::size_t>(CurrentVariable - 1)]->Name
            : std::string();

    // Texts are measured in the font selected at that moment, so the tick sizes are taken before
    // the switch to the title font.
    canvas.SetFont(tickFont);
    l = canvas.TextWidth(Format("%.0f", a2.Max)) + 12;
    const int th = canvas.TextHeight("1");
    canvas.SetFont(titleFont);
    l += canvas.TextWidth(a2.Name);
    l = std::max(l, canvas.TextWidth(v) + 8);
    // Leaves room for tick labels and the axis name: with h 400 and text heights 14 and 16, b is
    // 358 and the name runs from 380 to 396.
    b = h - 12 - th - canvas.TextHeight(a1.Name);
    b = std::min(b, h - 4 - canvas.TextHeight(v));

    canvas.TextOut(4, h - 2 - canvas.TextHeight(v), v);
    Line(canvas, l - 1, t, l - 1, b + 1);
    Line(canvas, l - 1, b + 1, r + 1, b + 1);
    canvas.TextOut(4, (b - t - canvas.TextHeight(a2.Name)) / 2, a2.Name);
    canvas.TextOut(l + (r - l - canvas.TextWidth(a1.Name)) / 2, b + 8 + th, a1.Name);

    // Kept in members for FillNodeRect, whose cells then line up with the grid lines drawn below.
    PlaneColumns = CellCount(a1);
    PlaneRows = CellCount(a2);
    CellWidth = static_cast<long double>(r - l) / PlaneColumns;
    CellHeight = static_cast<long double>(b - t) / PlaneRows;

    canvas.SetFont(tickFont);
    canvas.SetPenColor(GraphSettings.AxesColor);
    const TIndexTicks across(a1.Mark, a1.Min, a1.Max);
    const std::int64_t first1 = TruncIndex(a1.Min);
    // There is one boundary more than cells. Boundary k closes the k-th cell and bears its node's
    // index: with Min 1, boundary 5 is labelled 5.
    for (std::int32_t k = 0; k <= PlaneColumns; ++k) {
        const int x = static_cast<int>(std::trunc(k * CellWidth + l));
        Line(canvas, x, t, x, b);
        if (!across.Ticked(k + first1 - 1))
            continue;
        Line(canvas, x, b - 1, x, b + 4);
        const std::string s = Format("%d", TruncIndex(a1.Min - 1 + k));
        // The last boundary keeps its tick but gets no label, which would be centred on the right
        // edge and stick out.
        if (k != PlaneColumns)
            canvas.TextOut(x - canvas.TextWidth(s) / 2, b + 6, s);
    }
    const TIndexTicks down(a2.Mark, a2.Min, a2.Max);
    const std::int64_t first2 = TruncIndex(a2.Min);
    for (std::int32_t k = 0; k <= PlaneRows; ++k) {
        // Rows count upward while screen y grows downward, hence the subtraction.
        const int y = static_cast<int>(std::trunc(b - k * CellHeight));
        Line(canvas, l, y, r + 1, y);
        if (!down.Ticked(k + first2 - 1))
            continue;
        Line(canvas, l - 3, y, l + 1, y);
        const std::string s = Format("%d", TruncIndex(a2.Min - 1 + k));
        if (k != PlaneRows)
            canvas.TextOut(l - canvas.TextWidth(s) - 6, y - canvas.TextHeight(s) / 2, s);
    }
}

} // namespace tv
