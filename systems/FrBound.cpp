/*
 * Adds basin pictures to two kinds of system, a map and a set of differential equations drawn as a
 * Poincare map. Each system hands its graph a callable that advances its point, and while one of
 * the graph's checks is on, drawing goes through DrawBasinPicture instead of the base class.
 * Drawings are kept as records in DrawingSaver; the marker 'B' tells restoring, slide checks and
 * slide text which ones are basins, and other records go to the code for orbits and separatrices.
 * The record layout and the text lines share one order: colour, then the time step for the
 * equations, then the kind.
 */
#include "systems/FrBound.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <variant>

#include "core/FormulaProgram.h"
#include "core/GraphSettings.h"
#include "core/MenuItem.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

namespace {

// Sets a flag for the life of the object.
class TFlagSetter {
public:
    // Remembers the earlier value, so a nested setter gives back true rather than false. The
    // destructor also runs when an exception, such as a stopped drawing, leaves the scope.
    explicit TFlagSetter(bool& flag) : Flag_(flag), Old_(flag) { Flag_ = true; }
    ~TFlagSetter() { Flag_ = Old_; }
    TFlagSetter(const TFlagSetter&) = delete;
    TFlagSetter& operator=(const TFlagSetter&) = delete;

private:
    bool& Flag_;
    bool Old_;
};

// A count typed into the counting dialog: the truncated magnitude, held within the 32-bit range.
std::int32_t CountOf(long double typed) {
    const long double v = std::trunc(std::fabs(typed));
    // Written as a negated comparison so that not a number, which fails every ordering test, takes
    // this branch along with infinity and large values. Thus -12.7 gives 12 and 3e9 gives
    // 2147483647, and the cast below never sees a value it can't hold.
    if (!(v < static_cast<long double>(std::numeric_limits<std::int32_t>::max())))
        return std::numeric_limits<std::int32_t>::max();
    return static_cast<std::int32_t>(v);
}

// The magnitude of a count held as a 32-bit integer; a value holding the other alternative makes
// std::get throw.
std::int32_t CountMagnitude(const TCountValue& value) {
    const std::int32_t v = std::get<std::int32_t>(value);
    // The smallest 32-bit integer, -2147483648, has no positive counterpart, so negating it would
    // overflow.
    if (v == std::numeric_limits<std::int32_t>::min())
        throw ERangeError();
    return v < 0 ? -v : v;
}

// The rows of the basin settings in the counting dialog, and their values.
void BasinRows(const TBasinBoundaryGraph& g, bool all, std::vector<std::string>& names,
               std::vector<TCountValue>& values) {
    // Names and values are appended in the same order and pair up by position. Both
    // EditCountParams methods read the answers back by these positions, so a row added or moved
    // here must be moved there too.
    names.insert(names.end(), {SNumberOfSteps, SCircleRadius});
    values.insert(values.end(), {g.StepsForBoundaryCalc, g.EscapeRadius});
    if (!all)
        return;
    // These four rows exist only for the uncertainty calculation; a caller that passed false must
    // not read answers for them.
    names.insert(names.end(), {SInitCondError, SNumOfInitCond, SErrorDecrFactor, SNumOfDecreases});
    values.insert(values.end(), {g.InitCondError, g.NumOfInitCond, g.ErrorDecrFactor, g.NumOfDecreases});
}

} // namespace

// =========================================================================================================
// TFrBoundMapSystem

TFrBoundMapSystem::TFrBoundMapSystem() {
    MakeGraph([this] { return MapStep(); });
}

TFrBoundMapSystem::~TFrBoundMapSystem() = default;

// ---- The graph's events ----

std::int16_t TFrBoundMapSystem::MapStep() {
    // A component the map leaves alone keeps its value. The values go value by value: a byte copy of
    // values just stored by the x87 unit stalls the processor longer than the map takes, so the compiler
    // must not turn these loops into one.
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, TSystem::MaxDimension);
    // Only the first n components are filled; the rest stay uninitialised, which is why the copy
    // back also stops at n. X counts its components from 1 and y from 0, hence the shift by one.
    std::array<long double, TSystem::MaxDimension> y;
    for (std::int32_t i = 0; i < n; ++i) {
        y[static_cast<std::size_t>(i)] = X[static_cast<std::size_t>(i) + 1];
        FpKeepOne(y[static_cast<std::size_t>(i)]);
    }
    // The map reads the old point from X and writes to y, so no component sees another's new
    // value. With a map that swaps two components, (1, 2) becomes (2, 1); written straight into X
    // it would become (2, 2).
    ApplyMap(std::span<const long double, MaxDimension>(X.data() + 1, TSystem::MaxDimension), y);
    for (std::int32_t i = 0; i < n; ++i) {
        X[static_cast<std::size_t>(i) + 1] = y[static_cast<std::size_t>(i)];
        FpKeepOne(X[static_cast<std::size_t>(i) + 1]);
    }
    return 1;
}

