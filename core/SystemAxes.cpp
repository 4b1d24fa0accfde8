// The coordinates of a system: world to pixel in the plane and the oblique view and back, zoom, the
// background and axes on the canvases and into EPS, and the clipped segment of the last step.
#include <cmath>

#include "core/Axes2D.h"
#include "core/ClipLine.h"
#include "core/EPSFile.h"
#include "core/GraphSettings.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

// Half of 1/sqrt(2), about 0.35355: how long the depth axis is, across and up, relative to the
// shares of axes 1 and 3. SetScale divides the plot by 1 + k with it, so a width of 1000 gives
// 738.8 pixels to axis 1 and 261.2 to the depth.
long double ObliqueFactor() {
    static const long double k = (1 / std::sqrt(2.0L)) / 2;
    return k;
}

namespace {

// Returns a reference to the variable behind the axis, so assigning to the result changes the
// system's current point. An axis without a variable ends in an exception that names it, not in a
// null dereference.
long double& ValueOf(const TAxis& axis) {
    if (axis.Value == nullptr)
        throw Exception("The axis " + axis.Name + " shows no value");
    return *axis.Value;
}

long double& PrevValueOf(const TAxis& axis) {
    if (axis.PrevValue == nullptr)
        throw Exception("The axis " + axis.Name + " shows no previous value");
    return *axis.PrevValue;
}

// Keeps the values of the plotted axes (the system's point) and puts them back when it goes, whatever
// happened in between: the oblique painter moves the point to find its positions.
class PointKeeper {
public:
    explicit PointKeeper(const TSystem& system) {
        const int n = std::clamp(system.WindowDim, 0, 3);
        // Slot 0 stays unused, as in CurAxis, and the clamp keeps the index within the
        // four-element arrays.
        for (int i = 1; i <= n; ++i) {
            // Axes without a value are passed over here, so making a keeper does not throw where
            // ValueOf would.
            if (system.CurAxis[i] && system.CurAxis[i]->Value) {
                refs_[i] = system.CurAxis[i]->Value;
                values_[i] = *refs_[i];
            }
        }
    }
    ~PointKeeper() {
        // The pointers were stored, not the axes, so the values return to the same variables even
        // if CurAxis changed meanwhile. Two axes showing one variable do no harm: both copies were
        // taken before anything moved.
        for (int i = 1; i <= 3; ++i)
            if (refs_[i])
                *refs_[i] = values_[i];
    }
    // A copy would write the saved values back a second time, at the end of its own life.
    PointKeeper(const PointKeeper&) = delete;
    PointKeeper& operator=(const PointKeeper&) = delete;

private:
    std::array<long double*, 4> refs_{};
    std::array<long double, 4> values_{};
};

// Puts back the pen colour of the canvases when it goes.
class PenKeeper {
public:
    // The colour comes from the caller and is not read from the canvases, so both end with the
    // same one; either pointer may be null.
    PenKeeper(Canvas* c1, Canvas* c2, TColor color) : canvases_{c1, c2}, color_(color) {}
    ~PenKeeper() {
        for (Canvas* c : canvases_)
            if (c)
                c->SetPenColor(color_);
    }
    PenKeeper(const PenKeeper&) = delete;
    PenKeeper& operator=(const PenKeeper&) = delete;

private:
    Canvas* canvases_[2];
    TColor color_;
};

// Transparent text backgrounds while it lives, then as before.
class TransparentText {
public:
    TransparentText(Canvas* c1, Canvas* c2, bool active) : canvases_{c1, c2} {
        for (int i = 0; i < 2; ++i) {
            if (active && canvases_[i]) {
                was_[i] = canvases_[i]->TransparentText();
                canvases_[i]->SetTransparentText(true);
            } else {
                // Forgetting a canvas that was not switched makes the destructor leave it alone.
                canvases_[i] = nullptr;
            }
        }
    }
    ~TransparentText() {
        for (int i = 0; i < 2; ++i)
            if (canvases_[i])
                canvases_[i]->SetTransparentText(was_[i]);
    }
    TransparentText(const TransparentText&) = delete;
    TransparentText& operator=(const TransparentText&) = delete;

private:
    Canvas* canvases_[2];
    bool was_[2] = {false, false};
};

// The box a text takes on the picture.
struct Box {
    long double x = 0, y = 0;
    int w = 0, h = 0;
    // The comparisons are strict, so boxes that merely touch do not meet: one from x = 0 with
    // width 10 and one starting at x = 10 are apart.
    bool Meets(const Box& o) const { return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h; }
};

// Judges the printed text and not the mark's value, so a tiny value whose label was rounded to
// "0.00" counts as zero too. Text that is not a number gives false.
bool ReadsAsZero(const std::string& label) {
    long double v = 0;
    return TryStrToFloat(label, v) && v == 0;
}

} // namespace

