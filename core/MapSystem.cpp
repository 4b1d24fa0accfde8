/*
 * Draws orbits and separatrices of a map and keeps each drawing as one record in DrawingSaver.
 * DrawMap opens the record with the colour, then DrawPoints or DrawSeparatrix adds the kind and
 * the computed numbers. Repainting and EPS output go through WalkMapRecords, which loads the
 * stored numbers into X and XPrev without applying the map again. Since the map, the axes and the
 * segment drawing share X and XPrev, a replay has to put both back afterwards. StartNewSeparatrix
 * and the last record together decide whether the next separatrix is begun or continued.
 */
#include "core/MapSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/DrawingLoop.h"
#include "core/DrawingReplay.h"
#include "core/EPSFile.h"
#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/OrbitPoints.h"
#include "core/PaintedPixels.h"
#include "core/PixelTransform.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/Separatrix.h"
#include "core/SeparatrixLimits.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/Pump.h"

namespace tv {

namespace {

constexpr int PairSize = 4 * ExtendedSize;   // start x, start y, end x, end y
constexpr int PointSize2 = 2 * ExtendedSize; // x, y
// Colour (4 bytes), kind (1), d (4) and m (4): d therefore lies at offset 5, m at 9 and the first
// point at 13.
constexpr std::int32_t SeparatrixHeader = 13;
constexpr std::int32_t NewSeparatrixHeader = SeparatrixHeader + 2 * PointSize2; // P0 and P1

// Faults left by code outside the map (a repaint during the message pump) must not be blamed on it.
inline void ClearStaleFaults() {
    if (RaisedFpFaults())
        ClearFpFaults();
}
inline void CheckMapFaults() {
    if (RaisedFpFaults())
        CheckFpFaults();
}

// Round with halves to even (the rounding mode is never changed), held within the int range.
int RoundPixel(long double v) {
    int pixel = 0;
    if (!PixelOfPosition(v, pixel))
        throw EInvalidOp();
    return pixel;
}

bool Finite(long double a, long double b, long double c, long double d) {
    return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

} // namespace

// ---- TGeneralMapSystem ----

TGeneralMapSystem::TGeneralMapSystem() {
    AvailDrawTypes[0] = DrawTypes::Map;
    NAvailDrawTypes = 1;
    DrawType = DrawTypes::Map;
    WindowDim = 2;
    SetDimension(2);
}

TGeneralMapSystem::~TGeneralMapSystem() = default;

void TGeneralMapSystem::CreateUser() {
    TSystem::CreateUser();
    TypeName = "Map";
}

std::int16_t TGeneralMapSystem::SetMapDefaults() {
    return 1;
}

std::int16_t TGeneralMapSystem::SetDefaults() {
    SetMapDefaults();
    return 1;
}

// Runs the user's formula from x into y. For a system that is not a user's, y is left as it came,
// so a built-in map has to supply its own formula. A failed formula is turned into an exception,
// which the drawing methods pass to EndDrawingOnFault.
void TGeneralMapSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                 std::span<long double, MaxDimension> y) {
    if (!IsUser)
        return;
    if (!RunFormula(0, x, y, 0))
        throw EFormulaRuntime("Formula runtime error");
}

void TGeneralMapSystem::DrawSegment(Canvas* canvas1, Canvas* canvas2) {
    DrawSegmentOnCanvases(canvas1, canvas2);
}

void TGeneralMapSystem::DrawSegmentEPS(TEPSFile& eps) {
    DrawSegmentEPSClipped(eps);
}

std::int16_t TGeneralMapSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    return DrawMap(canvas1, canvas2);
}

std::int16_t TGeneralMapSystem::Redraw(Canvas* canvas1, Canvas* canvas2) {
    DrawAxes(true, canvas1, canvas2);
    RedrawMap(canvas1, canvas2);
    return 1;
}

// The record goes first so that Redraw no longer paints it. The state is then taken from the
// record that is now last, and the next drawing carries on from there.
std::int16_t TGeneralMapSystem::Undo(Canvas* canvas1, Canvas* canvas2) {
    DeleteLastMap();
    Redraw(canvas1, canvas2);
    RestoreLastDrawingState();
    return 1;
}

