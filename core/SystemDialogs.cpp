/*
 * Does the work that the windows of four settings dialogs share: it turns stored numbers into row
 * texts, checks and parses what was typed, and decides whether anything changed. A form first
 * prepares its rows with Begin, FillRows or Rows, then checks the typed texts with CheckRows or
 * ReadValues, and last calls Finish or Changed. That order matters, because the later steps use
 * row counts, given values and type tags that the earlier ones leave in members. The closing part
 * keeps one program-wide set of form pointers and fills its empty slots with forms that answer
 * false.
 */
#include "core/SystemDialogs.h"

#include "core/Axis.h"
#include "core/IntegrateMethod.h"
#include "core/Saver.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/NumText.h"

#include <algorithm>

namespace tv {

std::string DialogNumberText(long double value) {
    return FormatG(value, 15);
}

long double AxisValue(const TAxis& axis) {
    return axis.Value ? *axis.Value : 0.0L;
}

namespace {

constexpr const char* AutoMark = "Auto";
constexpr const char* NoMark = "None";

// The mark a Mark text stands for; false for a text that is neither a list entry nor a number.
bool ReadMark(const std::string& text, long double& mark) {
    // Both words must match exactly, case included; any other text has to parse as a number.
    if (text == AutoMark) {
        mark = 0;
        return true;
    }
    if (text == NoMark) {
        // MarkText shows every negative mark as "None", so the size of the negative number is not
        // kept: a mark of -5 is shown as "None" and reads back as -1.
        mark = -1;
        return true;
    }
    return TryStrToFloat(text, mark);
}

} // namespace

// ---- Plot options ----

std::string TGraphParamForm::MarkText(long double mark) {
    if (mark == 0)
        return AutoMark;
    if (mark < 0)
        return NoMark;
    return DialogNumberText(mark);
}

std::int32_t TGraphParamForm::Begin(std::uint8_t drawType, std::span<const std::uint8_t> availDrawTypes,
                                    std::int32_t nAvail, std::int32_t dimension, std::int32_t windowDim) {
    WindowDim = windowDim;
    Dimension = dimension;
    DrawType = drawType;
    // The count is held to both the span's length and the four usable slots: nAvail 6 with a span
    // of three entries gives 3, and a negative nAvail gives 0.
    const std::int32_t n = std::clamp<std::int32_t>(
        nAvail, 0, std::min<std::int32_t>(4, static_cast<std::int32_t>(availDrawTypes.size())));
    // Entries beyond the new count would otherwise survive from an earlier opening. Slot 0 stays 0
    // because the copy is shifted by one.
    AvailDrawTypes.fill(0);
    for (std::int32_t i = 0; i < n; ++i)
        AvailDrawTypes[static_cast<std::size_t>(i + 1)] = availDrawTypes[static_cast<std::size_t>(i)];
    return n;
}

// A position in this list is what a row's Item means, and it is not the table index. Empty or
// unnamed slots are skipped, so with slots 1 and 3 named, slot 3 becomes item 1. FillRows,
// ShowItem and Finish must all build the list for the same draw type for their items to agree.
std::vector<TAxis*> TGraphParamForm::AxisItems(std::uint8_t drawType) const {
    std::vector<TAxis*> items;
    if (drawType >= DrawTypeCount)
        return items;
    for (std::int32_t k = 1; k <= MaxAxesInRow; ++k) {
        TAxis* axis = Axes[drawType][static_cast<std::size_t>(k)];
        if (axis && !axis->Name.empty())
            items.push_back(axis);
    }
    return items;
}

// FilledItem is left alone on purpose: Finish compares it with Item to learn that another variable
// was picked. An item outside the list is still stored, but the row keeps its old texts.
void TGraphParamForm::ShowItem(TAxisRowInput& row, std::int32_t item) const {
    row.Item = item;
    const std::vector<TAxis*> items = AxisItems(DrawType);
    if (item < 0 || item >= static_cast<std::int32_t>(items.size()))
        return;
    const TAxis& axis = *items[static_cast<std::size_t>(item)];
    row.MinText = DialogNumberText(axis.Min);
    row.MaxText = DialogNumberText(axis.Max);
    row.MarkText = MarkText(axis.Mark);
}

TGraphParamForm::TAxisRows TGraphParamForm::FillRows(std::uint8_t drawType, const TAxisRows& previous) const {
    TAxisRows rows = previous;
    // The selections copied from `previous` index a list that may belong to another draw type, so
    // they are dropped while the texts stay.
    for (TAxisRowInput& row : rows)
        row.Item = row.FilledItem = -1;
    const std::vector<TAxis*> items = AxisItems(drawType);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const TAxis& axis = *items[i];
        // Only roles 1 to 3 have a row, and role r fills rows[r - 1]. An axis with role 0 is in
        // the variable list but is not preselected. If two axes carried the same role, the later
        // one would fill the row.
        if (axis.Role < 1 || axis.Role > 3)
            continue;
        TAxisRowInput& row = rows[static_cast<std::size_t>(axis.Role - 1)];
        row.Item = row.FilledItem = static_cast<std::int32_t>(i);
        row.MinText = DialogNumberText(axis.Min);
        row.MaxText = DialogNumberText(axis.Max);
        row.MarkText = MarkText(axis.Mark);
    }
    return rows;
}

