// Painting of axes: the mark rule shared by every axes painter, the two back ends that axes paint
// through (the two canvases of the picture, or an EPS file measured on a canvas), and T2DAxes, the plane
// axes with marks, labels and names, plain (crossing at zero) or boxed (a frame with margins for labels).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/Axis.h"
#include "platform/Canvas.h"

namespace tv {

class TEPSFile;

// ---- Marks ----

// However the step was chosen, no axis gets more marks than this: a step read from a slide may be tiny
// compared with the range, and a range far from zero may be finer than the numbers can resolve.
inline constexpr int MaxAxisMarks = 500;

// The mark set-up of one axis.
struct TMarkSetup {
    bool None = false;         // the axis has no marks
    long double Step = 1;      // distance between marks
    std::int32_t Exponent = 0; // below zero: the number of decimals of the labels
    std::string LabelFormat;   // "%.2f" for two decimals, "%<Exponent>.0f" for whole numbers

    std::string Label(long double value) const;
};

// The automatic step for the range min..max: a power of ten, doubled while the range holds more than
// `upper` steps, or else halved while it holds fewer than `lower` (one more decimal per halving below 1).
// Sets `exponent` to the decimal exponent of the labels. A range that is not positive and finite raises
// EInvalidOp; a range so small that its step underflows gives 0, that is no marks.
long double ChooseMarkStep(long double min, long double max, int upper, int lower, std::int32_t& exponent);

// The mark set-up of an axis: none for a negative (or non-finite) Mark, the automatic step (with the given
// bounds on the number of intervals) for 0, else Mark itself with as many decimals as its shortest text has.
TMarkSetup PrepareMarks(const TAxis& axis, int upper = 10, int lower = 5);

// The label decimal exponent of a given mark step: minus the decimals of its shortest text.
std::int32_t MarkExponentOf(long double mark);

// The mark values within min..max: multiples of the step from the one nearest to min + step/3 (truncated
// toward zero) while below max - step/3 (or not above it, with includeEnd), leaving out a start below min.
// At most MaxAxisMarks values, and they stop where the numbers no longer grow by the step.
std::vector<long double> MarkValues(const TMarkSetup& setup, long double min, long double max,
                                    bool includeEnd = false);

// ---- Where axes are painted ----

// A pixel coordinate: rounded, halves to even. A value that is no finite number raises EInvalidOp, as
// does one beyond the 64-bit range; one beyond the 32-bit range is held at its end (no picture is that
// large, and a far point stays far instead of wrapping onto the picture).
int RoundToPixel(long double v);

// Positions are picture pixels, y downwards. A canvas back end rounds them (halves to even); the EPS back
// end writes them as they are. Texts are placed by their top-left corner.
class TAxesTarget {
public:
    virtual ~TAxesTarget() = default;

    // Erase: clear the picture to the background colour; otherwise texts go onto the picture without boxes.
    virtual void Prepare(bool erase) = 0;
    virtual void SetColor(TColor color) = 0;
    virtual void SelectTickFont() = 0;
    virtual void SelectTitleFont() = 0;
    virtual void Line(long double x1, long double y1, long double x2, long double y2) = 0;
    virtual void Text(long double x, long double y, const std::string& text) = 0;
    // Text size in the font selected last.
    virtual int TextWidth(const std::string& text) = 0;
    virtual int TextHeight(const std::string& text) = 0;
};

// Both canvases of the picture (either may be null; texts are measured on the first one given). Lines end
// one pixel short of their end point, as everything painted on a canvas does.
class TCanvasAxesTarget : public TAxesTarget {
public:
    TCanvasAxesTarget(Canvas* canvas1, Canvas* canvas2);
    ~TCanvasAxesTarget() override;
    TCanvasAxesTarget(const TCanvasAxesTarget&) = delete;
    TCanvasAxesTarget& operator=(const TCanvasAxesTarget&) = delete;

    void Prepare(bool erase) override;
    void SetColor(TColor color) override;
    void SelectTickFont() override;
    void SelectTitleFont() override;
    void Line(long double x1, long double y1, long double x2, long double y2) override;
    void Text(long double x, long double y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

private:
    Canvas* canvases_[2];
    Canvas* measure_;
    bool madeTransparent_[2] = {false, false};
};

// An EPS file; texts are measured on a canvas in the same fonts, and written with their baseline at 0.8 of
// their height below the top. The canvas gets its font back when the target is destroyed.
class TEPSAxesTarget : public TAxesTarget {
public:
    TEPSAxesTarget(TEPSFile& eps, Canvas& measureCanvas);
    ~TEPSAxesTarget() override;
    TEPSAxesTarget(const TEPSAxesTarget&) = delete;
    TEPSAxesTarget& operator=(const TEPSAxesTarget&) = delete;

    void Prepare(bool erase) override;
    void SetColor(TColor color) override;
    void SelectTickFont() override;
    void SelectTitleFont() override;
    void Line(long double x1, long double y1, long double x2, long double y2) override;
    void Text(long double x, long double y, const std::string& text) override;
    int TextWidth(const std::string& text) override;
    int TextHeight(const std::string& text) override;

private:
    TEPSFile& eps_;
    Canvas& measure_;
    FontSpec savedFont_;
};

// PostScript fonts of tick labels and of axis names.
inline constexpr const char* EPSTickFontName = "Helvetica";
inline constexpr const char* EPSTitleFontName = "Times-Bold-Oblique";

// ---- Plane axes ----

// Paints the horizontal and the vertical axis of a plane picture in the plot rectangle of GraphSettings,
// once, and is then dropped. On canvases the boxed layout first shrinks GraphSettings.PlotRect by the
// margins its labels need; into EPS it reuses the rectangle the screen painting left, so both pictures
// match.
class T2DAxes {
public:
    T2DAxes(bool boxed, TAxis& xAxis, TAxis& yAxis);

    void DrawAxesOnCanvases(bool erase, Canvas* canvas1, Canvas* canvas2);
    void DrawAxesToEPS(bool erase, TEPSFile& eps, Canvas& measureCanvas);

    // The plot rectangle that leaves room for the labels and names of the boxed layout (measured on the
    // target in its fonts).
    TRect ComputeMargins(TAxesTarget& target);

    bool Boxed;
    TAxis* XAxis;
    TAxis* YAxis;

private:
    void DrawBoxedAxes(TAxesTarget& target, bool erase, bool recompute);
    void DrawPlainAxes(TAxesTarget& target, bool erase);
    // The widest label of the marks of an axis, 0 without marks.
    static int WidestLabel(TAxesTarget& target, const TAxis& axis, const TMarkSetup& marks);
};

} // namespace tv