// ---- Scale and coordinates ----

std::int16_t TSystem::SetScale() {
    const TRect& plot = GraphSettings.PlotRect;
    const long double w = plot.Right - plot.Left;
    const long double h = plot.Bottom - plot.Top;
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    // An empty range gives an infinite scale; the dialogs and the slide reader keep Max above Min.
    if (WindowDim == 3) {
        const TAxis& a3 = PlottedAxis(3);
        // Factors 1 and 3 belong to axes 1 and 3, while 2 and 4 are the horizontal and vertical
        // parts of the depth axis. The parts of each direction add up to the whole plot, w/(1+k) +
        // k*w/(1+k) = w, so the projected box just fits.
        const long double k = ObliqueFactor();
        Scale[1] = (w / (1 + k)) / (a1.Max - a1.Min);
        Scale[2] = k * (w / (1 + k)) / (a2.Max - a2.Min);
        Scale[3] = (h / (1 + k)) / (a3.Max - a3.Min);
        Scale[4] = k * (h / (1 + k)) / (a2.Max - a2.Min);
        for (int i = 1; i <= 4; ++i)
            InvScale[i] = 1 / Scale[i];
    } else {
        Scale[1] = w / (a1.Max - a1.Min);
        Scale[2] = h / (a2.Max - a2.Min);
        InvScale[1] = 1 / Scale[1];
        InvScale[2] = 1 / Scale[2];
    }
    return 1;
}

std::int16_t TSystem::GetScreenPointF(long double& x, long double& y) {
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    if (WindowDim == 3) {
        const TAxis& a3 = PlottedAxis(3);
        // The second variable shifts the point both right and up, which gives the impression of
        // depth. With all three values at Min the result is (0, h), the lower left corner; with
        // all at Max it is (w, 0), the upper right. Positions count from pixel 0, where DrawAxes
        // puts the rectangle's corner for this view.
        const long double v2 = ValueOf(a2);
        x = (ValueOf(a1) - a1.Min) * Scale[1] + (v2 - a2.Min) * Scale[2];
        y = (a3.Max - ValueOf(a3)) * Scale[3] + (a2.Max - v2) * Scale[4];
    } else {
        x = (ValueOf(a1) - a1.Min) * Scale[1] + GraphSettings.PlotRect.Left;
        // Pixel rows grow downwards, so the distance is measured from Max. For a range 0..10 over
        // 500 pixels, the value 8 lies (10 - 8) * 50 = 100 pixels below Top.
        y = (a2.Max - ValueOf(a2)) * Scale[2] + GraphSettings.PlotRect.Top;
    }
    return 1;
}

// Applies the current scale to the previous values, so both ends of a step are in the same frame
// even if the axes changed between them.
std::int16_t TSystem::GetPrevScreenPointF(long double& x, long double& y) {
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    if (WindowDim == 3) {
        const TAxis& a3 = PlottedAxis(3);
        const long double v2 = PrevValueOf(a2);
        x = (PrevValueOf(a1) - a1.Min) * Scale[1] + (v2 - a2.Min) * Scale[2];
        y = (a3.Max - PrevValueOf(a3)) * Scale[3] + (a2.Max - v2) * Scale[4];
    } else {
        x = (PrevValueOf(a1) - a1.Min) * Scale[1] + GraphSettings.PlotRect.Left;
        y = (a2.Max - PrevValueOf(a2)) * Scale[2] + GraphSettings.PlotRect.Top;
    }
    return 1;
}

