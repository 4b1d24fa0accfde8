// Tavrel: the program's entry. No command-line arguments are used.
#include "platform/Dialogs.h"
#include "platform/SafeFile.h"
#include "ui/MainForm.h"
#include "ui/ProgramForms.h"

#include <QApplication>
#include <clocale>

int main(int argc, char** argv) {
    tv::IgnoreFileSizeSignal();
    QApplication app(argc, argv);
    // Numbers are read and written with '.' whatever the user's regional settings say.
    std::setlocale(LC_NUMERIC, "C");
    QApplication::setApplicationName(QStringLiteral("Tavrel"));
    // No display name: Qt would append it to every window title, which is "Tavrel - [Name - Type]" exactly.
    tv::SetApplicationTitle("Tavrel");

    tv::TProgramForms forms;
    forms.MainForm->show();
    return app.exec();
}
