#include "core/DiffEqSystem.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "core/Axes2D.h"
#include "core/DrawingLoop.h"
#include "core/EPSFile.h"
#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/PaintedPixels.h"
#include "core/ProgressGauge.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/LinePixels.h"
#include "platform/NumText.h"
#include "platform/Pump.h"

namespace tv {

// ---- Helpers of the branches ----

std::int32_t GaugePercent(long double percent) {
    // Far beyond the gauge's range (or not a number at all) the gauge only needs to stay full or empty.
    if (!(std::fabs(percent) < 1e9L))
        return percent < 0 ? -1000000000 : 1000000000;
    return static_cast<std::int32_t>(std::llrint(percent));
}

std::string SlideNumber(long double value) {
    return FormatG(value, 15);
}

namespace {

TSaver& Store() {
    if (!DrawingSaver)
        throw Exception("The drawing store does not exist");
    return *DrawingSaver;
}

TSlideWriter& Slide() {
    if (!SlideFile)
        throw Exception("No slide is being written");
    return *SlideFile;
}

} // namespace

// ---- Construction ----

TDiffEqSystem::TDiffEqSystem() {
    AvailDrawTypes = {};
    AvailDrawTypes[0] = DrawTypes::Traject;
    NAvailDrawTypes = 1;
    DrawType = DrawTypes::Traject;
    Method = RungeKutta4Method;
}

void TDiffEqSystem::CreateUser() {
    TSystem::CreateUser();
    TypeName = "Diff. eq.";
}

// ---- The right-hand side ----

void TDiffEqSystem::RightSide(const long double* X, long double t, long double* DX) {
    if (IsUser)
        FormulaRightSide(X, t, DX);
}

void TDiffEqSystem::FormulaRightSide(const long double* X, long double t, long double* DX) {
    if (!Compiled || !Program) [[unlikely]]
        PrepareFormula(1);
    const auto n = static_cast<std::size_t>(std::clamp<std::int32_t>(Dimension, 0, MaxDimension));
    // A run-time error raises instead of being shown: otherwise every later evaluation of the drawing
    // would show the same message again.
    Program->evaluate(t, std::span<const long double>(X, n),
                      std::span<const long double>(Params.data() + 1, MaxParams),
                      std::span<long double>(DX, n));
}

inline void TDiffEqSystem::TFormulaCall::operator()(const long double* X, long double T,
                                                    long double* DX) const {
    Program->evaluateFitted(T, X, Params, DX);
}

TIntegrateMethod& TDiffEqSystem::BindMethod() {
    // A system made before the program's methods existed starts with the first of them.
    if (!Method)
        Method = RungeKutta4Method;
    if (!Method)
        throw Exception("No integration method is set for " + Name);
    return *Method;
}

void TDiffEqSystem::IntegrationStep(TIntegrateMethod& method, FpGuard& guard, long double& h, long double& t,
                                    long double* x) {
    const std::int16_t result = MethodStep(method, h, t, x);
    guard.Check();
    if (result != 0)
        throw EPrecisionError(SPrecisionError);
}

bool TDiffEqSystem::WrapsPoints() const {
    // A user-defined system is this class itself.
    return typeid(*this) != typeid(TDiffEqSystem);
}

std::int16_t TDiffEqSystem::MethodStep(TIntegrateMethod& method, long double& h, long double& t,
                                       long double* x) {
    if (!IsUser)
        return VirtualRightSideStep(method, h, t, x);
    // The formula runs straight from the stages: no call through the virtual RightSide per stage, and the
    // compilation and the array sizes are seen to once per step instead of at every stage. A bad
    // dimension is left to the method, which raises its range error before any stage.
    if (Dimension >= 1 && Dimension <= MaxStepDimension) {
        if (!Compiled || !Program) [[unlikely]]
            PrepareFormula(1);
        FormulaProgram& program = *Program;
        const auto n = static_cast<std::size_t>(Dimension);
        const long double* p = Params.data() + 1;
        if (program.fits(n, MaxParams, n)) [[likely]] {
            TFormulaCall f{&program, p};
            return method.StepWith(f, Dimension, h, IntegrFault, t, std::span<long double>(x, MaxDimension));
        }
    }
    auto f = [this](const long double* X, long double T, long double* DX) { FormulaRightSide(X, T, DX); };
    return method.StepWith(f, Dimension, h, IntegrFault, t, std::span<long double>(x, MaxDimension));
}

TBoundStep TDiffEqSystem::BindStep(TIntegrateMethod& method) {
    // The formula's step of a user-defined system (this class itself) as MethodStep takes it, compiling
    // the formula as MethodStep would at this step: no other class steps through MethodStep's formula.
    if (!IsUser || typeid(*this) != typeid(TDiffEqSystem) || Dimension < 1 || Dimension > MaxStepDimension)
        return {};
    if (!Compiled || !Program) [[unlikely]]
        PrepareFormula(1);
    const auto n = static_cast<std::size_t>(Dimension);
    if (!Program->fits(n, MaxParams, n))
        return {};
    return method.Bind(TFormulaCall{Program.get(), Params.data() + 1}, Dimension);
}

std::int16_t TDiffEqSystem::VirtualRightSideStep(TIntegrateMethod& method, long double& h, long double& t,
                                                 long double* x) {
    return method.Step(TRightSide::Of<&TDiffEqSystem::RightSide>(*this), Dimension, h, IntegrFault, t,
                       std::span<long double>(x, MaxDimension));
}

void TDiffEqSystem::SetPens(Canvas* canvas1, Canvas* canvas2, TColor color) {
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPenColor(color);
}

void TDiffEqSystem::BackToPreviousPoint() {
    std::copy_n(&XPrev[1], Dimension, &X[1]);
    T = TPrev;
}

// ---- Dispatch on the draw type ----

std::int16_t TDiffEqSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    return DrawType == DrawTypes::Traject ? DrawTrajectory(canvas1, canvas2) : 0;
}

