#include "core/ForcedSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "core/DrawingLoop.h"
#include "core/EPSFile.h"
#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/OrbitPoints.h"
#include "core/ProgressGauge.h"
#include "core/Separatrix.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

namespace {

constexpr long double TwoPi = 6.283185307179586476925286766559005768L;

TSaver& Store() {
    if (!DrawingSaver)
        throw Exception("The drawing store does not exist");
    return *DrawingSaver;
}

// x and y of a plane point (or the four values of a segment) as one write.
void WriteValues(TSaver& saver, std::initializer_list<long double> values) {
    unsigned char bytes[4 * ExtendedSize];
    std::size_t at = 0;
    for (long double v : values) {
        PutExtended(v, bytes + at);
        at += ExtendedSize;
    }
    saver.Write(bytes, static_cast<std::int32_t>(at));
}

// The magnitude of a count typed into the counting dialog; the most negative integer has none.
std::int32_t CountMagnitude(const TCountValue& value) {
    const std::int32_t v = std::get<std::int32_t>(value);
    if (v == std::numeric_limits<std::int32_t>::min())
        throw ERangeError();
    return v < 0 ? -v : v;
}

bool CountOutOfRange(const TCountValue& value) {
    return std::get<std::int32_t>(value) == std::numeric_limits<std::int32_t>::min();
}

} // namespace

// ---- Construction and the frequency ----

TDiffEq3_2System::TDiffEq3_2System() {
    FrequencyByParam = true;
}

void TDiffEq3_2System::CreateUser() {
    TDiffEqSystem::CreateUser();
    TypeName = "Diff. eq. with 3/2 deg. of freedom";
    SetFrequencyValue(1.0L);
}

void TDiffEq3_2System::SetFrequencyValue(long double w) {
    FrequencyByParam = false;
    FrequencyValue = w;
    FrequencyParam = 0;
    Frequency = &FrequencyValue;
}

void TDiffEq3_2System::SetFrequencyParam(std::int32_t k) {
    if (k < 1 || k > MaxParams)
        throw ERangeError();
    FrequencyByParam = true;
    FrequencyParam = k;
    Frequency = &Params[static_cast<std::size_t>(k)];
}

long double TDiffEq3_2System::GetFrequency() const {
    if (!Frequency)
        throw Exception("The forcing frequency of " + Name + " is not set");
    return *Frequency;
}

std::string TDiffEq3_2System::FrequencyText() const {
    if (FrequencyByParam)
        return "P" + std::to_string(FrequencyParam);
    return FloatToStr(Frequency ? *Frequency : FrequencyValue);
}

TUserFamily TDiffEq3_2System::Family() const {
    return TUserFamily::ForcedODE;
}

std::int16_t TDiffEq3_2System::SetPoincareDefaults() {
    return 1;
}

// ---- The stroboscopic map ----

std::int16_t TDiffEq3_2System::PoincareStep() {
    const std::int32_t n = Dimension;
    if (n < 1 || n > MaxDimension)
        throw ERangeError();
    TIntegrateMethod& method = BindMethod();
    const long double omega = GetFrequency();
    FpGuard guard;
    // Without a forcing there is no period: 2π/0 must fail as a division by zero, not run forever.
    if (omega == 0)
        throw EZeroDivide();
    const long double period = std::fabs(TwoPi / omega);
    if (std::isnan(period))
        throw EInvalidOp();
    if (std::isinf(period))
        throw EOverflow();
    // The period is integrated on a copy, so that X and T hold a point of the map whenever the step ends
    // early (stop, fault) and whatever a repaint during the step does with them.
    std::array<long double, MaxDimension> x{};
    std::copy_n(&X[1], n, x.begin());
    long double t = 0;
    long double h = TimeStep;
    long double elapsed = 0;
    TDrawingLoop loop;
    while (elapsed < period) {
        const long double rest = period - elapsed;
        if (rest < std::fabs(h))
            h = h < 0 ? -rest : rest;
        IntegrationStep(method, guard, h, t, x.data());
        elapsed += std::fabs(h);
        // A small step makes a long period: Esc must reach it between any two steps.
        loop.InnerStep();
    }
    std::copy_n(x.begin(), n, &X[1]);
    T = t;
    return 1;
}

