#include "pde/PDEDialogs.h"

#include "core/SharedRandom.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cmath>

namespace tv {

namespace {

bool ReadNumber(const std::string& text, long double& value) {
    return TryStrToFloat(text, value);
}

bool ReadInt(const std::string& text, std::int32_t& value) {
    return TryStrToInt(text, value);
}

TPDEGraphFault Fault(TPDEGraphControl control, std::int32_t row, std::int32_t column = 0,
                     bool history = false, std::string message = {}) {
    return {control, row, column, history, std::move(message)};
}

// These faults concern the combination of axes and not one entry, so they are pinned to the first
// axis combo and carry a text.
TPDEGraphFault Message(std::string text) {
    return Fault(TPDEGraphControl::AxisCombo, 1, 0, false, std::move(text));
}

} // namespace

// ---- Plot options ----

TPDEAxisKind TPDEGraphParamForm::KindOf(const TAxis* axis) const {
    // Index and variable axes are matched by pointer, so a copy of one counts as None. An axis
    // bearing the time axis's name is Time before the other lists are looked at.
    if (!axis)
        return TPDEAxisKind::None;
    // The time axis is told by its name, so a copy of it counts too.
    if (TimeAxis && axis->Name == TimeAxis->Name)
        return TPDEAxisKind::Time;
    for (std::int32_t a = 1; a <= SpaceDim; ++a)
        if (axis == IndexAxes[std::size_t(a)])
            return TPDEAxisKind::Index;
    for (const TColorAxis* c : ColorAxes)
        if (axis == c)
            return TPDEAxisKind::Variable;
    return TPDEAxisKind::None;
}

// The order matters because Arrange picks defaults by position. With two space dimensions and a
// time axis, item 0 is time, 1 and 2 are the index axes, and the variables start at 3. Regime 0
// offers index axes alone.
std::vector<TAxis*> TPDEGraphParamForm::AxisItems(std::uint8_t regime) const {
    std::vector<TAxis*> items;
    if (regime != 0 && TimeAxis)
        items.push_back(TimeAxis);
    for (std::int32_t a = 1; a <= SpaceDim; ++a)
        if (IndexAxes[std::size_t(a)])
            items.push_back(IndexAxes[std::size_t(a)]);
    if (regime != 0)
        items.insert(items.end(), ColorAxes.begin(), ColorAxes.end());
    return items;
}

// Regime 0 plots one index axis against another, so it is left out when there is a single space
// dimension.
std::vector<TNumber> TPDEGraphParamForm::RegimeItems() const {
    if (SpaceDim == 1)
        return {{1}, {2}};
    return {{0}, {1}, {2}};
}

// A null axis empties the row's choice but leaves its texts as they were.
void TPDEGraphParamForm::ShowAxis(TPDEGraphEntries& e, std::int32_t row, TAxis* axis) {
    const auto r = std::size_t(row);
    e.Axis[r] = axis;
    if (!axis)
        return;
    e.MinText[r] = DialogNumberText(axis->Min);
    e.MaxText[r] = DialogNumberText(axis->Max);
    e.MarkText[r] = TGraphParamForm::MarkText(axis->Mark);
}

// Each index axis that is not plotted needs a fixed node. With two space dimensions, plotting one
// index axis against a variable shows one cell, and plotting time against a variable shows two.
void TPDEGraphParamForm::UpdateFixedIndexCells(TPDEGraphEntries& e) const {
    const std::int32_t rows = e.WindowDim == 3 ? 3 : 2;
    std::int32_t k = 0;
    for (std::int32_t r = 1; r <= rows; ++r)
        if (KindOf(e.Axis[std::size_t(r)]) == TPDEAxisKind::Index)
            ++k;
    const std::int32_t count = SpaceDim - k;
    for (std::int32_t n = 1; n <= 3; ++n)
        e.IndexVisible[std::size_t(n)] = n <= count;
}

// Builds the entries for a regime, preferring the axes whose Role records an earlier choice and
// falling back on list positions. It is not a pure query: the time plot default below rewrites
// FixedIndex and FixedIndexValue.
TPDEGraphEntries TPDEGraphParamForm::Arrange(std::uint8_t regime, std::int32_t windowDim) {
    TPDEGraphEntries e;
    e.DrawRegime = regime;
    // Regime 0 is flat whatever dimension was asked for.
    e.WindowDim = regime == 0 ? 2 : windowDim;
    const std::vector<TAxis*> items = AxisItems(regime);
    // Kind None works as a wildcard here and accepts an axis of any kind.
    const auto offered = [&](std::int32_t role, TPDEAxisKind kind) -> TAxis* {
        for (TAxis* axis : items)
            if (axis->Role == role && (kind == TPDEAxisKind::None || KindOf(axis) == kind))
                return axis;
        return nullptr;
    };
    const auto item = [&](std::size_t i) -> TAxis* { return i < items.size() ? items[i] : nullptr; };
    TAxis* a1 = nullptr;
    TAxis* a2 = nullptr;
    TAxis* a3 = nullptr;
    if (regime == 0) {
        a1 = offered(1, TPDEAxisKind::Index);
        if (!a1)
            a1 = item(0);
        a2 = offered(2, TPDEAxisKind::Index);
        if (!a2 || a2 == a1) {
            const auto at = std::find(items.begin(), items.end(), a1) - items.begin();
            // Picks the other index axis: with SpaceDim 2, position 0 gives 1 and position 1 gives
            // 0. The lower bound of 0 covers a first axis that is not in the list.
            a2 = item(std::size_t(std::max<std::ptrdiff_t>(0, SpaceDim - 1 - at)));
        }
    } else {
        const auto dim = std::size_t(SpaceDim);
        a1 = offered(1, TPDEAxisKind::None);
        // With a time axis in the list, item 0 is time and item 1 the first index axis.
        if (!a1)
            a1 = item(regime == 2 ? 0 : 1);
        a2 = offered(2, TPDEAxisKind::None);
        if (!a2)
            a2 = item(dim + 1);
        a3 = offered(3, TPDEAxisKind::None);
        // A third axis is proposed when there is a second variable to put on it; otherwise the row
        // stays empty and CheckAxes refuses it in a 3D window.
        if (!a3 && ColorAxes.size() > 1)
            a3 = item(dim + 2);
        // Roles left over from regime 0 put index axes on both rows, which would give a time plot
        // without time or variable.
        if (regime == 2 && KindOf(a1) == TPDEAxisKind::Index && KindOf(a2) == TPDEAxisKind::Index) {
            // A time plot of the first variable over time at the first stored node.
            a1 = item(0);
            a2 = item(dim + 1);
            for (std::int32_t k = 1; k <= SpaceDim; ++k) {
                FixedIndex[std::size_t(k)] = k;
                FixedIndexValue[std::size_t(k)] = IndexIntervalMin[1][std::size_t(k)];
            }
        }
    }
    ShowAxis(e, 1, a1);
    ShowAxis(e, 2, a2);
    ShowAxis(e, 3, a3);
    // CurrentVariable counts from 1 and the entry from 0. With two variables, a CurrentVariable of
    // 5 becomes entry 1; with none the entry is -1.
    e.Variable = ColorAxes.empty()
                     ? -1
                     : std::clamp<std::int32_t>(CurrentVariable - 1, 0, std::int32_t(ColorAxes.size()) - 1);
    if (e.Variable >= 0) {
        const TColorAxis& c = *ColorAxes[std::size_t(e.Variable)];
        e.VariableMinText = DialogNumberText(c.Min);
        e.VariableMaxText = DialogNumberText(c.Max);
        e.MinColor = c.MinColor;
        e.MaxColor = c.MaxColor;
        e.ColorCountText = std::to_string(c.Hues);
    }
    e.NodePanelVisible = regime != 0;
    for (std::int32_t n = 1; n <= 3; ++n) {
        const auto i = std::size_t(n);
        e.IndexVisible[i] = FixedIndex[i] > 0;
        // FixedIndex counts axes from 1 with 0 for an unused slot, while the combo item counts
        // from 0 with -1 for no choice.
        e.IndexItem[i] = FixedIndex[i] > 0 ? FixedIndex[i] - 1 : -1;
        e.IndexText[i] = std::to_string(FixedIndexValue[i]);
    }
    // Replaces the visibility taken from FixedIndex, because the axes chosen above decide how many
    // cells are needed.
    if (regime != 0)
        UpdateFixedIndexCells(e);
    for (std::size_t b = 1; b <= 2; ++b)
        for (std::size_t a = 1; a <= 3; ++a) {
            e.StoredMinText[b][a] = std::to_string(IndexIntervalMin[b][a]);
            e.StoredMaxText[b][a] = std::to_string(IndexIntervalMax[b][a]);
        }
    return e;
}

// Zero is a legal bound here; Finish later turns a block with a zero bound in a used dimension
// into node 1 alone.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckIndexIntervals(const TPDEGraphEntries& e) const {
    std::array<std::array<std::int32_t, 4>, 3> lo{}, hi{};
    for (std::int32_t b = 1; b <= 2; ++b)
        for (std::int32_t a = 1; a <= 3; ++a) {
            const auto bi = std::size_t(b), ai = std::size_t(a);
            std::int32_t& l = lo[bi][ai];
            std::int32_t& h = hi[bi][ai];
            if (!ReadInt(e.StoredMinText[bi][ai], l) || l < 0 || l > NodeCount)
                return Fault(TPDEGraphControl::StoredMin, b, a, true);
            if (!ReadInt(e.StoredMaxText[bi][ai], h) || h < 0 || h > NodeCount)
                return Fault(TPDEGraphControl::StoredMax, b, a, true);
        }
    for (std::int32_t b = 1; b <= 2; ++b)
        for (std::int32_t a = 1; a <= 2; ++a)
            if (lo[std::size_t(b)][std::size_t(a)] > hi[std::size_t(b)][std::size_t(a)])
                return Fault(TPDEGraphControl::StoredMax, b, a, true);
    for (std::int32_t b = 1; b <= 2; ++b) {
        const auto bi = std::size_t(b);
        // The product is taken in 64 bits, since two large ranges can exceed 32. Nodes 1 to 100 by
        // 1 to 50 make 5000, and an unused range of 0 to 0 counts as one.
        const std::int64_t nodes =
            std::int64_t(hi[bi][1] - lo[bi][1] + 1) * std::int64_t(hi[bi][2] - lo[bi][2] + 1);
        if (nodes > MaxHistoryNodes)
            return Fault(TPDEGraphControl::StoredMax, b, 1, true, Format(STooManyNodes, b, MaxHistoryNodes));
    }
    return std::nullopt;
}