std::int16_t TDiffEqSystem::Redraw(Canvas* canvas1, Canvas* canvas2) {
    if (DrawType == DrawTypes::Traject) {
        DrawAxes(true, canvas1, canvas2);
        RedrawTrajectories(canvas1, canvas2);
    }
    return 1;
}

std::int16_t TDiffEqSystem::DrawEPS(TEPSFile& eps, Canvas& canvas) {
    if (DrawType == DrawTypes::Traject) {
        DrawAxesEPS(true, eps, canvas);
        ReplayTrajectoriesEPS(eps);
    }
    return 1;
}

std::int16_t TDiffEqSystem::Undo(Canvas* canvas1, Canvas* canvas2) {
    if (DrawType == DrawTypes::Traject) {
        DeleteLastTrajectory();
        Redraw(canvas1, canvas2);
        RestoreLastDrawingState();
    }
    return 1;
}

std::int16_t TDiffEqSystem::SetDefaults() {
    SetTrajectoryDefaults();
    return 1;
}

std::int16_t TDiffEqSystem::SaveSlide(const std::string& fileName, bool fullData) {
    return DrawType == DrawTypes::Traject ? SaveTrajectorySlide(fileName, fullData) : 0;
}

std::int16_t TDiffEqSystem::BeginLoadSlide(const std::string& fileName, std::string& file) {
    file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    if (ReadSystemAndGraph(file) != 1) {
        Messages().ShowMessage(SInvalidSlideFile);
        return 0;
    }
    return -1;
}

std::int16_t TDiffEqSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    std::string file;
    if (const std::int16_t result = BeginLoadSlide(fileName, file); result >= 0)
        return result;
    return DrawType == DrawTypes::Traject ? LoadTrajectorySlide(file, canvas1, canvas2) : 0;
}

// ---- Drawing ----

namespace {

// T and X[1..n] as one point of a trajectory record: the bytes of each value (PutExtended's) copied
// from where it is kept straight into the record.
inline void WriteTrajectoryPoint(TSaver& saver, const long double& t, const long double* x, std::int32_t n) {
    constexpr std::size_t MaxBytes = ExtendedSize * (TSystem::MaxDimension + 1);
    saver.WriteInPlace<MaxBytes>(ExtendedSize * (n + 1), [&](unsigned char* out) {
        std::memcpy(out, &t, ExtendedSize);
        for (std::int32_t i = 0; i < n; ++i)
            std::memcpy(out + ExtendedSize * (i + 1), &x[i], ExtendedSize);
    });
}

// The coordinates of a point to another point of the same dimension: a few values, copied in place
// rather than through a library call.
inline void CopyPoint(const long double* from, long double* to, std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i)
        std::memcpy(&to[i], &from[i], sizeof(long double));
}

constexpr std::size_t TrajectoryHeader = 4 + 2 * ExtendedSize;

