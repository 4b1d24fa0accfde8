/*
 * Keeps Poincaré maps of differential equations as records and draws, replays, undoes, saves and
 * reloads them; trajectories go to the inherited code. One class dispatches on the draw type and
 * handles what all maps share, and a class derived from it draws sections on an energy level. Each
 * section drawing appends one record to DrawingSaver: colour, time step, a kind byte, then a body
 * that depends on the kind. Repaints, EPS output, slide lines and continuations read these records
 * instead of integrating again, so writer and readers must agree on the layout byte for byte.
 * StartNewSeparatrix and the last record together decide whether the next drawing starts afresh or
 * goes on.
 */
#include "core/PoincareSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DrawingLoop.h"
#include "core/DrawingReplay.h"
#include "core/EPSFile.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/ProgressGauge.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

// The table is cleared before its two entries are set, so nothing put there by a base constructor
// stays. A further draw type needs an entry, a larger NAvailDrawTypes and a case in each of the
// switches that dispatch on DrawType.
TDiffEqPoincMapSystem::TDiffEqPoincMapSystem() {
    AvailDrawTypes = {};
    AvailDrawTypes[0] = DrawTypes::Traject;
    AvailDrawTypes[1] = DrawTypes::Map;
    NAvailDrawTypes = 2;
    DrawType = DrawTypes::Traject;
    T = 0;
}

// ---- Dispatch on the draw type ----

std::int16_t TDiffEqPoincMapSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    // A draw type without a case does nothing and gives 0, which tells the caller that no drawing
    // was made.
    switch (DrawType) {
    case DrawTypes::Traject:
        return DrawTrajectory(canvas1, canvas2);
    case DrawTypes::Map:
        return DrawPoincareMap(canvas1, canvas2);
    default:
        return 0;
    }
}

// The axes come first, so that the stored drawings are painted over them. Nothing is integrated:
// the picture comes from the records, and an unknown draw type leaves bare axes and gives 0.
std::int16_t TDiffEqPoincMapSystem::Redraw(Canvas* canvas1, Canvas* canvas2) {
    DrawAxes(true, canvas1, canvas2);
    switch (DrawType) {
    case DrawTypes::Traject:
        RedrawTrajectories(canvas1, canvas2);
        return 1;
    case DrawTypes::Map:
        RedrawPoincare(canvas1, canvas2);
        return 1;
    default:
        return 0;
    }
}

std::int16_t TDiffEqPoincMapSystem::DrawEPS(TEPSFile& eps, Canvas& canvas) {
    DrawAxesEPS(true, eps, canvas);
    switch (DrawType) {
    case DrawTypes::Traject:
        ReplayTrajectoriesEPS(eps);
        return 1;
    case DrawTypes::Map:
        ReplayPoincareEPS(eps);
        return 1;
    default:
        return 0;
    }
}

// Removes the newest record, repaints from those that remain, then takes colour, step and mode
// from the new last one. The removal must come first, as both later steps read the store. For an
// unknown draw type nothing is removed, yet the state is still brought in line with the last
// record.
std::int16_t TDiffEqPoincMapSystem::Undo(Canvas* canvas1, Canvas* canvas2) {
    switch (DrawType) {
    case DrawTypes::Traject:
        DeleteLastTrajectory();
        break;
    case DrawTypes::Map:
        DeleteLastPoincare();
        break;
    default:
        RestoreLastDrawingState();
        return 0;
    }
    Redraw(canvas1, canvas2);
    RestoreLastDrawingState();
    return 1;
}

std::int16_t TDiffEqPoincMapSystem::SetDefaults() {
    switch (DrawType) {
    case DrawTypes::Traject:
        SetTrajectoryDefaults();
        return 1;
    case DrawTypes::Map:
        SetPoincareDefaults();
        return 1;
    default:
        return 0;
    }
}

std::int16_t TDiffEqPoincMapSystem::SaveSlide(const std::string& fileName, bool fullData) {
    switch (DrawType) {
    case DrawTypes::Traject:
        return SaveTrajectorySlide(fileName, fullData);
    case DrawTypes::Map:
        return SavePoincareSlide(fileName, fullData);
    default:
        return 0;
    }
}

std::int16_t TDiffEqPoincMapSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    std::string file;
    // A result of 0 or more ends the load here and goes back to the caller; a negative one means
    // that `file` is ready and the part that depends on the draw type follows.
    if (const std::int16_t result = BeginLoadSlide(fileName, file); result >= 0)
        return result;
    // The slide may have brought another draw type.
    ShowSeparatrixItems();
    switch (DrawType) {
    case DrawTypes::Traject:
        return LoadTrajectorySlide(file, canvas1, canvas2);
    case DrawTypes::Map:
        return LoadPoincareSlide(file, canvas1, canvas2);
    default:
        return 0;
    }
}

// The dialog may have switched the draw type, and the separatrix item is shown for maps only, so
// the items are brought up to date after it whatever its result.
std::int16_t TDiffEqPoincMapSystem::EditGraphParams() {
    const std::int16_t result = TDiffEqSystem::EditGraphParams();
    ShowSeparatrixItems();
    return result;
}

// ---- The state of the last drawing ----

std::uint8_t TDiffEqPoincMapSystem::RecordKind(const TSaver& saver, std::int32_t index) {
    // Gives 0 for an index out of range or a record shorter than its header, so callers may pass
    // Count() - 1 of an empty store, which is -1, and simply find no known kind.
    if (index < 0 || index >= saver.Count() ||
        static_cast<std::size_t>(saver.StreamSize(index)) < PoincareHeaderSize)
        return 0;
    return saver.StreamMemory(index)[PoincareKindOffset];
}

