/*
 * Chooses the marks of plot axes and draws the axes, either as a box or as two crossing lines, on
 * up to two canvases or into an EPS file. PrepareMarks turns an axis into a step and a label
 * format, MarkValues lists the positions, and T2DAxes converts them to pixels and draws through a
 * TAxesTarget. Colours, fonts and the plot rectangle come from the shared GraphSettings. Text is
 * measured in the font selected last, so a font must be selected before its text is measured or
 * drawn.
 */
#include "core/Axes2D.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "core/EPSFile.h"
#include "core/GraphSettings.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

// ---- Marks ----

std::string TMarkSetup::Label(long double value) const {
    return Format(LabelFormat, value);
}

// Starts from a power of ten and doubles or halves it until range / step fits the bounds. With a
// range of 25, upper 10 and lower 4, the step goes 1, 2, 4, since 25 / 4 = 6.25 fits. The exponent
// tells PrepareMarks how many decimals the labels need.
long double ChooseMarkStep(long double min, long double max, int upper, int lower, std::int32_t& exponent) {
    const long double range = max - min;
    // The logarithm of an empty, reversed or unbounded range is no number.
    if (!(range > 0) || !std::isfinite(range))
        throw EInvalidOp();
    exponent = static_cast<std::int32_t>(Trunc(std::log10(range))) - 1;
    long double step = std::pow(10.0L, static_cast<long double>(exponent));
    // A range near the smallest numbers gives a step that rounds to 0 or loses its precision: no step
    // can be doubled out of that, and such an axis gets no marks.
    if (!(step >= std::numeric_limits<long double>::min()))
        return 0;
    // Each pass moves range / step by a factor 2 from within a factor 100 of the bounds, so the passes
    // are few; the bound only keeps a step at the edge of the number range from looping.
    constexpr int MaxPasses = 64;
    // Doubling stops with the ratio above upper / 2, so it does not undershoot a lower bound of at
    // most half of upper. It adds no decimals either, so the exponent stays.
    if (range / step > upper) {
        for (int pass = 0; pass < MaxPasses && range / step > upper; ++pass)
            step *= 2;
    } else {
        for (int pass = 0; pass < MaxPasses && range / step < lower; ++pass) {
            step /= 2;
            // Halving 0.1 gives 0.05, which needs one more decimal, so the exponent goes from -1
            // to -2.
            if (exponent < 0)
                --exponent;
        }
    }
    // A step of 0 makes MarkValues return an empty list.
    return step > 0 && std::isfinite(step) ? step : 0;
}

// Counts the decimals in the step's own text. 0.25 has two and gives -2; "2.5E-7" has one plus
// seven from its exponent and gives -8; a whole number gives 0.
std::int32_t MarkExponentOf(long double mark) {
    const std::string text = FloatToStr(mark);
    const std::size_t point = text.find('.');
    const std::size_t e = text.find('E');
    const std::size_t mantissaEnd = e == std::string::npos ? text.size() : e;
    long long decimals = point == std::string::npos || point > mantissaEnd
                             ? 0
                             : static_cast<long long>(mantissaEnd - point - 1);
    // A step written with an exponent ("1E-5", "2.5E-7") needs the decimals its exponent adds, or every
    // label would read 0.
    if (e != std::string::npos)
        decimals -= std::strtol(text.c_str() + e + 1, nullptr, 10);
    return decimals > 0 ? -static_cast<std::int32_t>(decimals) : 0;
}

// A step set on the axis is used as it is, and 0 asks for an automatic one. The sign of the
// exponent then picks the format: -2 gives "%.2f", while 3 gives "%3.0f", whole numbers padded to
// a width of 3.
TMarkSetup PrepareMarks(const TAxis& axis, int upper, int lower) {
    TMarkSetup s;
    // Written as a negation so that a step that is not a number also counts as none.
    if (!(axis.Mark >= 0) || !std::isfinite(axis.Mark)) {
        // -1 is "None" in the dialogs; any other negative step read from a slide means the same.
        s.None = true;
    } else if (axis.Mark == 0) {
        s.Step = ChooseMarkStep(axis.Min, axis.Max, upper, lower, s.Exponent);
    } else {
        s.Step = axis.Mark;
        s.Exponent = MarkExponentOf(axis.Mark);
    }
    // The width of whole-number labels is kept within what the formatter takes as a width.
    s.LabelFormat = s.Exponent < 0 ? "%." + std::to_string(-s.Exponent) + "f"
                                   : "%" + std::to_string(std::min(s.Exponent, 30)) + ".0f";
    return s;
}

