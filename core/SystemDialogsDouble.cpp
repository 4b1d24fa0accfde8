/*
 * Plays the user's part in the system dialogs by taking one queued answer per call and passing its
 * texts through the checks inherited from the real forms. Each Execute first resets its fault
 * record and publishes the rows in Shown, then takes the answer, lays typed texts over the shown
 * ones and has the base class check them. A fault ends the call before Finish or Changed is
 * reached, so those see checked input only. ScriptedDialogs puts the four forms in place of the
 * installed ones and later restores them.
 */
#include "core/SystemDialogsDouble.h"

#include "core/Axis.h"
#include "platform/Dialogs.h"

#include <algorithm>

namespace tv {

namespace {

// Takes the next answer, or counts an unscripted call.
template <typename Answer> std::optional<Answer> Next(std::deque<Answer>& answers, int& unscripted) {
    // An empty queue is no error here: the caller sees no answer and returns false, as for a
    // cancel.
    if (answers.empty()) {
        ++unscripted;
        return std::nullopt;
    }
    // The answer is moved out first because pop_front destroys the element that front refers to.
    Answer a = std::move(answers.front());
    answers.pop_front();
    return a;
}

// Starts from every row's shown text, so rows the script leaves alone are still checked with their
// old text. With firstRow 1, text typed for row 3 replaces texts[2].
template <typename Row>
std::vector<std::string> TypedTexts(const std::vector<Row>& rows,
                                    const std::map<std::int32_t, std::string>& typed, std::int32_t firstRow) {
    std::vector<std::string> texts;
    for (const Row& row : rows)
        texts.push_back(row.Text);
    for (const auto& [row, text] : typed) {
        // Widened to 64 bits so that the subtraction cannot overflow for an extreme row number.
        const std::int64_t i = std::int64_t(row) - firstRow;
        // A row number outside the grid is dropped without being counted or reported.
        if (i >= 0 && i < std::int64_t(texts.size()))
            texts[static_cast<std::size_t>(i)] = text;
    }
    return texts;
}

} // namespace

// The parameters drawType and windowDim keep the caller's values, while the members DrawType and
// WindowDim take the answered ones. Finish gets the former as arguments.
bool ScriptedGraphParamForm::Execute(std::uint8_t drawType, std::span<const std::uint8_t> availDrawTypes,
                                     std::int32_t nAvail, std::int32_t dimension,
                                     std::span<TAxis*, 3> curAxis, bool selectAxes, bool editRanges,
                                     std::int32_t windowDim) {
    ++Calls;
    SelectAxes = selectAxes;
    EditRanges = editRanges;
    LastFault.reset();
    Begin(drawType, availDrawTypes, nAvail, dimension, windowDim);
    TAxisRows rows = FillRows(DrawType, Shown);
    Shown = rows;

    const std::optional<Answer> a = Next(answers_, Unscripted);
    if (!a)
        return false;
    // The draw type is applied before the other answers because it decides both the axis list and
    // whether 3D is offered.
    if (a->DrawType) {
        DrawType = *a->DrawType;
        if (!Offers3D(DrawType))
            WindowDim = 2;
        rows = FillRows(DrawType, rows);
    }
    // A request for 3 is ignored when the draw type has no 3D; a value other than 3 counts as 2.
    if (a->WindowDim && (*a->WindowDim != 3 || Offers3D(DrawType)))
        WindowDim = *a->WindowDim == 3 ? 3 : 2;
    const std::vector<TAxis*> items = AxisItems(DrawType);
    for (std::size_t r = 0; r < 3; ++r) {
        TAxisRowInput& row = rows[r];
        // The variable is picked before the texts are typed, so typed Min, Max and Mark win over
        // what ShowItem puts in the row. An unknown name is passed on as item -1.
        if (const auto& name = a->Variable[r]) {
            const auto it = std::find_if(items.begin(), items.end(),
                                         [&name](const TAxis* axis) { return axis->Name == *name; });
            ShowItem(row, it == items.end() ? -1 : static_cast<std::int32_t>(it - items.begin()));
        }
        if (a->Min[r])
            row.MinText = *a->Min[r];
        if (a->Max[r])
            row.MaxText = *a->Max[r];
        if (a->Mark[r])
            row.MarkText = *a->Mark[r];
    }
    // Stored before the Ok test, so a cancelled answer still leaves its typing visible in Shown.
    Shown = rows;
    if (!a->Ok)
        return false;
    LastFault = CheckRows(rows, WindowDim);
    // Stored again to pick up whatever the check leaves in the rows.
    Shown = rows;
    if (LastFault) {
        Messages().Beep();
        ++Refused;
        return false;
    }
    return Finish(drawType, windowDim, rows, curAxis);
}

bool ScriptedInitPointForm::Execute() {
    ++Calls;
    LastFaultRow = 0;
    Shown = Rows();
    const std::optional<Answer> a = Next(answers_, Unscripted);
    if (!a || !a->Ok)
        return false;
    const std::vector<std::string> texts = TypedTexts(Shown, a->Typed, 1);
    // Rows count from 1, which leaves 0 free to mean that no row is at fault.
    LastFaultRow = ReadValues(texts);
    if (LastFaultRow != 0) {
        Messages().Beep();
        ++Refused;
        return false;
    }
    return Changed();
}

bool ScriptedSystemParamForm::Execute(const std::string& name, const std::vector<std::string>& text,
                                      std::span<const long double> params, std::int32_t nParam) {
    ++Calls;
    LastFaultRow = 0;
    ShownName = name;
    ShownText = text;
    Shown = Rows(params, nParam);
    const std::optional<Answer> a = Next(answers_, Unscripted);
    if (!a || !a->Ok)
        return false;
    // Parameters count from 1 too, so parameter 1 lands in texts[0].
    const std::vector<std::string> texts = TypedTexts(Shown, a->Typed, 1);
    LastFaultRow = ReadValues(texts);
    if (LastFaultRow != 0) {
        Messages().Beep();
        ++Refused;
        return false;
    }
    return Changed();
}

bool ScriptedCountParamForm::Execute(bool showMethod, const std::vector<std::string>& names,
                                     const std::vector<TMethodChoice>& methods, const std::string& method,
                                     long double& error, const std::vector<TCountValue>& values) {
    ++Calls;
    LastFault.reset();
    ShownMethods.clear();
    ShownMethodPanel = false;
    const std::optional<std::vector<TCountRow>> rows = Begin(showMethod, names, methods, method, values);
    // Leaves before an answer is taken: the script keeps its answer for the next call, and
    // Unscripted does not grow.
    if (!rows)
        return false;
    Shown = *rows;
    ShownMethodPanel = showMethod;
    std::int32_t selected = GivenMethod_;
    std::string errorText;
    if (showMethod) {
        for (const TMethodChoice& m : methods)
            ShownMethods.push_back(m.Name);
        errorText = DialogNumberText(error);
        SavedErrorText = errorText;
    }
    // The error edit is usable only with a method list and a method that controls its error.
    auto errorEnabled = [&] {
        return showMethod && selected >= 0 && methods[static_cast<std::size_t>(selected)].ErrorControl;
    };
    // Switching away from a method with error control saves the error text and blanks it;
    // switching to one brings the saved text back.
    auto selectMethod = [&](std::int32_t index) {
        const bool wasEnabled = errorEnabled();
        selected = index;
        if (wasEnabled && !errorEnabled()) {
            SavedErrorText = errorText;
            errorText.clear();
        } else if (!wasEnabled && errorEnabled()) {
            errorText = SavedErrorText;
        }
    };
    // The given method may lack error control from the start, so its text is set aside here for
    // selectMethod to restore.
    if (showMethod && !errorEnabled()) {
        SavedErrorText = errorText;
        errorText.clear();
    }
    ShownErrorText = errorText;

    const std::optional<Answer> a = Next(answers_, Unscripted);
    if (!a || !a->Ok)
        return false;
    if (a->Method && showMethod) {
        const auto it = std::find_if(methods.begin(), methods.end(),
                                     [&a](const TMethodChoice& m) { return m.Name == *a->Method; });
        // An unknown method name leaves the given selection in place.
        if (it != methods.end())
            selectMethod(static_cast<std::int32_t>(it - methods.begin()));
    }
    // Tested after the method is picked, since that choice decides whether the error text can be
    // typed at all.
    if (a->ErrorText && errorEnabled())
        errorText = *a->ErrorText;
    // Grid rows count from 0 here, unlike in the two forms above.
    const std::vector<std::string> texts = TypedTexts(Shown, a->Typed, 0);
    LastFault = ReadValues(errorEnabled(), errorText, texts);
    if (LastFault) {
        Messages().Beep();
        ++Refused;
        return false;
    }
    return Finish(methods, selected, errorEnabled(), errorText, error);
}

// previous_ is declared after the four forms, so they are already constructed when their addresses
// are installed.
ScriptedDialogs::ScriptedDialogs()
    : previous_(InstallDialogs({&GraphParam, &InitPoint, &SystemParam, &CountParam})) {}

// The body runs before the members are destroyed, so the forms are uninstalled while they still
// exist. Nested objects must end in reverse order of creation.
ScriptedDialogs::~ScriptedDialogs() {
    InstallDialogs(previous_);
}

} // namespace tv