// The passes build on each other: rows must have axes before they are compared, and limits must
// parse before the index pass converts them. Mark texts are normalised in place, so the entries
// can change even when a later test fails.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckAxes(TPDEGraphEntries& e) const {
    const std::int32_t rows = e.WindowDim == 3 ? 3 : 2;
    for (std::int32_t r = 1; r <= rows; ++r)
        if (!e.Axis[std::size_t(r)])
            return Fault(TPDEGraphControl::AxisCombo, r);
    if (e.Axis[1] == e.Axis[2])
        return Fault(TPDEGraphControl::AxisCombo, 2);
    if (rows == 3 && (e.Axis[2] == e.Axis[3] || e.Axis[1] == e.Axis[3]))
        return Fault(TPDEGraphControl::AxisCombo, 3);
    for (std::int32_t r = 1; r <= rows; ++r) {
        const auto i = std::size_t(r);
        long double lo = 0, hi = 0;
        if (!ReadNumber(e.MinText[i], lo))
            return Fault(TPDEGraphControl::AxisMin, r);
        if (!ReadNumber(e.MaxText[i], hi))
            return Fault(TPDEGraphControl::AxisMax, r);
        // Written as a negation so that equal limits and NaN are refused too.
        if (!(hi > lo))
            return Fault(TPDEGraphControl::AxisMin, r);
    }
    for (std::int32_t r = 1; r <= rows; ++r) {
        std::string& mark = e.MarkText[std::size_t(r)];
        if (mark == "Auto" || mark == "None")
            continue;
        long double step = 0;
        if (!ReadNumber(mark, step))
            return Fault(TPDEGraphControl::AxisMark, r);
        // Finish stores Auto as 0 and None as -1, so typed numbers must end up positive: "0" turns
        // into Auto and "-0.5" into 0.5.
        if (step == 0)
            mark = "Auto";
        else if (step < 0)
            mark = DialogNumberText(-step);
    }
    for (std::int32_t r = 1; r <= rows; ++r) {
        const auto i = std::size_t(r);
        if (KindOf(e.Axis[i]) != TPDEAxisKind::Index)
            continue;
        // Both texts parsed in the limits pass above, so they can be converted without another
        // test.
        const long double lo = StrToFloat(e.MinText[i]), hi = StrToFloat(e.MaxText[i]);
        if (lo < 1)
            return Fault(TPDEGraphControl::AxisMin, r);
        if (hi > NodeCount)
            return Fault(TPDEGraphControl::AxisMax, r);
    }
    return std::nullopt;
}