std::int16_t TSystem::GetScreenPoint(std::int32_t& x, std::int32_t& y) {
    long double fx = 0, fy = 0;
    GetScreenPointF(fx, fy);
    x = RoundToPixel(fx);
    y = RoundToPixel(fy);
    return 1;
}

TPoint TSystem::GetScreenPos() {
    TPoint p;
    GetScreenPoint(p.X, p.Y);
    return p;
}

// Valid indices are 1 to 4. Factors 3 and 4 are set only by SetScale in the oblique view; in the
// plane they keep what they held before.
long double TSystem::GetInvScale(int i) const {
    if (i < 1 || i > 4)
        throw EListError("List index out of bounds (" + std::to_string(i) + ")");
    return InvScale[i];
}

// Inverse of the plane projection. It writes the result into the system's own variables, so
// callers that only want the numbers must save the point first. One pixel cannot determine three
// coordinates, so in the oblique view nothing changes, though 1 is returned all the same.
std::int16_t TSystem::ScreenToPoint(std::int32_t x, std::int32_t y) {
    if (WindowDim == 3)
        return 1;
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    const TRect& plot = GraphSettings.PlotRect;
    // With Left = 0, InvScale[1] = 0.01 and Min = -2, the pixel x = 150 gives -0.5.
    ValueOf(a1) = (static_cast<long double>(x) - plot.Left) * InvScale[1] + a1.Min;
    ValueOf(a2) = a2.Max - (static_cast<long double>(y) - plot.Top) * InvScale[2];
    return 1;
}

std::int16_t TSystem::MouseSetPoint(std::int32_t x, std::int32_t y) {
    return ScreenToPoint(x, y);
}

std::int16_t TSystem::ZoomToRect(const TRect& r) {
    if (WindowDim == 3)
        return 1;
    TAxis& a1 = PlottedAxis(1);
    TAxis& a2 = PlottedAxis(2);
    {
        // Zooming leaves the current point where it was.
        PointKeeper keep(*this);
        // The system's variables serve as scratch space for both corners. The upper left corner
        // yields the new Min of axis 1 and Max of axis 2, the lower right one the other two
        // bounds.
        ScreenToPoint(r.Left, r.Top);
        const long double x1 = ValueOf(a1);
        const long double y1 = ValueOf(a2);
        ScreenToPoint(r.Right, r.Bottom);
        // The bounds may change only after both corners are converted, because ScreenToPoint reads
        // a1.Min and a2.Max. The rectangle needs Right above Left and Bottom above Top, or the new
        // range is empty or reversed.
        a1.Max = ValueOf(a1);
        a2.Min = ValueOf(a2);
        a1.Min = x1;
        a2.Max = y1;
    }
    // The plot rectangle stays the same, so the narrower range needs larger factors.
    SetScale();
    return 1;
}

// ---- Axes on the canvases ----