std::int16_t TGeneralMapSystem::DrawEPS(TEPSFile& eps, Canvas& canvas) {
    DrawAxesEPS(true, eps, canvas);
    ReplayMapEPS(eps, canvas);
    return 1;
}

// Tells whether a continuation can take its points from the record: a separatrix with at least one
// whole pass and no part of another. A pass cut short leaves a remainder, and the record is then
// refused.
bool TGeneralMapSystem::IsCompleteSeparatrixRecord(std::int32_t index) const {
    if (!DrawingSaver || index < 0 || index >= DrawingSaver->Count())
        return false;
    const std::int64_t size = DrawingSaver->StreamSize(index);
    if (size < SeparatrixHeader)
        return false;
    const unsigned char* p = DrawingSaver->StreamMemory(index);
    const char kind = static_cast<char>(p[4]);
    if (kind != 'S' && kind != 'C')
        return false;
    // Held in 64 bits because the product of two 32-bit counts can overflow 32 bits.
    const std::int64_t d = Int32At(p + 5);
    const std::int64_t m = Int32At(p + 9);
    // Bounding d * m by the record's own size also keeps the multiplication by PairSize below
    // within range.
    if (d < 1 || m < 1 || d * m > size / PairSize)
        return false;
    const std::int64_t iteration = PairSize * d * m;
    // An 'S' record has P0 and P1 ahead of its passes. With d = 10, m = 1 and 10-byte numbers a
    // pass takes 400 bytes: an 'S' record of 1253 bytes has a body of 1200, three passes, while
    // one of 1293 leaves 40 over and is incomplete.
    const std::int64_t body = size - (kind == 'S' ? NewSeparatrixHeader : SeparatrixHeader);
    return body >= iteration && body % iteration == 0;
}

// Sets colour, menu check, counts and current point to what the last record was drawn with. With
// an empty store the state stays as it is.
std::int16_t TGeneralMapSystem::RestoreLastDrawingState() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    if (DrawType != DrawTypes::Map) {
        StartNewSeparatrix = false;
        return 1;
    }
    const std::int32_t last = DrawingSaver->Count() - 1;
    const std::int32_t size = DrawingSaver->StreamSize(last);
    const unsigned char* p = DrawingSaver->StreamMemory(last);
    if (size >= 4)
        GraphSettings.DrawColor = Int32At(p);
    const char kind = size >= 5 ? static_cast<char>(p[4]) : '\0';
    if (kind == 'S' || kind == 'C') {
        SetSeparatrixChecks(true);
        if (size >= SeparatrixHeader) {
            const std::int32_t d = Int32At(p + 5);
            const std::int32_t m = Int32At(p + 9);
            // Only settings a separatrix can be drawn with are taken over.
            if (SeparatrixCountsFit(d, m)) {
                Division = d;
                SubHarmonic = m;
            }
        }
        // The next continuation reads the points from the record itself.
        SeparatrixX.clear();
        SeparatrixY.clear();
        if (IsCompleteSeparatrixRecord(last)) {
            SeparatrixX.assign(static_cast<std::size_t>(Division), 0);
            SeparatrixY.assign(static_cast<std::size_t>(Division), 0);
        }
    } else {
        SetSeparatrixChecks(false);
        // The last whole point of the record; one that no drawing could have written is passed over.
        const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
        const std::int32_t pointSize = ExtendedSize * n;
        if (n > 0 && size >= 5 + pointSize) {
            // The integer division drops an incomplete point at the end. With 20-byte points and
            // 72 bytes: 67 / 20 * 20 = 60, so the last whole point starts at offset 5 + 60 - 20 =
            // 45.
            const unsigned char* last = p + 5 + (size - 5) / pointSize * pointSize - pointSize;
            std::array<long double, MaxDimension> point{};
            bool finite = true;
            for (std::int32_t j = 0; j < n; ++j) {
                point[j] = GetExtended(last + ExtendedSize * j);
                finite = finite && std::isfinite(point[j]);
            }
            // The point is copied as a whole or not at all, so X cannot end up as a mixture of old
            // and new components.
            if (finite)
                std::copy_n(point.begin(), n, X.begin() + 1);
        }
    }
    // Lets the next separatrix continue the last record. DrawMap and DrawSeparatrix still test
    // that record, so after an orbit or an incomplete separatrix a new one is begun.
    StartNewSeparatrix = false;
    return 1;
}