// The rounding of a picture position to its pixel, as RoundToPixel does it (halves to even, held within
// the int range), without a library call for the positions a picture has: the processor rounds to
// nearest, halves to even, as it does for std::llrint.
inline int PixelOf(long double v) {
    if (!(std::fabs(v) < 0x1p62L)) [[unlikely]]
        return RoundToPixel(v);
    long long r = 0;
#if defined(__x86_64__) || defined(__i386__)
    asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
#else
    r = std::llrint(v);
#endif
    return static_cast<int>(
        std::clamp<long long>(r, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

int TrajectoryPixel(long double v) {
    return PixelOf(v);
}

namespace {

// Paints the segment of the last step of a trajectory, from the previous to the current point.
//
// A segment inside the plot rectangle needs no clipping: the painter would draw exactly the polyline of
// its rounded ends (halves to even). With a thin pen a segment whose ends round to one pixel paints
// nothing at all (a line leaves out its last pixel, see ForEachLinePixel), so it needs no line call.
// Small steps make most segments of this kind, so they are told apart here, before the general painter.
//
// The positions come from the plotted axes' values through a map taken from the axes, the scale and the
// plot rectangle once, and again after every event pass (which may zoom, resize or change the pens):
// the operations of GetPrevScreenPointF and GetScreenPointF in their order, so they are the same
// numbers. A plotted axis without a value leaves the painting to those functions, which raise.
//
// The thin segments inside the plot rectangle are not painted one by one: the painter gathers their
// pixels, as a canvas's thin line lights them (its end left out, where the next segment starts), and
// hands them to each canvas in its pen's colour as one batch. A trajectory crosses its own path again and
// again: a pixel it painted since the last event pass is not gathered again (TPaintedPixels). Flush()
// paints what is gathered; the owner calls it before anything may show or change the canvases (an event
// pass, the gauge, a message, the end of the drawing), and the painter itself before a segment of the
// general painter and after an event pass came.
class TTrajectoryPainter {
public:
    TTrajectoryPainter(TSystem& system, Canvas* canvas1, Canvas* canvas2)
        : System_(system), Canvas1_(canvas1), Canvas2_(canvas2), Painted_(canvas1, canvas2) {
        Pixels_.reserve(MaxPixels);
        Take();
    }

    // `continues`: the owner knows that the previous point is the current point of the last call, as it
    // was then, so the values need no comparing. The common case is inline: a thin pen, both ends inside
    // the plot rectangle, the previous pixel known and no event pass since the last call.
    [[gnu::always_inline]] void Paint(bool continues = false) {
        if (!continues || !Known_ || !LastInside_ || !Thin_ || PumpPasses() != Passes_) [[unlikely]] {
            PaintAny(continues);
            return;
        }
        long double cx = 0, cy = 0;
        Position(Cur_, cx, cy);
        if (!Inside(cx, cy)) [[unlikely]] {
            PaintAny(continues);
            return;
        }
        const TPoint to{PixelInside(cx), PixelInside(cy)};
        // The bytes of the values: an extended is slow to store from the floating-point unit.
        std::memcpy(&Last_[0], Cur_[0], ExtendedSize);
        std::memcpy(&Last_[1], Cur_[1], ExtendedSize);
        if (Oblique_)
            std::memcpy(&Last_[2], Cur_[2], ExtendedSize);
        const TPoint from = LastPixel_;
        LastPixel_ = to;
        if (from != to)
            Gather(from, to);
    }

    // Paint for any case.
    [[gnu::noinline]] void PaintAny(bool continues) {
        if (PumpPasses() != Passes_) [[unlikely]] {
            Flush();
            Take();
        }
        if (!Mapped_) [[unlikely]] {
            PaintUnmapped();
            return;
        }
        // The previous point is mostly the current point of the last call, whose pixel is known.
        bool fromInside = false;
        TPoint from;
        if (Known_ && (continues || (*Prev_[0] == Last_[0] && *Prev_[1] == Last_[1] &&
                                     (!Oblique_ || *Prev_[2] == Last_[2])))) {
            fromInside = LastInside_;
            from = LastPixel_;
        } else {
            long double px = 0, py = 0;
            Position(Prev_, px, py);
            fromInside = Inside(px, py);
            if (fromInside)
                from = {PixelInside(px), PixelInside(py)};
        }
        long double cx = 0, cy = 0;
        Position(Cur_, cx, cy);
        const bool toInside = Inside(cx, cy);
        TPoint to;
        if (toInside)
            to = {PixelInside(cx), PixelInside(cy)};
        Known_ = true;
        Last_[0] = *Cur_[0];
        Last_[1] = *Cur_[1];
        if (Oblique_)
            Last_[2] = *Cur_[2];
        LastInside_ = toInside;
        LastPixel_ = to;
        if (!Thin_ || !fromInside || !toInside) [[unlikely]] {
            Flush();
            System_.DrawSegmentOnCanvases(Canvas1_, Canvas2_);
            return;
        }
        if (from != to)
            Gather(from, to);
    }

    // Paints the gathered pixels.
    void Flush() {
        if (Pixels_.empty())
            return;
        if (Canvas1_)
            Canvas1_->SetPixels(Pixels_, Pen1_);
        if (Canvas2_)
            Canvas2_->SetPixels(Pixels_, Pen2_);
        Pixels_.clear();
    }

private:
    static constexpr std::size_t MaxPixels = 4096;

    // Adds the pixels of the thin segment from `from` to `to` (two pixels inside, apart) but its end.
    void Gather(TPoint from, TPoint to) {
        const auto add = [this](int x, int y) {
            if (Painted_.Fresh(TPoint{x, y}))
                Pixels_.push_back({x, y});
        };
        const int dx = to.X - from.X, dy = to.Y - from.Y;
        // A line to a neighbouring pixel lights its start alone.
        if (dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1) [[likely]]
            add(from.X, from.Y);
        else
            ForEachLinePixel(from.X, from.Y, to.X, to.Y, std::numeric_limits<int>::max(),
                             std::numeric_limits<int>::max(), false, add);
        if (Pixels_.size() >= MaxPixels) [[unlikely]]
            Flush();
    }

    void Take() {
        Passes_ = PumpPasses();
        Known_ = false;
        Thin_ = true;
        for (Canvas* c : {Canvas1_, Canvas2_})
            if (c && c->PenWidth() != 1)
                Thin_ = false;
        Pen1_ = Canvas1_ ? Canvas1_->PenColor() : TColor{};
        Pen2_ = Canvas2_ ? Canvas2_->PenColor() : TColor{};
        const TRect& r = GraphSettings.PlotRect;
        Left_ = r.Left;
        Top_ = r.Top;
        Right_ = r.Right;
        Bottom_ = r.Bottom;
        Oblique_ = System_.WindowDim == 3;
        const int axes = Oblique_ ? 3 : 2;
        Mapped_ = true;
        for (int i = 1; i <= axes; ++i) {
            const TAxis* a = System_.CurAxis[static_cast<std::size_t>(i)];
            if (!a || !a->Value || !a->PrevValue) {
                Mapped_ = false;
                return;
            }
            Cur_[i - 1] = a->Value;
            Prev_[i - 1] = a->PrevValue;
            Min_[i - 1] = a->Min;
            Max_[i - 1] = a->Max;
        }
        for (std::size_t i = 0; i < 4; ++i)
            Scale_[i] = System_.Scale[i + 1];
    }

    void Position(const std::array<const long double*, 3>& v, long double& x, long double& y) const {
        if (Oblique_) {
            const long double v2 = *v[1];
            x = (*v[0] - Min_[0]) * Scale_[0] + (v2 - Min_[1]) * Scale_[1];
            y = (Max_[2] - *v[2]) * Scale_[2] + (Max_[1] - v2) * Scale_[3];
        } else {
            x = (*v[0] - Min_[0]) * Scale_[0] + Left_;
            y = (Max_[1] - *v[1]) * Scale_[1] + Top_;
        }
    }

    bool Inside(long double x, long double y) const {
        return Left_ <= x && x <= Right_ && Top_ <= y && y <= Bottom_;
    }

    // PixelOf of a position inside the plot rectangle: between two pixels, so its rounding needs no
    // range check.
    static int PixelInside(long double v) {
#if defined(__x86_64__) || defined(__i386__)
        long long r = 0;
        asm("fistpll %0" : "=m"(r) : "t"(v) : "st");
        return static_cast<int>(r);
#else
        return PixelOf(v);
#endif
    }

    // Through the system's own functions, which name what is missing.
    [[gnu::noinline]] void PaintUnmapped() {
        Flush();
        long double px = 0, py = 0, cx = 0, cy = 0;
        System_.GetPrevScreenPointF(px, py);
        System_.GetScreenPointF(cx, cy);
        System_.DrawSegmentOnCanvases(Canvas1_, Canvas2_);
    }

    TSystem& System_;
    Canvas* Canvas1_;
    Canvas* Canvas2_;
    std::uint64_t Passes_ = 0;
    bool Thin_ = true;
    bool Oblique_ = false;
    bool Mapped_ = false;
    // Pixel numbers: a double holds them exactly and is quicker to load than an extended.
    double Left_ = 0, Top_ = 0, Right_ = 0, Bottom_ = 0;
    std::array<const long double*, 3> Cur_{}, Prev_{};
    std::array<long double, 3> Min_{}, Max_{};
    std::array<long double, 4> Scale_{};
    TColor Pen1_ = 0, Pen2_ = 0;
    TPaintedPixels Painted_;
    std::vector<TPoint> Pixels_; // gathered, to be painted
    // The plotted values of the last current point, whether its position lies in the plot rectangle
    // and then its pixel; Known_ once there is one under the present map.
    bool Known_ = false;
    std::array<long double, 3> Last_{};
    bool LastInside_ = false;
    TPoint LastPixel_;
};

// The gauge of a trajectory shows GaugePercent(|elapsed / interval · 100|), which only grows with the
// elapsed time: it is worked out again only when the elapsed time comes near the next half percent, where
// the shown number may change, and at every step where the interval is so large or small that the bound
// could not be worked out safely (or the number is beyond a percentage). The interval is the system's
// field, which only an event pass changes: the gauge is told it once at the start and after every pass.
class TGaugeSteps {
public:
    // The interval as it is now: a different one is worked out at the next step.
    void Watch(long double interval) {
        if (interval != Interval_)
            Changed_ = true;
    }
    bool Due(long double elapsed) const { return elapsed >= Next_ || Changed_; }
    std::int32_t Percent(long double elapsed, long double interval) {
        const std::int32_t percent = GaugePercent(std::fabs(elapsed / interval * 100));
        Interval_ = interval;
        Changed_ = interval != Interval_; // never equal when it is not a number
        const long double size = std::fabs(interval);
        // Below (p + 1/2)·(1 - 2^-32) percent of the interval the quotient, a few roundings of 2^-64 off,
        // stays below p + 1/2 and so still rounds to p.
        if (percent >= 0 && percent <= 100 && size > 0x1p-16000L && size < 0x1p16000L)
            Next_ = size / 100 * ((percent + 0.5L) * (1 - 0x1p-32L));
        else
            Next_ = 0;
        return percent;
    }

private:
    long double Next_ = 0;
    long double Interval_ = 0;
    bool Changed_ = false;
};

// Sets memory aside for the points of a drawing ahead, so that the record does not move while it grows;
// at most 64 MiB, and nothing when even that is not to be had (the record then grows as it goes).
void ReserveTrajectory(TSaver& saver, std::int32_t record, long double interval, long double h,
                       std::size_t pointSize) {
    constexpr std::size_t Cap = std::size_t{64} << 20;
    // Whatever this estimate raises (a step of almost nothing overflows it) is none of the drawing's faults.
    FpGuard quiet;
    const long double steps = interval / std::fabs(h);
    if (!(steps >= 0 && steps < static_cast<long double>(Cap)))
        return;
    const std::size_t bytes = static_cast<std::size_t>(saver.StreamSize(record)) +
                              (static_cast<std::size_t>(steps) + 2) * pointSize;
    try {
        saver.Reserve(record, std::min(bytes, Cap));
    } catch (const std::bad_alloc&) {
    }
}

} // namespace

std::int16_t TDiffEqSystem::DrawTrajectory(Canvas* canvas1, Canvas* canvas2) {
    const std::int32_t n = Dimension;
    if (n < 1 || n > MaxDimension)
        throw ERangeError();
    TIntegrateMethod& method = BindMethod();
    TSaver& saver = Store();
    const TColor color = GraphSettings.DrawColor;
    SetPens(canvas1, canvas2, color);

    const long double interval = std::fabs(TimeInterval);
    saver.AddStream(0);
    const std::int32_t record = saver.CurrentIndex();
    WriteInt32(saver, color);
    WriteExtended(saver, interval);
    WriteExtended(saver, TimeStep);
    WrapPoint();
    WriteTrajectoryPoint(saver, T, &X[1], n);

    GraphSettings.RepaintedWhileDrawing = false;
    // A start far outside the view is held to far outside the picture before it is rounded, as the
    // clipped segment ends are: rounding first would fail beyond the 64-bit range.
    long double fx = 0, fy = 0;
    GetScreenPointF(fx, fy);
    constexpr long double FarOff = 0x1p40L;
    if (std::isfinite(fx))
        fx = std::clamp(fx, -FarOff, FarOff);
    if (std::isfinite(fy))
        fy = std::clamp(fy, -FarOff, FarOff);
    const TPoint start{RoundToPixel(fx), RoundToPixel(fy)};
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->MoveTo(start.X, start.Y);

    TPrev = T;
    long double h = TimeStep;
    long double size = std::fabs(h); // |h|, kept
    long double elapsed = 0;
    const std::size_t pointSize = static_cast<std::size_t>(ExtendedSize * (n + 1));
    ReserveTrajectory(saver, record, interval, h, pointSize);
    TGaugeSteps gauge;
    TTrajectoryPainter painter(*this, canvas1, canvas2);
    FpGuard guard;
    TDrawingLoop loop(canvas1, canvas2, color);
    const bool wraps = WrapsPoints();
    // The step is bound at the first step, where MethodStep would compile a formula, and again at the
    // first step after an event pass, which might have changed what it was bound for (the dimension, the
    // formula).
    TBoundStep bound;
    std::uint64_t boundPasses = PumpPasses() + 1;
    // Whether the interval goes on and whether its rest is shorter than a step, worked out once the
    // elapsed time grows, while it is at hand.
    bool more = elapsed < interval;
    bool shorten = more && interval - elapsed < size;
    const auto steps = [&] {
        while (more) {
            CopyPoint(&X[1], &XPrev[1], n);
            CopyPoint(&T, &TPrev, 1);
            // Only the last step of the interval is shortened, to end exactly on it.
            if (shorten) [[unlikely]] {
                const long double rest = interval - elapsed;
                h = h < 0 ? -rest : rest;
                size = std::fabs(h);
            }
            if (PumpPasses() != boundPasses) [[unlikely]] {
                bound = BindStep(method);
                boundPasses = PumpPasses();
                gauge.Watch(TimeInterval);
            }
            // IntegrationStep, through the bound step where there is one.
            std::int16_t result = 0;
            if (bound) [[likely]] {
                result = bound(h, IntegrFault, T, &X[1]);
            } else {
                result = MethodStep(method, h, T, &X[1]);
                size = std::fabs(h); // a method's step takes h by reference
            }
            guard.Check();
            if (result != 0) [[unlikely]]
                throw EPrecisionError(SPrecisionError);
            elapsed += size;
            more = elapsed < interval;
            shorten = more && interval - elapsed < size;
            if (gauge.Due(elapsed)) [[unlikely]] {
                painter.Flush();
                loop.Progress(gauge.Percent(elapsed, TimeInterval));
            }
            WriteTrajectoryPoint(saver, T, &X[1], n);

            // Without a replay and without WrapPoint the previous point is the point painted last.
            bool continues = !wraps;
            if (loop.Pump()) [[unlikely]] {
                // The picture was replayed from the store meanwhile: carry on from the last stored point
                // with this drawing's pen.
                std::copy_n(&X[1], n, &XPrev[1]);
                TPrev = T;
                const unsigned char* last = saver.StreamMemory(record) + saver.StreamSize(record) - pointSize;
                T = GetExtended(last);
                for (std::int32_t i = 1; i <= n; ++i)
                    X[i] = GetExtended(last + ExtendedSize * i);
                painter.Paint();
                continues = false;
            }
            painter.Paint(continues);
            if (wraps)
                WrapPoint();
            // Tested once the point is drawn, so that a stopped drawing leaves the state on its last
            // drawn (and stored) point.
            TDrawingLoop::TestStop();
        }
    };
    // Whatever ends the drawing, every segment drawn so far is on the canvases before anyone looks: before
    // every event pass, and at the end.
    const PaintBeforeEventPasses flushBeforePasses([&painter] { painter.Flush(); });
    const auto body = [&] {
        try {
            steps();
        } catch (...) {
            painter.Flush();
            throw;
        }
        painter.Flush();
    };
    return EndDrawingOnFault(body, [this] { BackToPreviousPoint(); });
}

namespace {

// Reads the time and the N coordinates of the next point; false when the record ends first (a point
// cut short is dropped).
bool ReadTrajectoryPoint(TRecordReader& reader, std::int32_t n, long double& t, long double* x) {
    if (reader.Remaining() < static_cast<std::size_t>(ExtendedSize * (n + 1)))
        return false;
    reader.Extended(t);
    for (std::int32_t i = 0; i < n; ++i)
        reader.Extended(x[i]);
    return true;
}

} // namespace

std::int16_t TDiffEqSystem::RedrawTrajectories(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 1;
    const TSaver& saver = *DrawingSaver;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    TStateKeeper keep(*this, T);
    for (std::int32_t index = 0; index < saver.Count(); ++index) {
        TRecordReader reader(saver, index);
        std::int32_t color = 0;
        if (!reader.Int32(color))
            continue;
        SetPens(canvas1, canvas2, color);
        if (!reader.Skip(2 * ExtendedSize) || !ReadTrajectoryPoint(reader, n, TPrev, &XPrev[1]))
            continue;
        TTrajectoryPainter painter(*this, canvas1, canvas2);
        try {
            while (ReadTrajectoryPoint(reader, n, T, &X[1])) {
                painter.Paint();
                WrapPoint();
                std::copy_n(&X[1], n, &XPrev[1]);
                TPrev = T;
            }
        } catch (...) {
            painter.Flush();
            throw;
        }
        painter.Flush();
    }
    return 1;
}

std::int16_t TDiffEqSystem::ReplayTrajectoriesEPS(TEPSFile& eps) {
    if (!DrawingSaver)
        return 1;
    const TSaver& saver = *DrawingSaver;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    TStateKeeper keep(*this, T);
    for (std::int32_t index = 0; index < saver.Count(); ++index) {
        TRecordReader reader(saver, index);
        std::int32_t color = 0;
        if (!reader.Int32(color))
            continue;
        eps.SetColor(color);
        if (!reader.Skip(2 * ExtendedSize) || !ReadTrajectoryPoint(reader, n, T, &X[1]))
            continue;
        TPrev = T;
        std::copy_n(&X[1], n, &XPrev[1]);
        WrapPoint();
        while (ReadTrajectoryPoint(reader, n, T, &X[1])) {
            DrawSegmentEPSClipped(eps);
            WrapPoint();
            std::copy_n(&X[1], n, &XPrev[1]);
            TPrev = T;
        }
    }
    return 1;
}

std::int16_t TDiffEqSystem::DeleteLastTrajectory() {
    if (DrawingSaver)
        DrawingSaver->DeleteLast();
    return 1;
}

std::int16_t TDiffEqSystem::SetTrajectoryDefaults() {
    return 1;
}

void TDiffEqSystem::DrawSegment(Canvas* canvas1, Canvas* canvas2) {
    DrawSegmentOnCanvases(canvas1, canvas2);
}

void TDiffEqSystem::DrawSegmentEPS(TEPSFile& eps) {
    DrawSegmentEPSClipped(eps);
}

std::int16_t TDiffEqSystem::RestoreLastDrawingState() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    const TSaver& saver = *DrawingSaver;
    const std::int32_t index = saver.Count() - 1;
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 1, MaxDimension);
    if (size >= 4)
        GraphSettings.DrawColor = RecordInt32(saver, index, 0);
    if (size >= 4 + ExtendedSize)
        TimeInterval = RecordExtended(saver, index, 4);
    if (size >= TrajectoryHeader) {
        // A record from damaged slide data may hold a step of 0, with which nothing could be drawn.
        const long double step = RecordExtended(saver, index, 4 + ExtendedSize);
        if (step != 0)
            TimeStep = step;
        SyncReverseTimeChecks();
    }
    // The last complete point: records of this program end with one, damaged ones may not.
    const std::size_t pointSize = static_cast<std::size_t>(ExtendedSize * (n + 1));
    if (size >= TrajectoryHeader + pointSize) {
        const std::size_t points = (size - TrajectoryHeader) / pointSize;
        const std::size_t at = TrajectoryHeader + (points - 1) * pointSize;
        T = RecordExtended(saver, index, at);
        for (std::int32_t i = 1; i <= n; ++i)
            X[i] = RecordExtended(saver, index, at + ExtendedSize * i);
    }
    return 1;
}

bool TDiffEqSystem::CheckSlideRecord(std::int32_t index) const {
    if (!TSystem::CheckSlideRecord(index))
        return false;
    if (DrawType != DrawTypes::Traject)
        return true;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 1, MaxDimension);
    const auto size = static_cast<std::size_t>(DrawingSaver->StreamSize(index));
    return size >= TrajectoryHeader + static_cast<std::size_t>(ExtendedSize * (n + 1)) &&
           RecordValuesFinite(*DrawingSaver, index, 4);
}