std::int16_t TDiffEqPoincMapSystem::RestoreLastDrawingState() {
    // With nothing stored there is no state to take over, and StartNewSeparatrix keeps its value.
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    if (DrawType != DrawTypes::Map) {
        TDiffEqSystem::RestoreLastDrawingState();
        StartNewSeparatrix = false;
        return 1;
    }
    const TSaver& saver = *DrawingSaver;
    const std::int32_t index = saver.Count() - 1;
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    // Each field is read only when the record is long enough to hold it, since a damaged record
    // may end anywhere; a field that is absent leaves the current setting alone.
    if (size >= 4)
        GraphSettings.DrawColor = RecordInt32(saver, index, 0);
    if (size >= PoincareStepOffset + ExtendedSize) {
        // A record from damaged slide data may hold a step of 0, with which no period ever ends.
        const long double step = RecordExtended(saver, index, PoincareStepOffset);
        if (step != 0)
            TimeStep = step;
        SyncReverseTimeChecks();
    }
    const std::uint8_t kind = RecordKind(saver, index);
    // The kind of the last record sets the menu check, so that the next drawing is of the same
    // sort as the one it would continue.
    if (kind == PoincareKinds::Separatrix || kind == PoincareKinds::Continuation) {
        SetSeparatrixChecks(true);
        if (size >= SeparatrixSegmentsOffsetC) {
            const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
            const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
            // Only settings a separatrix can be drawn with are taken over.
            if (SeparatrixCountsFit(d, m)) {
                Division = d;
                SubHarmonic = m;
            }
        }
        // A continuation reads the points from the record itself; the cells are only made for a record
        // that can be continued, whose size bounds D.
        SeparatrixX.clear();
        SeparatrixY.clear();
        std::int32_t d = 0, m = 0;
        if (CompleteSeparatrixRecord(saver, index, d, m)) {
            SeparatrixX.assign(static_cast<std::size_t>(Division), 0.0L);
            SeparatrixY.assign(static_cast<std::size_t>(Division), 0.0L);
        }
    } else {
        SetSeparatrixChecks(false);
        // The last two numbers of the record are the last point drawn. With a header of 15 bytes
        // and one point, 35 bytes in all, X[1] is read at 15 and X[2] at 25; a record without a
        // point leaves X unchanged.
        if (size >= PoincareHeaderSize + PlanePointSize) {
            X[1] = RecordExtended(saver, index, size - PlanePointSize);
            X[2] = RecordExtended(saver, index, size - ExtendedSize);
        }
    }
    // The next drawing goes on from this record instead of starting afresh.
    StartNewSeparatrix = false;
    return 1;
}

// Decides whether a record read from a slide may be used: it must hold its header and, for the
// kinds known here, finite numbers throughout. The size is tested before the fields are read.
bool TDiffEqPoincMapSystem::CheckSlideRecord(std::int32_t index) const {
    if (DrawType != DrawTypes::Map)
        return TDiffEqSystem::CheckSlideRecord(index);
    if (!TSystem::CheckSlideRecord(index))
        return false;
    const TSaver& saver = *DrawingSaver;
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    if (size < PoincareHeaderSize)
        return false;
    switch (RecordKind(saver, index)) {
    case PoincareKinds::Points:
        return std::isfinite(RecordExtended(saver, index, PoincareStepOffset)) &&
               RecordValuesFinite(saver, index, PoincareHeaderSize);
    case PoincareKinds::Separatrix:
    case PoincareKinds::Continuation:
        // The counts serve as divisors and loop bounds when the record is replayed or continued,
        // so both must be at least 1. The size test stands first because the reads after it rely
        // on it.
        return size >= SeparatrixSegmentsOffsetC &&
               RecordInt32(saver, index, SeparatrixDivisionOffset) >= 1 &&
               RecordInt32(saver, index, SeparatrixSubHarmonicOffset) >= 1 &&
               std::isfinite(RecordExtended(saver, index, PoincareStepOffset)) &&
               RecordValuesFinite(saver, index, SeparatrixSegmentsOffsetC);
    default:
        // A kind not listed is accepted; the section replay and the slide writer pass over a
        // record whose kind they do not know. A derived class with further kinds has to check
        // their numbers itself.
        return true;
    }
}

// Tells whether a separatrix record ends with a whole iteration, the condition for continuing it.
// An iteration stores D segments for each of m periods: with D = 4 and m = 2 that is 8 segments,
// so a body of 16 is complete and one of 20 is not. The two results are set only on success.
bool TDiffEqPoincMapSystem::CompleteSeparatrixRecord(const TSaver& saver, std::int32_t index,
                                                     std::int32_t& division, std::int32_t& subHarmonic) {
    const std::uint8_t kind = RecordKind(saver, index);
    if (kind != PoincareKinds::Separatrix && kind != PoincareKinds::Continuation)
        return false;
    const auto size = static_cast<std::int64_t>(saver.StreamSize(index));
    const std::int64_t start = static_cast<std::int64_t>(
        kind == PoincareKinds::Separatrix ? SeparatrixSegmentsOffsetS : SeparatrixSegmentsOffsetC);
    if (size < start)
        return false;
    const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
    const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
    if (d < 1 || m < 1)
        return false;
    const std::int64_t iteration = static_cast<std::int64_t>(SegmentSize) * d * m;
    const std::int64_t segments = size - start;
    // The first test is needed beside the remainder: an empty body would leave a remainder of 0
    // and pass as complete.
    if (segments < iteration || segments % iteration != 0)
        return false;
    division = d;
    subHarmonic = m;
    return true;
}

// ---- Menu items ----

TSpareItemTable TDiffEqPoincMapSystem::SpareItems() const {
    // The rows are static, so they outlive the call. Slot 2 is the number that SeparatrixMode,
    // SetSeparatrixChecks and SeparatricesClick use for the separatrix item; moving the item means
    // changing all of them.
    static const TSpareItem rows[] = {
        ReverseTimeItem,
        {.Slot = 2,
         .CaptionId = SeparatricesCaptionId,
         .ShownIn = OnlyIn(DrawTypes::Map),
         .Sets = Command<&TDiffEqPoincMapSystem::SeparatricesClick>},
    };
    return {rows, TSeparators::Shown};
}

bool TDiffEqPoincMapSystem::SeparatrixMode() const {
    // The check mark is itself the mode; no second flag is held that could disagree with the menu.
    return SpareChecked(2);
}

void TDiffEqPoincMapSystem::SetSeparatrixChecks(bool checked) {
    SetSpareChecks(2, checked);
}

void TDiffEqPoincMapSystem::ShowSeparatrixItems() {
    ShowSpareItems();
}

void TDiffEqPoincMapSystem::SeparatricesClick() {
    ToggleSpareChecks(2);
}

// ---- Points ----

bool TDiffEqPoincMapSystem::PlottedPointInside() const {
    // The ranges are open, so a point exactly on an edge counts as outside. The comparison is
    // written in the negative because every comparison with a NaN is false, which puts such a
    // value outside too.
    for (int i = 1; i <= 2; ++i) {
        const TAxis& axis = PlottedAxis(i);
        if (!axis.Value)
            return false;
        const long double v = *axis.Value;
        if (!(axis.Min < v && v < axis.Max))
            return false;
    }
    return true;
}