std::int16_t TSystem::DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) {
    PointKeeper keep(*this);
    // Read before the pen is switched to the axes' colour below. When both canvases are given, the
    // first one's colour goes back to both.
    const TColor drawColor = canvas1   ? canvas1->PenColor()
                             : canvas2 ? canvas2->PenColor()
                                       : GraphSettings.DrawColor;
    PenKeeper pen(canvas1, canvas2, drawColor);
    Canvas* const canvases[2] = {canvas1, canvas2};
    const int pictureWidth = GraphSettings.PictureWidth;
    const int pictureHeight = GraphSettings.PictureHeight;

    for (Canvas* c : canvases) {
        if (!c)
            continue;
        // Has to come before the erasing below, which fills with this brush. Brush and font
        // colours stay set after the return; only the pen colour is put back.
        c->SetBrushColor(GraphSettings.BackColor);
        FontSpec font = c->Font();
        font.Color = GraphSettings.AxesColor;
        c->SetFont(font);
    }
    if (erase)
        for (Canvas* c : canvases)
            if (c)
                c->FillRect({0, 0, pictureWidth, pictureHeight});
    for (Canvas* c : canvases)
        if (c)
            c->SetPenColor(GraphSettings.AxesColor);

    // A reference on purpose: the assignments below change the shared settings, from which the
    // later projections take the plot's place.
    TRect& plot = GraphSettings.PlotRect;
    if (DrawType == DrawTypes::Fractal) {
        // The painter works out both edges from the label sizes. With two canvases, those measured
        // on the last one are kept; with none, the rectangle stays as it was.
        int left = plot.Left;
        int bottom = plot.Bottom;
        for (Canvas* c : canvases) {
            if (!c)
                continue;
            TCanvasAxesTarget target(c, nullptr);
            DrawFractalAxes(target, plot.Top, plot.Right, left, bottom);
        }
        plot.Left = left;
        plot.Bottom = bottom;
        // The left and bottom edges have moved, so the old factors no longer fit.
        SetScale();
        return 1;
    }

    // Without erasing, the axes go over an existing drawing, and opaque labels would blot out
    // parts of it.
    TransparentText transparent(canvas1, canvas2, !erase);
    // Right and Bottom are the last pixel indices, so a picture 640 wide ends at 639. This undoes
    // the margins of an earlier fractal or plane drawing before the scale is computed.
    plot = {0, 0, pictureWidth - 1, pictureHeight - 1};
    SetScale();
    if (WindowDim == 3) {
        for (Canvas* c : canvases) {
            if (!c)
                continue;
            TCanvasAxesTarget target(c, nullptr);
            DrawAxes3D(target, false);
        }
    } else {
        T2DAxes axes(GraphSettings.BoxedAxes, PlottedAxis(1), PlottedAxis(2));
        axes.DrawAxesOnCanvases(erase, canvas1, canvas2);
        // Taken again so that the factors match the rectangle as the plane painter leaves it.
        SetScale();
    }
    return 1;
}

// ---- Axes into EPS and the EPS picture ----

std::int16_t TSystem::DrawAxesEPS(bool erase, TEPSFile& eps, Canvas& canvas) {
    // Needed for the oblique branch, where DrawAxes3D overwrites the point for each position it
    // projects.
    PointKeeper keep(*this);
    if (erase)
        eps.FillBackground(GraphSettings.BackColor);
    eps.SetColor(GraphSettings.AxesColor);
    eps.SetLineWidth(EPSLineWidth);
    eps.SetLineCap(1);
    const TRect& plot = GraphSettings.PlotRect;
    if (DrawType == DrawTypes::Fractal) {
        // The rectangle stays as the screen painting left it.
        int left = plot.Left;
        // Local copies receive the edges measured for EPS, so they do not reach the rectangle that
        // the curves are projected with.
        int bottom = plot.Bottom;
        TEPSAxesTarget target(eps, canvas);
        DrawFractalAxes(target, plot.Top, plot.Right, left, bottom);
    } else if (WindowDim == 3) {
        // This branch does not call SetScale: it projects with the factors and rectangle already
        // in force.
        TEPSAxesTarget target(eps, canvas);
        DrawAxes3D(target, true);
    } else {
        T2DAxes axes(GraphSettings.BoxedAxes, PlottedAxis(1), PlottedAxis(2));
        axes.DrawAxesToEPS(erase, eps, canvas);
        SetScale();
    }
    return 1;
}

