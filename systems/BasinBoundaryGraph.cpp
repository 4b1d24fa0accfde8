#include "systems/BasinBoundaryGraph.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <random>

#include "core/DrawingLoop.h"
#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/MenuItem.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "core/TvLog.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"
#include "platform/Pump.h"

namespace tv {

namespace {

std::int32_t DimensionOf(const TSystem& s) {
    return std::clamp<std::int32_t>(s.Dimension, 0, TSystem::MaxDimension);
}

std::int32_t PlottedCount(const TSystem& s) {
    return std::clamp<std::int32_t>(s.WindowDim, 0, 3);
}

// Clears the fault flags between two tested points; the library's clearing rewrites the whole x87
// environment, which costs more than many a map step. Inside an FpGuard, which gives the caller its
// flags back.
inline void ClearFaultsQuickly() {
#if defined(__x86_64__)
    asm volatile("fnclex" ::: "memory");
    unsigned int csr = 0;
    asm volatile("stmxcsr %0" : "=m"(csr));
    if (csr & 0x3Fu) {
        csr &= ~0x3Fu;
        asm volatile("ldmxcsr %0" : : "m"(csr));
    }
#else
    ClearFpFaults();
#endif
}

// Keeps the owner's point and puts it back when it goes, also when an exception passes: the analyses run
// every tested point through it.
class TPointKeeper {
public:
    explicit TPointKeeper(TSystem& s) : S_(s), X_(s.X) {}
    ~TPointKeeper() { std::copy_n(X_.begin() + 1, DimensionOf(S_), S_.X.begin() + 1); }
    TPointKeeper(const TPointKeeper&) = delete;
    TPointKeeper& operator=(const TPointKeeper&) = delete;

private:
    TSystem& S_;
    std::array<long double, TSystem::MaxDimension + 1> X_;
};

TAxis& AxisWithValue(const TSystem& s, int i) {
    TAxis& axis = s.PlottedAxis(i);
    if (!axis.Value)
        throw Exception("The plotted axes of " + s.Name + " show no values");
    return axis;
}

void SetPixels(Canvas* canvas1, Canvas* canvas2, int x, int y, TColor colour) {
    if (canvas1)
        canvas1->SetPixel(x, y, colour);
    if (canvas2)
        canvas2->SetPixel(x, y, colour);
}

// Fills the quadrilateral of four pixel corners, its border included, with the brush colour. A replay in
// the plane view gives an axis-parallel rectangle; the oblique view a parallelogram, filled row by row.
void FillQuad(Canvas& canvas, const std::array<TPoint, 4>& p) {
    int minX = p[0].X, maxX = p[0].X, minY = p[0].Y, maxY = p[0].Y;
    for (const TPoint& q : p) {
        minX = std::min(minX, q.X);
        maxX = std::max(maxX, q.X);
        minY = std::min(minY, q.Y);
        maxY = std::max(maxY, q.Y);
    }
    const auto fill = [&canvas](std::int64_t left, std::int64_t top, std::int64_t right,
                                std::int64_t bottom) {
        const std::int64_t w = canvas.Width(), h = canvas.Height();
        left = std::max<std::int64_t>(left, 0);
        top = std::max<std::int64_t>(top, 0);
        right = std::min<std::int64_t>(right, w);
        bottom = std::min<std::int64_t>(bottom, h);
        if (left < right && top < bottom)
            canvas.FillRect({static_cast<int>(left), static_cast<int>(top), static_cast<int>(right),
                             static_cast<int>(bottom)});
    };
    const bool rectangle = p[0].X == p[1].X && p[2].X == p[3].X && p[1].Y == p[2].Y && p[0].Y == p[3].Y;
    if (rectangle) {
        fill(minX, minY, std::int64_t{maxX} + 1, std::int64_t{maxY} + 1);
        return;
    }
    const int top = std::max(minY, 0);
    const int bottom = std::min(maxY, canvas.Height() - 1);
    for (int y = top; y <= bottom; ++y) {
        long double lo = std::numeric_limits<long double>::infinity();
        long double hi = -lo;
        for (int e = 0; e < 4; ++e) {
            const TPoint& a = p[static_cast<std::size_t>(e)];
            const TPoint& b = p[static_cast<std::size_t>((e + 1) % 4)];
            if (y < std::min(a.Y, b.Y) || y > std::max(a.Y, b.Y))
                continue;
            if (a.Y == b.Y) {
                lo = std::min<long double>(lo, std::min(a.X, b.X));
                hi = std::max<long double>(hi, std::max(a.X, b.X));
            } else {
                const long double x = a.X + static_cast<long double>(y - a.Y) * (b.X - a.X) /
                                                static_cast<long double>(b.Y - a.Y);
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
        if (lo <= hi)
            fill(std::llround(lo), y, std::llround(hi) + 1, std::int64_t{y} + 1);
    }
}

// The seed of one level of the uncertainty computation: the clock, and a count so that two levels within
// one tick of a coarse clock still differ.
std::uint64_t ClockSeed() {
    static std::atomic<std::uint64_t> calls{0};
    const auto now = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return static_cast<std::uint64_t>(now) ^ (0x9E3779B97F4A7C15ULL * ++calls);
}

// Uniform in [0, 1).
long double Uniform(std::mt19937_64& random) {
    return static_cast<long double>(random() >> 11) * 0x1p-53L;
}

struct TFitPoint {
    long double X = 0; // log10 eps
    long double Y = 0; // log10 of the uncertain fraction
};

} // namespace

// ---- The escape test ----

// The fate of one initial point: StepsForBoundaryCalc steps from the owner's current point, then the
// distance of the end point from the reference point on the two plotted axes. The point escapes when that
// distance exceeds EscapeRadius or when a step fails; afterwards the owner's point is the reference point.
// Arithmetic faults are read from the floating-point flags, once per point.
class TBasinBoundaryGraph::TEscapeTest {
public:
    explicit TEscapeTest(TBasinBoundaryGraph& graph)
        : Graph_(graph), S_(graph.Owner), A1_(AxisWithValue(S_, 1)), A2_(AxisWithValue(S_, 2)),
          N_(DimensionOf(S_)), Steps_(graph.StepsForBoundaryCalc) {
        RadiusSquared_ = graph.EscapeRadius * graph.EscapeRadius;
        ClearFpFaults();
    }

    bool Escapes() {
        if (Dirty_) {
            ClearFaultsQuickly();
            Dirty_ = false;
        }
        bool escaping = false;
        const long double* const v1 = A1_.Value;
        const long double* const v2 = A2_.Value;
        const TStepEvent& step = Graph_.OnStep;
        try {
            for (std::int32_t i = 0; i < Steps_; ++i) {
                // A huge step count must not keep Esc waiting for one pixel.
                if (((i + 1) & (LongLoopCheckSteps - 1)) == 0) [[unlikely]]
                    LongLoopCheckpoint();
                step();
                // Only a fault makes a value that is no finite number; it ends the steps, as any fault
                // does. Going on with infinities and NaNs would also cost dearly on the x87 unit.
                if (!std::isfinite(*v1) || !std::isfinite(*v2)) {
                    escaping = true;
                    break;
                }
            }
        } catch (const EStopDrawing&) {
            throw;
        } catch (const ECouldnotCompile&) {
            throw;
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const EFormulaRuntime& e) {
            // The same failure would come back at every pixel: it is shown once.
            if (!FormulaMessageShown_) {
                FormulaMessageShown_ = true;
                Messages().ShowMessage(e.what());
            }
            escaping = true;
        } catch (const std::exception& e) {
            if (SPrecisionError == e.what()) {
                AddToLog(e.what(), true);
                throw;
            }
            escaping = true;
        }
        const long double a1 = *v1;
        const long double a2 = *v2;
        // Value by value: the axes read the values back at once, which a byte copy would stall.
        for (std::int32_t i = 1; i <= N_; ++i) {
            S_.X[static_cast<std::size_t>(i)] = Graph_.ReferencePoint[static_cast<std::size_t>(i)];
            FpKeepOne(S_.X[static_cast<std::size_t>(i)]);
        }
        if (!escaping) {
            const long double d1 = a1 - *v1;
            const long double d2 = a2 - *v2;
            // A point on the circle stays; a distance too large to compute is infinite and escapes.
            escaping = !(d1 * d1 + d2 * d2 <= RadiusSquared_);
        }
        // Reading the flags waits for the x87 unit, so it is done only for a point that would stay: a
        // fault in its steps makes it escape too. An escaping point may have left flags behind; they are
        // cleared before the next point.
        if (escaping || RaisedFpFaults()) {
            Dirty_ = true;
            return true;
        }
        return false;
    }

    // Something between two points (an event handler, a conversion) may have raised flags.
    void MarkDirty() { Dirty_ = true; }

private:
    TBasinBoundaryGraph& Graph_;
    TSystem& S_;
    TAxis& A1_;
    TAxis& A2_;
    std::int32_t N_;
    std::int32_t Steps_;
    long double RadiusSquared_ = 0;
    bool FormulaMessageShown_ = false;
    bool Dirty_ = false; // the fault flags may be set
};

// ---- Construction ----

TBasinBoundaryGraph::TBasinBoundaryGraph(TSystem& owner, TStepEvent onStep, TPixelToPointEvent onPixelToPoint,
                                         TPointToPixelEvent onPointToPixel, TWriteMarkerEvent onWriteMarker,
                                         TReadMarkerEvent onReadMarker)
    : Owner(owner), OnStep(std::move(onStep)), OnPixelToPoint(std::move(onPixelToPoint)),
      OnPointToPixel(std::move(onPointToPixel)), OnWriteMarker(std::move(onWriteMarker)),
      OnReadMarker(std::move(onReadMarker)) {}

TBasinBoundaryGraph::~TBasinBoundaryGraph() = default;

// ---- Menu items ----

namespace {

// Items 3 and 4, for the basin picture of a plane map.
const TSpareItemOf<TBasinBoundaryGraph> BasinItems[] = {
    {.Slot = 3,
     .CaptionId = BasinsCaptionId,
     .ShownIn = OnlyIn(DrawTypes::Map),
     .PlaneOnly = true,
     .Sets = Command<&TBasinBoundaryGraph::BasinsClick, TBasinBoundaryGraph>},
    {.Slot = 4,
     .CaptionId = UncertaintyExponentCaptionId,
     .ShownIn = OnlyIn(DrawTypes::Map),
     .PlaneOnly = true,
     .Sets = Command<&TBasinBoundaryGraph::UncertaintyClick, TBasinBoundaryGraph>},
};

} // namespace

std::int16_t TBasinBoundaryGraph::InstallMenuItems(std::array<TMenuItem*, 4>& mainItems,
                                                   std::array<TMenuItem*, 4>& popupItems, TMenuItem*,
                                                   TMenuItem*) {
    // Item 2 is the owner's, but its check mark takes part in the graph's rules.
    for (std::size_t k = 1; k <= 4; ++k) {
        MainItems[k] = mainItems[k - 1];
        PopupItems[k] = popupItems[k - 1];
    }
    InstallSpareItems<TBasinBoundaryGraph>(BasinItems, *this, Owner, {MainItems, PopupItems}, mainItems,
                                           popupItems);
    return 1;
}

std::int16_t TBasinBoundaryGraph::SetEnglishCaptions() {
    CaptionSpareItems<TBasinBoundaryGraph>(BasinItems, {MainItems, PopupItems}, false);
    return 1;
}

std::int16_t TBasinBoundaryGraph::SetRussianCaptions() {
    CaptionSpareItems<TBasinBoundaryGraph>(BasinItems, {MainItems, PopupItems}, true);
    return 1;
}

std::int16_t TBasinBoundaryGraph::RemoveMenuItems() {
    ReleaseSpareItems<TBasinBoundaryGraph>(BasinItems, {MainItems, PopupItems});
    // The items go back to the main window, which lends them to the next system.
    MainItems = {};
    PopupItems = {};
    return 1;
}

std::int16_t TBasinBoundaryGraph::UpdateMenuVisibility() {
    ShowSpareItems<TBasinBoundaryGraph>(BasinItems, Owner, {MainItems, PopupItems});
    return 1;
}

namespace {

bool CheckedOf(TMenuItem* main, TMenuItem* popup) {
    return main ? main->Checked() : popup != nullptr && popup->Checked();
}

} // namespace

bool TBasinBoundaryGraph::SeparatricesChecked() const {
    return CheckedOf(MainItems[2], PopupItems[2]);
}

bool TBasinBoundaryGraph::BasinsChecked() const {
    return CheckedOf(MainItems[3], PopupItems[3]);
}

bool TBasinBoundaryGraph::UncertaintyChecked() const {
    return CheckedOf(MainItems[4], PopupItems[4]);
}

void TBasinBoundaryGraph::SetSeparatrixChecks(bool checked) {
    SetSpareItemChecks({MainItems, PopupItems}, 2, checked);
}

void TBasinBoundaryGraph::SetBasinChecks(bool checked) {
    SetSpareItemChecks({MainItems, PopupItems}, 3, checked);
    // The exponent is computed for the basins of the picture; without basins it is never asked for.
    if (!checked)
        SetSpareItemChecks({MainItems, PopupItems}, 4, false);
}

void TBasinBoundaryGraph::ApplyBasinLine(TSlideFields& fields) {
    SetSeparatrixChecks(false);
    // A basin line redraws a basin picture, not the exponent.
    SetUncertaintyChecks(false);
    SetBasinChecks(true);
    StepsForBoundaryCalc = StrToInt(fields.Next());
    EscapeRadius = StrToFloat(fields.Next());
    Owner.X[1] = StrToFloat(fields.Next());
    Owner.X[2] = StrToFloat(fields.Last());
}

void TBasinBoundaryGraph::SetUncertaintyChecks(bool checked) {
    SetSpareItemChecks({MainItems, PopupItems}, 4, checked);
    if (checked)
        SetSpareItemChecks({MainItems, PopupItems}, 3, true);
}

void TBasinBoundaryGraph::SeparatricesClick() {
    SetSeparatrixChecks(!SeparatricesChecked());
    SetBasinChecks(false);
}

void TBasinBoundaryGraph::BasinsClick() {
    SetBasinChecks(!BasinsChecked());
    SetSeparatrixChecks(false);
}

void TBasinBoundaryGraph::UncertaintyClick() {
    SetUncertaintyChecks(!UncertaintyChecked());
    SetSeparatrixChecks(false);
}

// ---- Basin records ----

std::int32_t TBasinBoundaryGraph::CellSizeCount() const {
    std::int32_t count = 0;
    const std::int32_t n = DimensionOf(Owner), plotted = PlottedCount(Owner);
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t k = 1; k <= plotted; ++k)
            if (Owner.CurAxis[k] && Owner.CurAxis[k]->Value == &Owner.X[i])
                ++count;
    return count;
}

bool TBasinBoundaryGraph::ReadBasinHeader(std::int32_t index, TBasinHeader& header) {
    if (!DrawingSaver || index < 0 || index >= DrawingSaver->Count())
        return false;
    TSaver& saver = *DrawingSaver;
    saver.Seek(index, 0, 0);
    std::int32_t colour = 0;
    if (!ReadInt32(saver, index, colour) || OnReadMarker(index) != 'B')
        return false;
    const auto size = static_cast<std::int64_t>(saver.StreamSize(index));
    const std::int64_t markerEnd = saver.Position(index);
    const std::int32_t n = DimensionOf(Owner), plotted = PlottedCount(Owner);
    const std::int64_t headerSize =
        markerEnd + 4 + ExtendedSize + std::int64_t{ExtendedSize} * (CellSizeCount() + n);
    // A record written with other plotted axes or another dimension, or an edited one, would put every
    // cell in the wrong place.
    if (size < headerSize || (size - headerSize) % EntrySize != 0)
        return false;
    const unsigned char* p = saver.StreamMemory(index);
    std::int64_t at = markerEnd;
    header.Colour = colour;
    std::memcpy(&header.Steps, p + at, sizeof header.Steps);
    at += 4;
    header.Radius = GetExtended(p + at);
    at += ExtendedSize;
    bool haveX = false, haveY = false;
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t k = 1; k <= plotted; ++k) {
            if (!Owner.CurAxis[k] || Owner.CurAxis[k]->Value != &Owner.X[i])
                continue;
            const long double size1 = GetExtended(p + at);
            at += ExtendedSize;
            if (i == 1 && !haveX) {
                header.CellX = size1;
                haveX = true;
            } else if (i == 2 && !haveY) {
                header.CellY = size1;
                haveY = true;
            }
        }
    for (std::int32_t i = 1; i <= n; ++i, at += ExtendedSize)
        header.Reference[static_cast<std::size_t>(i)] = GetExtended(p + at);
    header.EntriesOffset = static_cast<std::size_t>(at);
    header.Entries = (size - at) / EntrySize;
    return haveX && haveY && std::isfinite(header.CellX) && std::isfinite(header.CellY);
}

bool TBasinBoundaryGraph::BasinRecordSound(std::int32_t index) {
    TBasinHeader header;
    if (!ReadBasinHeader(index, header) || !std::isfinite(header.Radius))
        return false;
    for (std::int32_t i = 1; i <= DimensionOf(Owner); ++i)
        if (!std::isfinite(header.Reference[static_cast<std::size_t>(i)]))
            return false;
    const unsigned char* p = DrawingSaver->StreamMemory(index) + header.EntriesOffset;
    for (std::int64_t e = 0; e < header.Entries; ++e, p += EntrySize) {
        float x = 0, y = 0;
        std::memcpy(&x, p, 4);
        std::memcpy(&y, p + 4, 4);
        if (!std::isfinite(x) || !std::isfinite(y))
            return false;
    }
    return true;
}

// ---- The basin picture ----

void TBasinBoundaryGraph::DrawBasins(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        throw Exception("The drawing store does not exist");
    const TRect plot = GraphSettings.PlotRect;
    const std::int64_t rowsTotal = std::int64_t{plot.Bottom} - plot.Top;
    // One row leaves nothing to measure the progress by, and a rectangle without rows or columns nothing
    // to draw.
    if (rowsTotal <= 0 || plot.Right < plot.Left)
        return;
    TSystem& s = Owner;
    const std::int32_t n = DimensionOf(s);
    const std::int32_t plotted = PlottedCount(s);
    for (std::int32_t k = 1; k <= std::min(plotted + 1, 4); ++k)
        SavedInvScale[static_cast<std::size_t>(k)] = s.InvScale[static_cast<std::size_t>(k)];
    TPointKeeper keep(s);
    std::copy_n(s.X.begin() + 1, n, ReferencePoint.begin() + 1);
    FpGuard guard;
    TEscapeTest test(*this);

    TSaver& saver = *DrawingSaver;
    saver.AddStream(0);
    const std::int32_t record = saver.CurrentIndex();
    WriteInt32(saver, GraphSettings.DrawColor);
    OnWriteMarker();
    WriteInt32(saver, StepsForBoundaryCalc);
    WriteExtended(saver, EscapeRadius);
    for (std::int32_t i = 1; i <= n; ++i)
        for (std::int32_t k = 1; k <= plotted; ++k)
            if (s.CurAxis[k] && s.CurAxis[k]->Value == &s.X[i])
                WriteExtended(saver, s.InvScale[static_cast<std::size_t>(k)]);
    for (std::int32_t i = 1; i <= n; ++i)
        WriteExtended(saver, ReferencePoint[static_cast<std::size_t>(i)]);

    const TColor colour = canvas1   ? canvas1->PenColor()
                          : canvas2 ? canvas2->PenColor()
                                    : GraphSettings.DrawColor;
    AddToLog("\r\n" + s.Name, false);
    AddToLog(SBasinBoundaryStart, true);

    const auto dropRecord = [&] {
        if (saver.Count() - 1 == record)
            saver.DeleteLast();
    };
    const auto stop = [&] {
        dropRecord();
        s.Redraw(canvas1, canvas2);
        AddToLog(SStopped, true);
        throw EStopDrawing(SDrawingCanceled);
    };

    std::int64_t rowsDone = 0;
    unsigned char entry[EntrySize];
    TDrawingLoop loop;
    for (int y = plot.Top; y <= plot.Bottom; ++y) {
        for (int x = plot.Left; x <= plot.Right; ++x) {
            OnPixelToPoint(x, y);
            const long double px = s.X[1];
            const long double py = s.X[2];
            bool painted = false;
            try {
                painted = test.Escapes();
            } catch (const EStopDrawing&) {
                stop();
            } catch (const ECouldnotCompile&) {
                dropRecord(); // nothing was computed
                throw;
            }
            if (painted)
                SetPixels(canvas1, canvas2, x, y, colour);
            constexpr long double FloatMax = std::numeric_limits<float>::max();
            if (!(std::fabs(px) <= FloatMax && std::fabs(py) <= FloatMax))
                test.MarkDirty(); // the conversion overflows
            const float fx = static_cast<float>(px);
            const float fy = static_cast<float>(py);
            std::memcpy(entry, &fx, 4);
            std::memcpy(entry + 4, &fy, 4);
            entry[8] = painted ? 1 : 0;
            saver.Write(entry, EntrySize);
            if (loop.PumpEvents())
                test.MarkDirty(); // the handlers' faults are forgotten before the next point
            for (std::int32_t k = 1; k <= plotted; ++k)
                if (s.InvScale[static_cast<std::size_t>(k)] != SavedInvScale[static_cast<std::size_t>(k)]) {
                    // The picture's pixels no longer mean what the record says.
                    StopDrawingFlag = true;
                    break;
                }
            if (StopDrawingFlag) {
                StopDrawingFlag = false;
                stop();
            }
        }
        ++rowsDone;
        loop.Progress(static_cast<std::int32_t>(
            Trunc(static_cast<long double>(rowsDone) / static_cast<long double>(rowsTotal) * 100)));
    }
    AddToLog(SBasinBoundaryEnd, true);
    s.DrawAxes(false, canvas1, canvas2);
}

void TBasinBoundaryGraph::RedrawBasins(std::int32_t index, Canvas* canvas1, Canvas* canvas2) {
    TBasinHeader header;
    if (!ReadBasinHeader(index, header))
        return;
    TSystem& s = Owner;
    TPointKeeper keep(s);
    StepsForBoundaryCalc = header.Steps;
    EscapeRadius = header.Radius;
    for (Canvas* c : {canvas1, canvas2}) {
        if (!c)
            continue;
        c->SetPenColor(header.Colour);
        c->SetBrushColor(header.Colour);
    }
    std::array<TAxis*, 4> axes{};
    const std::int32_t plotted = PlottedCount(s);
    for (std::int32_t k = 1; k <= plotted; ++k)
        if (s.CurAxis[k] && s.CurAxis[k]->Value)
            axes[static_cast<std::size_t>(k)] = s.CurAxis[k];
    const auto clampToWindow = [&] {
        for (std::int32_t k = 1; k <= plotted; ++k)
            if (TAxis* a = axes[static_cast<std::size_t>(k)]) {
                long double& v = *a->Value;
                if (v < a->Min)
                    v = a->Min;
                else if (v > a->Max)
                    v = a->Max;
            }
    };
    const long double hx = header.CellX / 2;
    const long double hy = header.CellY / 2;
    const unsigned char* p = DrawingSaver->StreamMemory(index) + header.EntriesOffset;
    std::array<TPoint, 4> pixels;
    for (std::int64_t e = 0; e < header.Entries; ++e, p += EntrySize) {
        if (p[8] == 0)
            continue;
        float fx = 0, fy = 0;
        std::memcpy(&fx, p, 4);
        std::memcpy(&fy, p + 4, 4);
        if (!std::isfinite(fx) || !std::isfinite(fy))
            continue;
        const long double cx = fx, cy = fy;
        const long double corners[4][2] = {
            {cx - hx, cy - hy}, {cx - hx, cy + hy}, {cx + hx, cy + hy}, {cx + hx, cy - hy}};
        for (std::size_t c = 0; c < 4; ++c) {
            s.X[1] = corners[c][0];
            s.X[2] = corners[c][1];
            clampToWindow();
            OnPointToPixel(pixels[c].X, pixels[c].Y);
        }
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                FillQuad(*c, pixels);
    }
    s.DrawAxes(false, canvas1, canvas2);
}

// ---- The uncertainty exponent ----

void TBasinBoundaryGraph::ComputeUncertaintyExponent(Canvas* canvas1, Canvas* canvas2) {
    TSystem& s = Owner;
    TAxis& axis1 = AxisWithValue(s, 1);
    TAxis& axis2 = AxisWithValue(s, 2);
    TPointKeeper keep(s);
    FpGuard guard;
    AddToLog("\r\n" + s.Name, false);
    AddToLog(SUncertaintyStart, true);

    const std::int32_t n = NumOfInitCond;
    const std::int64_t levels = std::int64_t{NumOfDecreases} + 1;
    const long double factor = ErrorDecrFactor;
    // eps must change from one level to the next for the slope to mean anything.
    if (levels > 1 && !(std::isfinite(factor) && factor > 0 && factor != 1)) {
        AddToLog(Format("  Error decrease factor = %g: no estimate", factor), false);
        AddToLog(SUncertaintyEnd, true);
        return;
    }

    std::vector<TFitPoint> fit;
    std::int32_t count = 0;
    long double eps = InitCondError;
    TEscapeTest test(*this);
    std::mt19937_64 random;
    const TColor mark = GraphSettings.DrawColor;
    TDrawingLoop loop;
    try {
        for (std::int64_t level = 1; level <= levels; ++level) {
            const std::int32_t previous = count;
            count = 0;
            random.seed(SeedSource ? SeedSource() : ClockSeed());
            for (std::int32_t j = 1; j <= n; ++j) {
                const long double p1 = axis1.Min + Uniform(random) * (axis1.Max - axis1.Min);
                const long double p2 = axis2.Min + Uniform(random) * (axis2.Max - axis2.Min);
                *axis1.Value = p1;
                *axis2.Value = p2;
                std::int32_t x = 0, y = 0;
                OnPointToPixel(x, y);
                SetPixels(canvas1, canvas2, x, y, mark);
                const bool fate = test.Escapes();
                *axis2.Value = p2;
                *axis1.Value = p1 - eps;
                const bool left = test.Escapes();
                *axis2.Value = p2;
                *axis1.Value = p1 + eps;
                const bool right = test.Escapes();
                if (left != fate || right != fate)
                    ++count;
                if (loop.PumpEvents())
                    test.MarkDirty();
                TDrawingLoop::TestStop();
                loop.Progress(static_cast<std::int32_t>(Trunc((static_cast<long double>(level - 1) * n + j) /
                                                              n / static_cast<long double>(levels) * 100)));
            }
            AddToLog(Format("  N = %d\r\n  eps = %g\r\n  Nuncertain = %d\r\n  -----\r\n", n, eps, count),
                     false);
            if (level >= 2) {
                // Without uncertain points on both levels there is no ratio to take.
                if (count == 0 || previous == 0) {
                    AddToLog("  No uncertain region", false);
                    break;
                }
                const long double estimate =
                    std::log(static_cast<long double>(previous) / count) / std::log(factor);
                AddToLog(Format("  alpha ~ %g\r\n  -----\r\n", estimate), false);
                if (count < 100)
                    break;
                fit.push_back({std::log10(eps), std::log10(static_cast<long double>(count) / n)});
            }
            eps /= factor;
        }
    } catch (const EStopDrawing&) {
        AddToLog(SStopped, true);
        throw;
    }
    if (fit.size() >= 2) {
        long double sx = 0, sy = 0, sxy = 0, sxx = 0;
        for (const TFitPoint& f : fit) {
            sx += f.X;
            sy += f.Y;
            sxy += f.X * f.Y;
            sxx += f.X * f.X;
        }
        const auto m = static_cast<long double>(fit.size());
        const long double alpha = (m * sxy - sx * sy) / (m * sxx - sx * sx);
        AddToLog(Format("  alpha = %g\r\n", alpha), false);
    }
    AddToLog(SUncertaintyEnd, true);
}

// ---- [Count] ----

std::int16_t TBasinBoundaryGraph::ReadCountParams(const std::string& fileName) {
    std::string text;
    const auto read = [&](const char* key) { return ReadIniString(fileName, "[Count]", key, text) == 1; };
    std::int32_t steps = StepsForBoundaryCalc, points = NumOfInitCond, decreases = NumOfDecreases;
    long double radius = EscapeRadius, error = InitCondError, factor = ErrorDecrFactor;
    std::int32_t i = 0;
    long double f = 0;
    if (read("StepsForBoundaryCalc") && TryStrToInt(text, i))
        steps = i;
    if (read("EscapeRadius") && TryStrToFloat(text, f))
        radius = f;
    if (read("InitCondError") && TryStrToFloat(text, f))
        error = f;
    if (read("NumOfInitCond") && TryStrToInt(text, i))
        points = i;
    if (read("ErrorDecrFactor") && TryStrToFloat(text, f))
        factor = f;
    if (read("NumOfDecreases") && TryStrToInt(text, i))
        decreases = i;
    StepsForBoundaryCalc = steps;
    EscapeRadius = radius;
    InitCondError = error;
    NumOfInitCond = points;
    ErrorDecrFactor = factor;
    NumOfDecreases = decreases;
    return 1;
}

std::int16_t TBasinBoundaryGraph::WriteCountParams() {
    if (!SlideFile)
        throw Exception("No slide is being written");
    TSlideWriter& out = *SlideFile;
    out.WriteLine("StepsForBoundaryCalc=" + std::to_string(StepsForBoundaryCalc));
    out.WriteLine("EscapeRadius=" + FloatToStr(EscapeRadius));
    out.WriteLine("InitCondError=" + FloatToStr(InitCondError));
    out.WriteLine("NumOfInitCond=" + std::to_string(NumOfInitCond));
    out.WriteLine("ErrorDecrFactor=" + FloatToStr(ErrorDecrFactor));
    out.WriteLine("NumOfDecreases=" + std::to_string(NumOfDecreases));
    out.WriteLine();
    return 1;
}

} // namespace tv