std::optional<TGraphParamForm::TRowFault> TGraphParamForm::CheckRows(TAxisRows& rows,
                                                                     std::int32_t windowDim) {
    // Any dimension other than 3 counts as the plane view; the third row is then neither checked
    // nor normalised.
    const std::int32_t shown = windowDim == 3 ? 3 : 2;
    auto item = [&rows](std::int32_t r) { return rows[static_cast<std::size_t>(r - 1)].Item; };

    // A shown row without a variable would leave a plotted axis missing.
    for (std::int32_t r = 1; r <= shown; ++r)
        if (item(r) < 0)
            return TRowFault{r, TRowField::Variable};

    // One axis cannot hold two roles, so shown rows must pick different variables. The later row
    // of an equal pair is the one reported.
    if (item(2) == item(1))
        return TRowFault{2, TRowField::Variable};
    if (shown == 3) {
        if (item(3) == item(2) || item(3) == item(1))
            return TRowFault{3, TRowField::Variable};
    }

    for (std::int32_t r = 1; r <= shown; ++r) {
        const TAxisRowInput& row = rows[static_cast<std::size_t>(r - 1)];
        long double min = 0, max = 0;
        if (!TryStrToFloat(row.MinText, min))
            return TRowFault{r, TRowField::Min};
        if (!TryStrToFloat(row.MaxText, max))
            return TRowFault{r, TRowField::Max};
        // Equal bounds are refused too: 5 and 5 fail, 5 and 5.1 pass. The negated form also
        // refuses a NaN, for which every ordering comparison is false.
        if (!(max > min))
            return TRowFault{r, TRowField::Min};
    }

    // Marks get their own pass, so a bad range in any shown row is reported before a bad mark.
    // Rows ahead of a refused mark may already have had their text rewritten.
    for (std::int32_t r = 1; r <= shown; ++r) {
        TAxisRowInput& row = rows[static_cast<std::size_t>(r - 1)];
        long double mark = 0;
        if (!ReadMark(row.MarkText, mark))
            return TRowFault{r, TRowField::Mark};
        // A typed "0" becomes "Auto" and "-2.5" becomes "2.5". "None" also reads as -1, so its
        // text is compared to keep it from turning into "1".
        if (mark == 0)
            row.MarkText = AutoMark;
        else if (mark < 0 && row.MarkText != NoMark)
            row.MarkText = DialogNumberText(-mark);
    }
    return std::nullopt;
}