void TFrBoundMapSystem::WriteBasinMarker() {
    // The marker follows the 4-byte colour directly, so it is byte 4 of the record, where
    // CheckSlideRecord and BasinDrawingLineOf look for it.
    WriteByte(*DrawingSaver, 'B');
}

// Reads from the current position of the record, so the colour must have been read first.
char TFrBoundMapSystem::ReadBasinMarker(std::int32_t index) {
    std::uint8_t kind = 0;
    ReadByte(*DrawingSaver, index, kind);
    return static_cast<char>(kind);
}

void TFrBoundMapSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                 std::span<long double, MaxDimension> y) {
    // Only a user formula has the quiet route, and only while Draw holds the flag; other steps go
    // through the base class.
    if (IsUser && QuietFormula_)
        EvaluateQuietly(x, y);
    else
        TMapSystem::ApplyMap(x, y);
}

void TFrBoundMapSystem::EvaluateQuietly(std::span<const long double, MaxDimension> x,
                                        std::span<long double, MaxDimension> y) {
    // Must come first, since the next line dereferences Program. Params counts from 1, so the span
    // starts one element in.
    PrepareFormula(0);
    Program->evaluate(0, x, std::span<const long double>(Params.data() + 1, MaxParams), y);
}

// ---- Drawing ----

std::int16_t TFrBoundMapSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    const bool uncertainty = Graph->UncertaintyChecked();
    if (!uncertainty && !Graph->BasinsChecked())
        return DrawMap(canvas1, canvas2);
    // Lives until Draw returns, so it covers both the computation and the orbits redrawn over it.
    const TFlagSetter quiet(QuietFormula_);
    return DrawBasinPicture(canvas1, canvas2, [&] {
        // The orbits and separatrices over the picture; the reference point stays the current point.
        const auto point = X;
        // The base class version is named on purpose: this class's RedrawMap would paint the last
        // basin again as well.
        TMapSystem::RedrawMap(canvas1, canvas2);
        X = point;
    });
}

std::int16_t TFrBoundMapSystem::RedrawMap(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 1;
    // The basin goes first because it fills an area; painted after the orbits and separatrices it
    // would cover them.
    RedrawLastBasin(canvas1, canvas2);
    return TMapSystem::RedrawMap(canvas1, canvas2);
}

std::int16_t TFrBoundMapSystem::RestoreLastDrawingState() {
    if (!DrawingSaver || DrawingSaver->Count() == 0 || DrawType != DrawTypes::Map)
        return TMapSystem::RestoreLastDrawingState();
    const std::int32_t last = DrawingSaver->Count() - 1;
    DrawingSaver->Seek(last, 0, 0);
    std::int32_t colour = 0;
    // The order of the two reads matters: reading the colour moves the position on to the marker,
    // and RestoreBasinState carries on behind it. If the colour can't be read, the marker isn't
    // tried.
    if (ReadInt32(*DrawingSaver, last, colour) && ReadBasinMarker(last) == 'B') {
        GraphSettings.DrawColor = colour;
        RestoreBasinState(last);
        return 1;
    }
    TMapSystem::RestoreLastDrawingState();
    // The last drawing was no basin, so the checks go off and the next Draw makes an ordinary map.
    Graph->SetBasinChecks(false);
    return 1;
}

bool TFrBoundMapSystem::CheckSlideRecord(std::int32_t index) const {
    if (!TSystem::CheckSlideRecord(index))
        return false;
    // The size is tested before byte 4 is touched: 4 bytes of colour and 1 of marker make 5. A
    // shorter record can't be a basin and is judged by the base class.
    if (DrawingSaver->StreamSize(index) >= 5 && DrawingSaver->StreamMemory(index)[4] == 'B')
        return Graph->BasinRecordSound(index);
    return TMapSystem::CheckSlideRecord(index);
}

// ---- Counting options ----