// Marks are whole multiples of the step. For a range of 1 to 10 and a step of 2, the start is 0,
// which is dropped for lying below min, and the result is 2, 4, 6, 8.
std::vector<long double> MarkValues(const TMarkSetup& setup, long double min, long double max,
                                    bool includeEnd) {
    std::vector<long double> values;
    const long double step = setup.Step;
    if (setup.None || !(step > 0) || !std::isfinite(step))
        return values;
    // + 0 turns the -0 of a start just above -1 step into 0, so its label has no sign.
    const long double first = std::trunc((min + step / 3) / step) + 0.0L;
    // The last third of a step before max stays free of marks. includeEnd matters only for a mark
    // that falls exactly on this limit.
    const long double end = max - step / 3;
    if (!std::isfinite(first))
        return values;
    long double previous = -std::numeric_limits<long double>::infinity();
    for (int i = 0; i < MaxAxisMarks; ++i) {
        // Multiplying from the start keeps rounding errors from adding up, as they would if the
        // step were added again and again.
        const long double v = (first + i) * step;
        if (includeEnd ? !(v <= end) : !(v < end))
            break;
        // When the step is tiny beside the values, the next product can equal the last one, and
        // the same mark would be repeated up to the limit.
        if (!(v > previous))
            break; // the step is below the resolution of the numbers here
        previous = v;
        // The truncated start of a positive range may lie below Min, outside the plot.
        if (v < min)
            continue;
        values.push_back(v);
    }
    return values;
}

// ---- Canvas back end ----

int RoundToPixel(long double v) {
    // Points far outside the picture are clamped to the int range, because narrowing the 64-bit
    // result directly could turn them into unrelated positions.
    const std::int64_t r = Round(v);
    return static_cast<int>(
        std::clamp<std::int64_t>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

TCanvasAxesTarget::TCanvasAxesTarget(Canvas* canvas1, Canvas* canvas2)
    : canvases_{canvas1, canvas2}, measure_(canvas1 ? canvas1 : canvas2) {}

// Only canvases that Prepare switched to transparent text are switched back; one that was
// transparent before stays so.
TCanvasAxesTarget::~TCanvasAxesTarget() {
    for (int i = 0; i < 2; ++i)
        if (madeTransparent_[i])
            canvases_[i]->SetTransparentText(false);
}

void TCanvasAxesTarget::Prepare(bool erase) {
    const int w = GraphSettings.PictureWidth;
    const int h = GraphSettings.PictureHeight;
    for (int i = 0; i < 2; ++i) {
        Canvas* c = canvases_[i];
        if (!c)
            continue;
        if (erase) {
            const TRect r{0, 0, w - 1, h - 1};
            c->FillRect(r);
            c->FrameRect(r);
            // The last column and row are drawn over in the background colour, and the pen then
            // returns to the axes colour.
            c->SetPenColor(GraphSettings.BackColor);
            c->MoveTo(w - 1, 0);
            c->LineTo(w - 1, h);
            c->MoveTo(0, h - 1);
            c->LineTo(w, h - 1);
            c->SetPenColor(GraphSettings.AxesColor);
        } else if (!c->TransparentText()) {
            // Without erasing, there is a picture underneath, and opaque text would paint a
            // background box over it.
            c->SetTransparentText(true);
            madeTransparent_[i] = true;
        }
    }
}

void TCanvasAxesTarget::SetColor(TColor color) {
    for (Canvas* c : canvases_)
        if (c)
            c->SetPenColor(color);
}

void TCanvasAxesTarget::SelectTickFont() {
    for (Canvas* c : canvases_)
        if (c)
            c->SetFont(GraphSettings.TickFont);
}

void TCanvasAxesTarget::SelectTitleFont() {
    // The colour is changed on a copy, so titles follow the axes colour while the stored font
    // stays as set.
    FontSpec font = GraphSettings.TitleFont;
    font.Color = GraphSettings.AxesColor;
    for (Canvas* c : canvases_)
        if (c)
            c->SetFont(font);
}

void TCanvasAxesTarget::Line(long double x1, long double y1, long double x2, long double y2) {
    // Rounding once gives both canvases the same pixels.
    const int X1 = RoundToPixel(x1), Y1 = RoundToPixel(y1), X2 = RoundToPixel(x2), Y2 = RoundToPixel(y2);
    for (Canvas* c : canvases_) {
        if (c) {
            c->MoveTo(X1, Y1);
            c->LineTo(X2, Y2);
        }
    }
}

void TCanvasAxesTarget::Text(long double x, long double y, const std::string& text) {
    const int X = RoundToPixel(x), Y = RoundToPixel(y);
    for (Canvas* c : canvases_)
        if (c)
            c->TextOut(X, Y, text);
}

int TCanvasAxesTarget::TextWidth(const std::string& text) {
    return measure_ ? measure_->TextWidth(text) : 0;
}

int TCanvasAxesTarget::TextHeight(const std::string& text) {
    return measure_ ? measure_->TextHeight(text) : 0;
}

// ---- EPS back end ----

TEPSAxesTarget::TEPSAxesTarget(TEPSFile& eps, Canvas& measureCanvas)
    : eps_(eps), measure_(measureCanvas), savedFont_(measureCanvas.Font()) {}

// Selecting fonts for measuring changes the borrowed canvas, so the font saved at construction is
// put back.
TEPSAxesTarget::~TEPSAxesTarget() {
    measure_.SetFont(savedFont_);
}

void TEPSAxesTarget::Prepare(bool erase) {
    if (erase)
        eps_.FillBackground(GraphSettings.BackColor);
    eps_.SetLineWidth(EPSLineWidth);
    eps_.SetLineCap(1);
}

void TEPSAxesTarget::SetColor(TColor color) {
    eps_.SetColor(color);
}

void TEPSAxesTarget::SelectTickFont() {
    // The measuring canvas and the EPS file change font together, since every width and height
    // used to place EPS text comes from that canvas.
    measure_.SetFont(GraphSettings.TickFont);
    eps_.SetFont(EPSTickFontName, static_cast<float>(GraphSettings.TickFont.Size));
}

void TEPSAxesTarget::SelectTitleFont() {
    measure_.SetFont(GraphSettings.TitleFont);
    eps_.SetFont(EPSTitleFontName, static_cast<float>(GraphSettings.TitleFont.Size));
}

void TEPSAxesTarget::Line(long double x1, long double y1, long double x2, long double y2) {
    eps_.Line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2));
}