// Hidden cells are skipped, as Finish clears them without reading their texts. An axis that is
// plotted cannot be held at a fixed node as well.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckFixedIndexes(const TPDEGraphEntries& e) const {
    if (!e.NodePanelVisible)
        return std::nullopt;
    const std::int32_t rows = e.WindowDim == 3 ? 3 : 2;
    for (std::int32_t n = 1; n <= 3; ++n) {
        const auto i = std::size_t(n);
        if (!e.IndexVisible[i])
            continue;
        const std::int32_t item = e.IndexItem[i];
        if (item < 0 || item >= SpaceDim)
            return Fault(TPDEGraphControl::IndexCombo, n);
        std::int32_t node = 0;
        if (!ReadInt(e.IndexText[i], node) || node < 1 || node > NodeCount)
            return Fault(TPDEGraphControl::IndexEdit, n);
        // The combo item counts from 0 and IndexAxes from 1, so item 0 stands for IndexAxes[1].
        const TAxis* axis = IndexAxes[std::size_t(item + 1)];
        for (std::int32_t r = 1; r <= rows; ++r)
            if (e.Axis[std::size_t(r)] == axis)
                return Fault(TPDEGraphControl::IndexCombo, n);
    }
    return std::nullopt;
}

// A spatial plot needs an index axis and a variable, and a flat one has no room for time. In 3D,
// time may stand on the second axis alone: index, time, variable passes, while variable, time,
// index is refused.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckSpatialPlot(const TPDEGraphEntries& e) const {
    const bool threeD = e.WindowDim == 3;
    const TPDEAxisKind k1 = KindOf(e.Axis[1]), k2 = KindOf(e.Axis[2]),
                       k3 = threeD ? KindOf(e.Axis[3]) : TPDEAxisKind::None;
    const auto any = [&](TPDEAxisKind kind) { return k1 == kind || k2 == kind || k3 == kind; };
    if (!any(TPDEAxisKind::Index))
        return Message(SIllegalAxes);
    if (!threeD && any(TPDEAxisKind::Time))
        return Message(SIllegalAxes);
    if (!any(TPDEAxisKind::Variable))
        return Message(SIllegalAxes);
    if (!threeD)
        return std::nullopt;
    if (k1 == TPDEAxisKind::Time || k3 == TPDEAxisKind::Time)
        return Message(STimeAxisSecond);
    // Both messages that use this name are reached with a variable on axis 1 or 2, because the
    // earlier tests demand one somewhere.
    const std::string variable = k1 == TPDEAxisKind::Variable   ? e.Axis[1]->Name
                                 : k2 == TPDEAxisKind::Variable ? e.Axis[2]->Name
                                                                : std::string();
    const bool variableFirst = k1 == TPDEAxisKind::Variable || k2 == TPDEAxisKind::Variable;
    if (k2 == TPDEAxisKind::Time && variableFirst && k3 != TPDEAxisKind::Variable)
        return Message(Format(SAxisThird, variable));
    if (k3 == TPDEAxisKind::Index && (k1 == TPDEAxisKind::Index || k2 == TPDEAxisKind::Index))
        return Message(Format(SAxisThird, variable));
    return std::nullopt;
}

