/*
 * Builds the forms under the main window, publishes four of them through globals, and on request
 * registers the dialog, log, help and colour services. The destructor works the other way:
 * services are withdrawn while their objects still live, then the forms go, the main window last.
 * The globals name one set of forms at a time.
 */
#include "ui/ProgramForms.h"

#include "core/SystemDialogs.h"
#include "core/TvLog.h"
#include "platform/Dialogs.h"
#include "ui/AboutForm.h"
#include "ui/ChooseSystemForm.h"
#include "colourdialog/ColorDialogT.h"
#include "ui/CountParamForm.h"
#include "ui/CountParamPDEForm.h"
#include "ui/InitPointPDEForm.h"
#include "ui/PDEGraphParamForm.h"
#include "ui/GraphParamForm.h"
#include "ui/HelpWindow.h"
#include "ui/InitPointForm.h"
#include "ui/LogForm.h"
#include "ui/MainForm.h"
#include "ui/SystemParamForm.h"

namespace tv {

TTvMainForm* TvMainForm = nullptr;
TChooseSystemForm* ChooseSystemForm = nullptr;
TAboutForm* AboutForm = nullptr;
TLogForm* LogForm = nullptr;

TProgramForms::TProgramForms(bool installServices) : installed_(installServices) {
    MainForm = std::make_unique<TTvMainForm>();
    TvMainForm = MainForm.get();
    ChooseSystemForm = std::make_unique<TChooseSystemForm>(MainForm.get());
    // The member hides the global of the same name here, so the global needs the tv:: prefix.
    tv::ChooseSystemForm = ChooseSystemForm.get();
    MainForm->SetChooseSystemForm(ChooseSystemForm.get());
    CountParamForm = std::make_unique<QtCountParamForm>(MainForm.get());
    SystemParamForm = std::make_unique<QtSystemParamForm>(MainForm.get());
    GraphParamForm = std::make_unique<QtGraphParamForm>(MainForm.get());
    AboutForm = std::make_unique<TAboutForm>(MainForm.get());
    tv::AboutForm = AboutForm.get();
    InitPointForm = std::make_unique<QtInitPointForm>(MainForm.get());
    LogForm = std::make_unique<TLogForm>(MainForm.get());
    // The log stays open beside the main window but does not keep the program running.
    LogForm->setAttribute(Qt::WA_QuitOnClose, false);
    tv::LogForm = LogForm.get();
    PDEGraphParamForm = std::make_unique<QtPDEGraphParamForm>(MainForm.get());
    InitPointPDEForm = std::make_unique<QtInitPointPDEForm>(MainForm.get());
    CountParamPDEForm = std::make_unique<QtCountParamPDEForm>(MainForm.get());

    // Without this step help_ and colors_ stay null, and the destructor leaves the registered
    // services alone.
    if (installed_) {
        InstallDialogs(
            {GraphParamForm.get(), InitPointForm.get(), SystemParamForm.get(), CountParamForm.get()});
        InstallPDEDialogs({PDEGraphParamForm.get(), InitPointPDEForm.get(), CountParamPDEForm.get()});
        SetLogSink(LogForm.get());
        help_ = std::make_unique<THelpWindowService>();
        SetHelpService(help_.get());
        colors_ = std::make_unique<TColorDialogService>(MainForm.get());
        SetColorDialogService(colors_.get());
    }
}

TProgramForms::~TProgramForms() {
    if (installed_) {
        // The services were registered as plain pointers, so they are cleared before the objects
        // behind them are freed.
        SetColorDialogService(nullptr);
        if (help_)
            help_->CloseHelp();
        SetHelpService(nullptr);
        SetLogSink(nullptr);
        InstallDialogs({});
        InstallPDEDialogs({});
    }
    // The forms are children of the main window, and Qt deletes children with their parent: one
    // still held here when MainForm goes would be deleted twice.
    CountParamPDEForm.reset();
    InitPointPDEForm.reset();
    PDEGraphParamForm.reset();
    // Each global is cleared before its form is freed, so it is not left pointing at a dead form.
    tv::LogForm = nullptr;
    LogForm.reset();
    InitPointForm.reset();
    tv::AboutForm = nullptr;
    AboutForm.reset();
    GraphParamForm.reset();
    SystemParamForm.reset();
    CountParamForm.reset();
    tv::ChooseSystemForm = nullptr;
    ChooseSystemForm.reset();
    colors_.reset();
    help_.reset();
    TvMainForm = nullptr;
    MainForm.reset();
}

} // namespace tv