std::int16_t TSystem::SaveEPS(const std::string& fileName, Canvas& canvas, std::int32_t width,
                              std::int32_t height) {
    // The file is written beside the target and replaces it only when complete: when DrawEPS raises,
    // the EPS file is dropped while the exception passes and an earlier file stays as it was.
    TEPSFile eps(fileName, width, height);
    DrawEPS(eps, canvas);
    eps.Close();
    return 1;
}

// ---- The painters of the fractal edges and of the oblique view ----

void TSystem::DrawFractalAxes(TAxesTarget& target, int top, int right, int& left, int& bottom) {
    // Draws an L of two edges with only the limits and names as text. The values passed in for
    // left and bottom are not used; both are outputs, sized to make room for the labels.
    const TAxis& horizontal = PlottedAxis(1);
    const TAxis& vertical = PlottedAxis(2);
    const int pictureWidth = GraphSettings.PictureWidth;
    const int pictureHeight = GraphSettings.PictureHeight;
    auto text = [](long double v) { return Format("%.6g", v); };

    // Selected before measuring, because the margins depend on the width and height of the tick
    // labels.
    target.SelectTickFont();
    std::string s1 = text(vertical.Max);
    left = target.TextWidth(s1) + 6;
    // Leaves two rows of text below the edge, the upper for the horizontal name and the lower for
    // the limits. With a picture height of 480 and text 13 high, bottom = 479 - 26 - 6 = 447.
    bottom = pictureHeight - 1 - 2 * target.TextHeight("1") - 6;
    std::string s2 = text(vertical.Min);
    if (target.TextWidth(s2) > left)
        left = target.TextWidth(s2);
    // The margin follows the wider limit. With 30 pixels for Max and 50 for Min, left goes from 36
    // to 50 and ends at 54.
    left += 4;
    target.Line(left, top, left, bottom);
    target.Line(left, bottom, right, bottom);
    target.Text(2, 2, s1);
    target.Text(2, bottom - 2 - target.TextHeight(s2), s2);

    s1 = text(horizontal.Min);
    const int y = pictureHeight - 1 - target.TextHeight(s1) - 2;
    target.Text(left + 2, y, s1);
    s2 = text(horizontal.Max);
    target.Text(pictureWidth - target.TextWidth(s2) - 2, y, s2);

    target.SelectTitleFont();
    target.Text(left - target.TextWidth(vertical.Name) - 2,
                (bottom - top - target.TextHeight(vertical.Name)) / 2, vertical.Name);
    target.Text(left + (right - left - target.TextWidth(horizontal.Name)) / 2, bottom + 2, horizontal.Name);
}

void TSystem::ProjectedPoint(long double a, long double b, long double c, bool exact, long double& x,
                             long double& y) {
    // The only way to the projection is through the system's variables, so this moves the current
    // point. Callers must hold a PointKeeper, and all three axes must have a value.
    ValueOf(PlottedAxis(1)) = a;
    ValueOf(PlottedAxis(2)) = b;
    ValueOf(PlottedAxis(3)) = c;
    if (exact) {
        GetScreenPointF(x, y);
    } else {
        // The screen gets whole pixels, while EPS keeps the fractions through the branch above.
        std::int32_t ix = 0, iy = 0;
        GetScreenPoint(ix, iy);
        x = ix;
        y = iy;
    }
}

