// TSystem's own dialogs (parameters, initial point, plot options), the spare menu items of every system
// (from its table), what a system can do, and the formulas of a user-defined system.
#include "core/System.h"

#include <algorithm>
#include <stdexcept>

#include "core/FormulaProgram.h"
#include "core/MenuItem.h"
#include "core/Slide.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

// ---- Dialogs ----

std::int16_t TSystem::EditParameters() {
    TSystemParamForm& form = *Dialogs().SystemParamForm;
    const std::span<const long double> params(Params.data() + 1, MaxParams);
    if (!form.Execute(Name, Text, params, NParam))
        return 1;
    const std::int32_t n = std::clamp<std::int32_t>(NParam, 0, MaxParams);
    for (std::int32_t j = 1; j <= n; ++j)
        Params[j] = form.Values[j];
    return 2;
}

std::int16_t TSystem::EditInitialPoint() {
    TInitPointForm& form = *Dialogs().InitPointForm;
    for (int j = 1; j <= AxesPerRow; ++j)
        form.Axes[j] = &Axis(DrawType, j);
    if (!form.Execute())
        return 1;
    const std::int32_t rows = std::clamp<std::int32_t>(form.NRows - 1, 0, AxesPerRow);
    for (std::int32_t j = 1; j <= rows; ++j)
        if (long double* value = Axis(DrawType, j).Value)
            *value = form.Values[j];
    return 2;
}

std::int16_t TSystem::EditGraphParams() {
    TGraphParamForm& form = *Dialogs().GraphParamForm;
    for (int d = 0; d < DrawTypes::Count; ++d)
        for (int j = 1; j <= AxesPerRow; ++j)
            form.Axes[d][j] = &Axis(d, j);
    const std::span<TAxis*, 3> plotted(&CurAxis[1], 3);
    if (!form.Execute(DrawType, AvailDrawTypes, NAvailDrawTypes, Dimension, plotted, true, true, WindowDim))
        return 1;
    // The stored drawings belong to the draw type they were computed in.
    if (form.DrawType != DrawType)
        ClearData();
    DrawType = form.DrawType;
    WindowDim = form.WindowDim;
    SetScale();
    return 2;
}

// ---- Menu items: the rows of the system's table ----

TSpareItemTable TSystem::SpareItems() const {
    return {};
}

std::int16_t TSystem::InstallMenuItems(std::array<TMenuItem*, 4>& mainItems,
                                       std::array<TMenuItem*, 4>& popupItems, TMenuItem* mainSeparator,
                                       TMenuItem* popupSeparator) {
    const TSpareItemTable table = SpareItems();
    if (table.Rows.empty() && table.Separators == TSeparators::Untouched)
        return 1; // takes nothing
    InstallSpareItems(table.Rows, *this, *this, {MainMenuItems, PopupMenuItems}, mainItems, popupItems);
    MainSeparator = mainSeparator;
    PopupSeparator = popupSeparator;
    bool shown = false;
    switch (table.Separators) {
    case TSeparators::Untouched:
        return 1;
    case TSeparators::Shown:
        shown = true;
        break;
    case TSeparators::Hidden:
        break;
    case TSeparators::WithItems:
        shown = std::any_of(table.Rows.begin(), table.Rows.end(), [this](const TSpareItem& row) {
            return SpareItemApplies(row.ShownIn, row.PlaneOnly, *this);
        });
        break;
    }
    for (TMenuItem* separator : {MainSeparator, PopupSeparator})
        if (separator)
            separator->SetVisible(shown);
    return 1;
}

std::int16_t TSystem::SetRussianCaptions() {
    CaptionSpareItems(SpareItems().Rows, {MainMenuItems, PopupMenuItems}, true);
    return 1;
}

std::int16_t TSystem::SetEnglishCaptions() {
    CaptionSpareItems(SpareItems().Rows, {MainMenuItems, PopupMenuItems}, false);
    return 1;
}

std::int16_t TSystem::RemoveMenuItems() {
    const TSpareItemTable table = SpareItems();
    ReleaseSpareItems(table.Rows, {MainMenuItems, PopupMenuItems});
    if (table.Separators != TSeparators::Untouched)
        for (TMenuItem* separator : {MainSeparator, PopupSeparator})
            if (separator)
                separator->SetVisible(false);
    // The items go back to the main window, which may lend them to the next system.
    MainSeparator = PopupSeparator = nullptr;
    return 1;
}