std::int16_t TGeneralMapSystem::EditCountParams() {
    if (DrawType != DrawTypes::Map)
        return 1;
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    // The dialog's integer rows, taken as positive counts.
    const auto count = [&form](int row) {
        // The sign and the fraction are dropped: -250.7 becomes 250.
        const long double v = std::abs(std::trunc(form.Values[row]));
        // Compared before the cast, because converting a floating value beyond the integer's range
        // is undefined. Larger entries become 2147483647.
        return v >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                             : static_cast<std::int32_t>(v);
    };
    if (SeparatrixChecked()) {
        // A separatrix needs at least one division point and one application of the map per step, and
        // no more of them than memory holds: OK on such a row beeps and shows the dialog again with what
        // was typed, applying nothing.
        std::vector<TCountValue> shown{Division, SeparIterations, SubHarmonic};
        for (;;) {
            // Cancelling leaves the three settings as they were, even after rows that were
            // refused.
            if (!form.Execute(false, {SPartitionSubintervals, SIntervalIterations, SSubharmonicOrder}, {}, {},
                              error, shown))
                return 1;
            const std::int32_t division = count(1);
            const std::int32_t subHarmonic = count(3);
            if (SeparatrixCountsFit(division, subHarmonic)) {
                // The three settings are assigned together, once the pair of counts has passed, so
                // a refused entry changes none of them.
                Division = division;
                SeparIterations = count(2);
                SubHarmonic = subHarmonic;
                return 1;
            }
            Messages().Beep();
            // Unlike count, this keeps the sign, so that a refused -3 is shown again as -3 and not
            // as 3. Values are clamped to the integer range, and NaN is shown as 0.
            const auto typed = [&form](int row) {
                constexpr long double Low = std::numeric_limits<std::int32_t>::min();
                constexpr long double High = std::numeric_limits<std::int32_t>::max();
                const long double v = std::trunc(form.Values[row]);
                return static_cast<std::int32_t>(std::isnan(v) ? 0 : std::clamp(v, Low, High));
            };
            shown = {typed(1), typed(2), typed(3)};
        }
    } else {
        if (form.Execute(false, {SNumberOfDots}, {}, {}, error, {Iterations}))
            Iterations = count(1);
    }
    return 1;
}

// The two coordinates are computed as fractions and then rounded. A position that RoundPixel
// cannot turn into a pixel leaves by EInvalidOp.
void TGeneralMapSystem::PointPixel(std::int32_t& x, std::int32_t& y) {
    long double fx = 0, fy = 0;
    GetScreenPointF(fx, fy);
    x = RoundPixel(fx);
    y = RoundPixel(fy);
}

// ---- Menu items ----

TSpareItemTable TGeneralMapSystem::SpareItems() const {
    // The slot number 2 is repeated in SeparatrixChecked, SetSeparatrixChecks and
    // SeparatricesClick. Changing it here alone would make them act on another item.
    static const TSpareItem rows[] = {
        {.Slot = 2,
         .CaptionId = SeparatricesCaptionId,
         .ShownIn = OnlyIn(DrawTypes::Map),
         .PlaneOnly = true,
         .Sets = Command<&TGeneralMapSystem::SeparatricesClick>},
    };
    return {rows, TSeparators::WithItems};
}

bool TGeneralMapSystem::SeparatrixChecked() const {
    return SpareChecked(2);
}

void TGeneralMapSystem::SetSeparatrixChecks(bool checked) {
    SetSpareChecks(2, checked);
}

void TGeneralMapSystem::SeparatricesClick() {
    ToggleSpareChecks(2);
}

// ---- What the system can do ----

TUserFamily TGeneralMapSystem::Family() const {
    return TUserFamily::Map;
}

// ---- TMapSystem: drawing ----