// DrawType and WindowDim must already hold the user's choices, while the given arguments hold the
// values from before the dialog. The rows should have passed CheckRows, since distinct variables
// and Max above Min are not tested again here.
bool TGraphParamForm::Finish(std::uint8_t givenDrawType, std::int32_t givenWindowDim, const TAxisRows& rows,
                             std::span<TAxis*, 3> curAxis) {
    const std::int32_t shown = WindowDim == 3 ? 3 : 2;
    const std::vector<TAxis*> items = AxisItems(DrawType);
    // Everything is read before anything is written, so a refusal leaves the axes as they were.
    struct Parsed {
        TAxis* axis;
        long double min, max, mark;
    };
    std::array<Parsed, 3> parsed{};
    for (std::int32_t r = 0; r < shown; ++r) {
        const TAxisRowInput& row = rows[static_cast<std::size_t>(r)];
        Parsed& p = parsed[static_cast<std::size_t>(r)];
        if (row.Item < 0 || row.Item >= static_cast<std::int32_t>(items.size()))
            return false;
        p.axis = items[static_cast<std::size_t>(row.Item)];
        if (!TryStrToFloat(row.MinText, p.min) || !TryStrToFloat(row.MaxText, p.max) ||
            !ReadMark(row.MarkText, p.mark))
            return false;
    }

    bool changed = DrawType != givenDrawType || WindowDim != givenWindowDim;
    // The question comes after all parsing and before the first write, so it is asked only for
    // usable input and a refusal costs nothing. Without a saver, or with an empty one, there is
    // nothing to ask about.
    if (DrawType != givenDrawType && DrawingSaver && DrawingSaver->Count() >= 1) {
        if (!Messages().AskYesNo(SConfirmClear))
            return false;
    }

    for (std::int32_t r = 0; r < shown; ++r) {
        const TAxisRowInput& row = rows[static_cast<std::size_t>(r)];
        const Parsed& p = parsed[static_cast<std::size_t>(r)];
        // The role is written only when the selection moved. If the rows were filled with items 0
        // and 1 and the user swaps them, item 1 gets role 1 and item 0 gets role 2.
        if (row.Item != row.FilledItem) {
            changed = true;
            p.axis->Role = r + 1;
        }
        if (p.min != p.axis->Min) {
            p.axis->Min = p.min;
            changed = true;
        }
        if (p.max != p.axis->Max) {
            p.axis->Max = p.max;
            changed = true;
        }
        if (p.mark != p.axis->Mark) {
            p.axis->Mark = p.mark;
            changed = true;
        }
        curAxis[static_cast<std::size_t>(r)] = p.axis;
    }
    if (shown == 2)
        curAxis[2] = nullptr;

    // Each role belongs to one axis of the row.
    if (DrawType < DrawTypeCount) {
        // An axis that lost its row still carries the old role. If row 1 moved from axis A to axis
        // B, both have role 1 at this point and A is set to 0. In the plane view role 3 is not
        // visited, so an unselected axis holding it keeps it for the next three-dimensional view.
        for (std::int32_t r = 0; r < shown; ++r) {
            const TAxis* plotted = curAxis[static_cast<std::size_t>(r)];
            for (std::int32_t k = 1; k <= MaxAxesInRow; ++k) {
                TAxis* other = Axes[DrawType][static_cast<std::size_t>(k)];
                if (other && other != plotted && other->Role == plotted->Role)
                    other->Role = 0;
            }
        }
    }
    return changed;
}

// ---- Initial point ----

std::vector<TInitPointForm::TRow> TInitPointForm::Rows() {
    std::vector<TRow> rows;
    for (std::int32_t k = 1; k <= MaxAxesInRow; ++k) {
        const TAxis* axis = Axes[static_cast<std::size_t>(k)];
        // Stopping at the first gap, unlike AxisItems, keeps row k equal to Axes[k]. ReadValues
        // and Changed rely on this when they index by row number.
        if (!axis || axis->Name.empty())
            break;
        rows.push_back({axis->Name, DialogNumberText(AxisValue(*axis))});
    }
    // With three named axes NRows is 4 and the later loops run over 1 to 3; with none it is 1 and
    // they do nothing.
    NRows = static_cast<std::int32_t>(rows.size()) + 1;
    return rows;
}

std::int32_t TInitPointForm::ReadValues(std::span<const std::string> texts) {
    for (std::int32_t k = 1; k < NRows; ++k) {
        long double v = 0;
        // A missing text counts as a faulty row. Rows before the fault are already stored, so
        // Values is complete only when 0 is returned.
        if (static_cast<std::size_t>(k) > texts.size() ||
            !TryStrToFloat(texts[static_cast<std::size_t>(k - 1)], v))
            return k;
        Values[static_cast<std::size_t>(k)] = v;
    }
    return 0;
}

// Compares with the axes' current values, so it must run before Values is copied into them. It
// follows the axis pointers unchecked, relying on Rows having found them non-null.
bool TInitPointForm::Changed() const {
    for (std::int32_t k = 1; k < NRows; ++k)
        if (Values[static_cast<std::size_t>(k)] != AxisValue(*Axes[static_cast<std::size_t>(k)]))
            return true;
    return false;
}

