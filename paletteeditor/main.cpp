// Tintor, the palette editor. No command-line arguments are used.
#include "colourdialog/ColorDialogT.h"
#include "paletteeditor/MainForm.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <clocale>
#include <csignal>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // A save beyond the file-size limit must fail and keep the old file, not end the program.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication::setApplicationName(QStringLiteral("Tintor"));
    tv::SetApplicationTitle("Tintor");

    tv::editor::TMainForm mainForm;
    tv::TColorDialogService colours(&mainForm);
    tv::SetColorDialogService(&colours);
    mainForm.show();
    const int result = app.exec();
    tv::SetColorDialogService(nullptr);
    return result;
}