std::int16_t TFrBoundMapSystem::EditCountParams() {
    if (DrawType != DrawTypes::Map || SeparatrixChecked() || !Graph->BasinsChecked())
        return TMapSystem::EditCountParams();
    TBasinBoundaryGraph& g = *Graph;
    const bool all = g.UncertaintyChecked();
    std::vector<std::string> names;
    std::vector<TCountValue> values;
    BasinRows(g, all, names, values);
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    // A cancelled dialog leaves here before any setting is changed.
    if (!form.Execute(false, names, {}, {}, error, values))
        return 1;
    // The answers are read from index 1 in the order of BasinRows. Signs are dropped, so a typed
    // -500 steps becomes 500.
    g.StepsForBoundaryCalc = CountOf(form.Values[1]);
    g.EscapeRadius = std::fabs(form.Values[2]);
    if (all) {
        g.InitCondError = std::fabs(form.Values[3]);
        g.NumOfInitCond = CountOf(form.Values[4]);
        g.ErrorDecrFactor = std::fabs(form.Values[5]);
        g.NumOfDecreases = CountOf(form.Values[6]);
    }
    return 1;
}

// ---- Slides ----

std::string TFrBoundMapSystem::BasinDrawingLineOf(std::int32_t index) {
    if (DrawingSaver->StreamSize(index) < 5 || DrawingSaver->StreamMemory(index)[4] != 'B')
        return DrawingLineOf(index);
    TBasinBoundaryGraph::TBasinHeader h;
    // A basin record whose header can't be read gives an empty text.
    if (!Graph->ReadBasinHeader(index, h))
        return {};
    // ApplyDrawingLine takes the fields in this order, for instance 255,B,1000,10,0.5,-0.25 for
    // colour, kind, steps, radius and reference point.
    return Format("%d,%s,%d,%g,%g,%g", h.Colour, "B", h.Steps, h.Radius, h.Reference[1], h.Reference[2]);
}

std::int16_t TFrBoundMapSystem::SaveSlide(const std::string& fileName, bool fullData) {
    return SaveSlideWithLines(fileName, fullData,
                              [this](std::int32_t index) { return BasinDrawingLineOf(index); });
}

bool TFrBoundMapSystem::ApplyDrawingLine(const std::string& value, char previousKind) {
    const char kind = DrawingLineKind(value);
    if (kind == 'B') {
        TSlideFields fields(value);
        // The fields are consumed from left to right; with colour and kind taken, ApplyBasinLine
        // starts at the number of steps.
        GraphSettings.DrawColor = StrToInt(fields.Next());
        fields.Next(); // the kind
        Graph->ApplyBasinLine(fields);
        return true;
    }
    // An orbit or separatrix line ends basin mode before the base class applies it; lines of other
    // kinds leave the checks alone.
    if (kind == 'S' || kind == 'P')
        Graph->SetBasinChecks(false);
    return TMapSystem::ApplyDrawingLine(value, previousKind);
}

// =========================================================================================================
// TDiffEq3_2FrBoundSystem

TDiffEq3_2FrBoundSystem::TDiffEq3_2FrBoundSystem() {
    MakeGraph([this] { return PoincareStep(); });
}

TDiffEq3_2FrBoundSystem::~TDiffEq3_2FrBoundSystem() = default;

void TDiffEq3_2FrBoundSystem::WriteBasinMarker() {
    // The step stands between colour and marker, so the header is 4 + 10 + 1 = 15 bytes and the
    // marker is byte 14, not byte 4 as for a map.
    WriteExtended(*DrawingSaver, TimeStep);
    WriteByte(*DrawingSaver, 'B');
}

char TDiffEq3_2FrBoundSystem::ReadBasinMarker(std::int32_t index) {
    // The step is read only to get past it to the marker; TimeStep isn't touched here.
    long double step = 0;
    ReadExtended(*DrawingSaver, index, step);
    std::uint8_t kind = 0;
    ReadByte(*DrawingSaver, index, kind);
    return static_cast<char>(kind);
}

// ---- Drawing ----

std::int16_t TDiffEq3_2FrBoundSystem::DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) {
    const bool uncertainty = Graph->UncertaintyChecked();
    if (!uncertainty && !Graph->BasinsChecked())
        return TDiffEq3_2System::DrawPoincareMap(canvas1, canvas2);
    // The picture advances through PoincareStep, so the time and the integration method must be
    // set before it starts. The time is put back to 0 afterwards because integrating moves it.
    T = 0;
    BindMethod();
    DrawBasinPicture(canvas1, canvas2, [&] { TDiffEq3_2System::RedrawPoincare(canvas1, canvas2); });
    T = 0;
    return 1;
}

std::int16_t TDiffEq3_2FrBoundSystem::RedrawPoincare(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        return 1;
    RedrawLastBasin(canvas1, canvas2);
    return TDiffEq3_2System::RedrawPoincare(canvas1, canvas2);
}