// ---- Menu items ----

const TSpareItem TDiffEqSystem::ReverseTimeItem{.Slot = 1,
                                                .CaptionId = ReverseTimeCaptionId,
                                                .Reads = State<&TDiffEqSystem::TimeReversed>,
                                                .Sets = Command<&TDiffEqSystem::ReverseTimeClick>};

TSpareItemTable TDiffEqSystem::SpareItems() const {
    return {{&ReverseTimeItem, 1}, TSeparators::Shown};
}

void TDiffEqSystem::SyncReverseTimeChecks() {
    // The mark shows the direction of the time from the start, whatever the sign of the step.
    SetSpareChecks(1, TimeReversed());
}

void TDiffEqSystem::ReverseTimeClick() {
    TimeStep = -TimeStep;
    SyncReverseTimeChecks();
}

// ---- What the system can do ----

bool TDiffEqSystem::CanSaveFullData() const {
    return DrawType == DrawTypes::Map;
}

bool TDiffEqSystem::CanDrawBackwards() const {
    return true;
}

void TDiffEqSystem::ReverseTimeStep() {
    TimeStep = -TimeStep;
}

TUserFamily TDiffEqSystem::Family() const {
    return TUserFamily::ODE;
}

// ---- Counting options ----

bool TDiffEqSystem::RunCountDialog(const std::vector<std::string>& names, std::vector<TCountValue>& values,
                                   TIntegrateMethod*& method, long double& error,
                                   const std::function<bool(const std::vector<TCountValue>&)>& refused) {
    TCountParamForm& form = *Dialogs().CountParamForm;
    const std::vector<TMethodChoice> choices = IntegrateMethodChoices();
    std::vector<TCountValue> shown = values;
    std::string methodName = method ? method->Name : std::string();
    long double typedError = error;
    for (;;) {
        if (!form.Execute(true, names, choices, methodName, typedError, shown))
            return false;
        std::vector<TCountValue> typed = shown;
        for (std::size_t r = 0; r < typed.size(); ++r) {
            const long double v = form.Values[r + 1];
            if (std::holds_alternative<std::int32_t>(typed[r]))
                typed[r] = static_cast<std::int32_t>(v);
            else
                typed[r] = v;
        }
        if (form.MethodIndex >= 0)
            methodName = form.MethodName;
        if (!refused || !refused(typed)) {
            values = std::move(typed);
            error = typedError;
            if (TIntegrateMethod* chosen = IntegrateMethodList.Find(methodName))
                method = chosen;
            return true;
        }
        Messages().Beep();
        shown = std::move(typed);
    }
}

