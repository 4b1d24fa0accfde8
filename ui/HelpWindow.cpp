/*
 * Finds the HTML page for a numeric help context and shows it in one reusable window, in English
 * or Russian. A request enters through ShowHelp, which attaches the window to the active modal
 * dialog and then asks for the context; the context becomes a file name through the parsed table,
 * then a qrc address that the browser loads. Attaching has to come before showing, because
 * changing a window's parent hides it. The attached dialog is watched through an event filter, and
 * when it hides, the help becomes a window without a parent again.
 */
#include "ui/HelpWindow.h"

#include "core/TvConsts.h"

#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

#include <cctype>
#include <charconv>

// The pages are compiled into tv_ui; naming the resource here keeps it in every program that links the
// help window, whatever the linker drops from a static library. Outside any namespace, as Qt requires.
static void InitHelpResource() {
    Q_INIT_RESOURCE(tavrel_help);
}

namespace tv {
namespace {

// Last resort for a table without an entry for the contents context, such as one that was never
// parsed.
constexpr const char* ContentsPage = "contents.html";

// The few texts of the window itself, which the text table does not hold.
struct HelpTexts {
    const char* Title;
    const char* Back;
    const char* Forward;
    const char* Contents;
    const char* BackTip;
    const char* ForwardTip;
};
constexpr HelpTexts EnglishTexts{
    "Tavrel Help", "Back", "Forward", "Contents", "Previous page (Alt+Left)", "Next page (Alt+Right)"};
constexpr HelpTexts RussianTexts{"Справка Tavrel",
                                 "Назад",
                                 "Вперед",
                                 "Содержание",
                                 "Предыдущая страница (Alt+Влево)",
                                 "Следующая страница (Alt+Вправо)"};

// Also drops the '\r' of a CRLF line end. The casts to unsigned char are needed because
// std::isspace is undefined for negative char values.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front())))
        s.remove_prefix(1);
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back())))
        s.remove_suffix(1);
    return s;
}

// A plain file name of a page: letters, digits, '-' and '_', then ".html"; nothing that could leave the
// folder of its language.
bool IsPageName(std::string_view name) {
    constexpr std::string_view ext = ".html";
    // The size test comes first so that the subtraction after it cannot wrap around; it also
    // refuses a bare ".html". "plot-2.html" passes, while "../a.html" and "a.b.html" fail on the
    // dots in the part before the extension.
    if (name.size() <= ext.size() || name.substr(name.size() - ext.size()) != ext)
        return false;
    for (char c : name.substr(0, name.size() - ext.size()))
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            return false;
    return true;
}

// Turns the path of a qrc address into Qt's resource file form: qrc:/help/en/a.html is looked up
// as ":/help/en/a.html". A fragment such as "#top" is not part of path(), so it does not affect
// the result.
bool PageExists(const QUrl& url) {
    return QFile::exists(QLatin1Char(':') + url.path());
}

} // namespace

// Collects the entries in a local map and moves it into pages_ only at the end, so a failed parse
// leaves the earlier table as it was.
bool THelpContexts::Parse(std::string_view text, std::string* error) {
    std::map<int, std::string> pages;
    auto fail = [&](int line, const std::string& what) {
        if (error)
            *error = "line " + std::to_string(line) + ": " + what;
        return false;
    };
    int lineNumber = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without '\n' gives npos: the line is then the whole rest, and the emptied
        // text ends the loop.
        text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
        ++lineNumber;
        line = Trim(line);
        if (line.empty() || line.front() == '#')
            continue;
        std::size_t gap = 0;
        while (gap < line.size() && !std::isspace(static_cast<unsigned char>(line[gap])))
            ++gap;
        const std::string_view number = line.substr(0, gap);
        const std::string_view page = Trim(line.substr(gap));
        int context = 0;
        const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), context);
        // The whole first word has to be the number: for "12a", from_chars reads 12 but stops
        // before the 'a', so the line is refused. Zero, negative and overflowing numbers are
        // refused as well.
        if (number.empty() || ec != std::errc{} || end != number.data() + number.size() || context <= 0)
            return fail(lineNumber, "expected a context number, a blank and a page file name");
        // A line with only a number leaves an empty page, and "1002 a b.html" leaves "a b.html";
        // both fail here.
        if (!IsPageName(page))
            return fail(lineNumber, "'" + std::string(page) + "' is not a page file name (name.html)");
        if (!pages.emplace(context, std::string(page)).second)
            return fail(lineNumber, "context " + std::to_string(context) + " is given twice");
    }
    // This concerns the table as a whole, so the message carries the number of the last line read,
    // or 0 for an empty text.
    if (!pages.count(HelpContentsContext))
        return fail(lineNumber, "the table has no contents page (context 1000)");
    pages_ = std::move(pages);
    return true;
}

