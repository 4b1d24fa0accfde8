// Message boxes, beeps, help requests, file and colour dialogs: small interfaces with a Qt implementation
// by default, replaced in tests by the scriptable double of TestDoubles.h.
#pragma once

#include "platform/Canvas.h"

#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace tv {

// The window that owns the program's dialogs when none of its windows is active (right after a file
// dialog closed, before the window system hands the focus back, or at a close request from outside):
// the main window names itself. Not owned; forgotten when it is destroyed.
void SetDialogOwner(QWidget* owner);
// The parent of a new dialog or message box: the open modal dialog, else the active window, else the
// owner; so a box is centred on the window it belongs to, never alone on the screen.
QWidget* DialogParent();

// The caption of message boxes; the main window sets it to its own caption ("Tavrel" at start).
void SetApplicationTitle(std::string title);
const std::string& ApplicationTitle();

class MessageService {
public:
    virtual ~MessageService() = default;
    // A modal box with the text and an OK button, no icon; an empty caption means the application title.
    virtual void ShowMessage(const std::string& text, const std::string& caption = {}) = 0;
    // A modal question with Yes and No, captioned with the application title; true only for Yes
    // (closing the box counts as No).
    virtual bool AskYesNo(const std::string& text) = 0;
    // The same question with a Help button too, which opens help at helpContext and asks again. A
    // service without one asks the plain question.
    virtual bool AskYesNoHelp(const std::string& text, int helpContext) {
        (void)helpContext;
        return AskYesNo(text);
    }
    virtual void Beep() = 0;
};

class HelpService {
public:
    virtual ~HelpService() = default;
    // Opens help at a context number (1000 contents, 1002 the plot, ...).
    virtual void ShowHelp(int context) = 0;
};

struct FileDialogOptions {
    // Every member has an initializer, so callers name only what they need: {.Title = ..., .Filter = ...}.
    std::string Title = {};
    // Description and pattern pairs separated by '|': "Palette files (*.plt)|*.plt|All files|*.*".
    std::string Filter = {};
    // Empty: the folder where the previous file dialog ended.
    std::string InitialDir = {};
    // Appended (after a '.') to a name typed without an extension.
    std::string DefaultExt = {};
    // The filter selected at first, 1-based.
    int FilterIndex = 1;
    // Off: a save dialog returns the name of an existing file without asking.
    bool ConfirmOverwrite = true;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen existing file, or an empty string when the user cancelled.
    virtual std::string OpenFileName(const FileDialogOptions& options) = 0;
    // The chosen file name (the dialog asks before overwriting), or empty when cancelled; the 1-based index
    // of the filter the user had selected goes to *chosenFilterIndex.
    virtual std::string SaveFileName(const FileDialogOptions& options, int* chosenFilterIndex = nullptr) = 0;
};

class ColorDialogService {
public:
    virtual ~ColorDialogService() = default;
    // Starts at `color`; on OK stores the chosen plain colour there and returns true.
    virtual bool ChooseColor(TColor& color, const std::string& title = {}) = 0;
};

// The installed services: Qt's unless a test (or the user interface, for its own help window and colour
// dialog) installed others.
MessageService& Messages();
HelpService& Help();
FileDialogService& FileDialogs();
ColorDialogService& ColorDialogs();

// Install a service (not owned; it must stay alive while installed); nullptr puts Qt's back.
void SetMessageService(MessageService* service);
void SetHelpService(HelpService* service);
void SetFileDialogService(FileDialogService* service);
void SetColorDialogService(ColorDialogService* service);

// A '|'-separated filter in Qt's form, one entry per pair: "Palette files (*.plt)|*.plt|All files|*.*" gives
// "Palette files (*.plt)" and "All files (*)". Patterns separated by ';' are joined by blanks, "*.*" matches
// every file (also names without a dot), a pattern list written into the description is replaced by the
// real one, and a description without a pattern matches every file.
std::vector<std::string> QtNameFilters(std::string_view filter);

} // namespace tv