void TDiffEqPoincMapSystem::SetPointPixel(Canvas* canvas1, Canvas* canvas2, TColor color) {
    // The range test comes before the position is asked for, so a point outside the plot or a NaN
    // is never turned into a pixel. Either canvas may be null.
    if (!PlottedPointInside())
        return;
    const TPoint p = GetScreenPos();
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPixel(p.X, p.Y, color);
}

// ---- Slides ----

bool TDiffEqPoincMapSystem::LoadMapSlideData(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    // The order matters: the parameters are read first, then the scale is set, and the axes are
    // painted with that scale before any data lands on them. False means that the slide gave no
    // complete drawing data, and the caller has to rebuild the picture from the drawing lines.
    ReadCountParams(fileName);
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    if (ReadSlideData(fileName, canvas1, canvas2) != 1)
        return false;
    LoadProgressGauge->SetProgress(100);
    return true;
}

// Reads the fields every map line begins with, in the order the slide writer puts them: colour,
// step, kind. They take effect at once, so a line that fails at its step has already changed the
// colour. A missing kind gives a zero character, which matches no known kind.
char TDiffEqPoincMapSystem::ReadMapLineHead(TSlideFields& fields) {
    GraphSettings.DrawColor = StrToInt(fields.Next());
    const std::string stepText = fields.Next();
    const long double step = StrToFloat(stepText);
    if (step == 0) // no map step would ever end
        throw EConvertError("'" + stepText + "' is not a valid time step");
    // Each place here that sets TimeStep also calls SyncReverseTimeChecks, as the menu shows the
    // direction of time that goes with the step.
    TimeStep = step;
    SyncReverseTimeChecks();
    const std::string kind = fields.Next();
    return kind.empty() ? '\0' : kind[0];
}

// Reads D, the passes and m from a line. In an 'S' line the start point follows m, so m is simply
// the next field; in a 'C' line m closes the line, and orderLast takes it as such.
void TDiffEqPoincMapSystem::ReadSeparatrixCounts(TSlideFields& fields, bool orderLast) {
    const auto atLeastOne = [](const std::string& text) {
        const std::int32_t v = StrToInt(text);
        if (!SeparatrixCountFits(v))
            throw EConvertError("'" + text + "' is below 1 or beyond what memory holds");
        return v;
    };
    // Each count is taken as it is read: a line cut short keeps what came before.
    Division = atLeastOne(fields.Next());
    SeparIterations = StrToInt(fields.Next());
    const std::int32_t m = atLeastOne(orderLast ? fields.Last() : fields.Next());
    // Each count may fit alone while the two together ask for too much, so the pair is tested as
    // well. Division already has its new value when this raises.
    if (!SeparatrixCountsFit(Division, m))
        throw EConvertError("A separatrix beyond what memory holds");
    SubHarmonic = m;
}

// Writes the keys that ReadCountParams looks for; a key renamed here must be renamed there. The
// hook for extra keys runs before the empty line, so that what it writes still belongs to the
// [Count] section.
std::int16_t TDiffEqPoincMapSystem::WriteCountParams() {
    if (!SlideFile)
        throw Exception("No slide is being written");
    TSlideWriter& out = *SlideFile;
    out.WriteLine("[Count]");
    out.WriteLine("Method=" + (Method ? Method->Name : std::string()));
    out.WriteLine("TimeStep=" + SlideNumber(TimeStep));
    out.WriteLine("IntegrFault=" + SlideNumber(IntegrFault));
    out.WriteLine("Iterations=" + std::to_string(Iterations));
    out.WriteLine("Division=" + std::to_string(Division));
    out.WriteLine("SeparIterations=" + std::to_string(SeparIterations));
    out.WriteLine("SubHarmonic=" + std::to_string(SubHarmonic));
    WriteExtraCountKeys(out);
    out.WriteLine();
    return 1;
}

void TDiffEqPoincMapSystem::WriteExtraCountKeys(TSlideWriter&) {}

// Each key is taken on its own: one that is absent, unreadable or out of range leaves the present
// value, so a slide with few keys still loads. The result is 1 in any case.
std::int16_t TDiffEqPoincMapSystem::ReadCountParams(const std::string& fileName) {
    std::string text;
    const auto read = [&](const char* key) { return ReadIniString(fileName, "[Count]", key, text) == 1; };
    if (read("Method"))
        if (TIntegrateMethod* method = IntegrateMethodList.Find(text))
            Method = method;
    long double value = 0;
    if (read("TimeStep") && TryStrToFloat(text, value) && value != 0) {
        TimeStep = value;
        SyncReverseTimeChecks();
    }
    // Only the size of the bound counts, as in the dialog.
    if (read("IntegrFault") && TryStrToFloat(text, value))
        IntegrFault = std::fabs(value);
    std::int32_t count = 0;
    if (read("Iterations") && TryStrToInt(text, count))
        Iterations = count;
    // Division is read before SubHarmonic because the test of the latter is made on the pair, with
    // the Division in force by then.
    if (read("Division") && TryStrToInt(text, count) && SeparatrixCountFits(count))
        Division = count;
    if (read("SeparIterations") && TryStrToInt(text, count))
        SeparIterations = count;
    if (read("SubHarmonic") && TryStrToInt(text, count) && SeparatrixCountsFit(Division, count))
        SubHarmonic = count;
    return 1;
}

// ---- Sections on an energy level ----

void TDiffEqPoincMapSystem::BeginSeparatrixContinuation(TSaver& saver, std::int32_t previous) {
    // The counts come from the record being continued and not from the settings, since its stored
    // points were made with them. The caller has already written colour and step to the new
    // record, so these 9 bytes bring it to 23.
    Division = RecordInt32(saver, previous, SeparatrixDivisionOffset);
    SubHarmonic = RecordInt32(saver, previous, SeparatrixSubHarmonicOffset);
    WriteByte(saver, PoincareKinds::Continuation);
    WriteInt32(saver, Division);
    WriteInt32(saver, SubHarmonic);
}

std::int16_t TDiffEqPoincMapSystem::DeleteLastSectionRecord() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    // The kind has to be read while the record still exists. When the removed record was the start
    // of a separatrix there is nothing left of it to continue, hence the flag.
    const std::uint8_t kind = RecordKind(*DrawingSaver, DrawingSaver->Count() - 1);
    DrawingSaver->DeleteLast();
    if (kind == PoincareKinds::Separatrix)
        StartNewSeparatrix = true;
    return 1;
}