void TEPSAxesTarget::Text(long double x, long double y, const std::string& text) {
    // Callers pass the top of the text, while the file gets a baseline. Text 20 high at y = 100 is
    // written at 116.
    const long double baseline = y + 0.8L * measure_.TextHeight(text);
    eps_.TextOut(text, static_cast<float>(x), static_cast<float>(baseline));
}

int TEPSAxesTarget::TextWidth(const std::string& text) {
    return measure_.TextWidth(text);
}

int TEPSAxesTarget::TextHeight(const std::string& text) {
    return measure_.TextHeight(text);
}

// ---- Plane axes ----

namespace {

// Lines go to both back ends from the same float positions (the canvas rounds them); texts are placed at
// whole pixels on both, so the EPS picture matches the screen.
long double Whole(long double v) {
    return static_cast<long double>(Round(v));
}

long double Scale(long double pixels, const TAxis& axis) {
    // Gives pixels per axis unit: 400 pixels over a range of 8 make 50. An empty range raises
    // EZeroDivide instead of giving an infinite scale.
    const long double range = axis.Max - axis.Min;
    if (range == 0)
        throw EZeroDivide();
    return pixels / range;
}

} // namespace

// Only the addresses are kept. The axes must outlive this object, and later changes to them show
// at the next drawing.
T2DAxes::T2DAxes(bool boxed, TAxis& xAxis, TAxis& yAxis) : Boxed(boxed), XAxis(&xAxis), YAxis(&yAxis) {}

void T2DAxes::DrawAxesOnCanvases(bool erase, Canvas* canvas1, Canvas* canvas2) {
    TCanvasAxesTarget target(canvas1, canvas2);
    if (Boxed)
        DrawBoxedAxes(target, erase, true);
    else
        DrawPlainAxes(target, erase);
}