std::int16_t TDiffEqSystem::EditCountParams() {
    if (DrawType != DrawTypes::Traject)
        return 1;
    std::vector<TCountValue> values{TimeInterval, TimeStep};
    TIntegrateMethod* method = Method;
    long double error = IntegrFault;
    // A step of 0 never advances the time.
    const auto zeroStep = [](const std::vector<TCountValue>& v) { return std::get<long double>(v[1]) == 0; };
    if (RunCountDialog({STimeInterval, SInitialTimeStep}, values, method, error, zeroStep)) {
        TimeInterval = std::fabs(std::get<long double>(values[0]));
        TimeStep = std::get<long double>(values[1]);
        IntegrFault = std::fabs(error);
        Method = method;
        SyncReverseTimeChecks();
    }
    return 1;
}

// ---- Slides ----

std::int16_t TDiffEqSystem::WriteCountParams() {
    TSlideWriter& out = Slide();
    out.WriteLine("[Count]");
    out.WriteLine("Method=" + (Method ? Method->Name : std::string()));
    out.WriteLine("TimeInterval=" + SlideNumber(std::fabs(TimeInterval)));
    out.WriteLine("TimeStep=" + SlideNumber(TimeStep));
    out.WriteLine("IntegrFault=" + SlideNumber(IntegrFault));
    out.WriteLine();
    return 1;
}