// Time and a variable may stand on any plotted rows, and in 3D the remaining axis is free.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckTimePlot(const TPDEGraphEntries& e) const {
    const std::int32_t rows = e.WindowDim == 3 ? 3 : 2;
    bool time = false, variable = false;
    for (std::int32_t r = 1; r <= rows; ++r) {
        time = time || KindOf(e.Axis[std::size_t(r)]) == TPDEAxisKind::Time;
        variable = variable || KindOf(e.Axis[std::size_t(r)]) == TPDEAxisKind::Variable;
    }
    if (!time)
        return Message(SNoTimeAxis);
    if (!variable)
        return Message(SIllegalAxes);
    return std::nullopt;
}

// Needed in regime 0 alone, where the variable is shown by colour and has no axis row to be
// checked in.
std::optional<TPDEGraphFault> TPDEGraphParamForm::CheckColorPlane(TPDEGraphEntries& e) const {
    if (e.Variable < 0 || e.Variable >= std::int32_t(ColorAxes.size()))
        return Fault(TPDEGraphControl::VariableCombo, 0);
    long double lo = 0, hi = 0;
    if (!ReadNumber(e.VariableMinText, lo))
        return Fault(TPDEGraphControl::VariableMin, 0);
    if (!ReadNumber(e.VariableMaxText, hi))
        return Fault(TPDEGraphControl::VariableMax, 0);
    if (!(hi > lo))
        return Fault(TPDEGraphControl::VariableMin, 0);
    // The colour table holds 3 to 256 colours: fewer leave no ramp between the two end colours.
    std::int32_t count = 0;
    if (!ReadInt(e.ColorCountText, count) || count < TColorAxis::MinHues || count > TColorAxis::MaxHues)
        return Fault(TPDEGraphControl::ColorCount, 0);
    return std::nullopt;
}

