/*
 * Drives a reaction-diffusion run from its settings to a stored, replayable record. RunComputation
 * checks the settings, readies the integrator and opens a record with the start state, then
 * RunSteps advances the grid step by step, draws as the regime asks and appends one entry per
 * step. CurrentGrids and NextGrids are the shared state: a step writes its result to NextGrids and
 * the two are then swapped. Undo reads the newest record back to return to the start of that run.
 * Node count, spacing, grids and stored-node blocks depend on one another, so they are changed
 * together through ResizeGrids.
 */
#include "pde/PDESys.h"

#include "core/DiffEqSystem.h"
#include "core/DrawingLoop.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/MemoryStatus.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <span>

namespace tv {

namespace {

// Help context of the memory warning.
constexpr int MemoryWarningHelp = 1035;

// Created at first use and shared through the global DrawingSaver, so runs, Undo and
// RestoreLastDrawingState all work on the same records.
TSaver& Saver() {
    if (!DrawingSaver)
        DrawingSaver = std::make_unique<TSaver>();
    return *DrawingSaver;
}

} // namespace

// The base constructor runs before TParabolicSystemOf initialises Method, so the integrators are
// set up by the time one is picked.
TParabolicSystem::TParabolicSystem() {
    CreatePDEIntegrateMethods();
}

TParabolicSystem::~TParabolicSystem() = default;

// Must be called from a derived constructor or later, since Rank() is pure virtual here. The axes
// keep raw pointers to this object's fields and so follow Time and IndexValues without being
// updated.
void TParabolicSystem::CreateAxes() {
    TimeAxis = std::make_unique<TTimeAxis>();
    TimeAxis->Name = "t";
    TimeAxis->Value = &Time;
    TimeAxis->PrevValue = &PrevTime;
    TimeAxis->Min = 0;
    TimeAxis->Max = 20;
    for (int a = 1; a <= 3; ++a)
        IndexAxes[a] = std::make_unique<TIndexAxis>();
    IndexAxes[1]->Name = "i";
    if (Rank() == 2)
        IndexAxes[2]->Name = "j";
    // Only axes 1 and 2 are bound: IndexValues and IndexPrevValues end at element 2, so the third
    // index axis gets no value pointer here.
    for (int a = 1; a <= 2; ++a) {
        IndexAxes[a]->Value = &IndexValues[a];
        IndexAxes[a]->PrevValue = &IndexPrevValues[a];
        IndexAxes[a]->Min = 1;
        IndexAxes[a]->Max = NodeCount;
        IndexAxes[a]->Role = a;
    }
}

std::int16_t TParabolicSystem::SetDefaults() {
    // Set before SetAreaWidth, which divides by NodeCount - 1. With 30 nodes and width 1 the
    // spacing becomes 1/29.
    NodeCount = 30;
    SetAreaWidth(1);
    AvailDrawTypes.fill(0);
    AvailDrawTypes[0] = DrawTypes::PDE;
    NAvailDrawTypes = 1;
    DrawType = DrawTypes::PDE;
    TimeInterval = 1;
    StepsBeforePaint = 5;
    PeriodicalBoundCond = false;
    IntegrFault = 0.001L;
    TimeStep = 0.01L;
    return 1;
}

// The first and last node lie on the two borders of the area, so N nodes span N - 1 gaps.
// NodeCount must be at least 2, and any change of it needs this call again, or the differences
// would divide by an outdated spacing.
void TParabolicSystem::SetAreaWidth(long double w) {
    AreaWidth = w;
    NodeSpacing = w / (NodeCount - 1);
    NodeSpacingSquared = NodeSpacing * NodeSpacing;
}

// The five difference functions raise here so that a dimension supplies just those it has:
// TParabolic1DSystem overrides Delta and DX and inherits the other three.
long double TParabolicSystem::Delta(std::int32_t) {
    throw Exception(SInvalidDerivative);
}
long double TParabolicSystem::DX(std::int32_t) {
    throw Exception(SInvalidDerivative);
}
long double TParabolicSystem::DY(std::int32_t) {
    throw Exception(SInvalidDerivative);
}
long double TParabolicSystem::D2X(std::int32_t) {
    throw Exception(SInvalidDerivative);
}
long double TParabolicSystem::D2Y(std::int32_t) {
    throw Exception(SInvalidDerivative);
}

std::int16_t TParabolicSystem::ClearExtraData() {
    CurrentGrids.Clear();
    NextGrids.Clear();
    return 1;
}

// ---- Variables, node count and blocks ----

void TParabolicSystem::AllocateVariables(std::int32_t dim) {
    // A dim of 0 is accepted and gives a system without variables or colour axes.
    if (dim < 0 || dim > MaxDimension)
        throw ERangeError();
    // Both lists are built before either is swapped in, so a failed allocation leaves the old
    // grids in place.
    TGridList current(dim, NodeCount, Rank()), next(dim, NodeCount, Rank());
    CurrentGrids.Swap(current);
    NextGrids.Swap(next);
    ColorAxes.clear();
    for (std::int32_t k = 1; k <= dim; ++k) {
        auto axis = std::make_unique<TColorAxis>();
        // X and XPrev are 1-based like the variables, while ColorAxes is 0-based: variable 1 uses
        // X[1] and ColorAxes[0].
        axis->Value = &X[static_cast<std::size_t>(k)];
        axis->PrevValue = &XPrev[static_cast<std::size_t>(k)];
        axis->Min = -1;
        axis->Max = 1;
        axis->Name = "U" + std::to_string(k);
        if (Rank() == 2)
            axis->SetColorRange(RGBColor(128, 0, 128), RGBColor(255, 0, 0), 100);
        ColorAxes.push_back(std::move(axis));
    }
    Dimension = dim;
    // The upper bound is raised to at least 1 because std::clamp needs low <= high. With dim 0 the
    // current variable is therefore 1.
    CurrentVariable = std::clamp<std::int32_t>(CurrentVariable, 1, std::max<std::int32_t>(dim, 1));
}

// Everything that can refuse the new size comes before the swaps, so an exception leaves grids,
// NodeCount and spacing as they were. The node values are not carried over to the new grids.
void TParabolicSystem::ResizeGrids(std::int32_t n) {
    if (n < 2)
        throw ERangeError();
    // A negative length is the sign that the number of values cannot be represented.
    const std::int64_t length = GridLength(Dimension, n, Rank());
    if (length < 0)
        throw EIntOverflow();
    // Two grid lists and the integrator's eight stage lists of this size.
    const long double bytes = 10.0L * static_cast<long double>(length) * sizeof(long double);
    // The need is compared as long double, so the product cannot wrap. For 20000 values of 16
    // bytes it is 10 * 20000 * 16 = 3200000 bytes.
    const TMemoryStatus memory = MemoryStatus().Query();
    if (bytes > memory.AvailPageFile || bytes > memory.AvailVirtual)
        throw EOutOfMemory();
    TGridList current(Dimension, n, Rank()), next(Dimension, n, Rank());
    CurrentGrids.Swap(current);
    NextGrids.Swap(next);
    NodeCount = n;
    SetAreaWidth(AreaWidth);

    const int axes = Rank();
    for (int a = 1; a <= axes; ++a) {
        TIndexAxis& axis = *IndexAxes[a];
        if (axis.Min > n)
            axis.Min = 1;
        else if (axis.Max > n)
            axis.Max = n;
    }
    // Index axes being plotted go back to the whole range 1..n, replacing whatever narrower range
    // they had.
    for (int p = 1; p <= 3; ++p)
        if (CurAxis[p] && dynamic_cast<TIndexAxis*>(CurAxis[p])) {
            CurAxis[p]->Min = 1;
            CurAxis[p]->Max = n;
        }
    // Node 1 exists in a grid of any permitted size, so the selected node stays valid after
    // shrinking.
    IndexValues[1] = 1;
    if (Rank() == 2)
        IndexValues[2] = 1;

    // Empty Text marks a system still being set up; with equations present the existing blocks are
    // kept and only clamped below. For n = 30 the defaults are 1..5 and 26..30; for n = 3 both
    // become 1..3, so the blocks may overlap.
    if (Text.empty()) {
        // Default blocks: the first and the last five nodes of each axis, within the grid.
        for (int a = 1; a <= 3; ++a) {
            const bool used = a <= axes;
            IndexIntervalMin[1][a] = used ? 1 : 0;
            IndexIntervalMax[1][a] = used ? std::min<std::int32_t>(5, n) : 0;
            IndexIntervalMin[2][a] = used ? std::max<std::int32_t>(1, n - 4) : 0;
            IndexIntervalMax[2][a] = used ? n : 0;
        }
    }
    ClampBlocks();
}

// WriteStepEntry uses these bounds as grid subscripts, so they must lie in the grid before a run.
// Each bound is clamped on its own: 26..30 in a grid of 10 nodes becomes 10..10, a block of one
// node. A reversed pair is not put in order; BlockNodes counts it as empty.
void TParabolicSystem::ClampBlocks() {
    const std::int32_t n = NodeCount;
    for (int b = 1; b <= 2; ++b) {
        // Zero means inactive and must be skipped, since clamping would raise it to 1 and switch
        // the block on.
        if (IndexIntervalMin[b][1] == 0)
            continue;
        for (int a = 1; a <= Rank(); ++a) {
            IndexIntervalMin[b][a] = std::clamp<std::int32_t>(IndexIntervalMin[b][a], 1, n);
            IndexIntervalMax[b][a] = std::clamp<std::int32_t>(IndexIntervalMax[b][a], 1, n);
        }
    }
}

void TParabolicSystem::Configure(const TPDEBuiltInRow& row) {
    SetDimension(row.Dim);
    Text.clear();
    SetNodeCount(row.NodeCount);
    SetAreaWidth(row.AreaWidth);
    Text = row.Text;
    NParam = static_cast<std::int32_t>(row.Params.size());
    // Params is 1-based, so P1 goes to element 1. The copy has no bound of its own: the row must
    // not list more parameters than Params can hold.
    std::copy(row.Params.begin(), row.Params.end(), Params.begin() + 1);
    TimeInterval = row.TimeInterval;
    TimeStep = row.TimeStep;
    StepsBeforePaint = row.StepsBeforePaint;
    PeriodicalBoundCond = row.Periodic;
    DrawRegime = row.DrawRegime;
    // Stops at the shorter of the two lists, so surplus rows are ignored and variables without a
    // row keep their present axis.
    for (std::size_t k = 0; k < row.Axes.size() && k < ColorAxes.size(); ++k) {
        const TPDEAxisRow& a = row.Axes[k];
        TColorAxis& axis = *ColorAxes[k];
        axis.Name = a.Name;
        axis.Min = a.Min;
        axis.Max = a.Max;
        axis.SetColorRange(a.MinColor, a.MaxColor, a.Colors);
    }
}

// Bounds are inclusive: 1..5 on both axes of a plane gives 5 * 5 = 25 nodes. The subtraction is
// done in 64 bits, and a reversed pair on any axis makes the whole block count as 0.
std::int64_t TParabolicSystem::BlockNodes(int b) const {
    if (IndexIntervalMin[b][1] == 0)
        return 0;
    std::int64_t nodes = 1;
    for (int a = 1; a <= Rank(); ++a) {
        const std::int64_t count =
            static_cast<std::int64_t>(IndexIntervalMax[b][a]) - IndexIntervalMin[b][a] + 1;
        if (count < 1)
            return 0;
        nodes *= count;
    }
    return nodes;
}

// ---- Draw, redraw, undo ----

std::int16_t TParabolicSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    return RunComputation(canvas1, canvas2);
}

