// Between the picture and the grid: scales, the node under the mouse, a click that edits a node, and the
// texts of the mouse position and of the state.
#include "core/ColorAxis.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/SpareItems.h"
#include "core/TvConsts.h"
#include "pde/NodeRange.h"
#include "pde/PDESys.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tv {

namespace {

// An index from a value the mouse gave, or none when it is no node of a grid of n nodes.
std::optional<std::int32_t> NodeOf(long double v, std::int32_t n) {
    // Written as a negated range so that a NaN is refused too, and tested before the cast so the
    // value fits the integer. With n = 10, 10.9 gives node 10, while 0.99 and 11 give none.
    if (!(v >= 1 && v < static_cast<long double>(n) + 1))
        return std::nullopt;
    return static_cast<std::int32_t>(std::trunc(v));
}

// The axis name is passed as an argument, but prefix and end become part of the format string and
// so must not contain a percent sign.
std::string AxisValueText(const char* prefix, const TAxis& axis, long double v, const char* end) {
    if (dynamic_cast<const TIndexAxis*>(&axis))
        return Format(std::string(prefix) + "%s=%d" + end, axis.Name, TruncIndex(v));
    return Format(std::string(prefix) + "%s=%.5f" + end, axis.Name, v);
}

} // namespace

// The range is tested before CurAxis is read; an empty slot gives false because a dynamic_cast of
// null is null.
bool TParabolicSystem::IsIndexAxis(int p) const {
    return p >= 1 && p <= 3 &&
           dynamic_cast<const TIndexAxis*>(CurAxis[static_cast<std::size_t>(p)]) != nullptr;
}

// Compares names, not pointers, so another axis object bearing the time axis's name counts as
// time.
bool TParabolicSystem::ShowsTime() const {
    for (int p = 1; p <= std::min(WindowDim, 3); ++p)
        if (CurAxis[static_cast<std::size_t>(p)] && TimeAxis &&
            CurAxis[static_cast<std::size_t>(p)]->Name == TimeAxis->Name)
            return true;
    return false;
}

// ---- Scale and coordinates ----

std::int16_t TParabolicSystem::SetScale() {
    // Cuts the limits of plotted index axes to whole nodes before the general scaling runs, e.g.
    // 1.7 to 10.9 becomes 1 to 10. The axes themselves are changed and keep the cut limits.
    for (int p = 1; p <= std::min(WindowDim, 3); ++p)
        if (IsIndexAxis(p)) {
            TAxis& a = *CurAxis[static_cast<std::size_t>(p)];
            a.Min = std::trunc(a.Min);
            a.Max = std::trunc(a.Max);
        }
    return TSystem::SetScale();
}

std::int16_t TParabolic2DSystem::SetScale() {
    if (DrawRegime != 0)
        return TParabolicSystem::SetScale();
    const TRect& plot = GraphSettings.PlotRect;
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    // Both end nodes get a cell, hence the + 1: limits 1 and 10 make 10 columns, each 50 wide in a
    // plot of 500. The clamp keeps the count at least 1, so the cell size never divides by zero,
    // and small enough for the cast.
    PlaneColumns =
        static_cast<std::int32_t>(std::clamp<long double>(std::trunc(a1.Max - a1.Min + 1), 1, 1 << 30));
    PlaneRows =
        static_cast<std::int32_t>(std::clamp<long double>(std::trunc(a2.Max - a2.Min + 1), 1, 1 << 30));
    CellWidth = static_cast<long double>(plot.Right - plot.Left) / PlaneColumns;
    CellHeight = static_cast<long double>(plot.Bottom - plot.Top) / PlaneRows;
    // Scale and InvScale serve MouseToNode, while ScreenToPoint and GetPointText use the cell
    // sizes in this regime.
    Scale[1] = (plot.Right - plot.Left) / (a1.Max - a1.Min + 1);
    Scale[2] = (plot.Bottom - plot.Top) / (a2.Max - a2.Min + 1);
    InvScale[1] = 1 / Scale[1];
    InvScale[2] = 1 / Scale[2];
    return 1;
}

std::int16_t TParabolic2DSystem::ScreenToPoint(std::int32_t x, std::int32_t y) {
    if (DrawRegime != 0)
        return TSystem::ScreenToPoint(x, y);
    const TRect& plot = GraphSettings.PlotRect;
    // Counts whole cells from the left edge: an offset of 120 with cells 50 wide and Min 1 gives 2
    // + 1 = node 3. The cell sizes come from SetScale, which must have run before.
    IndexValues[1] =
        static_cast<long double>(TruncIndex(std::trunc((x - plot.Left) / CellWidth) + PlottedAxis(1).Min));
    // Screen y grows downwards, so rows are counted down from Max: an offset of 120 with cells 50
    // high and Max 10 gives node 8.
    IndexValues[2] =
        static_cast<long double>(TruncIndex(PlottedAxis(2).Max - std::trunc((y - plot.Top) / CellHeight)));
    return 1;
}

