// The help of the program: our own HTML pages, one per help context, in English and Russian, compiled
// into the program as the Qt resource ":/help". The table resources/help/contexts.txt maps each context
// number to a page file name; both languages use the same file names, under help/en and help/ru.
//
// The help window shows them in a QTextBrowser with Back, Forward and Contents buttons. THelpWindowService
// is the help service the main window installs (SetHelpService), so every Help button and F1 of the
// program opens this window at its context.
#pragma once

#include "platform/Dialogs.h"

#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <map>
#include <string>
#include <string_view>

class QTextBrowser;
class QToolButton;

namespace tv {

// The context numbers that the main window opens itself; the dialogs keep their own.
inline constexpr int HelpContentsContext = 1000;
inline constexpr int PlotControlHelpContext = 1002;

// The table of context numbers to page file names, one table for both languages.
class THelpContexts {
public:
    // Reads lines "<context number> <page file name>"; blank lines and lines starting with '#' are
    // skipped. A malformed line, a context given twice, a page name that is not a plain "*.html" file
    // name, or a table without the contents context fails with a message naming the line.
    bool Parse(std::string_view text, std::string* error = nullptr);

    // The page of a context; the contents page for a context the table does not know.
    std::string PageFor(int context) const;
    bool Has(int context) const { return pages_.count(context) != 0; }
    const std::map<int, std::string>& Entries() const { return pages_; }

    // The table compiled into the program.
    static const THelpContexts& Builtin();

private:
    std::map<int, std::string> pages_;
};

// The address of a compiled-in page: qrc:/help/en/<page> or qrc:/help/ru/<page>.
QUrl HelpPageUrl(const std::string& page, bool russian);

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit HelpWindow(QWidget* parent = nullptr);

    // Shows the page of a context (the contents page for an unknown one) in the language asked for, and
    // brings the window to the front.
    void ShowContext(int context, bool russian);
    // Shows a page of the current language by its file name.
    void ShowPage(const std::string& page);
    // Back to the contents page of the current language (the Contents button).
    void GoContents();

    bool IsRussian() const { return russian_; }
    QTextBrowser* Browser() const { return browser_; }
    QToolButton* BackButton() const { return backBtn_; }
    QToolButton* ForwardButton() const { return forwardBtn_; }
    QToolButton* ContentsButton() const { return contentsBtn_; }

    // A modal dialog blocks every window that is not its own, so help asked for from inside a modal
    // dialog is shown as a window of that dialog; when the dialog goes away the help window stays open
    // on its own. `owner` is the active modal dialog, or nullptr.
    void AttachTo(QWidget* owner);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void SetCaptions();
    void OpenLink(const QUrl& link);
    void Detach();

    QTextBrowser* browser_;
    QToolButton* backBtn_;
    QToolButton* forwardBtn_;
    QToolButton* contentsBtn_;
    bool russian_ = false;
    QPointer<QWidget> owner_;
};

// The help service of the program: opens (and keeps) one help window. The main window owns one, installs
// it with SetHelpService(&service) at start and removes it (SetHelpService(nullptr)) before it is freed.
class THelpWindowService final : public HelpService {
public:
    THelpWindowService() = default;
    ~THelpWindowService() override;
    THelpWindowService(const THelpWindowService&) = delete;
    THelpWindowService& operator=(const THelpWindowService&) = delete;

    // Opens the help window at the context, in the language of the user interface at this moment.
    void ShowHelp(int context) override;
    // Closes the help window (the main window does it when the program ends).
    void CloseHelp();
    // The window, or nullptr before the first request.
    HelpWindow* Window() const { return window_; }

private:
    QPointer<HelpWindow> window_;
};

} // namespace tv