std::int16_t TParabolicSystem::Redraw(Canvas* canvas1, Canvas* canvas2) {
    // The axes are drawn first with erase set, since the picture goes on top of them.
    DrawAxes(true, canvas1, canvas2);
    RedrawPicture(canvas1, canvas2);
    return 1;
}

std::int16_t TParabolicSystem::RedrawPicture(Canvas* canvas1, Canvas* canvas2) {
    switch (DrawRegime) {
    case 0:
        // A one-dimensional system has no colour plane, and 0 tells the caller that nothing was
        // drawn.
        return Rank() == 2 ? DrawColorPlane(canvas1, canvas2) : 0;
    case 1:
        return RedrawSpatialPlot(canvas1, canvas2);
    case 2:
        return DrawTimePlotFromHistory(canvas1, canvas2);
    default:
        return 0;
    }
}
std::int16_t TParabolicSystem::DrawColorPlane(Canvas*, Canvas*) {
    return 1;
}
std::int16_t TParabolicSystem::DrawSpatialPlot(Canvas*, Canvas*) {
    return 1;
}
std::int16_t TParabolicSystem::DrawTimePlotStep(Canvas*, Canvas*) {
    return 1;
}

namespace {

// The grid stored in a record: its size in bytes for the system's present shape.
std::int64_t GridBytes(const TGridList& g) {
    return static_cast<std::int64_t>(g.Length()) * ExtendedSize;
}

// The last record of the store, or no bytes when there is none.
std::span<const unsigned char> LastRecord(TSaver& saver) {
    // An empty span has size 0, so the callers' size tests fail before any byte is read. Otherwise
    // the span is a view of the record, not a copy, and must not be used after the record is
    // deleted.
    if (saver.Count() == 0)
        return {};
    const std::int32_t last = saver.Count() - 1;
    return {saver.StreamMemory(last), static_cast<std::size_t>(saver.StreamSize(last))};
}

} // namespace