std::int16_t TMapSystem::DrawMap(Canvas* canvas1, Canvas* canvas2) {
    // Common start of both kinds of drawing. What can refuse the drawing here is tested before
    // AddStream, so that a refusal leaves no empty record behind.
    if (!DrawingSaver)
        throw Exception("No drawing store");
    const bool separatrix = SeparatrixChecked();
    // Worked out while the last record is still the previous drawing. After AddStream that record
    // is record - 1, which is where DrawSeparatrix looks for it.
    const bool continuation =
        separatrix && !StartNewSeparatrix && IsCompleteSeparatrixRecord(DrawingSaver->Count() - 1);
    // A continuation is let through whatever Division and SubHarmonic say, since it takes both
    // counts from the previous record.
    if (separatrix && !continuation && !SeparatrixCountsFit(Division, SubHarmonic))
        throw ERangeError("A separatrix needs at least one partition subinterval and a subharmonic order of "
                          "at least 1, and no more of them than memory holds");
    FormulaFailed = false;

    const TColor color = GraphSettings.DrawColor;
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPenColor(color);
    GraphSettings.RepaintedWhileDrawing = false;
    DrawingSaver->AddStream(0);
    const std::int32_t record = DrawingSaver->CurrentIndex();
    WriteInt32(*DrawingSaver, color);

    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    // The limits themselves are excluded, so a point exactly on the edge of the range is not
    // painted. NaN fails the comparisons and is left out as well.
    if (a1.Value && a2.Value && a1.Min < *a1.Value && *a1.Value < a1.Max && a2.Min < *a2.Value &&
        *a2.Value < a2.Max) {
        std::int32_t x = 0, y = 0;
        GetScreenPoint(x, y);
        for (Canvas* c : {canvas1, canvas2})
            if (c)
                c->SetPixel(x, y, color);
    }
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    // The first step of an orbit reads its point from XPrev, and the fault handlers copy XPrev
    // back to X, so it must equal the start point before either drawing begins.
    std::copy_n(X.begin() + 1, n, XPrev.begin() + 1);
    return separatrix ? DrawSeparatrix(canvas1, canvas2, record) : DrawPoints(canvas1, canvas2, record);
}

// Completes the record with 'P', the start point and up to Iterations iterates. OrbitPoints runs
// the loop with the callbacks given here, one point at a time or in batches.
std::int16_t TMapSystem::DrawPoints(Canvas* canvas1, Canvas* canvas2, std::int32_t record) {
    TSaver& saver = *DrawingSaver;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    const std::int32_t pointSize = ExtendedSize * n;
    unsigned char point[ExtendedSize * MaxDimension];
    const auto writePoint = [&] {
        for (std::int32_t j = 0; j < n; ++j)
            PutExtended(X[j + 1], point + ExtendedSize * j);
        saver.Write(point, pointSize);
    };
    WriteByte(saver, 'P');
    writePoint();

    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    const long double* v1 = a1.Value;
    const long double* v2 = a2.Value;
    if (!v1 || !v2)
        throw Exception("The plotted axes show no values");
    const TColor color = GraphSettings.DrawColor;
    // The map reads XPrev and writes X, so a component already written cannot disturb the ones
    // still to be computed. As X equals XPrev before a step, a component the map leaves alone
    // keeps its value.
    const std::span<const long double, MaxDimension> from(XPrev.data() + 1, MaxDimension);
    const std::span<long double, MaxDimension> to(X.data() + 1, MaxDimension);

    FpGuard guard;
    TDrawingLoop loop;
    // The iterates go in batches in the plane view when the plotted values are components of the point;
    // the pixels come from the view's transform and ranges (TPlaneView).
    const auto component = [&](const long double* value) {
        const std::ptrdiff_t j = value - (X.data() + 1);
        return j >= 0 && j < n ? static_cast<std::int32_t>(j) : -1;
    };
    // The place of a plotted value counts from 0: an axis showing X[2] gives 1. A value that is
    // not a component of the point gives -1 and rules out batches.
    const std::int32_t j1 = component(v1), j2 = component(v2);
    // In the three-dimensional view, or with an axis that shows something else, the batch size is
    // 1 and places stays empty.
    const bool batched = WindowDim != 3 && j1 >= 0 && j2 >= 0;
    TPlaneView plane(*this);
    std::vector<std::int32_t> places(batched ? static_cast<std::size_t>(std::max(PointsBatch, 1)) : 0);
    TPaintedPixels painted(canvas1, canvas2);
    // The callbacks prepare the plane's transform, compute iterates along with their pixels,
    // derive pixels from iterates already stored, and paint. Computing and painting are apart, so
    // the canvases receive a whole list of pixels in one call.
    const TOrbitBatch batch{
        batched ? std::max(PointsBatch, 1) : 1, [&] { plane.Pixels(); },
        [&](unsigned char* bytes, std::int64_t size, std::int64_t& done, TPoint* pixels) {
            TIteratePixels taken{&plane.Pixels(), j1, j2, pixels};
            MapIterates(bytes, size, done, &taken);
            return taken.Count;
        },
        [&](const unsigned char* bytes, std::int64_t count, TPoint* pixels) {
            return plane.Pixels().OfStoredPoints(bytes, n, j1, j2, count, pixels, places.data());
        },
        [&](std::span<const TPoint> pixels) {
            if (!canvas1 && !canvas2)
                return;
            // Filtered once for both canvases, and an empty result saves the calls to them.
            const std::span<const TPoint> fresh = painted.Fresh(pixels);
            if (fresh.empty())
                return;
            if (canvas1)
                canvas1->SetPixels(fresh, color);
            if (canvas2)
                canvas2->SetPixels(fresh, color);
        }};
    const auto body = [&] {
        OrbitPoints(
            *this, saver, record, n, Iterations, loop,
            [&] {
                // Faults are checked after the map and the wrapping but before XPrev moves on. A
                // step that faults therefore leaves XPrev at the point it started from.
                ApplyMap(from, to);
                WrapPoint();
                CheckMapFaults();
            },
            [&] {
                if (a1.Min < *v1 && *v1 < a1.Max && a2.Min < *v2 && *v2 < a2.Max) {
                    std::int32_t x = 0, y = 0;
                    PointPixel(x, y);
                    if (canvas1)
                        canvas1->SetPixel(x, y, color);
                    if (canvas2)
                        canvas2->SetPixel(x, y, color);
                }
            },
            [&] {
                // Number by number (a library copy per step costs more than the plane map itself).
                for (std::int32_t j = 1; j <= n; ++j)
                    XPrev[j] = X[j];
            },
            batch);
    };
    // The recovery copies XPrev over X, so that a half-computed image does not become the start of
    // the next drawing.
    return EndDrawingOnFault(body, [&] { std::copy_n(XPrev.begin() + 1, n, X.begin() + 1); },
                             {.Shown = true, .Failed = &FormulaFailed});
}