// Returns the first fault found, or nothing when Finish may run. Stored intervals and axes are
// checked in every regime because Finish writes them in every regime.
std::optional<TPDEGraphFault> TPDEGraphParamForm::Check(TPDEGraphEntries& e) const {
    if (auto f = CheckIndexIntervals(e))
        return f;
    if (auto f = CheckAxes(e))
        return f;
    switch (e.DrawRegime) {
    case 0:
        return CheckColorPlane(e);
    case 1:
        if (auto f = CheckFixedIndexes(e))
            return f;
        return CheckSpatialPlot(e);
    default:
        if (auto f = CheckFixedIndexes(e))
            return f;
        return CheckTimePlot(e);
    }
}

// Requires entries that passed Check, since it dereferences the axes and converts texts directly.
// Returns whether a setting changed; the caller's references and the form's own fields are both
// updated.
bool TPDEGraphParamForm::Finish(const TPDEGraphEntries& e, std::uint8_t& drawRegime, std::int32_t& windowDim,
                                std::int32_t& currentVariable) {
    bool changed = false;
    // Compares before assigning, so rewriting an equal value does not count as a change.
    const auto set = [&changed](auto& field, const auto& value) {
        if (field != value) {
            field = value;
            changed = true;
        }
    };
    set(drawRegime, e.DrawRegime);
    set(windowDim, e.WindowDim);
    DrawRegime = drawRegime;
    WindowDim = windowDim;
    if (e.DrawRegime == 0) {
        set(currentVariable, e.Variable + 1);
        CurrentVariable = currentVariable;
        TColorAxis& c = *ColorAxes[std::size_t(e.Variable)];
        set(c.Min, StrToFloat(e.VariableMinText));
        set(c.Max, StrToFloat(e.VariableMaxText));
        const std::int32_t count = StrToInt(e.ColorCountText);
        // Compared before SetColorRange is given the new values; afterwards the old ones could no
        // longer be told apart.
        if (c.MinColor != e.MinColor || c.MaxColor != e.MaxColor || c.Hues != count)
            changed = true;
        c.SetColorRange(e.MinColor, e.MaxColor, std::uint16_t(count));
    }
    const std::int32_t rows = e.WindowDim == 3 ? 3 : 2;
    for (std::int32_t r = 1; r <= rows; ++r) {
        const auto i = std::size_t(r);
        TAxis& axis = *e.Axis[i];
        // Moving an axis to another row is a change even if its limits stay the same.
        if (axis.Role != r || CurAxis[i] != &axis)
            changed = true;
        CurAxis[i] = &axis;
        axis.Role = r;
        set(axis.Min, StrToFloat(e.MinText[i]));
        set(axis.Max, StrToFloat(e.MaxText[i]));
        const long double mark = e.MarkText[i] == "Auto"   ? 0.0L
                                 : e.MarkText[i] == "None" ? -1.0L
                                                           : StrToFloat(e.MarkText[i]);
        set(axis.Mark, mark);
    }
    for (std::int32_t r = rows + 1; r <= 3; ++r)
        CurAxis[std::size_t(r)] = nullptr;
    // An offered axis that lost its place is no longer plotted.
    std::vector<TAxis*> offered = AxisItems(1);
    // The list comes from regime 1 even when regime 0 is chosen, because that one omits time and
    // the variables, whose old roles must be cleared too. Otherwise Arrange would propose them
    // again.
    for (TAxis* axis : offered)
        if (std::find(e.Axis.begin() + 1, e.Axis.begin() + 1 + rows, axis) == e.Axis.begin() + 1 + rows)
            axis->Role = 0;
    for (std::size_t b = 1; b <= 2; ++b) {
        for (std::size_t a = 1; a <= 3; ++a) {
            set(IndexIntervalMin[b][a], StrToInt(e.StoredMinText[b][a]));
            set(IndexIntervalMax[b][a], StrToInt(e.StoredMaxText[b][a]));
        }
        // A stored block always holds at least node 1.
        bool empty = false;
        // One zero bound resets the whole block: with two space dimensions, 0 to 5 by 2 to 8
        // becomes 1 to 1 by 1 to 1.
        for (std::size_t a = 1; a <= std::size_t(SpaceDim); ++a)
            empty = empty || IndexIntervalMin[b][a] == 0 || IndexIntervalMax[b][a] == 0;
        if (empty)
            for (std::size_t a = 1; a <= std::size_t(SpaceDim); ++a)
                IndexIntervalMin[b][a] = IndexIntervalMax[b][a] = 1;
    }
    // A colour plane has no fixed nodes, so the previous ones are left in place for the other
    // regimes.
    if (e.DrawRegime == 0)
        return changed;
    FixedIndexCount = 0;
    for (std::size_t n = 1; n <= 3; ++n) {
        if (!e.IndexVisible[n]) {
            FixedIndex[n] = 0;
            continue;
        }
        ++FixedIndexCount;
        set(FixedIndex[n], e.IndexItem[n] + 1);
        set(FixedIndexValue[n], StrToInt(e.IndexText[n]));
    }
    // Keeps two fixed indexes in ascending order, values moving along: axes 2, 1 with nodes 7, 3
    // become axes 1, 2 with nodes 3, 7. The zero test keeps an unused slot from moving to the
    // front.
    if (SpaceDim == 2 && FixedIndex[2] != 0 && FixedIndex[2] < FixedIndex[1]) {
        std::swap(FixedIndex[1], FixedIndex[2]);
        std::swap(FixedIndexValue[1], FixedIndexValue[2]);
    }
    return changed;
}

