// The windows of the program, created once in a fixed order (the main window first) and freed in the
// reverse order. main() makes one set; tests make their own.
#pragma once

#include <memory>

namespace tv {

class TTvMainForm;
class TChooseSystemForm;
class QtCountParamForm;
class QtSystemParamForm;
class QtGraphParamForm;
class TAboutForm;
class QtInitPointForm;
class QtPDEGraphParamForm;
class QtInitPointPDEForm;
class QtCountParamPDEForm;
class TLogForm;
class THelpWindowService;
class TColorDialogService;

class TProgramForms {
public:
    // With `installServices` the forms become the program's services: the system dialogs that systems
    // open, the log window of AddToLog, the help window and the colour dialog. Tests that script those
    // services themselves pass false.
    explicit TProgramForms(bool installServices = true);
    ~TProgramForms();
    TProgramForms(const TProgramForms&) = delete;
    TProgramForms& operator=(const TProgramForms&) = delete;

    std::unique_ptr<TTvMainForm> MainForm;
    std::unique_ptr<TChooseSystemForm> ChooseSystemForm;
    std::unique_ptr<QtCountParamForm> CountParamForm;
    std::unique_ptr<QtSystemParamForm> SystemParamForm;
    std::unique_ptr<QtGraphParamForm> GraphParamForm;
    std::unique_ptr<TAboutForm> AboutForm;
    std::unique_ptr<QtInitPointForm> InitPointForm;
    std::unique_ptr<TLogForm> LogForm;
    std::unique_ptr<QtPDEGraphParamForm> PDEGraphParamForm;
    std::unique_ptr<QtInitPointPDEForm> InitPointPDEForm;
    std::unique_ptr<QtCountParamPDEForm> CountParamPDEForm;

private:
    bool installed_;
    std::unique_ptr<THelpWindowService> help_;
    std::unique_ptr<TColorDialogService> colors_;
};

// The forms of the running program (null when none exists), for code that needs one of them.
extern TTvMainForm* TvMainForm;
extern TChooseSystemForm* ChooseSystemForm;
extern TAboutForm* AboutForm;
extern TLogForm* LogForm;

} // namespace tv