// Appends iterates from number done up to size. The pixel argument is not used here, so the pixels
// of such a batch have to come from the stored bytes.
void TMapSystem::MapIterates(unsigned char* bytes, std::int64_t size, std::int64_t& done, TIteratePixels*) {
    // Each step from XPrev to X, as the step by step drawing takes it: a user's formula may look at more
    // of the system than its arguments.
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    const std::span<const long double, MaxDimension> from(XPrev.data() + 1, MaxDimension);
    const std::span<long double, MaxDimension> to(X.data() + 1, MaxDimension);
    while (done < size) {
        ApplyMap(from, to);
        WrapPoint();
        // The place follows from the count: with done = 3, n = 2 and 10-byte numbers, the point
        // starts at byte 60.
        unsigned char* point = bytes + done * n * ExtendedSize;
        for (std::int32_t j = 0; j < n; ++j) {
            const long double v = X[j + 1];
            StoreExtended(v, point + j * ExtendedSize);
            // XPrev has to catch up before the next step, since the map takes its argument from
            // it.
            XPrev[j + 1] = v;
        }
        // Raised after the point is stored, so if a later step throws, done still counts whole
        // points.
        ++done;
        // Esc asked for by a step itself ends the batch there, as it ends the drawing there.
        if (StopDrawingFlag) [[unlikely]]
            break;
    }
}