std::int16_t TDiffEqSystem::ReadCountParams(const std::string& fileName) {
    std::string text;
    if (ReadIniString(fileName, "[Count]", "Method", text) == 1)
        if (TIntegrateMethod* method = IntegrateMethodList.Find(text))
            Method = method;
    long double value = 0;
    if (ReadIniString(fileName, "[Count]", "TimeStep", text) == 1 && TryStrToFloat(text, value) &&
        value != 0) {
        TimeStep = value;
        SyncReverseTimeChecks();
    }
    // Only the size of the bound counts, as in the dialog.
    if (ReadIniString(fileName, "[Count]", "IntegrFault", text) == 1 && TryStrToFloat(text, value))
        IntegrFault = std::fabs(value);
    if (ReadIniString(fileName, "[Count]", "TimeInterval", text) == 1 && TryStrToFloat(text, value))
        TimeInterval = value;
    return 1;
}

std::int16_t TDiffEqSystem::SaveTrajectorySlide(const std::string& fileName, bool fullData) {
    return SaveSlideFile(fileName, fullData, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        TSlideWriter& out = Slide();
        out.WriteLine("[Drawing]");
        const TSaver& saver = Store();
        const std::int32_t n = std::clamp<std::int32_t>(Dimension, 1, MaxDimension);
        std::int32_t line = 0;
        for (std::int32_t index = 0; index < saver.Count(); ++index) {
            TRecordReader reader(saver, index);
            std::int32_t color = 0;
            long double interval = 0, step = 0, t0 = 0;
            std::array<long double, MaxDimension> x0{};
            // A record too short to name its start (only damaged data) can not be drawn again.
            if (!reader.Int32(color) || !reader.Extended(interval) || !reader.Extended(step) ||
                !ReadTrajectoryPoint(reader, n, t0, x0.data()))
                continue;
            std::string text = Format("D%d=%d,%g,%g,%g", ++line, color, interval, step, t0);
            for (std::int32_t i = 0; i < n; ++i)
                text += Format(",%g", x0[static_cast<std::size_t>(i)]);
            out.WriteLine(text);
        }
    });
}