std::int16_t TDiffEq3_2FrBoundSystem::RestoreLastDrawingState() {
    if (!DrawingSaver || DrawingSaver->Count() == 0 || DrawType != DrawTypes::Map)
        return TDiffEq3_2System::RestoreLastDrawingState();
    const TSaver& saver = *DrawingSaver;
    const std::int32_t last = saver.Count() - 1;
    if (RecordKind(saver, last) != PoincareKinds::Basin) {
        TDiffEq3_2System::RestoreLastDrawingState();
        Graph->SetBasinChecks(false);
        return 1;
    }
    GraphSettings.DrawColor = RecordInt32(saver, last, 0);
    // A record from damaged slide data may hold a step of 0, with which no period ever ends.
    const long double step = RecordExtended(saver, last, PoincareStepOffset);
    // An unusable step leaves the current TimeStep in force. A negative step is accepted.
    if (step != 0 && std::isfinite(step))
        TimeStep = step;
    SyncReverseTimeChecks();
    RestoreBasinState(last);
    return 1;
}

bool TDiffEq3_2FrBoundSystem::CheckSlideRecord(std::int32_t index) const {
    // The kind is read only once the general check has passed. A step of 0 is let through, since
    // RestoreLastDrawingState ignores it, while an infinite one or not a number is refused.
    if (DrawType == DrawTypes::Map && TSystem::CheckSlideRecord(index) &&
        RecordKind(*DrawingSaver, index) == PoincareKinds::Basin)
        return std::isfinite(RecordExtended(*DrawingSaver, index, PoincareStepOffset)) &&
               Graph->BasinRecordSound(index);
    return TDiffEq3_2System::CheckSlideRecord(index);
}

// ---- Dialogs ----

std::int16_t TDiffEq3_2FrBoundSystem::EditCountParams() {
    if (DrawType != DrawTypes::Map || SeparatrixMode() || !Graph->BasinsChecked())
        return TDiffEq3_2System::EditCountParams();
    TBasinBoundaryGraph& g = *Graph;
    const bool all = g.UncertaintyChecked();
    // The time step takes index 0, so the basin rows begin at index 1.
    std::vector<std::string> names{SInitialTimeStep};
    std::vector<TCountValue> values{TimeStep};
    BasinRows(g, all, names, values);
    // The dialog works on copies of the method and the error, so cancelling leaves the system as
    // it was.
    TIntegrateMethod* method = Method;
    long double error = IntegrFault;
    // A step of 0 never ends a period.
    const auto refused = [](const std::vector<TCountValue>& v) {
        if (std::get<long double>(v[0]) == 0)
            return true;
        // Refused here because CountMagnitude would throw on this value, and by then TimeStep
        // would already have been replaced.
        return std::any_of(v.begin(), v.end(), [](const TCountValue& value) {
            return std::holds_alternative<std::int32_t>(value) &&
                   std::get<std::int32_t>(value) == std::numeric_limits<std::int32_t>::min();
        });
    };
    if (!RunCountDialog(names, values, method, error, refused))
        return 1;
    // The step keeps its sign, unlike the magnitudes below.
    TimeStep = std::get<long double>(values[0]);
    g.StepsForBoundaryCalc = CountMagnitude(values[1]);
    g.EscapeRadius = std::fabs(std::get<long double>(values[2]));
    if (all) {
        g.InitCondError = std::fabs(std::get<long double>(values[3]));
        g.NumOfInitCond = CountMagnitude(values[4]);
        g.ErrorDecrFactor = std::fabs(std::get<long double>(values[5]));
        g.NumOfDecreases = CountMagnitude(values[6]);
    }
    IntegrFault = std::fabs(error);
    Method = method;
    SyncReverseTimeChecks();
    return 1;
}

std::int16_t TDiffEq3_2FrBoundSystem::EditGraphParams() {
    const std::int16_t result = TDiffEq3_2System::EditGraphParams();
    // Runs after the base dialog, so the menu reflects the settings that dialog left.
    Graph->UpdateMenuVisibility();
    return result;
}

// ---- Slides ----