// Begins a separatrix or continues the previous record, then runs SeparIterations passes over its
// points. Both branches leave d, m and state filled for SeparatrixPasses.
std::int16_t TMapSystem::DrawSeparatrix(Canvas* canvas1, Canvas* canvas2, std::int32_t record) {
    TSaver& saver = *DrawingSaver;
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    // The image needs cells of its own because the map reads X itself here: written straight into
    // X, the second component could be computed from the new first one.
    std::array<long double, MaxDimension> y{};
    const std::span<const long double, MaxDimension> from(X.data() + 1, MaxDimension);
    const std::span<long double, MaxDimension> to(y);
    TSeparatrixState state{SeparatrixX, SeparatrixY, {}, {}};
    // The faults are cleared right before the map and checked in a separate step, so what a
    // repaint left behind is not charged to the map.
    TSeparatrixSteps steps{[&] {
                               ClearStaleFaults();
                               ApplyMap(from, to);
                               X[1] = y[0];
                               X[2] = y[1];
                           },
                           [] { CheckMapFaults(); }, [this](Canvas* c1, Canvas* c2) { DrawSegment(c1, c2); }};

    FpGuard guard;
    TDrawingLoop loop(canvas1, canvas2, GraphSettings.DrawColor);
    const auto body = [&] {
        std::int32_t d = 0, m = 0;
        // A new separatrix is begun when there is no earlier record, when that record has no whole
        // passes to continue from, or when one was asked for.
        if (record == 0 || !IsCompleteSeparatrixRecord(record - 1) || StartNewSeparatrix) {
            d = Division;
            m = SubHarmonic;
            WriteByte(saver, 'S');
            WriteInt32(saver, d);
            WriteInt32(saver, m);
            // P0 is stored before the images are computed, because the map step overwrites X[1]
            // and X[2].
            WriteExtended(saver, X[1]);
            WriteExtended(saver, X[2]);
            // Cleared once the header is written, so drawing again continues this separatrix
            // instead of starting over.
            StartNewSeparatrix = false;
            // m may be large: the images of P0 go through the pump so that Esc reaches them.
            SeparatrixImages(*this, m, state, steps, [&] { loop.Step(); });
            DivideInitialSegment(*this, saver, d, state, steps, canvas1, canvas2);
        } else {
            // Continue from the division points and image cells at the end of the previous record.
            const std::int32_t previous = record - 1;
            d = RecordInt32(saver, previous, 5);
            m = RecordInt32(saver, previous, 9);
            // The settings follow the record being continued, because its points are laid out for
            // that d and m. Other counts would read them wrongly.
            Division = d;
            SubHarmonic = m;
            WriteByte(saver, 'C');
            WriteInt32(saver, d);
            WriteInt32(saver, m);
            // The points come from the end of the previous record and not from SeparatrixX and
            // SeparatrixY as left by earlier drawings, so continuing also works after a record was
            // loaded or undone.
            ReadSeparatrixEnd(saver, previous, d, m, state);
        }
        SeparatrixPasses(
            *this, saver, d, m, SeparIterations, state, steps, loop, [] {}, canvas1, canvas2);
    };
    return EndDrawingOnFault(body, [&] { std::copy_n(XPrev.begin() + 1, n, X.begin() + 1); },
                             {.Shown = true, .Failed = &FormulaFailed});
}

// ---- TMapSystem: replay ----