// ---- Initial conditions ----

std::vector<TInitPointPDEForm::TRow> TInitPointPDEForm::Rows() {
    // Sets VarCount, which ReadEntries and Changed need, so the rows must be built first. Their
    // order, nodes then variables then time, is the one ReadEntries takes apart again.
    VarCount = std::int32_t(ColorAxes.size());
    std::vector<TRow> rows;
    for (std::int32_t a = 1; a <= SpaceDim; ++a) {
        const TIndexAxis* axis = IndexAxes[std::size_t(a)];
        rows.push_back(
            {axis ? axis->Name : std::string(), std::to_string(axis ? Trunc(AxisValue(*axis)) : 0)});
    }
    for (const TColorAxis* axis : ColorAxes)
        rows.push_back({axis->Name, DialogNumberText(AxisValue(*axis))});
    rows.push_back({TimeAxis ? TimeAxis->Name : std::string("t"),
                    DialogNumberText(TimeAxis ? AxisValue(*TimeAxis) : 0.0L)});
    return rows;
}

// Returns 0 when the page is usable, or 1, 2 or 3 for a bad constant, minimum or maximum. Texts of
// an option that is off are not looked at.
int TInitPointPDEForm::ValidatePage(const TDistribEntries& page) {
    long double v = 0;
    if (page.Constant && !TryStrToFloat(page.ConstText, v))
        return 1;
    if (page.Random && !TryStrToFloat(page.MinText, v))
        return 2;
    if (page.Random && !TryStrToFloat(page.MaxText, v))
        return 3;
    return 0;
}

// Expects a page that passed ValidatePage. A constant is shown as typed; a random range shows one
// sample, so limits 2 and 6 with a draw of 0.25 give 3. Drawing it reseeds the shared generator.
std::optional<std::string> TInitPointPDEForm::PreviewDistribution(const TDistribEntries& page) {
    if (page.Constant)
        return page.ConstText;
    if (!page.Random)
        return std::nullopt;
    const long double lo = StrToFloat(page.MinText), hi = StrToFloat(page.MaxText);
    SharedRandom().Randomize();
    return DialogNumberText(SharedRandom().Next() * (hi - lo) + lo);
}

