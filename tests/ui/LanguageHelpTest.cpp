// The language commands and help from the main window: menus, tool hints, dialogs and the current
// system's own items in the language chosen; Help Contents, F1 on the plot and F1 in every dialog open
// the program's help window at the page of their context; closing the main window closes the help.
#include "FileTestSystems.h"
#include "MainWindowTestSupport.h"

#include "ui/AboutForm.h"
#include "ui/CountParamForm.h"
#include "ui/GraphParamForm.h"
#include "ui/HelpWindow.h"
#include "ui/InitPointForm.h"
#include "ui/LogForm.h"
#include "ui/SystemParamForm.h"
#include "ui/TvDialog.h"

#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <set>

namespace tv::test {
namespace {

class LanguageHelpTest : public MainWindowTest {
protected:
    // The text of an id in each language, read from the table before the test switches anything.
    static std::map<int, std::array<std::string, 2>> Texts(std::initializer_list<int> englishIds) {
        std::map<int, std::array<std::string, 2>> texts;
        for (const bool russian : {false, true}) {
            if (russian)
                LoadRussianTexts();
            else
                LoadEnglishTexts();
            for (int id : englishIds)
                texts[id][russian] = TextById(id);
        }
        LoadEnglishTexts();
        return texts;
    }
};

TEST_F(LanguageHelpTest, LanguageCommandsRecaptionMenusHintsDialogsAndTheSystemsOwnItems) {
    auto henon = std::make_unique<THenonMapSystem>();
    RegisterSystem("Henon map", "Map", "", std::move(henon));
    SelectByDialog("Map", "Henon map");
    // The map lends its separatrix item from the second spare item of each menu.
    ASSERT_EQ(main->MMEmpty[1]->text().toStdString(), MenuCaption(SeparatricesCaptionId, false));

    struct Expect {
        const char* what;
        std::function<QString()> shown;
        int englishId;
        bool hint;
    };
    const std::vector<Expect> texts{
        {"File menu", [&] { return main->File1->title(); }, 12000, false},
        {"Open slide", [&] { return main->OpenSlide1->text(); }, 12010, false},
        {"Colour cycling", [&] { return main->Colorcycling1->text(); }, 12156, false},
        {"Full data", [&] { return main->FullData1->text(); }, 12300, false},
        {"Contents", [&] { return main->Contents1->text(); }, 12280, false},
        {"popup Foreground", [&] { return main->ForegroundColor1->text(); }, 12115, false},
        {"popup Initial point", [&] { return main->InitialPoint2->text(); }, 12080, false},
        {"Save picture hint", [&] { return main->SavePSBtn->toolTip(); }, 13042, true},
        {"Print hint", [&] { return main->PrintSBtn->toolTip(); }, 12040, true},
        {"Select dialog", [&] { return forms->ChooseSystemForm->windowTitle(); }, 13210, false},
        {"Select dialog's Cancel", [&] { return forms->ChooseSystemForm->CancelBtn()->text(); }, 13030,
         false},
        {"Plot options dialog", [&] { return forms->GraphParamForm->windowTitle(); }, 13150, false},
        {"Computation dialog's Help", [&] { return forms->CountParamForm->HelpBtn()->text(); }, 13040, false},
        {"Parameters dialog", [&] { return forms->SystemParamForm->windowTitle(); }, 13140, false},
        {"About window", [&] { return forms->AboutForm->windowTitle(); }, 13180, false},
        {"Log window", [&] { return forms->LogForm->windowTitle(); }, 13410, false},
    };
    const auto table = Texts({12000, 12010, 12156, 12300, 12280, 12115, 12080, 13042, 12040, 13210, 13030,
                              13150, 13040, 13140, 13180, 13410});
    for (const bool russian : {true, false}) {
        SCOPED_TRACE(russian ? "Russian" : "English");
        (russian ? main->Russian1 : main->English1)->trigger();
        EXPECT_EQ(main->Russian1->isChecked(), russian);
        EXPECT_EQ(main->English1->isChecked(), !russian);
        for (const Expect& e : texts) {
            const std::string& text = table.at(e.englishId)[russian];
            ASSERT_FALSE(text.empty()) << e.englishId;
            EXPECT_EQ(e.shown().toStdString(), e.hint ? HintFromCaption(text) : text) << e.what;
        }
        EXPECT_EQ(main->MMEmpty[1]->text().toStdString(), MenuCaption(SeparatricesCaptionId, russian));
        EXPECT_EQ(main->CMEmpty[1]->text().toStdString(), MenuCaption(SeparatricesCaptionId, russian));
    }
    EXPECT_NE(table.at(12000)[0], table.at(12000)[1]);

    // Choosing the language that is already chosen does nothing, even to a caption changed since.
    main->File1->setTitle(QStringLiteral("changed"));
    main->English1->trigger();
    EXPECT_EQ(main->File1->title(), QStringLiteral("changed"));
}

TEST_F(LanguageHelpTest, QuestionBoxesAndTheAboutWindowSpeakTheLanguageOfTheInterface) {
    SelectHenon();
    // Qt's own message boxes instead of the scripted answers.
    SetMessageService(nullptr);
    struct Case {
        bool russian;
        const char* yes;
        const char* no;
        const char* versionLine;
        const char* buildLine;
    };
    const Case cases[] = {
        {true, "Да", "Нет", "Версия ", "Сборка "},
        {false, "Yes", "No", "Version ", "Build "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.russian ? "Russian" : "English");
        (c.russian ? main->Russian1 : main->English1)->trigger();
        main->Draw1->trigger();
        ASSERT_GT(DrawingSaver->Count(), 0);

        // Clear asks first; the box is answered No, so the drawing stays.
        QString question, yes, no;
        QTimer answer;
        answer.setInterval(10);
        QObject::connect(&answer, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            answer.stop();
            question = box->text();
            yes = box->button(QMessageBox::Yes)->text().remove(QLatin1Char('&'));
            no = box->button(QMessageBox::No)->text().remove(QLatin1Char('&'));
            box->button(QMessageBox::No)->click();
        });
        answer.start();
        main->Clear1->trigger();
        answer.stop();
        EXPECT_EQ(question.toStdString(), SConfirmClear);
        EXPECT_EQ(yes.toStdString(), c.yes);
        EXPECT_EQ(no.toStdString(), c.no);
        EXPECT_GT(DrawingSaver->Count(), 0);

        // The version lines of the About window are in the same language, with the same numbers.
        const QString expected =
            QStringLiteral("Tavrel\n%1%2\n%3%4")
                .arg(QString::fromUtf8(c.versionLine), QString::fromStdString(forms->AboutForm->VersionText),
                     QString::fromUtf8(c.buildLine), QString::fromStdString(forms->AboutForm->BuildText));
        EXPECT_EQ(forms->AboutForm->Label1->text(), expected);
    }
    SetMessageService(&ui);
}

class HelpFromTheWindowTest : public LanguageHelpTest {
protected:
    void SetUp() override {
        LanguageHelpTest::SetUp();
        SetHelpService(&help);
    }
    void TearDown() override {
        help.CloseHelp();
        SetHelpService(&ui);
        LanguageHelpTest::TearDown();
    }
    QUrl Shown() const { return help.Window() ? help.Window()->Browser()->source() : QUrl(); }
    static QUrl Page(int context, bool russian = false) {
        return HelpPageUrl(THelpContexts::Builtin().PageFor(context), russian);
    }