// ---- System parameters ----

std::vector<TSystemParamForm::TRow> TSystemParamForm::Rows(std::span<const long double> params,
                                                           std::int32_t nParam) {
    NParam = std::clamp<std::int32_t>(
        nParam, 0, std::min<std::int32_t>(MaxSystemParams, static_cast<std::int32_t>(params.size())));
    std::vector<TRow> rows;
    for (std::int32_t i = 1; i <= NParam; ++i) {
        const long double p = params[static_cast<std::size_t>(i - 1)];
        // This copy lets Changed compare with the values the dialog opened with, whatever later
        // happens to the caller's array.
        Given_[static_cast<std::size_t>(i)] = p;
        rows.push_back({Format("p%1d", i), DialogNumberText(p)});
    }
    return rows;
}

std::int32_t TSystemParamForm::ReadValues(std::span<const std::string> texts) {
    for (std::int32_t i = 1; i <= NParam; ++i) {
        long double v = 0;
        if (static_cast<std::size_t>(i) > texts.size() ||
            !TryStrToFloat(texts[static_cast<std::size_t>(i - 1)], v))
            return i;
        Values[static_cast<std::size_t>(i)] = v;
    }
    return 0;
}

bool TSystemParamForm::Changed() const {
    for (std::int32_t i = 1; i <= NParam; ++i)
        if (Values[static_cast<std::size_t>(i)] != Given_[static_cast<std::size_t>(i)])
            return true;
    return false;
}

// ---- Counting options ----

std::vector<TMethodChoice> IntegrateMethodChoices() {
    std::vector<TMethodChoice> choices;
    for (std::int32_t i = 0; i < IntegrateMethodList.Count(); ++i) {
        const TIntegrateMethod* method = IntegrateMethodList.Objects(i);
        choices.push_back({method->Name, method->HasErrorEstimate()});
    }
    return choices;
}

std::optional<std::vector<TCountParamForm::TCountRow>>
TCountParamForm::Begin(bool showMethod, const std::vector<std::string>& names,
                       const std::vector<TMethodChoice>& methods, const std::string& method,
                       const std::vector<TCountValue>& values) {
    GivenMethod_ = -1;
    if (showMethod) {
        const auto found = std::find_if(methods.begin(), methods.end(),
                                        [&method](const TMethodChoice& m) { return m.Name == method; });
        if (found == methods.end()) {
            Messages().ShowMessage(SCannotShowMethod);
            return std::nullopt;
        }
        GivenMethod_ = static_cast<std::int32_t>(found - methods.begin());
    }
    // Each row r uses slot r + 1 of Values and ValueTypes, so 20 rows fill slots 1 to 20 and a
    // 21st would run past the arrays.
    if (names.size() != values.size() || names.size() > static_cast<std::size_t>(MaxCountRows)) {
        Messages().ShowMessage(SCannotShowCountParams);
        return std::nullopt;
    }
    // Stored only once every check has passed. After a failed Begin, Given_ and ShowMethod_ still
    // describe an earlier opening, so ReadValues and Finish must not follow it.
    ShowMethod_ = showMethod;
    Given_ = values;
    std::vector<TCountRow> rows;
    for (std::size_t r = 0; r < names.size(); ++r) {
        // The alternative held by the variant decides the tag, and ReadValues later picks the
        // integer or float parser by that tag.
        const bool isInteger = std::holds_alternative<std::int32_t>(values[r]);
        ValueTypes[r + 1] = isInteger ? IntegerValue : FloatValue;
        rows.push_back({names[r], isInteger ? std::to_string(std::get<std::int32_t>(values[r]))
                                            : DialogNumberText(std::get<long double>(values[r]))});
    }
    return rows;
}

std::optional<TCountParamForm::TCountFault> TCountParamForm::ReadValues(bool errorEnabled,
                                                                        const std::string& errorText,
                                                                        std::span<const std::string> texts) {
    // The parsed bound is only tested here and then dropped; Finish parses the same text again to
    // store it.
    long double error = 0;
    if (errorEnabled && !TryStrToFloat(errorText, error))
        return TCountFault{true, -1};
    for (std::size_t r = 0; r < Given_.size(); ++r) {
        if (r >= texts.size())
            return TCountFault{false, static_cast<std::int32_t>(r)};
        if (ValueTypes[r + 1] == IntegerValue) {
            std::int32_t v = 0;
            if (!TryStrToInt(texts[r], v))
                return TCountFault{false, static_cast<std::int32_t>(r)};
            Values[r + 1] = v;
        } else {
            long double v = 0;
            if (!TryStrToFloat(texts[r], v))
                return TCountFault{false, static_cast<std::int32_t>(r)};
            Values[r + 1] = v;
        }
    }
    return std::nullopt;
}