// One table serves the slide keys, the reader and the first rows of the counting dialog. Each
// entry points at the level itself, so that reader and dialog can write the value through it; the
// order of the entries is the order of the dialog's rows.
std::vector<TDiffEqSpecMapSystem::TSectionLevel> TDiffEqSpecMapSystem::SectionLevels() {
    return {{"Energy", &SEnergy, &Energy}};
}

void TDiffEqSpecMapSystem::WriteExtraCountKeys(TSlideWriter& out) {
    for (const TSectionLevel& level : SectionLevels())
        out.WriteLine(std::string(level.Key) + "=" + SlideNumber(*level.Value));
}

std::int16_t TDiffEqSpecMapSystem::ReadCountParams(const std::string& fileName) {
    // The shared keys are read first, then the levels. A level that is missing, unreadable or not
    // finite keeps its present value.
    TDiffEqPoincMapSystem::ReadCountParams(fileName);
    std::string text;
    long double value = 0;
    for (const TSectionLevel& level : SectionLevels())
        if (ReadIniString(fileName, "[Count]", level.Key, text) == 1 && TryStrToFloat(text, value) &&
            std::isfinite(value))
            *level.Value = value;
    return 1;
}

namespace {

// The magnitude of a count typed into the counting dialog; the most negative integer has none.
std::int64_t CountMagnitude(const TCountValue& value) {
    // The value is widened before its sign is changed, as -2147483648 has no positive partner in
    // 32 bits. Here it becomes 2147483648, one above the largest count, and CountFits refuses it.
    const std::int64_t v = std::get<std::int32_t>(value);
    return v < 0 ? -v : v;
}

bool CountFits(const TCountValue& value) {
    return CountMagnitude(value) <= std::numeric_limits<std::int32_t>::max();
}

} // namespace

std::int16_t TDiffEqSpecMapSystem::EditCountParams() {
    if (DrawType == DrawTypes::Traject)
        return TDiffEqSystem::EditCountParams();
    if (DrawType != DrawTypes::Map)
        return 1;
    // The rows are the n levels, then for separatrices the step, D, the passes and m at n to n +
    // 3, and for points the count at n and the step at n + 1. The lambda below and the code that
    // takes the values over use these indexes, so all three must change together.
    const std::vector<TSectionLevel> levels = SectionLevels();
    const std::size_t n = levels.size();
    std::vector<std::string> names;
    std::vector<TCountValue> values;
    for (const TSectionLevel& level : levels) {
        names.push_back(*level.Label);
        values.emplace_back(*level.Value);
    }
    const bool separatrices = SeparatrixMode();
    if (separatrices) {
        names.insert(names.end(),
                     {SInitialTimeStep, SPartitionSubintervals, SIntervalIterations, SSubharmonicOrder});
        values.insert(values.end(), {TimeStep, Division, SeparIterations, SubHarmonic});
    } else {
        names.insert(names.end(), {SNumberOfDots, SInitialTimeStep});
        values.insert(values.end(), {Iterations, TimeStep});
    }
    // A step of 0 never reaches the section again; a separatrix needs at least one point and one map step.
    const auto refused = [n, separatrices](const std::vector<TCountValue>& v) {
        for (std::size_t i = 0; i < n; ++i)
            if (!std::isfinite(std::get<long double>(v[i])))
                return true;
        // The tests look at magnitudes because a negative count is accepted and taken without its
        // sign: -500 dots become 500.
        if (separatrices)
            return std::get<long double>(v[n]) == 0 || !CountFits(v[n + 2]) ||
                   !SeparatrixCountsFit(CountMagnitude(v[n + 1]), CountMagnitude(v[n + 3]));
        return std::get<long double>(v[n + 1]) == 0 || !CountFits(v[n]);
    };
    TIntegrateMethod* method = Method;
    long double error = IntegrFault;
    // The dialog works on copies of the values, the method and the error bound, so leaving it
    // without accepting changes no setting.
    if (!RunCountDialog(names, values, method, error, refused))
        return 1;
    for (std::size_t i = 0; i < n; ++i)
        *levels[i].Value = std::fabs(std::get<long double>(values[i]));
    // Narrowing back to 32 bits relies on the checks in `refused`, which the accepted values have
    // passed.
    const auto count = [&](std::size_t i) { return static_cast<std::int32_t>(CountMagnitude(values[i])); };
    if (separatrices) {
        TimeStep = std::get<long double>(values[n]);
        Division = count(n + 1);
        SeparIterations = count(n + 2);
        SubHarmonic = count(n + 3);
    } else {
        Iterations = count(n);
        TimeStep = std::get<long double>(values[n + 1]);
    }
    IntegrFault = std::fabs(error);
    Method = method;
    SyncReverseTimeChecks();
    return 1;
}

// The counterpart of CompleteSeparatrixRecord for sections, with another layout: one plane point
// is stored for each mapped point, however many section steps m it took, so a pass is D points
// whatever m is.
bool TDiffEqSpecMapSystem::CompleteSectionSeparatrix(const TSaver& saver, std::int32_t index,
                                                     std::int32_t& division) {
    const std::uint8_t kind = RecordKind(saver, index);
    if (kind != PoincareKinds::Separatrix && kind != PoincareKinds::Continuation)
        return false;
    const auto size = static_cast<std::int64_t>(saver.StreamSize(index));
    if (size < static_cast<std::int64_t>(SectionPassesOffsetC))
        return false;
    const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
    const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
    if (!SeparatrixCountsFit(d, m))
        return false;
    // With D = 4 a pass takes 80 bytes. A continuation of 263 bytes has 23 before its points and
    // 80 of points it started from, which leaves 160, or two passes; 170 would be refused.
    const std::int64_t pass = static_cast<std::int64_t>(PlanePointSize) * d;
    // A continuation also holds the D points it started from.
    const std::int64_t body = kind == PoincareKinds::Separatrix
                                  ? size - static_cast<std::int64_t>(SectionPassesOffsetS)
                                  : size - static_cast<std::int64_t>(SectionPassesOffsetC) - pass;
    // An 'S' record that ends before its first pass gives a body of 0 or less, which the first
    // test catches; the remainder alone would let 0 through.
    if (body < pass || body % pass != 0)
        return false;
    division = d;
    return true;
}

