// The user-defined systems as the main window sees them: loading them at start, the editor and the
// chooser of user systems, and the import of a system that a slide describes.
#include "ui/MainForm.h"

#include "core/FormulaProgram.h"
#include "core/IniFile.h"
#include "core/Saver.h"
#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "core/UserSystems.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "ui/ActionMenuItem.h"
#include "ui/ChooseSystemForm.h"
#include "ui/ChooseUserSysForm.h"
#include "ui/NewSystemForm.h"
#include "ui/UserSysFile.h"
#include "ui/UserSystemsLock.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QPointer>

namespace tv {

namespace {

// The categories the editor offers: those of the choose-system dialog, in its order.
std::vector<std::string> CatalogueCategories(TTvMainForm& main) {
    if (auto* choose = main.findChild<TChooseSystemForm*>(QString(), Qt::FindDirectChildrenOnly))
        return choose->CategoryNames();
    std::vector<std::string> names;
    if (SystemList)
        for (std::int32_t k = 0; k < SystemList->CategoryCount(); ++k)
            names.push_back(SystemList->CategoryName(k));
    return names;
}

// The editor and the chooser, made once per main window and kept with it.
TNewSystemForm& Editor(TTvMainForm& main) {
    if (auto* form = main.findChild<TNewSystemForm*>(QString(), Qt::FindDirectChildrenOnly))
        return *form;
    auto* form = new TNewSystemForm(&main);
    form->OnSystemEdited = [&main](TSystem& system, const TUserSystemEdit& edit) {
        main.UserSystemEdited(system, edit.WasCurrent, edit.LayoutChanged);
    };
    return *form;
}

TChooseUserSysForm& Chooser(TTvMainForm& main) {
    if (auto* form = main.findChild<TChooseUserSysForm*>(QString(), Qt::FindDirectChildrenOnly))
        return *form;
    auto* form = new TChooseUserSysForm(Editor(main), &main);
    form->Categories = [&main] { return CatalogueCategories(main); };
    return *form;
}

// Every write of the user-systems file asks the window's lock first; `check` re-checks it.
void InstallWriteGuard(TTvMainForm& main, std::function<bool()> check, std::string lockFile) {
    SetUserSystemsWriteGuard([window = QPointer<TTvMainForm>(&main), check = std::move(check),
                              lockFile = std::move(lockFile)]() -> std::string {
        if (window && check())
            return {};
        return "The user-defined systems may be changed only by the running copy of Tavrel that holds " +
               lockFile;
    });
}

} // namespace

void TTvMainForm::LoadUserSystems() {
    // The formula compiler and interpreter report to the user in message boxes.
    setFormulaMessageHandler([](FormulaMessageKind, const std::string& caption, const std::string& message) {
        Messages().ShowMessage(message, caption);
    });
    InstallWriteGuard(
        *this, [this] { return CheckUserSystemsLock(); }, userSystemsLock_->LockFileName());
    Editor(*this);
    Chooser(*this);

    const std::vector<std::string> problems = LoadUserSystemsFile(UserSystemsFileName);
    if (problems.empty())
        return;
    std::string text = SCannotRegisterUser;
    for (const std::string& p : problems)
        text += "\r\n" + p;
    Messages().ShowMessage(text);
}

void TTvMainForm::New1Click() {
    // The lock is checked anew: only its holder adds systems.
    if (Busy() || !CheckUserSystemsLock())
        return;
    InstallWriteGuard(
        *this, [this] { return CheckUserSystemsLock(); }, userSystemsLock_->LockFileName());
    Editor(*this).ExecuteNew(CatalogueCategories(*this));
}

void TTvMainForm::Usersystemproperties1Click() {
    if (Busy() || !CheckUserSystemsLock())
        return;
    InstallWriteGuard(
        *this, [this] { return CheckUserSystemsLock(); }, userSystemsLock_->LockFileName());
    Chooser(*this).Execute();
    // The catalogue told the window when its current system went; this only makes sure.
    if (CurrentSystem && (!SystemList || SystemList->IndexOfObject(CurrentSystem) < 0))
        ShowNoSystem();
}

void TTvMainForm::UserSystemEdited(TSystem& system, bool wasCurrent, bool reshow) {
    if (!wasCurrent || !reshow || Busy())
        return;
    if (CurrentSystem == &system)
        ReleaseCurrentSystem();
    FScaleSaver->Clear();
    CurrentSystem = &system;
    try {
        ResizePicture();
        const std::string caption = system.GetCaption();
        setWindowTitle(QString::fromStdString(caption));
        SetApplicationTitle(caption);
        system.SetScale();
        SetPlotCursor();
        CurrentPointLabel->setVisible(system.WindowDim == 2);
        FullData1->setChecked(false);
        if (!commandsEnabled_)
            EnableCommands();
        UpdateCommandsForDrawType(system.DrawType);
        system.InstallMenuItems(FMainSpareItems, FPopupSpareItems, mainSeparator_, popupSeparator_);
        if (RussianInterface())
            system.SetRussianCaptions();
        system.DrawAxes(true, PlotCanvas(), PictureCanvas());
        SaveScale(system);
        system.StartNewSeparatrix = true;
        ShowStateText();
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
    }
}

bool TTvMainForm::ImportSlideSystem(const std::string& fileName) {
    // A slide without a type describes a built-in system this program lacks: nothing to add.
    std::string type;
    if (ReadIniString(fileName, "[System]", "Type", type) != 1) {
        Messages().ShowMessage(SUnknownSystemName);
        return false;
    }
    try {
        std::string name;
        if (ReadIniString(fileName, "[System]", "Name", name) != 1)
            throw Exception(SCannotReadConfig);
        // The new system must be the one the slide's exact name finds, and the only one of that name in
        // any letter case.
        if (const std::string problem = UserSystemNameProblem(name); !problem.empty())
            throw Exception(problem);
        std::unique_ptr<TSystem> system = ReadUserSystem(fileName, "[System]");
        SetUserDefaultAxes(*system);
        if (!Messages().AskYesNo(Format(SAddSystemQuestion, name, system->Category)))
            return false;
        TSystem& added = *system;
        const std::string category = added.Category;
        const std::string slide = added.DefaultSlide;
        RegisterSystem(name, category, slide, std::move(system));
        InstallWriteGuard(
            *this, [this] { return CheckUserSystemsLock(); }, userSystemsLock_->LockFileName());
        AppendUserSystem(added);
        return true;
    } catch (const std::exception& e) {
        Messages().ShowMessage(e.what());
        QApplication::processEvents();
        Messages().ShowMessage(SUnknownSystemName);
        return false;
    }
}

} // namespace tv