// Returns 0 on success or the number of the first bad row, with the rows before it already stored.
// With two space dimensions and three variables there are six rows: 1 and 2 are nodes, 3 to 5
// values, 6 the time.
std::int32_t TInitPointPDEForm::ReadEntries(const std::vector<std::string>& rowTexts,
                                            const std::vector<TDistribEntries>& pages) {
    const std::int32_t rows = SpaceDim + VarCount + 1;
    for (std::int32_t r = 1; r <= rows; ++r) {
        const std::string text =
            std::size_t(r - 1) < rowTexts.size() ? rowTexts[std::size_t(r - 1)] : std::string();
        if (r <= SpaceDim) {
            std::int32_t node = 0;
            // Nodes outside the grid have no values to set.
            if (!TryStrToInt(text, node) || node < 1 || node > NodeCount)
                return r;
            NodeIndex[std::size_t(r)] = node;
        } else {
            long double value = 0;
            if (!TryStrToFloat(text, value))
                return r;
            if (r <= SpaceDim + VarCount)
                NodeValues[std::size_t(r - SpaceDim)] = value;
            else
                NodeTime = value;
        }
    }
    // Starts from cleared records, so a variable without a page has neither option set and its
    // field is not filled.
    Distributions.assign(std::size_t(VarCount), TDistribType{});
    for (std::size_t k = 0; k < Distributions.size() && k < pages.size(); ++k) {
        TDistribType& d = Distributions[k];
        d.Constant = pages[k].Constant;
        if (d.Constant)
            d.ConstValue = StrToFloat(pages[k].ConstText);
        // Constant wins when both options are ticked.
        d.Random = pages[k].Random && !d.Constant;
        if (d.Random) {
            d.RandomMin = StrToFloat(pages[k].MinText);
            d.RandomMax = StrToFloat(pages[k].MaxText);
        }
    }
    return 0;
}

// A chosen distribution counts as a change in itself, without a look at the values already in the
// grid.
bool TInitPointPDEForm::Changed() const {
    for (const TDistribType& d : Distributions)
        if (d.Constant || d.Random)
            return true;
    // Truncates as Rows does, so a fractional axis value shown as a whole node is not taken for an
    // edit.
    for (std::int32_t a = 1; a <= SpaceDim; ++a)
        if (const TIndexAxis* axis = IndexAxes[std::size_t(a)];
            axis && NodeIndex[std::size_t(a)] != Trunc(AxisValue(*axis)))
            return true;
    for (std::int32_t k = 1; k <= VarCount; ++k)
        if (NodeValues[std::size_t(k)] != AxisValue(*ColorAxes[std::size_t(k - 1)]))
            return true;
    return TimeAxis && NodeTime != AxisValue(*TimeAxis);
}

// ---- Computation options ----

std::optional<std::vector<TCountParamPDEForm::TRow>>
TCountParamPDEForm::Begin(bool hasMethod, bool periodic, const std::vector<std::string>& names,
                          std::int32_t methodRow, const std::vector<TCountValue>& values) {
    // Remembers what was given so that Finish can tell whether anything changed. Returns nothing,
    // after a message, when the dialog cannot be shown.
    HasMethod_ = hasMethod;
    GivenPeriodic_ = periodic;
    Periodic = periodic;
    GivenMethod_ = methodRow;
    MethodRow = methodRow;
    if (hasMethod && methodRow < 0) {
        Messages().ShowMessage(SCannotShowMethod);
        return std::nullopt;
    }
    if (names.size() != values.size() || names.size() > std::size_t(MaxCountRows)) {
        Messages().ShowMessage(SCannotShowCountParams);
        return std::nullopt;
    }
    Given_ = values;
    std::vector<TRow> rows;
    for (std::size_t r = 0; r < values.size(); ++r) {
        // The type held by the value fixes how ReadValues parses the row. Kinds count from 1 and
        // the returned rows from 0.
        const bool integer = std::holds_alternative<std::int32_t>(values[r]);
        ValueKinds[r + 1] = integer ? TCountParamForm::IntegerValue : TCountParamForm::FloatValue;
        rows.push_back({names[r], integer ? std::to_string(std::get<std::int32_t>(values[r]))
                                          : DialogNumberText(std::get<long double>(values[r]))});
    }
    return rows;
}