    THelpWindowService help;
};

TEST_F(HelpFromTheWindowTest, ContentsF1OnThePlotAndClosingTheWindow) {
    main->Contents1->trigger();
    ASSERT_NE(help.Window(), nullptr);
    EXPECT_TRUE(help.Window()->isVisible());
    EXPECT_EQ(Shown(), Page(HelpContentsContext));

    // F1 on the plot, with or without a system, in the language of the interface.
    main->activateWindow();
    main->PlotControl()->setFocus();
    QTest::keyClick(main->PlotControl(), Qt::Key_F1);
    EXPECT_EQ(Shown(), Page(PlotControlHelpContext));
    SelectHenon();
    main->Russian1->trigger();
    main->Contents1->trigger();
    EXPECT_EQ(Shown(), Page(HelpContentsContext, true));
    main->activateWindow();
    main->PlotControl()->setFocus();
    QTest::keyClick(main->PlotControl(), Qt::Key_F1);
    EXPECT_EQ(Shown(), Page(PlotControlHelpContext, true));
    main->English1->trigger();

    // The help closes with the main window; left open it would keep the program running.
    ASSERT_TRUE(help.Window()->isVisible());
    EXPECT_TRUE(main->close());
    EXPECT_FALSE(help.Window()->isVisible());
}

TEST_F(HelpFromTheWindowTest, F1InEveryDialogOpensThePageOfItsContext) {
    std::vector<TvDialog*> dialogs{forms->ChooseSystemForm.get(), forms->CountParamForm.get(),
                                   forms->SystemParamForm.get(), forms->GraphParamForm.get(),
                                   forms->InitPointForm.get()};
    for (TvDialog* dialog : main->findChildren<TvDialog*>())
        if (std::find(dialogs.begin(), dialogs.end(), dialog) == dialogs.end())
            dialogs.push_back(dialog); // dialogs added to the program later are checked as well
    std::set<int> contexts;
    for (TvDialog* dialog : dialogs) {
        SCOPED_TRACE(dialog->metaObject()->className());
        contexts.insert(dialog->HelpContext());
        EXPECT_TRUE(THelpContexts::Builtin().Has(dialog->HelpContext())) << dialog->HelpContext();
        RunModal(
            *dialog,
            [&] {
                QWidget* target = dialog->focusWidget() ? dialog->focusWidget() : dialog;
                QTest::keyClick(target, Qt::Key_F1);
                EXPECT_EQ(Shown(), Page(dialog->HelpContext()));
                ASSERT_NE(help.Window(), nullptr);
                EXPECT_TRUE(help.Window()->isVisible());
            },
            [&] { return dialog->exec(); });
    }
    EXPECT_EQ(contexts.size(), dialogs.size()); // each dialog has its own page
}

} // namespace
} // namespace tv::test