// Finds the stored state from which the next points go on: the last whole entry or, in a 'Points'
// record without one, its start. False, with both results unchanged, when the record offers
// neither.
bool TDiffEqSpecMapSystem::LastSectionState(const TSaver& saver, std::int32_t index, std::size_t& offset,
                                            bool& isStart) const {
    const std::uint8_t kind = RecordKind(saver, index);
    if (kind != PoincareKinds::Points && kind != PoincareKinds::Continued)
        return false;
    const TSectionLayout layout = SectionLayout();
    const std::size_t first = PoincareHeaderSize + (kind == PoincareKinds::Points ? layout.StartSize : 0);
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    if (size >= first + layout.EntrySize) {
        // The division drops an entry that was cut short. With entries of 40 bytes from offset 15
        // and a size of 145, 130 / 40 gives 3 whole entries, and the last begins at 15 + 120 - 40
        // = 95.
        offset = first + (size - first) / layout.EntrySize * layout.EntrySize - layout.EntrySize;
        isStart = false;
        return true;
    }
    if (kind == PoincareKinds::Points && size >= first) {
        offset = PoincareHeaderSize;
        isStart = true;
        return true;
    }
    return false;
}

std::int16_t TDiffEqSpecMapSystem::RestoreLastDrawingState() {
    if (DrawType != DrawTypes::Map)
        return TDiffEqPoincMapSystem::RestoreLastDrawingState();
    // The branch reads a forced map's two coordinates from the end of the record; a section's records
    // end otherwise.
    const std::array<long double, MaxDimension + 1> x = X;
    const long double t = T;
    TDiffEqPoincMapSystem::RestoreLastDrawingState();
    // The state is put back before the record is looked at, so when the last record holds no
    // usable state the values from before the call stand.
    X = x;
    T = t;
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    const std::int32_t index = DrawingSaver->Count() - 1;
    std::size_t offset = 0;
    bool isStart = false;
    if (LastSectionState(*DrawingSaver, index, offset, isStart))
        RestoreSectionState(*DrawingSaver, index, offset, isStart);
    return 1;
}

bool TDiffEqSpecMapSystem::CheckSlideRecord(std::int32_t index) const {
    // The base class accepts a kind it does not know without looking at its numbers, so continued
    // points are checked here. A record with this kind has at least a whole header, which makes
    // the read of the step valid.
    if (DrawType != DrawTypes::Map || RecordKind(*DrawingSaver, index) != PoincareKinds::Continued)
        return TDiffEqPoincMapSystem::CheckSlideRecord(index);
    const TSaver& saver = *DrawingSaver;
    return std::isfinite(RecordExtended(saver, index, PoincareStepOffset)) &&
           RecordValuesFinite(saver, index, PoincareHeaderSize);
}

// When the slide holds the drawing data, the picture comes from that. Otherwise each drawing line
// sets the colour, step, counts and start as they were, and Draw integrates it again; the lines
// must therefore run in order, since a continuation starts from what the line before it stored.
std::int16_t TDiffEqSpecMapSystem::LoadPoincareSlide(const std::string& fileName, Canvas* canvas1,
                                                     Canvas* canvas2) {
    if (LoadMapSlideData(fileName, canvas1, canvas2))
        return 1;
    StartNewSeparatrix = true;
    char previousKind = 'P'; // a continuation needs a separatrix line before it
    ReplayDrawingLines(
        ReadDrawingLines(fileName),
        [&](const std::string& line) {
            TSlideFields fields(line);
            const char kind = ReadMapLineHead(fields);
            const char before = previousKind;
            previousKind = kind;
            if (kind == 'S') {
                SetSeparatrixChecks(true);
                ReadSeparatrixCounts(fields, false);
                // The first coordinate is read in a statement of its own: C++ does not fix the
                // order in which the arguments of a call are evaluated, and both reads take from
                // the same line.
                const long double a = StrToFloat(fields.Next());
                SetSectionStart(a, StrToFloat(fields.Last()));
                StartNewSeparatrix = true;
            } else if (kind == 'C') {
                // The drawing itself starts a new separatrix where there is none to continue.
                if (before == 'P')
                    return false;
                SetSeparatrixChecks(true);
                ReadSeparatrixCounts(fields, true);
            } else if (kind == 'P' || kind == 'Q') {
                SetSeparatrixChecks(false);
                // A 'Q' line gives only its count. The points go on from the state the previous
                // drawing left, so the two numbers shown at its end are not read.
                Iterations = StrToInt(fields.Next());
                if (kind == 'P') {
                    const long double a = StrToFloat(fields.Next());
                    SetSectionStart(a, StrToFloat(fields.Last()));
                    StartNewSeparatrix = true;
                }
            }
            return true;
        },
        [&] {
            Draw(canvas1, canvas2);
            return true;
        });
    return 1;
}

// Writes a line for each record, from which LoadPoincareSlide can draw it again. The counts of
// passes and points are not stored in the records; they are worked out from the record sizes.
std::int16_t TDiffEqSpecMapSystem::SavePoincareSlide(const std::string& fileName, bool fullData) {
    return SaveSlideFile(fileName, fullData, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        if (!SlideFile || !DrawingSaver)
            throw Exception("No slide is being written");
        TSlideWriter& out = *SlideFile;
        out.WriteLine("[Drawing]");
        const TSaver& saver = *DrawingSaver;
        const TSectionLayout layout = SectionLayout();
        // Lines are numbered without gaps: the reader stops at the first missing number.
        std::int32_t line = 0;
        for (std::int32_t index = 0; index < saver.Count(); ++index) {
            const auto size = static_cast<std::size_t>(saver.StreamSize(index));
            const std::uint8_t kind = RecordKind(saver, index);
            if (kind == 0)
                continue;
            const std::int32_t color = RecordInt32(saver, index, 0);
            const long double step = RecordExtended(saver, index, PoincareStepOffset);
            // A number the record is too short to hold is written as 0.
            const auto value = [&](std::size_t offset) {
                return offset + ExtendedSize <= size ? RecordExtended(saver, index, offset) : 0.0L;
            };
            if ((kind == PoincareKinds::Separatrix || kind == PoincareKinds::Continuation) &&
                size >= SectionPassesOffsetC) {
                const std::int32_t d = RecordInt32(saver, index, SeparatrixDivisionOffset);
                const std::int32_t m = RecordInt32(saver, index, SeparatrixSubHarmonicOffset);
                if (d < 1)
                    continue;
                // The bytes before the points are 23: colour 4, step 10, kind 1 and two counts of
                // 4. With D = 4, an 'S' record of 223 bytes holds 10 points and gives (10 - 2) / 4
                // = 2 passes; a 'C' record of 263 bytes holds 12 and gives 12 / 4 - 1 = 2.
                const long double points = (static_cast<long double>(size) - 23) / 10 / 2;
                // The start and its image, or the points continued from, are no passes.
                if (kind == PoincareKinds::Separatrix)
                    out.WriteLine(Format("D%d=%d,%g,%s,%d,%d,%d,%g,%g", ++line, color, step, "S", d,
                                         Round((points - 2) / d), m, value(23), value(33)));
                else
                    out.WriteLine(Format("D%d=%d,%g,%s,%d,%d,%d", ++line, color, step, "C", d,
                                         Round(points / d - 1), m));
            } else if (kind == PoincareKinds::Points || kind == PoincareKinds::Continued) {
                // A fresh record shows two numbers from its start, from which it can be drawn
                // again; a continued one has no start and shows them from its first entry. The
                // offsets in `shown` count from the beginning of that start or entry.
                const bool fresh = kind == PoincareKinds::Points;
                const std::size_t first = PoincareHeaderSize + (fresh ? layout.StartSize : 0);
                const std::size_t entries = size >= first ? (size - first) / layout.EntrySize : 0;
                const auto& shown = fresh ? layout.ShownInStart : layout.ShownInEntry;
                const std::size_t base = fresh ? PoincareHeaderSize : first;
                // A continuation without entries has no numbers to show.
                const bool none = !fresh && entries == 0;
                out.WriteLine(Format("D%d=%d,%g,%s,%d", ++line, color, step, fresh ? "P" : "Q",
                                     static_cast<std::int64_t>(entries)) +
                              Format(",%g,%g", none ? 0.0L : value(base + shown[0]),
                                     none ? 0.0L : value(base + shown[1])));
            }
        }
    });
}