std::int16_t TParabolic2DSystem::GetScreenPointF(long double& x, long double& y) {
    if (DrawRegime != 0)
        return TSystem::GetScreenPointF(x, y);
    const TRect& plot = GraphSettings.PlotRect;
    // The middle of the plot, measured from its top left corner; Left and Top are not added.
    x = (plot.Right - plot.Left) / 2;
    y = (plot.Bottom - plot.Top) / 2;
    return 1;
}

std::int16_t TParabolicSystem::MouseToNode(std::int32_t x, std::int32_t y) {
    if (WindowDim == 2) {
        const TRect& plot = GraphSettings.PlotRect;
        // Index axes follow the mouse in either mode, variables only in mouse-only mode. A null
        // axis fails both casts, which is what lets the lines below dereference CurAxis.
        const auto follows = [this](int p) {
            return IsIndexAxis(p) ||
                   (MouseOnly() && dynamic_cast<const TColorAxis*>(CurAxis[static_cast<std::size_t>(p)]));
        };
        // Writes through the axis's value cell and keeps the fraction: an offset of 125 at
        // InvScale 0.02 and Min 1 gives 3.5, which NodeOf later cuts to node 3.
        if (follows(1) && CurAxis[1]->Value)
            *CurAxis[1]->Value = (x - plot.Left) * InvScale[1] + CurAxis[1]->Min;
        if (follows(2) && CurAxis[2]->Value)
            *CurAxis[2]->Value = CurAxis[2]->Max - (y - plot.Top) * InvScale[2];
    }
    // Indexes that are not plotted cannot come from the mouse, so they take their fixed node.
    // Pairs naming an axis outside 1..Rank() are skipped.
    for (int n = 1; n <= std::min(FixedIndexCount, 2); ++n) {
        const std::int32_t f = FixedIndex[static_cast<std::size_t>(n)];
        if (f >= 1 && f <= Rank())
            IndexValues[static_cast<std::size_t>(f)] = FixedIndexValue[static_cast<std::size_t>(n)];
    }
    return 1;
}

// ---- A click ----

bool TParabolicSystem::MayEditStoredGrid() {
    if (!DrawingSaver || DrawingSaver->Count() == 0)
        return true;
    // The stored runs replay from their start grid: an edit kept beside them would be lost on replay.
    if (!Messages().AskYesNo(SUnsavedDrawingLost))
        return false;
    ClearData();
    return true;
}

std::int16_t TParabolicSystem::EditInitialPointByClick() {
    const std::int16_t r = EditInitialPoint();
    // The window ignores a click's result, so the new grid's consequence is taken here, as by the command.
    if (r == 3)
        ClearData();
    return r;
}

std::int16_t TParabolic2DSystem::MouseSetPoint(std::int32_t x, std::int32_t y) {
    std::int16_t r = MouseToNode(x, y);
    // Runs after MouseToNode, so in the colour plane the node found by cell arithmetic replaces
    // the one found by scale.
    ScreenToPoint(x, y);
    if (!MouseOnly())
        return EditInitialPointByClick();
    const auto ni = NodeOf(IndexValues[1], NodeCount), nj = NodeOf(IndexValues[2], NodeCount);
    if (!ni || !nj)
        return 1;
    if (DrawRegime == 0) {
        const std::int32_t k = CurrentVariable;
        if (k < 1 || k > Dimension || static_cast<std::size_t>(k) > ColorAxes.size())
            return 1;
        const TColorAxis& axis = *ColorAxes[static_cast<std::size_t>(k - 1)];
        long double& node = CurrentGrids.At(k, *ni, *nj);
        // A node already at the maximum needs no question, as nothing stored would be lost; its
        // cell is merely painted again.
        if (node != axis.Max && !MayEditStoredGrid())
            return 1;
        node = axis.Max;
        // Cells are numbered from 1 at the axis minimum: node 5 with Min 3 is cell 5 + 1 - 3 = 3.
        // Only this cell is painted, not the whole picture.
        FillNodeRect(*ni + 1 - static_cast<std::int32_t>(std::trunc(PlottedAxis(1).Min)),
                     *nj + 1 - static_cast<std::int32_t>(std::trunc(PlottedAxis(2).Min)), DrawCanvas1,
                     DrawCanvas2, axis.MaxColor);
        return 1;
    }
    // Looks for a real difference first, so that a click which changes nothing neither asks about
    // stored data nor redraws.
    bool changes = false;
    for (std::int32_t k = 1; k <= Dimension; ++k)
        changes = changes || X[static_cast<std::size_t>(k)] != CurrentGrids.At(k, *ni, *nj);
    if (!changes || !MayEditStoredGrid())
        return r;
    // Writes every variable of the node, not just the plotted ones; those the mouse did not set
    // keep what X held.
    for (std::int32_t k = 1; k <= Dimension; ++k)
        CurrentGrids.At(k, *ni, *nj) = X[static_cast<std::size_t>(k)];
    Redraw(DrawCanvas1, DrawCanvas2);
    return 2;
}