namespace {

// Keeps the current and previous point of a system while records are replayed through them: a repaint
// must not move the point the next drawing starts from.
class TMapStateKeeper {
public:
    explicit TMapStateKeeper(TSystem& system) : System_(system), X_(system.X), XPrev_(system.XPrev) {}
    // Restoring in the destructor covers a callback that throws in the middle of a replay too.
    ~TMapStateKeeper() {
        System_.X = X_;
        System_.XPrev = XPrev_;
    }
    // A copy would write the saved points back a second time when it is destroyed.
    TMapStateKeeper(const TMapStateKeeper&) = delete;
    TMapStateKeeper& operator=(const TMapStateKeeper&) = delete;

private:
    TSystem& System_;
    decltype(TSystem::X) X_;
    decltype(TSystem::XPrev) XPrev_;
};

// Walks the map records in store order: each record's colour, then its points ('P') or segments ('S',
// 'C'); other kinds and whatever a record holds short of a whole point or pair are passed over.
template <class OnColour, class OnPoint, class OnSegment>
void WalkMapRecords(TSystem& system, OnColour onColour, OnPoint onPoint, OnSegment onSegment) {
    const TMapStateKeeper keep(system);
    const std::int32_t n = std::clamp<std::int32_t>(system.Dimension, 0, TSystem::MaxDimension);
    // This is 0 when Dimension is 0. The 'P' branch requires it to be positive, as its loop would
    // otherwise not advance.
    const std::int32_t pointSize = ExtendedSize * n;
    for (std::int32_t i = 0; i < DrawingSaver->Count(); ++i) {
        const std::int32_t size = DrawingSaver->StreamSize(i);
        const unsigned char* p = DrawingSaver->StreamMemory(i);
        if (size < 4)
            continue;
        onColour(Int32At(p));
        if (size < 5)
            continue;
        const char kind = static_cast<char>(p[4]);
        if (kind == 'S' || kind == 'C') {
            // For an 'S' record the first pair is P0 and P1, the initial segment, so one loop
            // serves both kinds. With 10-byte numbers, 100 bytes give pairs at 13 and 53, and the
            // last 7 bytes are ignored.
            for (std::int32_t off = SeparatrixHeader; off + PairSize <= size; off += PairSize) {
                system.XPrev[1] = GetExtended(p + off);
                system.XPrev[2] = GetExtended(p + off + ExtendedSize);
                system.X[1] = GetExtended(p + off + 2 * ExtendedSize);
                system.X[2] = GetExtended(p + off + 3 * ExtendedSize);
                // Values that no drawing writes cannot be placed on the picture.
                if (Finite(system.XPrev[1], system.XPrev[2], system.X[1], system.X[2]))
                    onSegment();
            }
        } else if (kind == 'P' && pointSize > 0) {
            for (std::int32_t off = 5; off + pointSize <= size; off += pointSize) {
                // A point record fills X and leaves XPrev alone, so a point callback must not rely
                // on the previous point.
                for (std::int32_t j = 0; j < n; ++j)
                    system.X[j + 1] = GetExtended(p + off + ExtendedSize * j);
                onPoint();
            }
        }
    }
}

} // namespace

// Repaints from the stored numbers, so it needs no formula and gives the same points even if the
// map's settings have changed since. Points outside the present axis ranges are skipped.
std::int16_t TMapSystem::RedrawMap(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 1;
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    TColor color = clBlack;
    WalkMapRecords(
        *this,
        [&](TColor c) {
            // Kept besides the pen colour because SetPixel is given its colour explicitly, while
            // segments use the pen.
            color = c;
            for (Canvas* canvas : {canvas1, canvas2})
                if (canvas)
                    canvas->SetPenColor(c);
        },
        [&] {
            if (a1.Value && a2.Value && a1.Min < *a1.Value && *a1.Value < a1.Max && a2.Min < *a2.Value &&
                *a2.Value < a2.Max) {
                std::int32_t x = 0, y = 0;
                PointPixel(x, y);
                for (Canvas* canvas : {canvas1, canvas2})
                    if (canvas)
                        canvas->SetPixel(x, y, color);
            }
        },
        [&] { DrawSegment(canvas1, canvas2); });
    return 1;
}

std::int16_t TMapSystem::ReplayMapEPS(TEPSFile& eps, Canvas&) {
    if (!DrawingSaver)
        return 1;
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    WalkMapRecords(
        *this, [&](TColor c) { eps.SetColor(c); },
        [&] {
            if (a1.Value && a2.Value && a1.Min < *a1.Value && *a1.Value < a1.Max && a2.Min < *a2.Value &&
                *a2.Value < a2.Max) {
                long double x = 0, y = 0;
                // The position stays fractional here, where the canvas rounds it to a pixel, so
                // the EPS dots keep the finer placement.
                GetScreenPointF(x, y);
                eps.Dot(static_cast<float>(x), static_cast<float>(y));
            }
        },
        [&] { DrawSegmentEPS(eps); });
    return 1;
}

std::int16_t TMapSystem::DeleteLastMap() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    const std::int32_t last = DrawingSaver->Count() - 1;
    // Read before DeleteLast, while the record's memory is still there. A record too short to hold
    // a kind gives '\0'.
    const char kind =
        DrawingSaver->StreamSize(last) >= 5 ? static_cast<char>(DrawingSaver->StreamMemory(last)[4]) : '\0';
    DrawingSaver->DeleteLast();
    // Removing a 'C' record leaves the flag alone, as the record before it may still be continued.
    // In Undo the flag stays set if the store is now empty, and RestoreLastDrawingState clears it
    // otherwise.
    if (kind == 'S')
        StartNewSeparatrix = true;
    return 1;
}

} // namespace tv