std::int16_t TDiffEqSystem::LoadTrajectorySlide(const std::string& fileName, Canvas* canvas1,
                                                Canvas* canvas2) {
    ReadCountParams(fileName);
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    if (ReadSlideData(fileName, canvas1, canvas2) == 1) {
        LoadProgressGauge->SetProgress(100);
        return 1;
    }
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 1, MaxDimension);
    ReplayDrawingLines(
        ReadDrawingLines(fileName),
        [&](const std::string& line) {
            TSlideFields fields(line);
            GraphSettings.DrawColor = StrToInt(fields.Next());
            TimeInterval = StrToFloat(fields.Next());
            const std::string stepText = fields.Next();
            const long double step = StrToFloat(stepText);
            if (step == 0) // no time would pass: the line can not be drawn
                throw EConvertError("'" + stepText + "' is not a valid time step");
            TimeStep = step;
            SyncReverseTimeChecks();
            T = StrToFloat(fields.Next());
            for (std::int32_t i = 1; i < n; ++i)
                X[i] = StrToFloat(fields.Next());
            X[n] = StrToFloat(fields.Last());
            return true;
        },
        [&] {
            Draw(canvas1, canvas2);
            return true;
        });
    LoadProgressGauge->SetProgress(100);
    return 1;
}

} // namespace tv
