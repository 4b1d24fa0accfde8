// The help: the table of contexts, the compiled-in pages of both languages, the links between them, and
// the help window with its service.
#include "ui/HelpWindow.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSet>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <set>

// Readable failure messages for the Qt types compared below.
void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
// googletest finds PrintTo by argument-dependent lookup, and the Qt types live in the global
// namespace, so these overloads must stay outside tv::test to be picked up.
void PrintTo(const QUrl& url, std::ostream* os) {
    *os << url.toString().toStdString();
}
void PrintTo(const QStringList& list, std::ostream* os) {
    *os << list.join(QLatin1String(", ")).toStdString();
}

namespace tv::test {
namespace {

// Every context number that the program opens help at: the contents, the plot, the dialogs of the
// user interface, and the warning and the three dialogs of the reaction-diffusion systems.
const std::vector<int> ProgramContexts{1000, 1002, 1003, 1004, 1005, 1006, 1007,
                                       1008, 1009, 1035, 1036, 1037, 1038};
// Each string doubles as the folder name under :/help/ and under resources/help/ in the source
// tree.
const char* Languages[] = {"en", "ru"};

// A file that cannot be opened reads as an empty string, the same as an empty file, so callers
// treat empty as a missing page.
QString ReadResource(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// Sorted by name, so that two lists can be compared directly with ==, element by element. A
// missing folder gives an empty list.
QStringList PagesOf(const char* lang) {
    return QDir(QStringLiteral(":/help/%1").arg(QLatin1String(lang)))
        .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
}

// The targets of every <a href="..."> of a page.
QStringList LinksOf(const QString& html) {
    // The [^>]* keeps a match inside one tag, and the \s after the a stops tags such as <abbr>
    // from matching. Example: <a class="x" href="plot.html#top"> gives plot.html#top. Targets must
    // be in double quotes to be found.
    static const QRegularExpression href(QStringLiteral("<a\\s[^>]*href\\s*=\\s*\"([^\"]*)\""),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList links;
    for (auto it = href.globalMatch(html); it.hasNext();)
        links << it.next().captured(1);
    return links;
}

// The anchors a page offers to links: <a name="..."> and id="...".
QSet<QString> AnchorsOf(const QString& html) {
    // The \b makes the attribute name start at a word boundary: id="top" gives top, while
    // filename="x" gives nothing.
    static const QRegularExpression anchor(QStringLiteral("(?:\\bname|\\bid)\\s*=\\s*\"([^\"]*)\""),
                                           QRegularExpression::CaseInsensitiveOption);
    QSet<QString> anchors;
    for (auto it = anchor.globalMatch(html); it.hasNext();)
        anchors << it.next().captured(1);
    return anchors;
}

// The interface texts and the registered help service are shared by the whole process. A test may
// end in Russian, and a service it registered is a local of its body, already destroyed when
// TearDown runs. Resetting both keeps one test from affecting the next.
class HelpTest : public ::testing::Test {
protected:
    void SetUp() override { LoadEnglishTexts(); }
    void TearDown() override {
        LoadEnglishTexts();
        SetHelpService(nullptr);
    }
};

TEST_F(HelpTest, ContextsTableParsesGoodTablesAndRefusesBadOnes) {
    THelpContexts table;
    std::string error;
    // One text covers a comment, an empty line, a tab and several spaces as separators, leading
    // and trailing blanks and a CRLF ending. It must yield exactly the two entries counted below.
    ASSERT_TRUE(table.Parse("# comment\n\n1000\tcontents.html\r\n 1007   plot-options_2.html \n", &error))
        << error;
    EXPECT_EQ(table.PageFor(1007), "plot-options_2.html");
    // 4242 is not in the table: the lookup falls back to the contents page instead of failing.
    EXPECT_EQ(table.PageFor(4242), "contents.html");
    EXPECT_EQ(table.Entries().size(), 2u);

    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"1000 contents.html\n1000 other.html\n", "line 2: context 1000 is given twice"},
        {"1000 contents.html\nabc plot.html\n", "line 2: expected a context number"},
        {"1000 contents.html\n1007\n", "line 2: '' is not a page file name"},
        {"1000 contents.html\n1007 ../secret.html\n", "line 2: '../secret.html' is not a page file name"},
        {"1000 contents.html\n1007 plot.htm\n", "line 2: 'plot.htm' is not a page file name"},
        {"1000 contents.html\n-5 plot.html\n", "line 2: expected a context number"},
        {"1007 plot.html\n", "has no contents page"},
        {"", "has no contents page"},
    };
    for (const Case& c : cases) {
        THelpContexts t;
        // Cleared so that a message left by the previous case cannot satisfy the search below.
        error.clear();
        EXPECT_FALSE(t.Parse(c.text, &error)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
    }
    // A refused table leaves the one that was there.
    EXPECT_FALSE(table.Parse("1 x.html\n"));
    EXPECT_EQ(table.PageFor(1007), "plot-options_2.html");
}

TEST_F(HelpTest, EveryProgramContextHasItsOwnPageInBothLanguages) {
    const THelpContexts& table = THelpContexts::Builtin();
    std::set<std::string> pages;
    for (int context : ProgramContexts) {
        // Has must be asked first: PageFor answers an unknown context with the contents page,
        // which would hide a missing entry.
        ASSERT_TRUE(table.Has(context)) << context;
        const std::string page = table.PageFor(context);
        // insert().second is false when the page is already in the set, that is, when an earlier
        // context led to it.
        EXPECT_TRUE(pages.insert(page).second) << "context " << context << " shares page " << page;
        for (const char* lang : Languages)
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/%1/%2").arg(lang, QString::fromStdString(page))))
                << lang << "/" << page;
    }
    // The table holds nothing beyond the program's contexts.
    EXPECT_EQ(table.Entries().size(), ProgramContexts.size());
}

TEST_F(HelpTest, CompiledPagesAreTheSourcePagesAndAgreeBetweenLanguages) {
    for (const char* lang : Languages) {
        // The folder on disk is compared with the resources built into the test, so a page added
        // to one but not the other shows up. TV_SOURCE_DIR has to be a string literal, since it is
        // joined to the path at compile time.
        const QStringList source = QDir(QStringLiteral(TV_SOURCE_DIR "/resources/help/%1").arg(lang))
                                       .entryList({QStringLiteral("*.html")}, QDir::Files, QDir::Name);
        EXPECT_EQ(PagesOf(lang), source) << lang << ": rebuild after adding or removing a page";
    }
    EXPECT_EQ(PagesOf("en"), PagesOf("ru"));
    // At least one page per context; more are allowed, because a page may be reached by links
    // alone. The cast avoids comparing signed with unsigned.
    EXPECT_GE(PagesOf("en").size(), qsizetype(ProgramContexts.size()));
}

TEST_F(HelpTest, EveryPageIsPlainHtmlWithATitleAndIsReachableFromContents) {
    for (const char* lang : Languages) {
        const QString folder = QStringLiteral(":/help/%1/").arg(QLatin1String(lang));
        for (const QString& page : PagesOf(lang)) {
            const QString html = ReadResource(folder + page);
            const std::string where = std::string(lang) + "/" + page.toStdString();
            ASSERT_FALSE(html.isEmpty()) << where;
            EXPECT_TRUE(html.contains(QLatin1String("charset=utf-8"))) << where;
            // These keep a page self-contained: no scripts, pictures, style imports or web
            // addresses. The search covers the whole text, so an http: in the prose fails as well.
            for (const char* banned : {"<script", "http:", "https:", "src=", "<img", "@import", "url("})
                EXPECT_FALSE(html.contains(QLatin1String(banned), Qt::CaseInsensitive))
                    << where << ": " << banned;
            QTextDocument doc;
            doc.setHtml(html);
            EXPECT_FALSE(doc.metaInformation(QTextDocument::DocumentTitle).trimmed().isEmpty()) << where;
            // Counts the characters left after the markup is dropped, so tags and styles do not
            // help a nearly empty page to pass.
            EXPECT_GT(doc.toPlainText().size(), 400) << where << " says too little";
        }

        // Every page can be found by following links from the contents page.
        std::set<QString> seen{QStringLiteral("contents.html")};
        // Breadth-first walk. A page enters the queue only when it is first added to seen, so
        // pages that link to each other do not make it endless. A link to a missing page ends
        // there, since that page reads as empty and has no links.
        std::deque<QString> queue{QStringLiteral("contents.html")};
        while (!queue.empty()) {
            const QString page = queue.front();
            queue.pop_front();
            for (const QString& link : LinksOf(ReadResource(folder + page))) {
                // The part before the #: formulas.html#top gives formulas.html, while #top gives
                // an empty name and is skipped, as it stays on the same page.
                const QString file = link.section(QLatin1Char('#'), 0, 0);
                if (!file.isEmpty() && seen.insert(file).second)
                    queue.push_back(file);
            }
        }
        for (const QString& page : PagesOf(lang))
            EXPECT_TRUE(seen.count(page))
                << lang << "/" << page.toStdString() << " is not linked from anywhere";
    }
}

TEST_F(HelpTest, EveryLinkLeadsToAnExistingPageAndAnchor) {
    int links = 0;
    for (const char* lang : Languages) {
        const QString folder = QStringLiteral(":/help/%1/").arg(QLatin1String(lang));
        for (const QString& page : PagesOf(lang)) {
            const QString html = ReadResource(folder + page);
            for (const QString& link : LinksOf(html)) {
                ++links;
                const std::string where =
                    std::string(lang) + "/" + page.toStdString() + " -> " + link.toStdString();
                // Links are bare file names within one language folder. A colon would bring in a
                // scheme and a slash another folder, perhaps the other language.
                EXPECT_FALSE(link.contains(QLatin1Char(':')) || link.contains(QLatin1Char('/'))) << where;
                const QString file = link.section(QLatin1Char('#'), 0, 0);
                const QString anchor = link.section(QLatin1Char('#'), 1);
                // A link such as #top has no file part and points into the page that holds it.
                const QString target = file.isEmpty() ? html : ReadResource(folder + file);
                ASSERT_FALSE(target.isEmpty()) << where;
                if (!anchor.isEmpty()) {
                    EXPECT_TRUE(AnchorsOf(target).contains(anchor)) << where << ": no such anchor";
                }
            }
        }
    }
    // Guards the loops above: if the link pattern stopped matching, they would check nothing and
    // still pass.
    EXPECT_GT(links, 100);
}

TEST_F(HelpTest, ShowHelpOpensThePageOfEachContextInTheLanguageOfTheProgram) {
    THelpWindowService service;
    // Help() reaches the window through the registered service, the way this test opens its pages.
    SetHelpService(&service);
    for (const bool russian : {false, true}) {
        if (russian)
            LoadRussianTexts();
        else
            LoadEnglishTexts();
        for (int context : ProgramContexts) {
            Help().ShowHelp(context);
            HelpWindow* w = service.Window();
            ASSERT_NE(w, nullptr);
            EXPECT_TRUE(w->isVisible());
            EXPECT_EQ(w->IsRussian(), russian);
            EXPECT_EQ(w->Browser()->source(), HelpPageUrl(THelpContexts::Builtin().PageFor(context), russian))
                << context;
            EXPECT_FALSE(w->Browser()->documentTitle().trimmed().isEmpty()) << context;
        }
        EXPECT_EQ(service.Window()->windowTitle(),
                  russian ? QStringLiteral("Справка Tavrel") : QStringLiteral("Tavrel Help"));
        // A context nobody knows opens the contents.
        Help().ShowHelp(4242);
        EXPECT_EQ(service.Window()->Browser()->source(), HelpPageUrl("contents.html", russian));
    }
    service.CloseHelp();
    // Closing hides the window but keeps the object, so Window() can still be asked.
    EXPECT_FALSE(service.Window()->isVisible());
}

TEST_F(HelpTest, RussianPlotOptionsHelpIsTheRussianPage) {
    THelpWindowService service;
    LoadRussianTexts();
    service.ShowHelp(1007);
    QTextBrowser* browser = service.Window()->Browser();
    // The address is spelled out here, which pins the form that HelpPageUrl, used for the expected
    // values in other tests, has to produce.
    EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/help/ru/plotoptions.html")));
    // Colons are removed from the captions before the search, so a page may name a field without
    // the colon its label carries.
    const QString text = browser->toPlainText();
    // The page names the dialog and its fields as the Russian interface shows them.
    for (const std::string* caption : {&SPlotOptions, &SPlotType, &S3DGraphics})
        EXPECT_TRUE(text.contains(QString::fromStdString(*caption).remove(QLatin1Char(':')))) << *caption;
    EXPECT_EQ(service.Window()->ContentsButton()->text(), QStringLiteral("Содержание"));

    // Back to English: the same context shows the English page and English buttons.
    LoadEnglishTexts();
    // The browser pointer taken before the switch is used again below, so the window has to keep
    // its browser when the language changes.
    service.ShowHelp(1007);
    EXPECT_EQ(browser->source(), QUrl(QStringLiteral("qrc:/help/en/plotoptions.html")));
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Plot Options")));
    EXPECT_EQ(service.Window()->ContentsButton()->text(), QStringLiteral("Contents"));
}

TEST_F(HelpTest, LinksBackForwardAndContentsButtons) {
    THelpWindowService service;
    service.ShowHelp(1008);
    HelpWindow* w = service.Window();
    QTextBrowser* browser = w->Browser();
    // The first page shown has nothing before it in the history. The clicks below are imitated by
    // emitting anchorClicked with a relative address, as a link in the page would give.
    EXPECT_FALSE(w->BackButton()->isEnabled());

    // Following the link of the editor page to the formula language.
    emit browser->anchorClicked(QUrl(QStringLiteral("formulas.html")));
    EXPECT_EQ(browser->source(), HelpPageUrl("formulas.html", false));
    EXPECT_TRUE(w->BackButton()->isEnabled());

    // Context 1008 opened usersystem.html, so Back returns there, and Forward then leads to
    // formulas.html again.
    w->BackButton()->click();
    EXPECT_EQ(browser->source(), HelpPageUrl("usersystem.html", false));
    EXPECT_TRUE(w->ForwardButton()->isEnabled());
    w->ForwardButton()->click();
    EXPECT_EQ(browser->source(), HelpPageUrl("formulas.html", false));

    w->ContentsButton()->click();
    EXPECT_EQ(browser->source(), HelpPageUrl("contents.html", false));

    // Nothing outside the compiled-in pages is ever opened.
    for (const char* link : {"https://example.org/", "missing.html", "file:///etc/passwd"}) {
        // Another scheme, a page that does not exist and a local file: each must leave the browser
        // on the contents page reached just before.
        emit browser->anchorClicked(QUrl(QString::fromLatin1(link)));
        EXPECT_EQ(browser->source(), HelpPageUrl("contents.html", false)) << link;
    }
}

TEST_F(HelpTest, HelpFromAModalDialogIsUsableAndOutlivesTheDialog) {
    THelpWindowService service;
    QWidget* ownerWhileOpen = nullptr;
    bool visibleWhileOpen = false;
    {
        QDialog dialog;
        // A zero timer fires once exec() runs its event loop, so the body sees the dialog open and
        // modal. It must end with reject(), or exec() would not return. What it saw is kept in
        // locals and checked afterwards.
        QTimer::singleShot(0, &dialog, [&] {
            service.ShowHelp(1005);
            ownerWhileOpen = service.Window()->parentWidget();
            visibleWhileOpen = service.Window()->isVisible();
            dialog.reject();
        });
        dialog.exec();
        // The help window was a window of the modal dialog, so the dialog's modality did not block it.
        EXPECT_EQ(ownerWhileOpen, &dialog);
        EXPECT_TRUE(visibleWhileOpen);
        // The dialog closed: the help window goes on by itself.
        ASSERT_NE(service.Window(), nullptr);
        // Without a parent the window is not deleted together with the dialog, which is destroyed
        // at the end of this block.
        EXPECT_EQ(service.Window()->parentWidget(), nullptr);
        EXPECT_TRUE(service.Window()->isVisible());
    }
    // Freeing the dialog does not take the help window with it.
    ASSERT_NE(service.Window(), nullptr);
    EXPECT_EQ(service.Window()->Browser()->source(), HelpPageUrl("initialpoint.html", false));
    // With no modal dialog open, a new request must leave the window without an owner.
    service.ShowHelp(1000);
    EXPECT_EQ(service.Window()->parentWidget(), nullptr);
}

// Pictures of the help for a person to look at, written only when TAVREL_SHOTS_DIR names a folder: the
// window at every context, and every page whole, as the window lays it out.
TEST_F(HelpTest, ScreenshotsOfHelpPages) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    THelpWindowService service;
    for (const bool russian : {false, true}) {
        if (russian)
            LoadRussianTexts();
        else
            LoadEnglishTexts();
        const QString lang = russian ? QStringLiteral("ru") : QStringLiteral("en");
        for (int context : ProgramContexts) {
            service.ShowHelp(context);
            // Lets pending layout and paint events run before the picture is taken.
            QApplication::processEvents();
            const QString name = QStringLiteral("help_%1_%2.png").arg(context).arg(lang);
            EXPECT_TRUE(service.Window()->grab().save(QDir(dir).filePath(name))) << name.toStdString();
        }
        for (const QString& page : PagesOf(russian ? "ru" : "en")) {
            // Goes by page name instead of context, so pages that no context opens are pictured
            // too.
            service.Window()->ShowPage(page.toStdString());
            QApplication::processEvents();
            QTextDocument* doc = service.Window()->Browser()->document();
            // Sized by the whole document and not by the visible part, so long pages are not cut
            // off.
            QImage image(doc->size().toSize(), QImage::Format_RGB32);
            // A new QImage holds undefined pixels, and the document need not paint its whole
            // background.
            image.fill(Qt::white);
            QPainter painter(&image);
            doc->drawContents(&painter);
            // Painting has to be finished before the image is saved.
            painter.end();
            // Takes the name up to the first dot: plotoptions.html in Russian becomes
            // page_plotoptions_ru.png.
            const QString name = QStringLiteral("page_%1_%2.png").arg(page.section('.', 0, 0), lang);
            EXPECT_TRUE(image.save(QDir(dir).filePath(name))) << name.toStdString();
        }
    }
}

} // namespace
} // namespace tv::test