bool TCountParamForm::Finish(const std::vector<TMethodChoice>& methods, std::int32_t selectedMethod,
                             bool errorEnabled, const std::string& errorText, long double& error) {
    bool changed = false;
    for (std::size_t r = 0; r < Given_.size(); ++r) {
        // Both alternatives are widened to long double, the type of Values, so one comparison
        // serves integer and float rows. Values must come from a ReadValues call that reported no
        // fault.
        const long double given = std::visit([](auto v) { return static_cast<long double>(v); }, Given_[r]);
        if (Values[r + 1] != given)
            changed = true;
    }
    MethodIndex = -1;
    MethodName.clear();
    if (ShowMethod_) {
        long double typed = 0;
        // `error` comes in as the old bound and is overwritten only by a different, readable
        // number. It stays as it was when the edit is disabled or the method list is hidden.
        if (errorEnabled && TryStrToFloat(errorText, typed) && typed != error) {
            error = typed;
            changed = true;
        }
        if (selectedMethod >= 0 && selectedMethod < static_cast<std::int32_t>(methods.size())) {
            MethodIndex = selectedMethod;
            MethodName = methods[static_cast<std::size_t>(selectedMethod)].Name;
        }
        // Both are positions in the same offered list, so `methods` must be the list given to
        // Begin. With method 0 given and 2 selected out of three, this reports a change.
        if (MethodIndex != GivenMethod_)
            changed = true;
    }
    return changed;
}

// ---- Where systems find the forms ----

namespace {

// Until a user interface or a test installs forms, every dialog answers Cancel.
class CancelGraphParamForm final : public TGraphParamForm {
public:
    bool Execute(std::uint8_t, std::span<const std::uint8_t>, std::int32_t, std::int32_t,
                 std::span<TAxis*, 3>, bool, bool, std::int32_t) override {
        return false;
    }
};
class CancelInitPointForm final : public TInitPointForm {
public:
    bool Execute() override { return false; }
};
class CancelSystemParamForm final : public TSystemParamForm {
public:
    bool Execute(const std::string&, const std::vector<std::string>&, std::span<const long double>,
                 std::int32_t) override {
        return false;
    }
};
class CancelCountParamForm final : public TCountParamForm {
public:
    bool Execute(bool, const std::vector<std::string>&, const std::vector<TMethodChoice>&, const std::string&,
                 long double&, const std::vector<TCountValue>&) override {
        return false;
    }
};

// A function-local static is built on first use, so it is ready even for a call made during static
// initialisation.
SystemDialogs& Installed() {
    static SystemDialogs forms;
    return forms;
}

// The cancelling forms are static, so the pointers stored here stay valid after the call returns.
// Slots that are already set are not touched.
void FillMissing(SystemDialogs& forms) {
    static CancelGraphParamForm graph;
    static CancelInitPointForm init;
    static CancelSystemParamForm params;
    static CancelCountParamForm count;
    if (!forms.GraphParamForm)
        forms.GraphParamForm = &graph;
    if (!forms.InitPointForm)
        forms.InitPointForm = &init;
    if (!forms.SystemParamForm)
        forms.SystemParamForm = &params;
    if (!forms.CountParamForm)
        forms.CountParamForm = &count;
}

} // namespace

SystemDialogs& Dialogs() {
    // Filling is repeated on every call because the returned reference is writable and a caller
    // may have set a slot to null since.
    SystemDialogs& forms = Installed();
    FillMissing(forms);
    return forms;
}

SystemDialogs InstallDialogs(const SystemDialogs& forms) {
    // Copied before the overwrite and taken through Dialogs, so it has no null entries and can be
    // passed back to InstallDialogs to restore the earlier set.
    SystemDialogs previous = Dialogs();
    Installed() = forms;
    FillMissing(Installed());
    return previous;
}

} // namespace tv