std::string THelpContexts::PageFor(int context) const {
    const auto it = pages_.find(context);
    if (it != pages_.end())
        return it->second;
    const auto contents = pages_.find(HelpContentsContext);
    return contents != pages_.end() ? contents->second : ContentsPage;
}

const THelpContexts& THelpContexts::Builtin() {
    // Built once, at the first call, and shared afterwards. The resource has to be registered
    // before the file is opened, since this can run before a HelpWindow exists.
    static const THelpContexts table = [] {
        InitHelpResource();
        THelpContexts t;
        QFile file(QStringLiteral(":/help/contexts.txt"));
        std::string text;
        if (file.open(QIODevice::ReadOnly))
            text = file.readAll().toStdString();
        // The build checks the table through the tests; should it ever be broken, help still opens the
        // contents page instead of failing.
        if (!t.Parse(text))
            t.pages_ = {{HelpContentsContext, ContentsPage}};
        return t;
    }();
    return table;
}

QUrl HelpPageUrl(const std::string& page, bool russian) {
    return QUrl(
        QStringLiteral("qrc:/help/%1/%2")
            .arg(russian ? QStringLiteral("ru") : QStringLiteral("en"), QString::fromStdString(page)));
}

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window) {
    InitHelpResource();
    setObjectName(QStringLiteral("HelpWindow"));

    auto* bar = new QWidget(this);
    auto* buttons = new QHBoxLayout(bar);
    buttons->setContentsMargins(4, 4, 4, 2);
    auto makeButton = [&](QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b->setAutoRaise(true);
        // Keeps the keyboard focus in the browser when a button is clicked, so its scrolling and
        // Alt+arrow keys go on working.
        b->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(b);
        return b;
    };
    backBtn_ = makeButton(QStyle::SP_ArrowBack);
    forwardBtn_ = makeButton(QStyle::SP_ArrowForward);
    contentsBtn_ = makeButton(QStyle::SP_DirHomeIcon);
    buttons->addStretch(1);

    browser_ = new QTextBrowser(this);
    // Links are followed here, so that nothing outside the compiled-in pages is ever opened.
    browser_->setOpenLinks(false);
    browser_->setOpenExternalLinks(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(browser_, 1);

    // There is no history yet; from here on the browser's two availability signals switch these
    // buttons.
    backBtn_->setEnabled(false);
    forwardBtn_->setEnabled(false);
    connect(backBtn_, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forwardBtn_, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(contentsBtn_, &QToolButton::clicked, this, &HelpWindow::GoContents);
    connect(browser_, &QTextBrowser::backwardAvailable, backBtn_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forwardBtn_, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::anchorClicked, this, &HelpWindow::OpenLink);

    SetCaptions();
    resize(640, 580);
}

// Needs the three buttons to exist, so the constructor calls it last. The texts are UTF-8
// literals, hence fromUtf8.
void HelpWindow::SetCaptions() {
    const HelpTexts& t = russian_ ? RussianTexts : EnglishTexts;
    setWindowTitle(QString::fromUtf8(t.Title));
    backBtn_->setText(QString::fromUtf8(t.Back));
    backBtn_->setToolTip(QString::fromUtf8(t.BackTip));
    forwardBtn_->setText(QString::fromUtf8(t.Forward));
    forwardBtn_->setToolTip(QString::fromUtf8(t.ForwardTip));
    contentsBtn_->setText(QString::fromUtf8(t.Contents));
}

void HelpWindow::ShowContext(int context, bool russian) {
    if (russian != russian_) {
        // Back and Forward stay within one language.
        russian_ = russian;
        browser_->clearHistory();
        SetCaptions();
    }
    ShowPage(THelpContexts::Builtin().PageFor(context));
    // show() alone would leave a minimised window minimised.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void HelpWindow::ShowPage(const std::string& page) {
    QUrl url = HelpPageUrl(page, russian_);
    // A context may name a page that this language lacks; the reader then gets the contents page
    // of the same language.
    if (!PageExists(url))
        url = HelpPageUrl(THelpContexts::Builtin().PageFor(HelpContentsContext), russian_);
    browser_->setSource(url);
}

void HelpWindow::GoContents() {
    ShowPage(THelpContexts::Builtin().PageFor(HelpContentsContext));
}

void HelpWindow::OpenLink(const QUrl& link) {
    // Relative links are resolved against the current page: "plot.html" on
    // qrc:/help/en/contents.html becomes qrc:/help/en/plot.html. A link with another scheme, or to
    // a page that does not exist, is ignored.
    const QUrl target = browser_->source().resolved(link);
    if (target.scheme() == QLatin1String("qrc") && PageExists(target))
        browser_->setSource(target);
}

void HelpWindow::AttachTo(QWidget* owner) {
    // Stops when nothing would change, so that repeated requests from the same dialog do not
    // reparent the window. A window cannot be its own parent either.
    if (owner == this || (owner == owner_ && parentWidget() == owner))
        return;
    if (!owner) {
        Detach();
        return;
    }
    // setParent hides the window and may move it, so both states are read before the call and
    // restored after it.
    const bool wasVisible = isVisible();
    const QRect frame = geometry();
    if (owner_)
        owner_->removeEventFilter(this);
    // The Qt::Window flag keeps the help a top-level window; without it the help would be embedded
    // inside the dialog.
    setParent(owner, Qt::Window);
    owner_ = owner;
    owner->installEventFilter(this);
    if (wasVisible) {
        setGeometry(frame);
        show();
    }
}

// Clears owner_ even if there is no parent to leave. Reparenting to nullptr also ends the dialog's
// ownership, after which THelpWindowService frees the window.
void HelpWindow::Detach() {
    if (owner_)
        owner_->removeEventFilter(this);
    owner_ = nullptr;
    if (!parentWidget())
        return;
    const bool wasVisible = isVisible();
    const QRect frame = geometry();
    setParent(nullptr, Qt::Window);
    if (wasVisible) {
        setGeometry(frame);
        show();
    }
}

bool HelpWindow::eventFilter(QObject* watched, QEvent* event) {
    // The dialog that lent its modality is closing: go on as a window of our own, so that the dialog's
    // end (or its deletion) neither hides nor frees the help.
    if (watched == owner_ && event->type() == QEvent::Hide)
        Detach();
    // The event is only observed, so the dialog still receives its own Hide.
    return QWidget::eventFilter(watched, event);
}

void HelpWindow::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

THelpWindowService::~THelpWindowService() {
    // The QPointer is null if the window was already destroyed along with a parent, and deleting
    // null does nothing.
    delete window_.data();
}

void THelpWindowService::ShowHelp(int context) {
    // Widgets need a QApplication; in a program with only a QCoreApplication, or with none, the
    // request is dropped.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return;
    if (!window_)
        window_ = new HelpWindow();
    window_->AttachTo(QApplication::activeModalWidget());
    window_->ShowContext(context, CurrentLanguageIsRussian());
}

void THelpWindowService::CloseHelp() {
    // Closing only hides the window, as delete-on-close is not set, so the next ShowHelp uses the
    // same one.
    if (window_)
        window_->close();
}

} // namespace tv