void TSystem::ShowSpareItems() {
    tv::ShowSpareItems(SpareItems().Rows, *this, {MainMenuItems, PopupMenuItems});
}

bool TSystem::SpareChecked(int k) const {
    return SpareItemChecked(MainMenuItems, k);
}

void TSystem::SetSpareChecks(int k, bool checked) {
    SetSpareItemChecks({MainMenuItems, PopupMenuItems}, k, checked);
}

void TSystem::ToggleSpareChecks(int k) {
    // Each item's mark is inverted on its own, as a click on either would.
    for (TMenuItem* item : {MainMenuItems[k], PopupMenuItems[k]})
        if (item)
            item->SetChecked(!item->Checked());
}

// ---- What the system can do: the base can do none of it ----

bool TSystem::UsesPalette() const {
    return false;
}

bool TSystem::CanSaveFullData() const {
    return false;
}

bool TSystem::CanDrawBackwards() const {
    return false;
}

void TSystem::ReverseTimeStep() {}

TUserFamily TSystem::Family() const {
    return TUserFamily::Other;
}

TDiffEq3_2System* TSystem::ForcedEquation() {
    return nullptr;
}

// ---- Formulas ----

void TSystem::SetFormulaText(const std::string& source, std::int32_t capacity) {
    capacity = std::max<std::int32_t>(capacity, 1);
    // The text ends at its first zero byte, as a zero-terminated buffer does.
    const std::string text = source.substr(0, source.find('\0'));
    FormulaText = text.substr(0, static_cast<std::size_t>(capacity - 1));
    FormulaCapacity = capacity;
    // Code compiled from the old text must not run for the new one.
    Compiled = false;
    Program.reset();
}

std::int16_t TSystem::Compile(std::int16_t maxParams, std::int32_t& nParam, std::int16_t timeAllowed) {
    FormulaOptions options;
    options.varPrefix = 'x';
    options.resultPrefix = 'y';
    options.codeCapacity = MaxFormulaCode;
    options.maxParam = maxParams;
    options.maxIndex = std::clamp<std::int32_t>(Dimension, 0, 0x7FFF);
    options.timeAllowed = timeAllowed != 0;
    return CompileFormula(options, nParam);
}

std::int16_t TSystem::CompileFormula(const FormulaOptions& options, std::int32_t& nParam) {
    // Whatever was compiled before no longer matches once a compilation was attempted and failed.
    Compiled = false;
    Program.reset();
    std::optional<FormulaProgram> program;
    try {
        program = FormulaProgram::compile(FormulaText, options);
    } catch (const std::invalid_argument&) {
        return -1; // a negative parameter limit: nothing can compile
    }
    if (!program)
        return -1;
    nParam = program->usedParams();
    Code.assign(MaxFormulaCode, 0);
    std::copy_n(program->code().begin(), std::min<std::size_t>(program->code().size(), Code.size()),
                Code.begin());
    Program = std::make_shared<FormulaProgram>(std::move(*program));
    Compiled = true;
    return 0;
}

void TSystem::PrepareFormula(std::int16_t timeAllowed) {
    if (!Compiled)
        Compile(MaxParams, NParam, timeAllowed);
    if (Compiled && !Program) {
        // Code set by other means than Compile: adopt it when it is sound.
        FormulaOptions options;
        options.maxIndex = std::clamp<std::int32_t>(Dimension, 0, 0x7FFF);
        options.timeAllowed = timeAllowed != 0;
        if (auto adopted = FormulaProgram::fromCode(Code, options))
            Program = std::make_shared<FormulaProgram>(std::move(*adopted));
        else
            Compiled = false;
    }
    if (!Compiled || !Program)
        throw ECouldnotCompile(SCouldNotCompile);
}

bool TSystem::RunFormula(long double t, std::span<const long double> x, std::span<long double> y,
                         std::int16_t timeAllowed) {
    PrepareFormula(timeAllowed);
    return Program->run(t, x, std::span<const long double>(Params.data() + 1, MaxParams), y);
}

std::string TSystem::FrequencyText() const {
    return {};
}

} // namespace tv
