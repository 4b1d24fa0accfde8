/*
 * Shows messages, questions, file choosers and colour choosers through Qt, each kind behind a
 * service that can be replaced. The accessor functions look in one shared registry on each call
 * and fall back to a Qt service created on first use. The registry also keeps the title and the
 * owner widget that the Qt dialogs use. File filters arrive as text separated by '|' and are
 * rewritten into Qt's form before a file dialog opens.
 */
#include "platform/Dialogs.h"

#include <QApplication>
#include <QColorDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <cstdio>

namespace tv {

namespace {

QString Q(const std::string& s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

// Dialogs need a widget application; without one (tools, benchmarks) messages go to standard error and
// every question is answered No.
bool Widgets() {
    // With no application object at all the cast gets null and gives null, so this also answers
    // false before one is created.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

// Strips spaces and tabs only. The result is a view into the caller's text and must not outlive
// it.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

// Empty parts are kept, so positions stay meaningful: "a||b" gives "a", "" and "b", and an empty
// text gives one empty part. The parts are views into `s`.
std::vector<std::string_view> Split(std::string_view s, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = s.find_first_of(separators, start);
        parts.push_back(
            s.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            return parts;
        start = end + 1;
    }
}

// Builds one Qt filter from a description and its patterns: "Palette files (*.plt)" with
// "*.plt;*.pal" becomes "Palette files (*.plt *.pal)".
std::string QtNameFilter(std::string_view description, std::string_view patternList) {
    std::string patterns;
    for (std::string_view p : Split(patternList, ";,")) {
        p = Trim(p);
        if (p.empty())
            continue;
        if (!patterns.empty())
            patterns += ' ';
        // As a wildcard "*.*" demands a dot in the name; "*" also matches files without an
        // extension.
        patterns += (p == "*.*") ? std::string_view("*") : p;
    }
    if (patterns.empty())
        patterns.push_back('*');
    // A description that shows patterns of its own ("Palette files (*.plt)", or the unclosed
    // "Palette files (*.plt") gets the real list instead, which is what Qt reads.
    description = Trim(description);
    // Only the last parenthesis is considered, and it is cut off only if it contains a '*' and
    // nothing follows its closing. "Text (old)" with "*.txt" therefore stays whole and becomes
    // "Text (old) (*.txt)".
    const std::size_t open = description.rfind('(');
    if (open != std::string_view::npos) {
        const std::string_view tail = description.substr(open);
        const std::size_t close = tail.find(')');
        if (tail.find('*') != std::string_view::npos &&
            (close == std::string_view::npos || close + 1 == tail.size()))
            description = Trim(description.substr(0, open));
    }
    // Without a description the patterns serve as one: "*.plt (*.plt)".
    std::string result(description.empty() ? std::string_view(patterns) : description);
    return result + " (" + patterns + ")";
}

class QtMessages final : public MessageService {
public:
    void ShowMessage(const std::string& text, const std::string& caption = {}) override {
        const std::string& title = caption.empty() ? ApplicationTitle() : caption;
        if (!Widgets()) {
            std::fprintf(stderr, "%s: %s\n", title.c_str(), text.c_str());
            return;
        }
        QMessageBox box(QMessageBox::NoIcon, Q(title), Q(text), QMessageBox::Ok, DialogParent());
        box.exec();
    }
    bool AskYesNo(const std::string& text) override {
        if (!Widgets()) {
            std::fprintf(stderr, "%s: %s (answered No)\n", ApplicationTitle().c_str(), text.c_str());
            return false;
        }
        QMessageBox box(QMessageBox::NoIcon, Q(ApplicationTitle()), Q(text),
                        QMessageBox::Yes | QMessageBox::No, DialogParent());
        box.setDefaultButton(QMessageBox::Yes);
        // Enter accepts with Yes, while Escape or closing the box counts as No.
        box.setEscapeButton(QMessageBox::No);
        return box.exec() == QMessageBox::Yes;
    }
    bool AskYesNoHelp(const std::string& text, int helpContext) override {
        // AskYesNo writes the question to standard error and returns the No.
        if (!Widgets())
            return AskYesNo(text);
        QMessageBox box(QMessageBox::NoIcon, Q(ApplicationTitle()), Q(text),
                        QMessageBox::Yes | QMessageBox::No | QMessageBox::Help, DialogParent());
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        int answer = box.exec();
        // Pressing Help also ends exec(), so the same box is run again until the answer is Yes or
        // No.
        while (answer == QMessageBox::Help) {
            Help().ShowHelp(helpContext);
            answer = box.exec();
        }
        return answer == QMessageBox::Yes;
    }
    void Beep() override {
        if (Widgets())
            QApplication::beep();
    }
};

// The help window belongs to the user interface, which installs its own service; until then a request
// is only remembered.
class QtHelp final : public HelpService {
public:
    void ShowHelp(int context) override { lastContext_ = context; }

private:
    int lastContext_ = 0;
};

class QtFileDialogs final : public FileDialogService {
public:
    std::string OpenFileName(const FileDialogOptions& options) override {
        return Run(options, false, nullptr);
    }
    std::string SaveFileName(const FileDialogOptions& options, int* chosenFilterIndex = nullptr) override {
        return Run(options, true, chosenFilterIndex);
    }

private:
    // An empty result means no file was chosen: no widget application, a cancelled dialog or an
    // empty selection. In these cases neither lastDir_ nor *chosenFilterIndex changes.
    std::string Run(const FileDialogOptions& options, bool save, int* chosenFilterIndex) {
        if (!Widgets())
            return {};
        QStringList filters;
        for (const std::string& f : QtNameFilters(options.Filter))
            filters << Q(f);
        QFileDialog dialog(DialogParent(), Q(options.Title));
        dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        dialog.setNameFilters(filters);
        // FilterIndex counts from 1, so 2 selects filters[1]; a value out of range selects the
        // first. Element 0 exists because QtNameFilters returns at least one filter.
        const bool indexValid = options.FilterIndex >= 1 && options.FilterIndex <= filters.size();
        dialog.selectNameFilter(filters[indexValid ? options.FilterIndex - 1 : 0]);
        // A folder given by the caller wins over the one remembered from the last accepted dialog.
        // If both are empty, Qt picks the folder.
        const QString dir = options.InitialDir.empty() ? lastDir_ : Q(options.InitialDir);
        if (!dir.isEmpty())
            dialog.setDirectory(dir);
        if (!options.DefaultExt.empty())
            dialog.setDefaultSuffix(Q(options.DefaultExt));
        if (save && !options.ConfirmOverwrite)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        if (dialog.exec() != QDialog::Accepted)
            return {};
        const QStringList files = dialog.selectedFiles();
        if (files.isEmpty() || files.first().isEmpty())
            return {};
        // The folder of the chosen file: a name typed with its folder does not move the dialog's own.
        lastDir_ = QFileInfo(files.first()).absolutePath();
        if (chosenFilterIndex) {
            // Reported counting from 1, like FilterIndex; a filter that is not found in the list
            // counts as the first.
            const qsizetype i = filters.indexOf(dialog.selectedNameFilter());
            *chosenFilterIndex = i < 0 ? 1 : int(i) + 1;
        }
        return files.first().toStdString();
    }

    QString lastDir_;
};

class QtColorDialogs final : public ColorDialogService {
public:
    bool ChooseColor(TColor& color, const std::string& title = {}) override {
        if (!Widgets())
            return false;
        TColor start = color;
        // A palette index carries no RGB of its own, so the dialog starts from the entry's current
        // colour. Accepting replaces the index with a plain colour; cancelling leaves `color`
        // untouched.
        if (IsPaletteIndexColor(start))
            start = LogicalPalette()[std::size_t(PaletteIndexOf(start))];
        const QColor chosen = QColorDialog::getColor(QColor(RedOf(start), GreenOf(start), BlueOf(start)),
                                                     DialogParent(), Q(title));
        if (!chosen.isValid())
            return false;
        color = RGBColor(chosen.red(), chosen.green(), chosen.blue());
        return true;
    }
};

// The QPointer turns null when its widget is destroyed, so DialogParent cannot return a dead
// owner. The service pointers are not owned, and null selects the Qt service.
struct Installed {
    QPointer<QWidget> owner;
    MessageService* messages = nullptr;
    HelpService* help = nullptr;
    FileDialogService* files = nullptr;
    ColorDialogService* colors = nullptr;
    std::string title = "Tavrel";
};

// A static inside the function is built on first call, so code that runs during start-up in other
// files can use it too.
Installed& Registry() {
    static Installed installed;
    return installed;
}

// One instance per type for the whole program; this is what lets the file dialogs remember their
// last folder between calls.
template <typename T> T& QtService() {
    static T service;
    return service;
}

} // namespace

void SetDialogOwner(QWidget* owner) {
    Registry().owner = owner;
}

// Prefers the active modal dialog, so that a new box opens above it and not behind it, then the
// active window, then the registered owner. The result may be null.
QWidget* DialogParent() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return Registry().owner.data();
}

void SetApplicationTitle(std::string title) {
    Registry().title = std::move(title);
}
const std::string& ApplicationTitle() {
    return Registry().title;
}

MessageService& Messages() {
    return Registry().messages ? *Registry().messages : QtService<QtMessages>();
}
HelpService& Help() {
    return Registry().help ? *Registry().help : QtService<QtHelp>();
}
FileDialogService& FileDialogs() {
    return Registry().files ? *Registry().files : QtService<QtFileDialogs>();
}
ColorDialogService& ColorDialogs() {
    return Registry().colors ? *Registry().colors : QtService<QtColorDialogs>();
}

void SetMessageService(MessageService* service) {
    Registry().messages = service;
}
void SetHelpService(HelpService* service) {
    Registry().help = service;
}
void SetFileDialogService(FileDialogService* service) {
    Registry().files = service;
}
void SetColorDialogService(ColorDialogService* service) {
    Registry().colors = service;
}

// Reads "description|patterns" pairs: "Text|*.txt|All|*.*" gives "Text (*.txt)" and "All (*)".
std::vector<std::string> QtNameFilters(std::string_view filter) {
    std::vector<std::string> result;
    if (Trim(filter).empty()) {
        result.push_back("All files (*)");
        return result;
    }
    const std::vector<std::string_view> parts = Split(filter, "|");
    for (std::size_t i = 0; i < parts.size(); i += 2) {
        // "Text|*.txt|" splits into three parts, the last one empty, and would otherwise add an
        // unwanted filter. Skipped pairs are not counted in the positions of the result.
        if (Trim(parts[i]).empty() && (i + 1 >= parts.size() || Trim(parts[i + 1]).empty()))
            continue; // a trailing '|'
        // A last description without patterns gets an empty list, which QtNameFilter turns into
        // "*".
        result.push_back(QtNameFilter(parts[i], i + 1 < parts.size() ? parts[i + 1] : std::string_view()));
    }
    // A filter made only of separators leaves nothing, yet callers such as Run index the first
    // element.
    if (result.empty())
        result.push_back("All files (*)");
    return result;
}

} // namespace tv