// Goes back to the start of the last run, using the time and grid that WriteRecordHeader stored
// before the first step. Both are read before DeleteLast removes the record. With an empty store
// nothing is changed or redrawn.
std::int16_t TParabolicSystem::Undo(Canvas* canvas1, Canvas* canvas2) {
    TSaver& saver = Saver();
    if (saver.Count() == 0)
        return 1;
    const std::span<const unsigned char> record = LastRecord(saver);
    const unsigned char* bytes = record.data();
    const auto size = static_cast<std::int64_t>(record.size());
    // A record of another shape (read from elsewhere) cannot give its grid back; its time still goes.
    if (size >= PDERecordHeader) {
        // Offset 74: colour 4, interval 10, step 10, name 40 and error bound 10 bytes come before
        // the time.
        Time = GetExtended(bytes + 34 + MethodNameWidth);
        if (size >= PDERecordHeader + GridBytes(CurrentGrids)) {
            long double* g = CurrentGrids.Data();
            for (std::size_t i = 0; i < CurrentGrids.Length(); ++i)
                g[i] = GetExtended(bytes + PDERecordHeader + ExtendedSize * i);
        }
    }
    saver.DeleteLast();
    // The newest record is now the one before, so the settings of that run come back; when none is
    // left, the settings stay as they are.
    if (saver.Count() > 0)
        RestoreLastDrawingState();
    // The state was set from outside the run loop: the next run takes its boundary values anew.
    StartNewSeparatrix = true;
    Redraw(canvas1, canvas2);
    return 1;
}

