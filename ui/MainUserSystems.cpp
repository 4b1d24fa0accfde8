// The user-defined systems as the main window sees them: loading them at start, the editor and the
// chooser of user systems, and the import of a system that a slide describes.
#include "ui/MainForm.h"

#include "core/SysList.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"

namespace tv {

void TTvMainForm::LoadUserSystems() {
    // No reader of the user-systems file is part of the program yet: no user system is loaded.
}

void TTvMainForm::New1Click() {
    if (Busy() || !HoldsUserSystemsLock())
        return;
    Messages().ShowMessage(SNotImplemented);
}

void TTvMainForm::Usersystemproperties1Click() {
    if (Busy() || !HoldsUserSystemsLock())
        return;
    Messages().ShowMessage(SNotImplemented);
}

bool TTvMainForm::ImportSlideSystem(const std::string&) {
    Messages().ShowMessage(SUnknownSystemName);
    return false;
}

} // namespace tv
