// Captions in the language of the interface, the two language commands, help and About.
#include "ui/MainForm.h"

#include "core/System.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/StandardTexts.h"
#include "ui/AboutForm.h"
#include "ui/HelpWindow.h"
#include "ui/LogForm.h"
#include "ui/PlotControl.h"
#include "ui/ProgramForms.h"
#include "ui/TvDialog.h"

#include <QAction>
#include <QMenu>

namespace tv {

// A single '&' marks the shortcut letter of a menu caption and would be a stray sign in a tooltip,
// so it is dropped, while a doubled one stands for a real ampersand and gives one '&'. The caption
// "&Save && close" thus becomes "Save & close"; an '&' at the very end is dropped as well.
std::string HintFromCaption(std::string_view caption) {
    std::string hint;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] != '&') {
            hint += caption[i];
        } else if (i + 1 < caption.size() && caption[i + 1] == '&') {
            hint += '&';
            // Steps over the second '&' of the pair, which would otherwise be read as the start of
            // another marker.
            ++i;
        }
    }
    return hint;
}

namespace {

void Caption(QAction* action, const std::string& text) {
    action->setText(QString::fromStdString(text));
}

void Caption(QMenu* menu, const std::string& text) {
    menu->setTitle(QString::fromStdString(text));
}

// The toolbar also takes menu texts, such as SMenuPrint, so the shortcut marker is removed here
// and not by the caller.
void Hint(QAction* action, const std::string& text) {
    const QString hint = QString::fromStdString(HintFromCaption(text));
    action->setText(hint);
    action->setToolTip(hint);
}

} // namespace

// The language is read from the check mark of Russian1, so both language commands set the marks
// before they load texts or refresh captions.
bool TTvMainForm::RussianInterface() const {
    return Russian1->isChecked();
}

// Expects the texts of the wanted language to be loaded already, since it only hands the caption
// strings to the menus, the toolbar and the dialogs. It can be run again in the same language when
// the current system changes, which may alter the caption of the initial-point commands.
void TTvMainForm::ApplyLanguage() {
    Caption(File1, SMenuFile);
    Caption(OpenSlide1, SMenuOpenSlide);
    Caption(Saveasslide1, SMenuSaveAsSlide);
    Caption(Savepicture1, SMenuSavePicture);
    Caption(LoadPalette1, SMenuLoadPalette);
    Caption(Print1, SMenuPrint);
    Caption(Exit1, SMenuExit);
    Caption(Edit1, SMenuEdit);
    Caption(Undo1, SMenuUndoDraw);
    Caption(Undoscale1, SMenuUndoScale);
    // A PDE starts from conditions rather than from a point, so InitialPoint1 and InitialPoint2
    // take another text for it; with no current system the wording for a point is used.
    const bool pde = CurrentSystem && CurrentSystem->DrawType == DrawTypes::PDE;
    const std::string& initial = pde ? SMenuInitialConditions : SMenuInitialPoint;
    Caption(InitialPoint1, initial);
    Caption(Systemparameters1, SMenuSystemParameters);
    Caption(Color1, SMenuColor);
    Caption(Foreground1, SMenuForeground);
    Caption(Background1, SMenuBackground);
    Caption(Axes1, SMenuAxes);
    Caption(Refresh1, SMenuRefresh);
    Caption(RefreshAxes1, SMenuRefreshAxes);
    Caption(Clear1, SMenuClear);
    Caption(View1, SMenuView);
    Caption(ShowToolbar1, SMenuToolbar);
    Caption(Showpoint1, SMenuPointCoordinates);
    Caption(Colorcycling1, SMenuColorCycling);
    Caption(Boxedaxes1, SMenuBoxedAxes);
    Caption(System1, SMenuSystem);
    Caption(Choose1, SMenuSelect);
    Caption(New1, SMenuNewUserSystem);
    Caption(Usersystemproperties1, SMenuUserSystemProperties);
    Caption(Draw1, SMenuDraw);
    Caption(Options1, SMenuOptions);
    Caption(Count1, SMenuComputation);
    Caption(Graph1, SMenuPlot);
    Caption(FullData1, SMenuSaveFullData);
    Caption(Language1, SMenuLanguage);
    Caption(English1, SMenuEnglish);
    Caption(Russian1, SMenuRussian);
    Caption(Help1, SMenuHelp);
    Caption(Contents1, SMenuContents);
    Caption(About1, SMenuAbout);

    Caption(Draw2, SMenuDraw);
    Caption(Undo2, SMenuUndoDraw);
    Caption(Undoscale2, SMenuUndoScale);
    Caption(ForegroundColor1, SMenuForegroundColor);
    Caption(InitialPoint2, initial);
    Caption(Systemparameters2, SMenuSystemParameters);
    Caption(CountOptions1, SMenuComputation);
    Caption(GraphOptions1, SMenuPlot);

    ApplyToolbarHints();
    if (LogForm)
        LogForm->SetCaptions();
    // The dialogs speak the new language at once, not only from their next opening on.
    for (TvDialog* dialog : findChildren<TvDialog*>())
        dialog->SetCaptions();
    if (AboutForm)
        AboutForm->SetCaptions();
}