// Restores settings only: colour, interval, step, error bound, method and blocks. Time and grid
// are left alone, because the record holds the start of its run and not the state the run reached.
// The offsets must match the order of writing in WriteRecordHeader.
std::int16_t TParabolicSystem::RestoreLastDrawingState() {
    const std::span<const unsigned char> record = LastRecord(Saver());
    const unsigned char* bytes = record.data();
    const auto size = static_cast<std::int64_t>(record.size());
    if (size < PDERecordHeader)
        return 1;
    std::int32_t color = 0;
    std::memcpy(&color, bytes, 4);
    GraphSettings.DrawColor = color;
    TimeInterval = GetExtended(bytes + 4);
    TimeStep = GetExtended(bytes + 14);
    IntegrFault = GetExtended(bytes + 24 + MethodNameWidth);
    std::string name(reinterpret_cast<const char*>(bytes + 24), MethodNameWidth);
    // A name that is not among the integrators leaves the present method in use.
    SelectMethod(name);
    // Two blocks with a lower and an upper bound per axis: 2 * 2 * 2 = 8 integers in the plane, 4
    // on a line. The loops below read them in the order they were written.
    const int count = Rank() == 2 ? 8 : 4;
    const std::int64_t at = PDERecordHeader + GridBytes(CurrentGrids);
    if (size >= at + 4 * count) {
        std::array<std::int32_t, 8> v{};
        std::memcpy(v.data(), bytes + at, static_cast<std::size_t>(4 * count));
        int i = 0;
        for (int b = 1; b <= 2; ++b)
            for (int a = 1; a <= count / 4; ++a) {
                IndexIntervalMin[b][a] = v[static_cast<std::size_t>(i++)];
                IndexIntervalMax[b][a] = v[static_cast<std::size_t>(i++)];
            }
        // A record from another grid must not make the run loop read outside this one.
        ClampBlocks();
    }
    return 1;
}