// ---- The section drawing ----

long double TDiffEqSpecMapSystem::AcrossSeam(long double, long double a) const {
    // Without a seam the coordinate comes back as it is. Callers pass the previous plotted value
    // first, then the new one.
    return a;
}

// Writes through the axes' pointers, which may lead into the integrated state itself. Code that
// goes on integrating therefore keeps both values beforehand and puts them back.
void TDiffEqSpecMapSystem::SetPlane(long double a, long double b) {
    *PlottedAxis(1).Value = a;
    *PlottedAxis(2).Value = b;
}

// Marks the present point as the one the next segment starts from and the one a fault returns to.
void TDiffEqSpecMapSystem::KeepPlottedAsPrevious() {
    for (int i = 1; i <= 2; ++i)
        *PlottedAxis(i).PrevValue = *PlottedAxis(i).Value;
    XPrev = X;
    TPrev = T;
}

std::int16_t TDiffEqSpecMapSystem::DrawPoincareMap(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        throw Exception("The drawing store does not exist");
    bool fresh = StartNewSeparatrix;
    if (SeparatrixMode()) {
        // A continuation reads its points from the end of the last record, which must then be a whole
        // separatrix; after points, a cut-short separatrix or nothing, a new separatrix starts here.
        std::int32_t d = 0;
        // On an empty store the index is -1, for which no kind is found, so the drawing starts
        // afresh.
        if (!fresh && !CompleteSectionSeparatrix(*DrawingSaver, DrawingSaver->Count() - 1, d))
            fresh = true;
        // The counts are tested before the cells for D points are made and before a record is
        // opened.
        if (fresh && !SeparatrixCountsFit(Division, SubHarmonic))
            throw ERangeError();
    }
    if (fresh) {
        // A start off the levels raises here, before anything is stored.
        PlaceOnSection();
        T = 0;
    }
    const std::int16_t result = IterateSection(canvas1, canvas2, fresh);
    StartNewSeparatrix = false;
    // The drift is looked at once, when the drawing is finished and its record is stored, so the
    // message does not take the picture away.
    if (ChecksDrift()) {
        const long double energy = GetEnergy();
        const long double d = energy - Energy;
        if (d > EnergyTolerance)
            throw Exception(SEnergyDeviation + "\r\nE=" + FloatToStr(energy) + "\r\nd=" + FloatToStr(d));
    }
    return result;
}

std::int16_t TDiffEqSpecMapSystem::IterateSection(Canvas* canvas1, Canvas* canvas2, bool fresh) {
    TSaver& saver = *DrawingSaver;
    T = 0;
    BindMethod();
    const TColor color = GraphSettings.DrawColor;
    SetPens(canvas1, canvas2, color);
    GraphSettings.RepaintedWhileDrawing = false;
    // The record opens with colour and step; the body chosen below adds the kind byte and the
    // rest. This order gives the offsets by which all the readers find the fields.
    saver.AddStream(0);
    WriteInt32(saver, color);
    WriteExtended(saver, TimeStep);
    const bool separatrices = SeparatrixMode();
    // A separatrix paints its start as the first pixel of its first segment, as the replay does.
    if (fresh && !separatrices)
        SetPointPixel(canvas1, canvas2, color);
    // Must come before the first step: the first segment is drawn from this point, and a fault in
    // the first step falls back to it.
    KeepPlottedAsPrevious();
    TDrawingLoop loop(canvas1, canvas2, color);
    const auto body = [&] {
        if (separatrices)
            SectionSeparatrix(canvas1, canvas2, fresh, loop);
        else
            SectionPoints(canvas1, canvas2, color, fresh, loop);
    };
    // After a fault the state returns to the last good point, and the plotted values are set from
    // their own previous ones, which may not be part of that state.
    return EndDrawingOnFault(body, [this] {
        BackToPreviousPoint();
        SetPlane(*PlottedAxis(1).PrevValue, *PlottedAxis(2).PrevValue);
    });
}

namespace {

// Gathers up to 16 numbers before each write, so that an entry seldom takes more than one call. A
// full buffer is sent when the next number arrives: 20 cells give a write of 160 bytes and one of
// 40, while 16 give a single write.
void WriteCells(TSaver& saver, const std::vector<long double*>& cells) {
    unsigned char bytes[ExtendedSize * 16];
    std::size_t at = 0;
    for (const long double* cell : cells) {
        if (at == sizeof bytes) {
            saver.Write(bytes, static_cast<std::int32_t>(at));
            at = 0;
        }
        PutExtended(*cell, bytes + at);
        at += ExtendedSize;
    }
    saver.Write(bytes, static_cast<std::int32_t>(at));
}

// Reads the cells when the record still holds all of them.
bool ReadCells(TRecordReader& reader, const std::vector<long double*>& cells) {
    // All or nothing: a cut-short entry leaves the cells untouched, and the false result ends the
    // replay loop.
    if (reader.Remaining() < cells.size() * ExtendedSize)
        return false;
    for (long double* cell : cells)
        reader.Extended(*cell);
    return true;
}

} // namespace