// Returns the first fault, or nothing if all texts are usable. The fault's flag marks the error
// field, with row -1; otherwise the row counts from 0.
std::optional<TCountParamPDEForm::TFault>
TCountParamPDEForm::ReadValues(bool errorEnabled, const std::string& errorText,
                               const std::vector<std::string>& texts) {
    // Parsed as a test and then discarded; Finish converts the text again and stores it.
    long double error = 0;
    if (HasMethod_ && errorEnabled && !TryStrToFloat(errorText, error))
        return TFault{true, -1};
    for (std::size_t r = 0; r < Given_.size(); ++r) {
        const std::string text = r < texts.size() ? texts[r] : std::string();
        long double value = 0;
        if (ValueKinds[r + 1] == TCountParamForm::IntegerValue) {
            std::int32_t n = 0;
            if (!TryStrToInt(text, n))
                return TFault{false, std::int32_t(r)};
            value = n;
        } else if (!TryStrToFloat(text, value)) {
            return TFault{false, std::int32_t(r)};
        }
        // The callback counts rows from 1 and sees the number as typed, sign included.
        if (AcceptRow && !AcceptRow(std::int32_t(r + 1), value))
            return TFault{false, std::int32_t(r)};
        EnteredValues[r + 1] = value;
    }
    return std::nullopt;
}

// Call it after ReadValues has accepted the texts. Returns whether a value, the error, the method
// or the periodic setting differs from what Begin was given.
bool TCountParamPDEForm::Finish(std::int32_t selectedMethod, bool periodic, bool errorEnabled,
                                const std::string& errorText, long double& error) {
    bool changed = false;
    for (std::size_t r = 0; r < Given_.size(); ++r) {
        const long double given = std::holds_alternative<std::int32_t>(Given_[r])
                                      ? static_cast<long double>(std::get<std::int32_t>(Given_[r]))
                                      : std::get<long double>(Given_[r]);
        changed = changed || EnteredValues[r + 1] != given;
    }
    // A disabled error field leaves the caller's number untouched.
    if (HasMethod_ && errorEnabled) {
        const long double typed = StrToFloat(errorText);
        if (typed != error) {
            error = typed;
            changed = true;
        }
    }
    MethodRow = selectedMethod;
    Periodic = periodic;
    return changed || selectedMethod != GivenMethod_ || periodic != GivenPeriodic_;
}

// ---- The installed forms ----

namespace {

// Execute returns false, which the dialog operations treat as a cancel, so they work with no real
// dialog installed.
class CancelGraph final : public TPDEGraphParamForm {
public:
    bool Execute(std::int32_t, std::uint8_t&, std::int32_t&, std::int32_t&) override { return false; }
};
class CancelInit final : public TInitPointPDEForm {
public:
    bool Execute(std::int32_t) override { return false; }
};
class CancelCount final : public TCountParamPDEForm {
public:
    bool Execute(std::int32_t, bool, bool, const std::vector<std::string>&, const std::vector<TMethodChoice>&,
                 std::int32_t, long double&, const std::vector<TCountValue>&) override {
        return false;
    }
};

CancelGraph cancelGraph;
CancelInit cancelInit;
CancelCount cancelCount;

// The set is created on the first call, so it can be used during the start-up of other units.
PDEDialogs& Installed() {
    static PDEDialogs forms{&cancelGraph, &cancelInit, &cancelCount};
    return forms;
}

} // namespace

PDEDialogs& PDEDialogForms() {
    return Installed();
}

// A null entry selects the cancelling form, so callers can dereference the pointers without a
// test. The previous set is returned for restoring later. Nothing here deletes a form, so an
// installed one must outlive its use.
PDEDialogs InstallPDEDialogs(const PDEDialogs& forms) {
    const PDEDialogs before = Installed();
    Installed().GraphParamForm = forms.GraphParamForm ? forms.GraphParamForm : &cancelGraph;
    Installed().InitPointForm = forms.InitPointForm ? forms.InitPointForm : &cancelInit;
    Installed().CountParamForm = forms.CountParamForm ? forms.CountParamForm : &cancelCount;
    return before;
}

} // namespace tv