// Boxed axes keep the current PlotRect here instead of fitting it again, so the exported frame
// takes the same place as the one last drawn on screen.
void T2DAxes::DrawAxesToEPS(bool erase, TEPSFile& eps, Canvas& measureCanvas) {
    TEPSAxesTarget target(eps, measureCanvas);
    if (Boxed)
        DrawBoxedAxes(target, erase, false);
    else
        DrawPlainAxes(target, erase);
}

// Expects the tick font to be selected already; gives 0 for an axis without marks.
int T2DAxes::WidestLabel(TAxesTarget& target, const TAxis& axis, const TMarkSetup& marks) {
    int widest = 0;
    for (const long double v : MarkValues(marks, axis.Min, axis.Max))
        widest = std::max(widest, target.TextWidth(marks.Label(v)));
    return widest;
}

// Makes room on the left and at the bottom only. With labels 30 wide and a name 20 wide, Left
// becomes 30 + 16 + 20 = 66. Left is set afresh, but Bottom is reduced from its current value, so
// PlotRect must come in with its full height.
TRect T2DAxes::ComputeMargins(TAxesTarget& target) {
    const TMarkSetup yMarks = PrepareMarks(*YAxis);
    TRect rect = GraphSettings.PlotRect;
    target.SelectTickFont();
    const int w = WidestLabel(target, *YAxis, yMarks);
    rect.Left = w + 16;
    target.SelectTitleFont();
    rect.Left += target.TextWidth(YAxis->Name);
    rect.Bottom -= target.TextHeight(XAxis->Name);
    target.SelectTickFont();
    rect.Bottom -= target.TextHeight("1") + 10;
    return rect;
}

void T2DAxes::DrawBoxedAxes(TAxesTarget& target, bool erase, bool recompute) {
    TRect rect = GraphSettings.PlotRect;
    if (recompute) {
        rect = ComputeMargins(target);
        // Stored in the shared settings so that later drawing by PlotRect lines up with this
        // frame.
        GraphSettings.PlotRect = rect;
    }
    const long double L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;

    target.Prepare(erase);
    // The colour is set after Prepare, which without erasing leaves the pen as it was.
    target.SetColor(GraphSettings.AxesColor);
    target.Line(L, T, R, T);
    target.Line(R, T, R, B);
    target.Line(L, B, R, B);
    target.Line(L, T, L, B);

    target.SelectTitleFont();
    const int yNameHeight = target.TextHeight(YAxis->Name);
    target.Text(4, (rect.Bottom - rect.Top - yNameHeight) / 2, YAxis->Name);
    const int xNameWidth = target.TextWidth(XAxis->Name);
    target.Text((rect.Right - rect.Left - xNameWidth) / 2 + rect.Left,
                rect.Bottom + 6 + target.TextHeight("1"), XAxis->Name);

    const long double xScale = Scale(R - L, *XAxis);
    const long double yScale = Scale(B - T, *YAxis);

    const TMarkSetup xMarks = PrepareMarks(*XAxis);
    target.SelectTickFont();
    for (const long double v : MarkValues(xMarks, XAxis->Min, XAxis->Max)) {
        // For an axis from 0 to 10 between pixels 50 and 450, the scale is 40 and the value 2
        // falls at 130.
        const long double x = (v - XAxis->Min) * xScale + L;
        target.Line(x, B, x, B - 3);
        target.Line(x, T, x, T + 3);
        const std::string label = xMarks.Label(v);
        const long double w = target.TextWidth(label);
        // A label that would stick out of the frame sideways is left out; its mark stays.
        if (x - w / 2 > L && x + w / 2 < R)
            target.Text(Whole(x - w / 2), B + 4, label);
    }

    const TMarkSetup yMarks = PrepareMarks(*YAxis);
    target.SelectTickFont();
    for (const long double v : MarkValues(yMarks, YAxis->Min, YAxis->Max)) {
        // Pixels grow downwards, so the distance is taken from Max, which lies at the top edge.
        // For -1 to 1 between pixels 10 and 210, 0.5 falls at 60.
        const long double y = (YAxis->Max - v) * yScale + T;
        target.Line(L, y, L + 3, y);
        target.Line(R, y, R - 3, y);
        const std::string label = yMarks.Label(v);
        const long double h = target.TextHeight(label);
        // As on the x axis, a label that does not fit between the frame's edges is left out and
        // its mark stays. Labels end 4 pixels left of the frame.
        if (y - h / 2 > T && y + h / 2 < B)
            target.Text(L - 4 - target.TextWidth(label), Whole(y - h / 2), label);
    }
}