void TSystem::DrawAxes3D(TAxesTarget& target, bool exact) {
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    const TAxis& a3 = PlottedAxis(3);
    const TRect plot = GraphSettings.PlotRect;
    // The axes pass through zero of the other variables where it is in range, else through their Min.
    auto origin = [](const TAxis& a) { return a.Min <= 0 && 0 <= a.Max ? 0.0L : a.Min; };
    // For example, -3..5 gives 0, 2..8 gives 2, and -9..-4 gives -9.
    const long double o1 = origin(a1), o2 = origin(a2), o3 = origin(a3);
    long double x0 = 0, y0 = 0, x = 0, y = 0;

    // Axis 1, horizontal on the picture.
    ProjectedPoint(a1.Min, o2, o3, exact, x0, y0);
    ProjectedPoint(a1.Max, o2, o3, exact, x, y);
    target.Line(x0, y0, x, y);
    // The whole of axis 1 lies on this row, since only the first variable varies along it. Its
    // ticks are placed by it, and axes 2 and 3 use it to recognise the crossing.
    const long double y1 = y;
    target.SelectTitleFont();
    const int w1 = target.TextWidth(a1.Name);
    const int h1 = target.TextHeight(a1.Name);
    // The name ends 2 pixels before the end of the axis; its left side is also the limit for the
    // tick labels.
    const long double nameX = x - w1 - 2;
    // Names and labels go below the axis when there is room, else above it.
    const bool roomBelow1 = plot.Bottom - h1 - 3 >= y;
    target.Text(nameX, roomBelow1 ? y + 2 : y - h1 - 2, a1.Name);

    target.SelectTickFont();
    const TMarkSetup marks1 = PrepareMarks(a1, 10, 5);
    for (const long double t : MarkValues(marks1, a1.Min, a1.Max, true)) {
        ProjectedPoint(t, o2, o3, exact, x, y);
        target.Line(x, y1 - 2, x, y1 + 2);
        const std::string label = marks1.Label(t);
        // Zero is where the other axes cross if it is in range, so a centred label would be struck
        // through. It is written as a plain "0" beside the crossing: below right if there is room,
        // else above left.
        if (ReadsAsZero(label)) {
            const int w = target.TextWidth("0");
            const int h = target.TextHeight("0");
            if (plot.Bottom - h - 2 >= y)
                target.Text(x + 2, y + 4, "0");
            else
                target.Text(x - w - 2, y - h - 4, "0");
            continue;
        }
        const int w = target.TextWidth(label);
        const int h = target.TextHeight(label);
        // A label that would stick out on the left or run into the name is dropped, but its tick
        // remains. At x = 20 with Left = 0, a label 50 wide would begin at -5 and is left out.
        if (x - w / 2 >= plot.Left && x + w / 2 < nameX)
            target.Text(x - w / 2, roomBelow1 ? y1 + 4 : y1 - h - 4, label);
    }

    // Axis 2, the depth.
    ProjectedPoint(o1, a2.Min, o3, exact, x0, y0);
    ProjectedPoint(o1, a2.Max, o3, exact, x, y);
    target.Line(x0, y0, x, y);
    target.SelectTitleFont();
    Box name2;
    {
        const int w = target.TextWidth(a2.Name);
        const int h = target.TextHeight(a2.Name);
        // The box is kept after drawing so that the tick labels can be tested against the name.
        name2 = plot.Right - w - 3 >= x ? Box{x + 2, y + 1, w, h} : Box{x - w - 2, y + h + 2, w, h};
        target.Text(name2.x, name2.y, a2.Name);
    }
    // Labels of the depth and vertical axes only where they are within the picture's height.
    auto fitsVertically = [&plot](long double y, int h) {
        return y - h / 2 > plot.Top || y + h / 2 < plot.Bottom;
    };

    target.SelectTickFont();
    const TMarkSetup marks2 = PrepareMarks(a2, 5, 3);
    for (const long double t : MarkValues(marks2, a2.Min, a2.Max, true)) {
        ProjectedPoint(o1, t, o3, exact, x, y);
        target.Line(x - 2, y, x + 2, y);
        // On screen both sides are whole pixels, so a mark that rounds to the row of axis 1 is
        // skipped as well. In EPS the fractions must agree exactly, as they do when t equals o2
        // and the same arithmetic is repeated.
        if (y == y1)
            continue; // the origin level is labelled by axis 1
        const std::string label = marks2.Label(t);
        const int w = target.TextWidth(label);
        const int h = target.TextHeight(label);
        // The extra h / 2 keeps the text off the sloping line. In a square plot the axis rises at
        // 45 degrees, so level with the label's top, h / 2 above the mark, the line has moved h /
        // 2 to the right.
        const Box box = plot.Right - w - 3 >= x ? Box{x + 2 + h / 2, y - h / 2, w, h}
                                                : Box{x - 2 - w - h / 2, y - h / 2, w, h};
        // A label that would reach the axis's name is left out.
        if (fitsVertically(y, h) && !box.Meets(name2))
            target.Text(box.x, box.y, label);
    }

    // Axis 3, vertical on the picture.
    ProjectedPoint(o1, o2, a3.Min, exact, x0, y0);
    ProjectedPoint(o1, o2, a3.Max, exact, x, y);
    target.Line(x0, y0, x, y);
    target.SelectTitleFont();
    const int w3 = target.TextWidth(a3.Name);
    const int h3 = target.TextHeight(a3.Name);
    const Box name3 = w3 + plot.Left + 4 <= x ? Box{x - w3 - 3, y + 1, w3, h3} : Box{x + 3, y - 1, w3, h3};
    target.Text(name3.x, name3.y, a3.Name);

    target.SelectTickFont();
    const TMarkSetup marks3 = PrepareMarks(a3, 10, 5);
    for (const long double t : MarkValues(marks3, a3.Min, a3.Max, true)) {
        ProjectedPoint(o1, o2, t, exact, x, y);
        target.Line(x - 2, y, x + 2, y);
        if (y == y1)
            continue;
        const std::string label = marks3.Label(t);
        const int w = target.TextWidth(label);
        const int h = target.TextHeight(label);
        const Box box = w3 + 3 <= x ? Box{x - w - 4, y - h / 2, w, h} : Box{x + 4, y - h / 2, w, h};
        if (fitsVertically(y, h) && !box.Meets(name3))
            target.Text(box.x, box.y, label);
    }
}