std::string TDiffEq3_2FrBoundSystem::PoincareDrawingLineOf(std::int32_t index) {
    const TSaver& saver = *DrawingSaver;
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    const std::uint8_t kind = RecordKind(saver, index);
    if (kind == 0)
        return {};
    const std::int32_t colour = RecordInt32(saver, index, 0);
    const long double step = RecordExtended(saver, index, PoincareStepOffset);
    const auto bytes = static_cast<long double>(size);
    // The sizes are tested before the fixed offsets are read, so a truncated record falls through
    // to the empty text at the end.
    if ((kind == PoincareKinds::Separatrix && size >= SeparatrixSegmentsOffsetS - PlanePointSize) ||
        (kind == PoincareKinds::Continuation && size >= SeparatrixSegmentsOffsetC)) {
        const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
        const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
        // Both numbers are divisors below, so zero or a negative value gives no line.
        if (d < 1 || m < 1)
            return {};
        if (kind == PoincareKinds::Separatrix) {
            // Behind 23 bytes of header come points of two 10-byte numbers; two of them precede
            // the segments, and the segments hold 2 * m * d points per iteration. With d = 10, m =
            // 1 and 40063 bytes: 40040 / 20 = 2002 points, less 2 is 2000, / 10 = 200, / 2 = 100
            // iterations.
            const std::int64_t iterations = Round((((bytes - 23) / 10 / 2 - 2) / m / d) / 2);
            return Format("%d,%g,%s,%d,%d,%d,%g,%g", colour, step, "S", d, iterations, m,
                          RecordExtended(saver, index, 23), RecordExtended(saver, index, 33));
        }
        // A continuation has no two leading points, so nothing is subtracted: 40023 bytes with d =
        // 10 and m = 1 also give 100.
        const std::int64_t iterations = Round(((bytes - 23) / 10 / 2 / m / d) / 2);
        return Format("%d,%g,%s,%d,%d,%d", colour, step, "C", d, iterations, m);
    }
    if (kind == PoincareKinds::Points && size >= PoincareHeaderSize + PlanePointSize) {
        // The first point is the start of the orbit and isn't counted; its coordinates end the
        // line instead. A record of 20035 bytes holds 20020 / 20 = 1001 points, so 1000 is
        // written.
        const std::int64_t points = Round((bytes - 15) / 10 / 2) - 1;
        return Format("%d,%g,%s,%d,%g,%g", colour, step, "P", points, RecordExtended(saver, index, 15),
                      RecordExtended(saver, index, 25));
    }
    if (kind == PoincareKinds::Basin) {
        TBasinBoundaryGraph::TBasinHeader h;
        if (Graph->ReadBasinHeader(index, h))
            return Format("%d,%g,%s,%d,%g,%g,%g", colour, step, "B", h.Steps, h.Radius, h.Reference[1],
                          h.Reference[2]);
    }
    return {};
}

std::int16_t TDiffEq3_2FrBoundSystem::SavePoincareSlide(const std::string& fileName, bool fullData) {
    return SaveSlideFile(fileName, fullData, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        // Both pointers are dereferenced below, so their absence ends the save with an error.
        if (!SlideFile || !DrawingSaver)
            throw Exception("No slide is being written");
        TSlideWriter& out = *SlideFile;
        out.WriteLine("[Drawing]");
        // Lines are numbered without gaps: the reader stops at the first missing number.
        std::int32_t line = 0;
        for (std::int32_t index = 0; index < DrawingSaver->Count(); ++index) {
            const std::string text = PoincareDrawingLineOf(index);
            // The number grows only when a line is written: of three records whose second gives no
            // text, the others become D1 and D2.
            if (!text.empty())
                out.WriteLine("D" + std::to_string(++line) + "=" + text);
        }
    });
}

std::int16_t TDiffEq3_2FrBoundSystem::LoadTrajectorySlide(const std::string& fileName, Canvas* canvas1,
                                                          Canvas* canvas2) {
    // The slide may have brought another draw type.
    Graph->UpdateMenuVisibility();
    return TDiffEq3_2System::LoadTrajectorySlide(fileName, canvas1, canvas2);
}

std::int16_t TDiffEq3_2FrBoundSystem::LoadPoincareSlide(const std::string& fileName, Canvas* canvas1,
                                                        Canvas* canvas2) {
    // Done before the base class loads and draws, as in LoadTrajectorySlide.
    Graph->UpdateMenuVisibility();
    return TDiffEq3_2System::LoadPoincareSlide(fileName, canvas1, canvas2);
}

void TDiffEq3_2FrBoundSystem::ApplyExtraDrawingLine(char kind, TSlideFields& fields) {
    if (kind == 'S' || kind == 'P')
        Graph->SetBasinChecks(false);
    // Expects colour, step and kind to be consumed already, because ApplyBasinLine starts at the
    // number of steps.
    if (kind == 'B')
        Graph->ApplyBasinLine(fields);
}

} // namespace tv