// Takes PlotRect as it is. The x axis is drawn complete before the y axis, and the sizes measured
// first decide on which side of each line its texts go.
void T2DAxes::DrawPlainAxes(TAxesTarget& target, bool erase) {
    const TRect rect = GraphSettings.PlotRect;
    const long double L = rect.Left, T = rect.Top, R = rect.Right, B = rect.Bottom;
    target.Prepare(erase);
    target.SetColor(GraphSettings.AxesColor);
    const long double xScale = Scale(R - L, *XAxis);
    const long double yScale = Scale(B - T, *YAxis);

    target.SelectTitleFont();
    int hX = target.TextHeight(XAxis->Name);
    int wY = target.TextWidth(YAxis->Name);
    target.SelectTickFont();
    // The larger of the name's and the digits' height serves as one clearance for both; wY does
    // the same for widths.
    hX = std::max(hX, target.TextHeight("0"));

    const TMarkSetup yMarks = PrepareMarks(*YAxis);
    wY = std::max(wY, WidestLabel(target, *YAxis, yMarks));

    // The axes cross at zero, or run along the bottom and left edges when zero is out of range.
    const long double yA = (YAxis->Min > 0 || YAxis->Max < 0) ? B : YAxis->Max * yScale + T;
    // For -2 to 8 at 40 pixels a unit with L = 50, the y axis stands at 130.
    const long double xA = (XAxis->Min > 0 || XAxis->Max < 0) ? L : (0 - XAxis->Min) * xScale + L;

    target.Line(L, yA, R, yA);
    target.SelectTitleFont();
    const int xNameWidth = target.TextWidth(XAxis->Name);
    const long double nameX = R - xNameWidth - 2;
    // The name goes below the line if there is room, otherwise above. With B = 300 and hX = 15, an
    // axis at 282 or higher up has its name 2 pixels below, and a lower one has it 18 pixels
    // above.
    target.Text(nameX, Whole(yA <= B - hX - 3 ? yA + 2 : yA - hX - 3), XAxis->Name);

    const TMarkSetup xMarks = PrepareMarks(*XAxis);
    target.SelectTickFont();
    for (const long double v : MarkValues(xMarks, XAxis->Min, XAxis->Max)) {
        const long double x = (v - XAxis->Min) * xScale + L;
        target.Line(x, yA - 2, x, yA + 2);
        const std::string label = xMarks.Label(v);
        const long double w = target.TextWidth(label);
        // Labels must end before the axis name begins, as both can lie on the same side of the
        // line.
        if (x - w / 2 > L && x + w / 2 < nameX) {
            const long double ly = yA - 2 <= B - hX - 4 ? yA + 2 : yA - hX - 6;
            // No label where the axes cross.
            if (std::llabs(Trunc(xA) - Trunc(x)) > 3)
                target.Text(Whole(x - w / 2), Whole(ly), label);
        }
    }

    target.Line(xA, T, xA, B);
    target.SelectTitleFont();
    const int yNameWidth = target.TextWidth(YAxis->Name);
    // The name stands left of the axis unless the widest text would not fit there. With L = 10 and
    // wY = 40, an axis left of pixel 53 has it on the right.
    target.Text(Whole(xA < L + wY + 3 ? xA + 4 : xA - yNameWidth - 4), T + 2, YAxis->Name);
    const long double nameBottom = T + 2 + hX;

    target.SelectTickFont();
    for (const long double v : MarkValues(yMarks, YAxis->Min, YAxis->Max)) {
        const long double y = (YAxis->Max - v) * yScale + T;
        target.Line(xA - 2, y, xA + 2, y);
        const std::string label = yMarks.Label(v);
        const long double h = target.TextHeight(label);
        // Labels start below the axis name, which occupies the top of the same strip.
        if (y - h / 2 > nameBottom && y + h / 2 < B) {
            // The label's own width is subtracted so that labels on the left all end 4 pixels
            // before the axis; on the right they all start 4 pixels after it.
            const long double lx = xA - 2 < L + wY + 3 ? xA + 4 : xA - target.TextWidth(label) - 4;
            if (std::llabs(Trunc(yA) - Trunc(y)) > 3)
                target.Text(Whole(lx), Whole(y - h / 2), label);
        }
    }
}

} // namespace tv