// ---- The run ----

long double TParabolicSystem::MemoryEstimate() const {
    const long double stored = static_cast<long double>(BlockNodes(1) + BlockNodes(2));
    const long double grid =
        static_cast<long double>(GridLength(Dimension, NodeCount, Rank())) * ExtendedSize;
    // Size of the block bounds in bytes: 8 or 4 integers of 4 bytes.
    const long double bounds = Rank() == 2 ? 32 : 16;
    // Signs do not count: a backward run stores as much as a forward one.
    return (stored * Dimension + 1) * std::fabs(TimeInterval / TimeStep) * ExtendedSize + PDERecordHeader +
           grid + bounds;
}

// The sign of TimeStep alone gives the direction; that of TimeInterval is dropped. An interval of
// 0 gives 0 steps. TimeStep must not be 0, which RunComputation checks first.
void TParabolicSystem::CountSteps(std::int64_t& steps, long double& lastStep) const {
    const long double interval = std::fabs(TimeInterval);
    const long double step = std::fabs(TimeStep);
    const long double q = interval / step;
    const long double whole = std::nearbyint(q);
    // 1 / 0.001 lies a few units of the last place above 1000 in 80 bits: that is 1000 steps, not 1001.
    if (std::fabs(q - whole) <= 8 * std::numeric_limits<long double>::epsilon() * whole) {
        steps = static_cast<std::int64_t>(whole);
        lastStep = TimeStep;
        return;
    }
    // Interval 1 with step 0.3 gives q = 3.33, so 4 steps, the last being 1 - 3 * 0.3 = 0.1 long.
    steps = static_cast<std::int64_t>(std::ceil(q));
    const long double rest = interval - static_cast<long double>(steps - 1) * step;
    lastStep = TimeStep < 0 ? -rest : rest;
}

// Runs before the first step, so Time and CurrentGrids are still the start state that Undo needs.
// Changing the order or width of a field breaks the fixed offsets used when reading.
void TParabolicSystem::WriteRecordHeader() {
    TSaver& saver = Saver();
    WriteInt32(saver, GraphSettings.DrawColor);
    // Stored without its sign, as the direction of the run is carried by the sign of TimeStep.
    WriteExtended(saver, std::fabs(TimeInterval));
    WriteExtended(saver, TimeStep);
    std::string name = MethodName();
    // Pads or cuts the name to exactly 40 characters, which keeps the fields after it at fixed
    // offsets.
    name.resize(MethodNameWidth, ' ');
    saver.Write(name.data(), MethodNameWidth);
    WriteExtended(saver, IntegrFault);
    WriteExtended(saver, Time);
    std::vector<unsigned char> grid(CurrentGrids.Length() * ExtendedSize);
    const long double* g = CurrentGrids.Data();
    for (std::size_t i = 0; i < CurrentGrids.Length(); ++i)
        PutExtended(g[i], grid.data() + ExtendedSize * i);
    saver.Write(grid.data(), static_cast<std::int32_t>(grid.size()));
    for (int b = 1; b <= 2; ++b)
        for (int a = 1; a <= Rank(); ++a) {
            WriteInt32(saver, IndexIntervalMin[b][a]);
            WriteInt32(saver, IndexIntervalMax[b][a]);
        }
}