std::int16_t TDiffEq3_2System::DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) {
    if (Dimension < 2 || Dimension > MaxDimension)
        throw ERangeError();
    TSaver& saver = Store();
    const bool separatrices = SeparatrixMode();
    bool fresh = StartNewSeparatrix;
    if (separatrices && !fresh) {
        // A continuation takes its points from the end of the last record, which must then be a whole
        // separatrix; after points, a cut-short separatrix or nothing, a new separatrix starts here.
        std::int32_t d = 0, m = 0;
        if (!CompleteSeparatrixRecord(saver, saver.Count() - 1, d, m))
            fresh = true;
    }
    if (separatrices && fresh && !SeparatrixCountsFit(Division, SubHarmonic))
        throw ERangeError();

    T = 0;
    BindMethod();
    const TColor color = GraphSettings.DrawColor;
    SetPens(canvas1, canvas2, color);
    GraphSettings.RepaintedWhileDrawing = false;
    saver.AddStream(0);
    WriteInt32(saver, color);
    WriteExtended(saver, TimeStep);
    // The start point of an orbit is a pixel of its own. A separatrix paints its start as the first pixel
    // of its first segment (a continuation does not start at the current point at all), exactly as the
    // replay does, so that a repaint or an Undo shows the picture as it was drawn.
    if (!separatrices)
        SetPointPixel(canvas1, canvas2, color);
    XPrev = X;
    TPrev = T;
    FpGuard guard;
    return separatrices ? DrawSeparatrices(canvas1, canvas2, guard, fresh)
                        : DrawPoints(canvas1, canvas2, guard, color);
}

std::int16_t TDiffEq3_2System::DrawPoints(Canvas* canvas1, Canvas* canvas2, FpGuard&, TColor color) {
    TSaver& saver = *DrawingSaver;
    const std::int32_t record = saver.CurrentIndex();
    const std::int32_t n = Dimension;
    const std::int32_t c = std::clamp<std::int32_t>(MapComponents(), 1, n);
    const auto writePoint = [&] {
        for (std::int32_t j = 1; j <= c; ++j)
            WriteExtended(saver, X[static_cast<std::size_t>(j)]);
    };
    WriteByte(saver, PoincareKinds::Points);
    writePoint();
    TDrawingLoop loop;
    const auto body = [&] {
        OrbitPoints(
            *this, saver, record, c, Iterations, loop,
            [this] {
                if (PoincareStep() == 0)
                    throw EPrecisionError(SPrecisionError);
                WrapPoint();
            },
            [&] { SetPointPixel(canvas1, canvas2, color); },
            [&] {
                std::copy_n(&X[1], n, &XPrev[1]);
                TPrev = T;
            });
    };
    return EndDrawingOnFault(body, [this] { BackToPreviousPoint(); });
}

std::int16_t TDiffEq3_2System::DrawSeparatrices(Canvas* canvas1, Canvas* canvas2, FpGuard&, bool fresh) {
    TSaver& saver = *DrawingSaver;
    std::int32_t d = Division;
    std::int32_t m = SubHarmonic;
    TSeparatrixState state{SeparatrixX, SeparatrixY, {}, {}};
    // One step is one forcing period; it has its own guard, and the wraps raise nothing.
    TSeparatrixSteps steps{[this] {
                               if (PoincareStep() == 0)
                                   throw EPrecisionError(SPrecisionError);
                           },
                           [] {}, [this](Canvas* c1, Canvas* c2) { DrawSegment(c1, c2); }};

    if (fresh) {
        WriteByte(saver, PoincareKinds::Separatrix);
        WriteInt32(saver, d);
        WriteInt32(saver, m);
        WriteValues(saver, {X[1], X[2]});
        StartNewSeparatrix = false;
        try {
            // Each period looks at the pump and at Esc itself.
            SeparatrixImages(*this, m, state, steps, [] {});
        } catch (...) {
            // Nothing of P^m(P0) was drawn: the state stays at the start point.
            X = XPrev;
            T = TPrev;
            throw;
        }
        DivideInitialSegment(*this, saver, d, state, steps, canvas1, canvas2);
    } else {
        const std::int32_t previous = saver.Count() - 2;
        BeginSeparatrixContinuation(saver, previous);
        d = Division;
        m = SubHarmonic;
        ReadSeparatrixEnd(saver, previous, d, m, state);
    }

    TDrawingLoop loop(canvas1, canvas2, GraphSettings.DrawColor);
    const auto body = [&] {
        SeparatrixPasses(
            *this, saver, d, m, SeparIterations, state, steps, loop, [this] { T = 0; }, canvas1, canvas2);
    };
    return EndDrawingOnFault(body, [this] { BackToPreviousPoint(); });
}

// ---- Replay ----

