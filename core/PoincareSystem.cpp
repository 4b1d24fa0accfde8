#include "core/PoincareSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/DrawingLoop.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/MenuItem.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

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
    switch (DrawType) {
    case DrawTypes::Traject:
        return DrawTrajectory(canvas1, canvas2);
    case DrawTypes::Map:
        return DrawPoincareMap(canvas1, canvas2);
    default:
        return 0;
    }
}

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

std::int16_t TDiffEqPoincMapSystem::EditGraphParams() {
    const std::int16_t result = TDiffEqSystem::EditGraphParams();
    ShowSeparatrixItems();
    return result;
}

// ---- The state of the last drawing ----

std::uint8_t TDiffEqPoincMapSystem::RecordKind(const TSaver& saver, std::int32_t index) {
    if (index < 0 || index >= saver.Count() ||
        static_cast<std::size_t>(saver.StreamSize(index)) < PoincareHeaderSize)
        return 0;
    return saver.StreamMemory(index)[PoincareKindOffset];
}

std::int16_t TDiffEqPoincMapSystem::RestoreLastDrawingState() {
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
        if (size >= PoincareHeaderSize + PlanePointSize) {
            X[1] = RecordExtended(saver, index, size - PlanePointSize);
            X[2] = RecordExtended(saver, index, size - ExtendedSize);
        }
    }
    StartNewSeparatrix = false;
    return 1;
}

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
        return size >= SeparatrixSegmentsOffsetC &&
               RecordInt32(saver, index, SeparatrixDivisionOffset) >= 1 &&
               RecordInt32(saver, index, SeparatrixSubHarmonicOffset) >= 1 &&
               std::isfinite(RecordExtended(saver, index, PoincareStepOffset)) &&
               RecordValuesFinite(saver, index, SeparatrixSegmentsOffsetC);
    default:
        return true;
    }
}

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
    if (segments < iteration || segments % iteration != 0)
        return false;
    division = d;
    subHarmonic = m;
    return true;
}

// ---- Menu items ----

bool TDiffEqPoincMapSystem::SeparatrixMode() const {
    return MainMenuItems[2] != nullptr && MainMenuItems[2]->Checked();
}

void TDiffEqPoincMapSystem::SetSeparatrixChecks(bool checked) {
    for (TMenuItem* item : {MainMenuItems[2], PopupMenuItems[2]})
        if (item)
            item->SetChecked(checked);
}

void TDiffEqPoincMapSystem::ShowSeparatrixItems() {
    for (TMenuItem* item : {MainMenuItems[2], PopupMenuItems[2]})
        if (item)
            item->SetVisible(DrawType == DrawTypes::Map);
}

void TDiffEqPoincMapSystem::SeparatricesClick() {
    for (TMenuItem* item : {MainMenuItems[2], PopupMenuItems[2]})
        if (item)
            item->SetChecked(!item->Checked());
}

std::int16_t TDiffEqPoincMapSystem::InstallMenuItems(std::array<TMenuItem*, 4>& mainItems,
                                                     std::array<TMenuItem*, 4>& popupItems,
                                                     TMenuItem* mainSeparator, TMenuItem* popupSeparator) {
    TDiffEqSystem::InstallMenuItems(mainItems, popupItems, mainSeparator, popupSeparator);
    MainMenuItems[2] = mainItems[1];
    PopupMenuItems[2] = popupItems[1];
    for (TMenuItem* item : {MainMenuItems[2], PopupMenuItems[2]}) {
        if (!item)
            continue;
        item->SetCaption(MenuCaption(SeparatricesCaptionId, false));
        item->SetChecked(false);
        item->SetOnClick([this] { SeparatricesClick(); });
    }
    ShowSeparatrixItems();
    return 1;
}

std::int16_t TDiffEqPoincMapSystem::SetRussianCaptions() {
    TDiffEqSystem::SetRussianCaptions();
    CaptionSpareItems(2, SeparatricesCaptionId, true);
    return 1;
}

std::int16_t TDiffEqPoincMapSystem::SetEnglishCaptions() {
    TDiffEqSystem::SetEnglishCaptions();
    CaptionSpareItems(2, SeparatricesCaptionId, false);
    return 1;
}

std::int16_t TDiffEqPoincMapSystem::RemoveMenuItems() {
    ReleaseSpareItems(2);
    MainMenuItems[2] = PopupMenuItems[2] = nullptr;
    return TDiffEqSystem::RemoveMenuItems();
}

// ---- Points ----

bool TDiffEqPoincMapSystem::PlottedPointInside() const {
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
    if (!PlottedPointInside())
        return;
    const TPoint p = GetScreenPos();
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPixel(p.X, p.Y, color);
}

// ---- Slides ----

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
    out.WriteLine();
    return 1;
}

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
    if (read("Division") && TryStrToInt(text, count) && SeparatrixCountFits(count))
        Division = count;
    if (read("SeparIterations") && TryStrToInt(text, count))
        SeparIterations = count;
    if (read("SubHarmonic") && TryStrToInt(text, count) && SeparatrixCountsFit(Division, count))
        SubHarmonic = count;
    return 1;
}

// ---- Sections on an energy level ----

std::int16_t TDiffEqPoincMapSystem::DeleteLastSectionRecord() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return 1;
    const std::uint8_t kind = RecordKind(*DrawingSaver, DrawingSaver->Count() - 1);
    DrawingSaver->DeleteLast();
    if (kind == PoincareKinds::Separatrix)
        StartNewSeparatrix = true;
    return 1;
}

std::int16_t TDiffEqSpecMapSystem::DeleteLastPoincare() {
    return DeleteLastSectionRecord();
}

void TDiffEqSpecMapSystem::SectionStep(TIntegrateMethod& method, FpGuard& guard, long double& h) {
    const std::int32_t n = std::clamp<std::int32_t>(Dimension, 0, MaxDimension);
    std::copy_n(&X[1], n, &StepStartX[1]);
    StepStartT = T;
    IntegrationStep(method, guard, h, T, &X[1]);
    TDrawingLoop().InnerStep();
}

} // namespace tv