// Values go out by block, then variable, then i, then j. The entry holds no bounds of its own;
// they stand in the record header, so the blocks must not change during a run.
void TParabolicSystem::WriteStepEntry() {
    TSaver& saver = Saver();
    // One write per entry: the time and the active blocks.
    const std::int64_t values = 1 + Dimension * (BlockNodes(1) + BlockNodes(2));
    std::vector<unsigned char> entry(static_cast<std::size_t>(values) * ExtendedSize);
    unsigned char* p = entry.data();
    PutExtended(Time, p);
    p += ExtendedSize;
    for (int b = 1; b <= 2; ++b) {
        if (BlockNodes(b) == 0)
            continue;
        const bool plane = Rank() == 2;
        // On a line j runs once, from 1 to 1, so the same loops serve both dimensions.
        const std::int32_t j0 = plane ? IndexIntervalMin[b][2] : 1, j1 = plane ? IndexIntervalMax[b][2] : 1;
        for (std::int32_t k = 1; k <= Dimension; ++k)
            for (std::int32_t i = IndexIntervalMin[b][1]; i <= IndexIntervalMax[b][1]; ++i)
                for (std::int32_t j = j0; j <= j1; ++j) {
                    PutExtended(plane ? CurrentGrids.At(k, i, j) : CurrentGrids.At(k, i), p);
                    p += ExtendedSize;
                }
    }
    saver.Write(entry.data(), static_cast<std::int32_t>(entry.size()));
}

// The counter is reset only when a picture is drawn. With StepsBeforePaint = 5 a run of 12 steps
// draws after steps 5 and 10, and the caller adds the picture for step 12. A value of 0 or less
// never matches, as the counter is at least 1 here.
bool TParabolicSystem::DrawAfterStep(Canvas* canvas1, Canvas* canvas2, std::int32_t& counter) {
    switch (DrawRegime) {
    case 0:
        if (Rank() == 2 && counter == StepsBeforePaint) {
            DrawColorPlane(canvas1, canvas2);
            counter = 0;
            return true;
        }
        return false;
    case 1:
        if (counter == StepsBeforePaint) {
            DrawSpatialPlot(canvas1, canvas2);
            counter = 0;
            return true;
        }
        return false;
    case 2:
        DrawTimePlotStep(canvas1, canvas2);
        return true;
    default:
        return false;
    }
}

std::int16_t TParabolicSystem::RunComputation(Canvas* canvas1, Canvas* canvas2) {
    // Tested first because MemoryEstimate and CountSteps both divide by TimeStep.
    if (TimeStep == 0)
        throw EZeroDivide();
    if (!std::isfinite(TimeStep) || !std::isfinite(TimeInterval))
        throw EInvalidOp();
    // NodeCount and Dimension are fields apart from the grids, and SetDefaults sets NodeCount
    // without resizing them, so the shapes are compared before any node is touched.
    if (Dimension < 1 || NodeCount < 2 || CurrentGrids.Dim() != Dimension ||
        CurrentGrids.Nodes() != NodeCount)
        throw ERangeError();
    // Done at every run, since the stage sizes must match the present Dimension and NodeCount.
    PrepareMethod();
    // Fixed boundary values are taken from the grid only at a new start. A run that continues the
    // last one keeps the values stored earlier.
    if (StartNewSeparatrix) {
        for (std::int32_t k = 1; k <= Dimension; ++k)
            StoreBoundaryValues(k);
        StartNewSeparatrix = false;
    }
    // Must come before the estimate, which counts the nodes of the blocks.
    ClampBlocks();

    const long double estimate = MemoryEstimate();
    const TMemoryStatus memory = MemoryStatus().Query();
    // Stays at -1 while memory suffices, so the question is asked only when one of the limits was
    // exceeded.
    long double available = -1;
    if (1.5L * estimate > memory.AvailPageFile)
        available = memory.AvailPageFile;
    else if (estimate > memory.AvailVirtual)
        available = memory.AvailVirtual;
    if (available >= 0 &&
        !Messages().AskYesNoHelp(Format(SMemoryWarning, estimate, available), MemoryWarningHelp))
        return 0;

    // Opened only after the checks and the question, so a refused run leaves no record behind.
    Saver().AddStream(0);
    WriteRecordHeader();
    return RunSteps(canvas1, canvas2);
}