namespace {

// Walks the records of the draw type "Map": a colour per record, then the segments of separatrix
// records and the points of point records, each only when complete. Other kinds are passed over.
template <class Color, class Segment, class Point>
void WalkPoincareRecords(const TSaver& saver, TSystem& system, std::int32_t components, Color onColor,
                         Segment onSegment, Point onPoint) {
    for (std::int32_t index = 0; index < saver.Count(); ++index) {
        TRecordReader reader(saver, index);
        std::int32_t color = 0;
        std::uint8_t kind = 0;
        if (!reader.Int32(color))
            continue;
        onColor(color);
        if (!reader.Skip(ExtendedSize) || !reader.Byte(kind))
            continue;
        if (kind == PoincareKinds::Separatrix || kind == PoincareKinds::Continuation) {
            // The start point and its image open an 'S' record as its first segment.
            if (!reader.Skip(8))
                continue;
            while (reader.Remaining() >= SegmentSize) {
                reader.Extended(system.XPrev[1]);
                reader.Extended(system.XPrev[2]);
                reader.Extended(system.X[1]);
                reader.Extended(system.X[2]);
                onSegment();
            }
        } else if (kind == PoincareKinds::Points) {
            while (reader.Remaining() >= static_cast<std::size_t>(ExtendedSize * components)) {
                for (std::int32_t j = 1; j <= components; ++j)
                    reader.Extended(system.X[static_cast<std::size_t>(j)]);
                onPoint(color);
            }
        }
    }
}

} // namespace

std::int16_t TDiffEq3_2System::RedrawPoincare(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 1;
    // The replay must leave the state alone: a repaint may come after the user chose a new start point.
    TStateKeeper keep(*this, T);
    WalkPoincareRecords(
        *DrawingSaver, *this, MapComponents(), [&](TColor color) { SetPens(canvas1, canvas2, color); },
        [&] { DrawSegment(canvas1, canvas2); },
        [&](TColor color) { SetPointPixel(canvas1, canvas2, color); });
    return 1;
}

std::int16_t TDiffEq3_2System::ReplayPoincareEPS(TEPSFile& eps) {
    if (!DrawingSaver)
        return 1;
    TStateKeeper keep(*this, T);
    WalkPoincareRecords(
        *DrawingSaver, *this, MapComponents(), [&](TColor color) { eps.SetColor(color); },
        [&] { DrawSegmentEPS(eps); },
        [&](TColor) {
            if (!PlottedPointInside())
                return;
            long double x = 0, y = 0;
            GetScreenPointF(x, y);
            eps.Dot(static_cast<float>(x), static_cast<float>(y));
        });
    return 1;
}

std::int16_t TDiffEq3_2System::RestoreLastDrawingState() {
    TDiffEqPoincMapSystem::RestoreLastDrawingState();
    const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(MapComponents(), 1, MaxDimension));
    if (DrawType != DrawTypes::Map || !DrawingSaver || DrawingSaver->Count() == 0 || c == 2)
        return 1;
    const TSaver& saver = *DrawingSaver;
    const std::int32_t index = saver.Count() - 1;
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    // The branch took the last two values; a point of more coordinates is taken whole.
    if (RecordKind(saver, index) == PoincareKinds::Points && size >= PoincareHeaderSize + ExtendedSize * c)
        for (std::size_t j = 1; j <= c; ++j)
            X[j] = RecordExtended(saver, index, size - ExtendedSize * (c + 1 - j));
    return 1;
}

std::int16_t TDiffEq3_2System::DeleteLastPoincare() {
    return DeleteLastSectionRecord();
}

// ---- Counting options ----

std::int16_t TDiffEq3_2System::EditCountParams() {
    if (DrawType == DrawTypes::Traject)
        return TDiffEqSystem::EditCountParams();
    if (DrawType != DrawTypes::Map)
        return 1;
    TIntegrateMethod* method = Method;
    long double error = IntegrFault;
    if (SeparatrixMode()) {
        std::vector<TCountValue> values{TimeStep, Division, SeparIterations, SubHarmonic};
        // A step of 0 never ends a period; a separatrix needs at least one point and one map step.
        const auto refused = [](const std::vector<TCountValue>& v) {
            return std::get<long double>(v[0]) == 0 || std::get<std::int32_t>(v[1]) == 0 ||
                   std::get<std::int32_t>(v[3]) == 0 || CountOutOfRange(v[1]) || CountOutOfRange(v[2]) ||
                   CountOutOfRange(v[3]);
        };
        if (!RunCountDialog(
                {SInitialTimeStep, SPartitionSubintervals, SIntervalIterations, SSubharmonicOrder}, values,
                method, error, refused))
            return 1;
        TimeStep = std::get<long double>(values[0]);
        Division = CountMagnitude(values[1]);
        SeparIterations = CountMagnitude(values[2]);
        SubHarmonic = CountMagnitude(values[3]);
    } else {
        std::vector<TCountValue> values{Iterations, TimeStep};
        const auto refused = [](const std::vector<TCountValue>& v) {
            return std::get<long double>(v[1]) == 0 || CountOutOfRange(v[0]);
        };
        if (!RunCountDialog({SNumberOfDots, SInitialTimeStep}, values, method, error, refused))
            return 1;
        Iterations = CountMagnitude(values[0]);
        TimeStep = std::get<long double>(values[1]);
    }
    IntegrFault = std::fabs(error);
    Method = method;
    SyncReverseTimeChecks();
    return 1;
}