// Steps from crossing to crossing, paints each crossing and stores the integrated state behind it.
// A replay works the crossing out again from that state, and a continuation can go on from it.
void TDiffEqSpecMapSystem::SectionPoints(Canvas* canvas1, Canvas* canvas2, TColor color, bool fresh,
                                         TDrawingLoop& loop) {
    TSaver& saver = *DrawingSaver;
    WriteByte(saver, fresh ? PoincareKinds::Points : PoincareKinds::Continued);
    if (fresh)
        WriteCells(saver, StartCells());
    // These are pointers to the live state, so the list is made once and still gives the values of
    // the current step at each write.
    const std::vector<long double*> entry = EntryCells();
    // The counter has 64 bits because it is multiplied by 100 for the progress, which would pass
    // the 32-bit range from 21474837 points on.
    for (std::int64_t i = 1; i <= Iterations; ++i) {
        PoincareStep();
        long double a = 0, b = 0;
        SectionPlanePoint(a, b);
        // The state stays the integrated one, just past the section; only the pixel is the crossing.
        const long double keptA = *PlottedAxis(1).Value, keptB = *PlottedAxis(2).Value;
        SetPlane(a, b);
        WrapPoint();
        SetPointPixel(canvas1, canvas2, color);
        // The integrated values go back before the entry is written; otherwise the record would
        // hold the wrapped crossing mixed with the rest of the state, and the next step would
        // start from it.
        SetPlane(keptA, keptB);
        WriteCells(saver, entry);
        loop.Step();
        loop.Progress(RoundRatio(i * 100, Iterations));
        KeepPlottedAsPrevious();
    }
}

// Grows the curve by mapping D points again and again. A fresh start draws the segment from the
// start to its image and divides it into D parts; each pass then maps every point once and joins
// the images in order. The D images are the points of the next pass, which is why a continuation
// needs only the last D points of a record.
void TDiffEqSpecMapSystem::SectionSeparatrix(Canvas* canvas1, Canvas* canvas2, bool fresh,
                                             TDrawingLoop& loop) {
    TSaver& saver = *DrawingSaver;
    std::int32_t d = Division;
    std::int32_t m = SubHarmonic;
    // m section steps from the state, then the crossing point through the seam, drawn from the previous
    // plotted point and stored; the state is left as integrated.
    const auto image = [&](long double& a, long double& b) {
        for (std::int32_t k = 0; k < m; ++k)
            PoincareStep();
        SectionPlanePoint(a, b);
        // The crossing is carried over the seam relative to the previous plotted point, so that
        // the segment does not run back across the whole picture.
        a = AcrossSeam(*PlottedAxis(1).PrevValue, a);
        const long double keptA = *PlottedAxis(1).Value, keptB = *PlottedAxis(2).Value;
        SetPlane(a, b);
        DrawSegmentOnCanvases(canvas1, canvas2);
        WriteExtended(saver, a);
        WriteExtended(saver, b);
        // Wrapping follows the drawing and the writing: the segment needs the unwrapped end, the
        // next one a start inside the range. The replay repeats these steps in the same order.
        WrapPoint();
        KeepPlottedAsPrevious();
        SetPlane(keptA, keptB);
    };
    if (fresh) {
        WriteByte(saver, PoincareKinds::Separatrix);
        WriteInt32(saver, d);
        WriteInt32(saver, m);
        const long double a0 = *PlottedAxis(1).Value, b0 = *PlottedAxis(2).Value;
        WriteExtended(saver, a0);
        WriteExtended(saver, b0);
        StartNewSeparatrix = false;
        long double a = 0, b = 0;
        image(a, b);
        // The segment from the start to its image, divided into D parts whose ends are mapped.
        SeparatrixX.assign(static_cast<std::size_t>(d), 0.0L);
        SeparatrixY.assign(static_cast<std::size_t>(d), 0.0L);
        for (std::int32_t j = 0; j < d; ++j) {
            // From a0 = 0 to a = 1 with D = 4 the points are 0.25, 0.5, 0.75 and 1. The start is
            // left out, as its image is already drawn, and the last point is copied instead of
            // computed, so that rounding cannot move it off the image.
            SeparatrixX[static_cast<std::size_t>(j)] = j + 1 == d ? a : a0 + (j + 1) * (a - a0) / d;
            SeparatrixY[static_cast<std::size_t>(j)] = j + 1 == d ? b : b0 + (j + 1) * (b - b0) / d;
        }
    } else {
        // The record of this drawing has already been opened and is the last one, so the one to
        // continue is the last but one.
        const std::int32_t previous = saver.Count() - 2;
        BeginSeparatrixContinuation(saver, previous);
        d = Division;
        m = SubHarmonic;
        const auto end = static_cast<std::size_t>(saver.StreamSize(previous));
        SeparatrixX.assign(static_cast<std::size_t>(d), 0.0L);
        SeparatrixY.assign(static_cast<std::size_t>(d), 0.0L);
        for (std::size_t j = 0; j < static_cast<std::size_t>(d); ++j) {
            // The last D points of that record, oldest first: with D = 4 and an end at 263 they
            // lie at 183, 203, 223 and 243. They are copied to the new record too, so that it can
            // be replayed on its own.
            const std::size_t at = end - PlanePointSize * (static_cast<std::size_t>(d) - j);
            SeparatrixX[j] = RecordExtended(saver, previous, at);
            SeparatrixY[j] = RecordExtended(saver, previous, at + ExtendedSize);
            WriteExtended(saver, SeparatrixX[j]);
            WriteExtended(saver, SeparatrixY[j]);
        }
        // The continuation goes on from the last point of that record.
        *PlottedAxis(1).PrevValue = SeparatrixX.back();
        *PlottedAxis(2).PrevValue = SeparatrixY.back();
    }
    const std::int64_t passes = SeparIterations;
    // With 0 passes or fewer the loop does not run, and a fresh record keeps just the start and
    // its image.
    for (std::int64_t p = 1; p <= passes; ++p) {
        for (std::int32_t j = 0; j < d; ++j) {
            loop.Step();
            T = 0;
            SetPlane(SeparatrixX[static_cast<std::size_t>(j)], SeparatrixY[static_cast<std::size_t>(j)]);
            // Only the two plotted coordinates of a point are kept from pass to pass, so the rest
            // of the state has to be found again on the section before the point is mapped.
            PlaceOnSection();
            long double a = 0, b = 0;
            image(a, b);
            // The image replaces its point in place: this pass does not need the old one again,
            // and the next pass wants the images.
            SeparatrixX[static_cast<std::size_t>(j)] = a;
            SeparatrixY[static_cast<std::size_t>(j)] = b;
            // Counts mapped points over all passes, in 64 bits: in pass 2 of 2 with D = 4, the
            // second point gives (4 + 2) * 100 / 8 = 75.
            loop.Progress(RoundRatio(((p - 1) * d + j + 1) * 100, passes * d));
        }
    }
}