std::int16_t TParabolicSystem::RunSteps(Canvas* canvas1, Canvas* canvas2) {
    GraphSettings.RepaintedWhileDrawing = false;
    for (std::int32_t k = 1; k <= Dimension; ++k)
        XPrev[static_cast<std::size_t>(k)] = X[static_cast<std::size_t>(k)];
    PrevTime = Time;
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPenColor(GraphSettings.DrawColor);

    std::int64_t steps = 0;
    long double lastStep = 0;
    CountSteps(steps, lastStep);
    const long double interval = std::fabs(TimeInterval);
    std::int32_t counter = 0;
    // Starts as true so that a run of 0 steps adds no closing picture.
    bool drawn = true;
    FpGuard guard;
    TDrawingLoop loop;
    // The four exception types caught below end the run with a message and 0, and the record keeps
    // the entries written so far. Others leave the function.
    try {
        for (std::int64_t s = 1; s <= steps; ++s) {
            const long double dt = s == steps ? lastStep : TimeStep;
            const long double before = Time;
            long double e = 0;
            // A fault of the step leaves the grid and the time at the last good step.
            try {
                // The check belongs in the same try as the step, so that a fault it reports also
                // resets Time. The swap comes after both.
                e = StepMethod(Time, dt);
                guard.Check();
            } catch (...) {
                Time = before;
                throw;
            }
            // The new state becomes current, and the old grid becomes the space for the next
            // result.
            CurrentGrids.Swap(NextGrids);
            ++counter;
            // The stored edge values go back in before drawing and storing, so both see the
            // boundary as it is held.
            if (!PeriodicalBoundCond)
                PutBackBoundaryValues();
            drawn = DrawAfterStep(canvas1, canvas2, counter);
            // The last step counts as the whole interval: with interval 1 and step 0.3, 4 * 0.3
            // would show 120 percent.
            const long double elapsed =
                s == steps ? interval : static_cast<long double>(s) * std::fabs(TimeStep);
            loop.Progress(GaugePercent(std::fabs(elapsed / TimeInterval * 100)));
            // A nonzero result is tested after the swap and the drawing but before storing, so
            // this step is in the grid and perhaps on screen but has no entry.
            if (e != 0)
                throw EPrecisionError(SPrecisionError + "\r\n" + Format("err = %.19g", e));
            // Written before loop.Step(), so an exception from there finds the step already
            // stored.
            WriteStepEntry();
            // Updated only now, so that drawing a step still finds the time of the step before in
            // PrevTime.
            PrevTime = Time;
            // The colour plane or curve is painted from the grid, so a repaint needs no pen set again.
            loop.Step();
        }
    } catch (const EZeroDivide& e) {
        ShowDrawingFault(e);
        return 0;
    } catch (const EOverflow& e) {
        ShowDrawingFault(e);
        return 0;
    } catch (const EUnderflow& e) {
        ShowDrawingFault(e);
        return 0;
    } catch (const EFormulaRuntime& e) {
        // The user's formula failed at some node: one message, like a floating-point fault.
        ShowDrawingFault(e);
        return 0;
    }
    // The last steps since the last picture are shown too, so the picture matches the grid.
    if (!drawn && (DrawRegime == 0 || DrawRegime == 1) && StepsBeforePaint > 0) {
        if (DrawRegime == 0 && Rank() == 2)
            DrawColorPlane(canvas1, canvas2);
        else if (DrawRegime == 1)
            DrawSpatialPlot(canvas1, canvas2);
    }
    return 1;
}

} // namespace tv
