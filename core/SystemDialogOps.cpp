// TSystem's own dialogs (parameters, initial point, plot options), the spare menu items of the base
// class (none) and the formulas of a user-defined system.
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

// ---- Menu items: the base class borrows none ----

std::int16_t TSystem::InstallMenuItems(std::array<TMenuItem*, 4>&, std::array<TMenuItem*, 4>&, TMenuItem*,
                                       TMenuItem*) {
    return 1;
}

std::int16_t TSystem::SetRussianCaptions() {
    return 1;
}

std::int16_t TSystem::SetEnglishCaptions() {
    return 1;
}

std::int16_t TSystem::RemoveMenuItems() {
    return 1;
}

void TSystem::CaptionSpareItems(int k, int englishId, bool russian) {
    for (TMenuItem* item : {MainMenuItems[k], PopupMenuItems[k]})
        if (item)
            item->SetCaption(MenuCaption(englishId, russian));
}

void TSystem::ReleaseSpareItems(int k) {
    for (TMenuItem* item : {MainMenuItems[k], PopupMenuItems[k]}) {
        if (!item)
            continue;
        item->SetVisible(false);
        item->SetOnClick({});
    }
}

void TSystem::HideSpareSeparators() {
    for (TMenuItem* separator : {MainSeparator, PopupSeparator})
        if (separator)
            separator->SetVisible(false);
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
    // Whatever was compiled before no longer matches once a compilation was attempted and failed.
    Compiled = false;
    Program.reset();
    FormulaOptions options;
    options.varPrefix = 'x';
    options.resultPrefix = 'y';
    options.codeCapacity = MaxFormulaCode;
    options.maxParam = maxParams;
    options.maxIndex = std::clamp<std::int32_t>(Dimension, 0, 0x7FFF);
    options.timeAllowed = timeAllowed != 0;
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