// The one reader behind both the repaint and the EPS output, which differ only in the three
// callbacks: a colour for each record, then its points or its segments. When a callback runs, the
// plotted values hold the point to draw. A record that is too short or of unknown kind is passed
// over.
template <class Color, class Point, class Segment>
void TDiffEqSpecMapSystem::WalkSections(Color onColor, Point onPoint, Segment onSegment) {
    if (!DrawingSaver)
        return;
    const std::vector<long double*> start = StartCells(), entry = EntryCells();
    // The replay runs the stored values through the state; a repaint must not move a start point the
    // user has just chosen.
    std::vector<long double*> cells = start;
    // The plotted values and their previous ones are kept as well, since they need not be among
    // the state cells. A cell listed twice does no harm, as all values are copied before any is
    // changed.
    cells.insert(cells.end(), entry.begin(), entry.end());
    for (int i = 1; i <= 2; ++i)
        cells.insert(cells.end(), {PlottedAxis(i).Value, PlottedAxis(i).PrevValue});
    std::vector<long double> kept;
    for (const long double* cell : cells)
        kept.push_back(*cell);
    TStateKeeper keepState(*this, T);
    // A destructor does the restoring, so it also happens when a callback throws. It holds
    // references, so the two lists must be declared before it.
    struct TRestore {
        std::vector<long double*>& Cells;
        std::vector<long double>& Values;
        ~TRestore() {
            for (std::size_t i = 0; i < Cells.size(); ++i)
                *Cells[i] = Values[i];
        }
    } restore{cells, kept};

    const TSaver& saver = *DrawingSaver;
    long double* const prevA = PlottedAxis(1).PrevValue;
    long double* const prevB = PlottedAxis(2).PrevValue;
    for (std::int32_t index = 0; index < saver.Count(); ++index) {
        TRecordReader reader(saver, index);
        std::int32_t color = 0;
        std::uint8_t kind = 0;
        if (!reader.Int32(color))
            continue;
        onColor(static_cast<TColor>(color));
        if (!reader.Skip(ExtendedSize) || !reader.Byte(kind))
            continue;
        if (kind == PoincareKinds::Points || kind == PoincareKinds::Continued) {
            if (kind == PoincareKinds::Points) {
                if (!ReadCells(reader, start))
                    continue;
                onPoint();
            }
            // Stops at the first entry that is not whole. Each entry loads a state just past the
            // section, from which the crossing is worked out as it was while drawing.
            while (ReadCells(reader, entry)) {
                long double a = 0, b = 0;
                SectionPlanePoint(a, b);
                SetPlane(a, b);
                WrapPoint();
                onPoint();
            }
        } else if (kind == PoincareKinds::Separatrix || kind == PoincareKinds::Continuation) {
            std::int32_t d = 0;
            // The four bytes skipped are m, which the replay has no use for: one point is stored
            // for each mapped point, whatever m was.
            if (!reader.Int32(d) || !reader.Skip(4) || d < 1)
                continue;
            // An 'S' record starts its first segment at the start point; a 'C' at the last of the
            // points it continues.
            const std::size_t skipped =
                kind == PoincareKinds::Separatrix ? 0 : static_cast<std::size_t>(d) - 1;
            // With D = 4 a continuation skips three points, 60 bytes, and reads the fourth as the
            // start of its first segment.
            if (!reader.Skip(skipped * PlanePointSize) || !reader.Extended(*prevA) ||
                !reader.Extended(*prevB))
                continue;
            long double a = 0, b = 0;
            while (reader.Remaining() >= PlanePointSize) {
                reader.Extended(a);
                reader.Extended(b);
                // The steps match those of the drawing: over the seam, draw, wrap, then remember
                // the wrapped point. Wrapping earlier would send a segment that crosses the seam
                // back over the picture.
                SetPlane(AcrossSeam(*prevA, a), b);
                onSegment();
                WrapPoint();
                *prevA = *PlottedAxis(1).Value;
                *prevB = *PlottedAxis(2).Value;
            }
        }
    }
}

std::int16_t TDiffEqSpecMapSystem::RedrawPoincare(Canvas* canvas1, Canvas* canvas2) {
    // Setting the pens serves the segments only; single pixels need the colour itself, so it is
    // remembered here for the point callback.
    TColor pen = 0;
    WalkSections([&](TColor color) { SetPens(canvas1, canvas2, pen = color); },
                 [&] { SetPointPixel(canvas1, canvas2, pen); },
                 [&] { DrawSegmentOnCanvases(canvas1, canvas2); });
    return 1;
}

std::int16_t TDiffEqSpecMapSystem::ReplayPoincareEPS(TEPSFile& eps) {
    WalkSections([&](TColor color) { eps.SetColor(color); },
                 [&] {
                     // A dot gets the same open range test as a pixel on the screen, while
                     // segments are clipped as they are drawn. The position is passed on
                     // unrounded, as the EPS picture is not tied to screen pixels.
                     if (!PlottedPointInside())
                         return;
                     long double x = 0, y = 0;
                     GetScreenPointF(x, y);
                     eps.Dot(static_cast<float>(x), static_cast<float>(y));
                 },
                 [&] { DrawSegmentEPSClipped(eps); });
    return 1;
}

std::int16_t TDiffEqSpecMapSystem::DeleteLastPoincare() {
    return DeleteLastSectionRecord();
}

void TDiffEqSpecMapSystem::SectionStep(TIntegrateMethod& method, FpGuard& guard, long double& h) {
    // The state is counted from index 1, so the clamp keeps the copy within the arrays whatever
    // Dimension holds.
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    std::copy_n(&X[1], n, &StepStartX[1]);
    // State and time before the step are saved first, because the integration then overwrites X
    // and T in place.
    StepStartT = T;
    IntegrationStep(method, guard, h, T, &X[1]);
    // Called once for each integration step, and a single crossing may take many of them.
    TDrawingLoop().InnerStep();
}

} // namespace tv