// ---- Slides ----

std::int16_t TDiffEq3_2System::SavePoincareSlide(const std::string& fileName, bool fullData) {
    return SaveSlideFile(fileName, fullData, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        if (!SlideFile)
            throw Exception("No slide is being written");
        TSlideWriter& out = *SlideFile;
        out.WriteLine("[Drawing]");
        const TSaver& saver = Store();
        const auto c = static_cast<std::size_t>(std::clamp<std::int32_t>(MapComponents(), 1, MaxDimension));
        // Lines are numbered without gaps: the reader stops at the first missing number.
        std::int32_t line = 0;
        for (std::int32_t index = 0; index < saver.Count(); ++index) {
            const auto size = static_cast<std::size_t>(saver.StreamSize(index));
            const std::uint8_t kind = RecordKind(saver, index);
            if (kind == 0)
                continue;
            const std::int32_t color = RecordInt32(saver, index, 0);
            const long double step = RecordExtended(saver, index, PoincareStepOffset);
            const long double bytes = static_cast<long double>(size);
            if (kind == PoincareKinds::Separatrix && size >= SeparatrixSegmentsOffsetS - PlanePointSize) {
                const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
                const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
                const std::int64_t iterations = Round((((bytes - 23) / 10 / 2 - 2) / m / d) / 2);
                out.WriteLine(Format("D%d=%d,%g,%s,%d,%d,%d,%g,%g", ++line, color, step, "S", d, iterations,
                                     m, RecordExtended(saver, index, 23), RecordExtended(saver, index, 33)));
            } else if (kind == PoincareKinds::Continuation && size >= SeparatrixSegmentsOffsetC) {
                const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
                const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
                const std::int64_t iterations = Round(((bytes - 23) / 10 / 2 / m / d) / 2);
                out.WriteLine(Format("D%d=%d,%g,%s,%d,%d,%d", ++line, color, step, "C", d, iterations, m));
            } else if (kind == PoincareKinds::Points && size >= PoincareHeaderSize + ExtendedSize * c) {
                // The start point is no point of the map.
                const std::size_t points = (size - PoincareHeaderSize) / (ExtendedSize * c) - 1;
                std::string text =
                    Format("D%d=%d,%g,%s,%d", ++line, color, step, "P", static_cast<std::int64_t>(points));
                for (std::size_t j = 0; j < c; ++j)
                    text +=
                        Format(",%g", RecordExtended(saver, index, PoincareHeaderSize + ExtendedSize * j));
                out.WriteLine(text);
            }
        }
    });
}

void TDiffEq3_2System::ApplyExtraDrawingLine(char, TSlideFields&) {}

std::int16_t TDiffEq3_2System::LoadPoincareSlide(const std::string& fileName, Canvas* canvas1,
                                                 Canvas* canvas2) {
    if (LoadMapSlideData(fileName, canvas1, canvas2))
        return 1;
    char previousKind = 'P'; // a continuation needs a separatrix line before it
    ReplayDrawingLines(
        ReadDrawingLines(fileName),
        [&](const std::string& line) {
            TSlideFields fields(line);
            const char kind = ReadMapLineHead(fields);
            const char before = previousKind;
            previousKind = kind;
            if (kind == 'C') {
                std::int32_t d = 0, m = 0;
                const TSaver& store = Store();
                if (before == 'P' || !CompleteSeparatrixRecord(store, store.Count() - 1, d, m))
                    return false;
            }
            ApplyExtraDrawingLine(kind, fields);
            if (kind == 'S') {
                SetSeparatrixChecks(true);
                ReadSeparatrixCounts(fields, false);
                X[1] = StrToFloat(fields.Next());
                X[2] = StrToFloat(fields.Last());
                StartNewSeparatrix = true;
            } else if (kind == 'C') {
                ReadSeparatrixCounts(fields, true);
            } else if (kind == 'P') {
                SetSeparatrixChecks(false);
                Iterations = StrToInt(fields.Next());
                const std::int32_t c = std::clamp<std::int32_t>(MapComponents(), 1, MaxDimension);
                for (std::int32_t j = 1; j <= c; ++j)
                    X[static_cast<std::size_t>(j)] = StrToFloat(j < c ? fields.Next() : fields.Last());
                StartNewSeparatrix = true;
            }
            return true;
        },
        [&] {
            Draw(canvas1, canvas2);
            return true;
        });
    return 1;
}

} // namespace tv