void TTvMainForm::ApplyToolbarHints() {
    Hint(OpenSlSBtn, SOpenSlide);
    Hint(SaveSlSBtn, SSaveAsSlide);
    Hint(SavePSBtn, SSavePicture);
    Hint(PrintSBtn, SMenuPrint);
    const bool pde = CurrentSystem && CurrentSystem->DrawType == DrawTypes::PDE;
    Hint(InitPntSBtn, pde ? SInitialConditions : SInitialPoint);
    Hint(SysParSBtn, SSystemParameters);
    Hint(ForeColorSBtn, SForegroundColor);
    Hint(ClearSBtn, SMenuClear);
    Hint(DrawSBtn, SMenuDraw);
    Hint(UndoSBtn, SMenuUndoDraw);
    Hint(CountOpSBtn, SComputationOptions);
    Hint(GrOpSBtn, SPlotOptions);
    Hint(ChooseSBtn, SSelectSystem);
    Hint(NewSysSBtn, SNewUserSystem);
    Hint(EdSysPSBtn, SEditUserSystem);
}

// Choosing the language already in use does nothing. The strings are loaded before ApplyLanguage,
// because the controls would otherwise be given the old texts again, and the captions of the
// current system follow last.
void TTvMainForm::English1Click() {
    if (Busy() || English1->isChecked())
        return;
    Russian1->setChecked(false);
    English1->setChecked(true);
    LoadEnglishTexts();
    UseRussianStandardTexts(false);
    ApplyLanguage();
    if (CurrentSystem)
        CurrentSystem->SetEnglishCaptions();
}

void TTvMainForm::Russian1Click() {
    if (Busy() || Russian1->isChecked())
        return;
    English1->setChecked(false);
    Russian1->setChecked(true);
    LoadRussianTexts();
    // Qt's standard buttons and dialogs speak Russian too; without Qt's translations they stay English.
    UseRussianStandardTexts(true);
    ApplyLanguage();
    if (CurrentSystem)
        CurrentSystem->SetRussianCaptions();
}

void TTvMainForm::Contents1Click() {
    Help().ShowHelp(HelpContentsContext);
}

void TTvMainForm::ContextHelpClick() {
    Help().ShowHelp(PaintBox1->hasFocus() ? PlotControlHelpContext : HelpContentsContext);
}

// Help() hands out a general help service, and only a THelpWindowService has windows to close;
// with another kind the cast gives null and nothing happens.
void TTvMainForm::CloseHelpWindows() {
    if (auto* help = dynamic_cast<THelpWindowService*>(&Help()))
        help->CloseHelp();
}

void TTvMainForm::About1Click() {
    if (AboutForm)
        AboutForm->exec();
}

} // namespace tv