// ---- Segments ----

bool TSystem::ClippedSegment(long double& x1, long double& y1, long double& x2, long double& y2) {
    // Projects both ends of the last step and cuts the line to the plot rectangle. On false
    // nothing is left to draw and the caller's four variables are untouched.
    long double px = 0, py = 0, cx = 0, cy = 0;
    GetPrevScreenPointF(px, py);
    GetScreenPointF(cx, cy);
    // A point that has diverged to infinity or NaN stops here with an exception, before it can
    // enter the clipper's arithmetic.
    if (!std::isfinite(px) || !std::isfinite(py) || !std::isfinite(cx) || !std::isfinite(cy))
        throw EInvalidOp();
    const TRect& plot = GraphSettings.PlotRect;
    // The clipper's y grows upwards.
    long double ox1 = 0, oy1 = 0, ox2 = 0, oy2 = 0;
    // Rows are negated on the way in and back on the way out. A plot from row 0 to 479 becomes 0
    // down to -479, so Top is still the upper bound, and row 100 goes in as -100.
    if (!ClipSegment(ox1, oy1, ox2, oy2, plot.Left, -static_cast<long double>(plot.Top), plot.Right,
                     -static_cast<long double>(plot.Bottom), px, -py, cx, -cy))
        return false;
    x1 = ox1;
    y1 = -oy1;
    x2 = ox2;
    y2 = -oy2;
    return true;
}

void TSystem::DrawSegmentOnCanvases(Canvas* canvas1, Canvas* canvas2) {
    long double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (!ClippedSegment(x1, y1, x2, y2))
        return;
    // Rounded only after clipping, so the pixels come from coordinates limited to the plot. An end
    // projected to 1e12 would not fit a 32-bit coordinate.
    const TPoint points[2] = {{RoundToPixel(x1), RoundToPixel(y1)}, {RoundToPixel(x2), RoundToPixel(y2)}};
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->Polyline(points);
}

void TSystem::DrawSegmentEPSClipped(TEPSFile& eps) {
    long double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    // Same clipping as on the canvases, but without rounding to pixels, so the EPS line keeps its
    // fractional position.
    if (ClippedSegment(x1, y1, x2, y2))
        eps.Line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
                 static_cast<float>(y2));
}

} // namespace tv