std::int16_t TParabolic1DSystem::MouseSetPoint(std::int32_t x, std::int32_t y) {
    MouseToNode(x, y);
    TSystem::ScreenToPoint(x, y);
    if (!MouseOnly())
        return EditInitialPointByClick();
    // With one space dimension a single index decides the node; it comes from the plotted index
    // axis or from the fixed pair.
    const auto ni = NodeOf(IndexValues[1], NodeCount);
    if (!ni)
        return 1;
    bool changes = false;
    for (std::int32_t k = 1; k <= Dimension; ++k)
        changes = changes || X[static_cast<std::size_t>(k)] != CurrentGrids.At(k, *ni);
    if (!changes || !MayEditStoredGrid())
        return 1;
    for (std::int32_t k = 1; k <= Dimension; ++k)
        CurrentGrids.At(k, *ni) = X[static_cast<std::size_t>(k)];
    Redraw(DrawCanvas1, DrawCanvas2);
    return 2;
}

// ---- Texts ----

std::string TParabolicSystem::GetPointText(std::int32_t x, std::int32_t y) {
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    const TRect& plot = GraphSettings.PlotRect;
    // The same mapping as in MouseToNode, but into locals, so showing the position leaves the
    // current point unchanged.
    const long double v1 = (x - plot.Left) * InvScale[1] + a1.Min;
    const long double v2 = a2.Max - (y - plot.Top) * InvScale[2];
    return AxisValueText(" ", a1, v1, "\r\n") + AxisValueText(" ", a2, v2, "");
}

std::string TParabolic2DSystem::GetPointText(std::int32_t x, std::int32_t y) {
    if (DrawRegime != 0)
        return TParabolicSystem::GetPointText(x, y);
    const TAxis& a1 = PlottedAxis(1);
    const TAxis& a2 = PlottedAxis(2);
    const TRect& plot = GraphSettings.PlotRect;
    // The same cell arithmetic as ScreenToPoint, so the text names the node a click there would
    // pick.
    const std::int64_t i = TruncIndex(std::trunc((x - plot.Left) / CellWidth) + a1.Min);
    const std::int64_t j = TruncIndex(a2.Max - std::trunc((y - plot.Top) / CellHeight));
    return Format("  %s=%d\r\n", a1.Name, i) + Format("  %s=%d", a2.Name, j);
}

std::string TParabolicSystem::GetStateText() {
    std::string s = "\r\n";
    s += " " + (TimeAxis ? TimeAxis->Name : std::string("t")) + "=" + Format("%.4f\r\n", Time);
    for (int n = 1; n <= std::min(FixedIndexCount, 2); ++n) {
        const std::int32_t f = FixedIndex[static_cast<std::size_t>(n)];
        // A pair without a valid axis still gets its line, with an empty name before the equals
        // sign.
        const std::string name = f >= 1 && f <= 3 && IndexAxes[static_cast<std::size_t>(f)]
                                     ? IndexAxes[static_cast<std::size_t>(f)]->Name
                                     : std::string();
        s += " " + name + "=" + Format("%d\r\n", FixedIndexValue[static_cast<std::size_t>(n)]);
    }
    return s;
}

// ---- "Set Initial Conditions by Mouse Only" ----

namespace {

// Ties the menu item, the query and the toggle together; all three must use the same slot.
constexpr int MouseOnlySlot = 2;

const TSpareItem MouseOnlyItem{.Slot = MouseOnlySlot,
                               .CaptionId = InitByMouseCaptionId,
                               .Sets = Command<&TParabolicSystem::MouseOnlyClick>};

} // namespace

TSpareItemTable TParabolicSystem::SpareItems() const {
    // Hands out the address of one constant with static lifetime, so the table stays valid after
    // the call.
    return {{&MouseOnlyItem, 1}, TSeparators::Shown};
}

// The item's check mark is the mode itself; no separate flag has to be kept in step with it.
bool TParabolicSystem::MouseOnly() const {
    return SpareChecked(MouseOnlySlot);
}

void TParabolicSystem::MouseOnlyClick() {
    ToggleSpareChecks(MouseOnlySlot);
}

} // namespace tv
