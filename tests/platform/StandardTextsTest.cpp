// Qt's own texts follow the language of the interface: Russian standard buttons and colour dialog with
// Qt's Russian translations installed, English again once they are removed.
#include "platform/StandardTexts.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <map>

namespace tv {
namespace {

// A button's text as shown, without its accelerator marker.
QString Shown(const QAbstractButton* button) {
    QString text = button->text();
    return text.remove(QLatin1Char('&'));
}

// The texts of the standard buttons of a fresh message box.
std::map<QMessageBox::StandardButton, QString> MessageBoxButtons() {
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Tavrel"), QStringLiteral("?"),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel | QMessageBox::Ok);
    std::map<QMessageBox::StandardButton, QString> texts;
    for (auto b : {QMessageBox::Yes, QMessageBox::No, QMessageBox::Cancel, QMessageBox::Ok})
        texts[b] = Shown(box.button(b));
    return texts;
}

// Every label and button text of a fresh colour dialog, one after the other.
QString ColorDialogTexts() {
    QColorDialog dialog;
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    QString all;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        all += label->text() + QLatin1Char('\n');
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        all += Shown(button) + QLatin1Char('\n');
    return all;
}

class StandardTextsTest : public ::testing::Test {
protected:
    void TearDown() override { UseRussianStandardTexts(false); }
};

TEST_F(StandardTextsTest, MessageBoxButtonsInEachLanguage) {
    struct Case {
        bool russian;
        QMessageBox::StandardButton button;
        const char* text;
    };
    const Case cases[] = {
        {true, QMessageBox::Yes, "Да"},        {true, QMessageBox::No, "Нет"},
        {true, QMessageBox::Cancel, "Отмена"}, {false, QMessageBox::Yes, "Yes"},
        {false, QMessageBox::No, "No"},        {false, QMessageBox::Cancel, "Cancel"},
    };
    for (const bool russian : {true, false}) {
        ASSERT_TRUE(UseRussianStandardTexts(russian)) << "Qt's Russian translations are not installed";
        EXPECT_EQ(RussianStandardTextsInUse(), russian);
        const auto shown = MessageBoxButtons();
        for (const Case& c : cases)
            if (c.russian == russian) {
                EXPECT_EQ(shown.at(c.button).toStdString(), c.text);
            }
    }
}

TEST_F(StandardTextsTest, ColourDialogInEachLanguage) {
    ASSERT_TRUE(UseRussianStandardTexts(true));
    const QString russian = ColorDialogTexts();
    EXPECT_TRUE(russian.contains(QStringLiteral("Отмена"))) << russian.toStdString();
    EXPECT_FALSE(russian.contains(QStringLiteral("Cancel"))) << russian.toStdString();
    EXPECT_FALSE(russian.contains(QStringLiteral("Basic colors"))) << russian.toStdString();

    UseRussianStandardTexts(false);
    const QString english = ColorDialogTexts();
    EXPECT_TRUE(english.contains(QStringLiteral("Cancel"))) << english.toStdString();
    EXPECT_TRUE(english.contains(QStringLiteral("Basic colors"))) << english.toStdString();
}

TEST_F(StandardTextsTest, RepeatedSwitchesInstallOneTranslationAndOneSwitchBackRemovesIt) {
    // Russian twice, then English once: nothing Russian may stay behind.
    for (const bool russian : {true, true, false, false, true, false}) {
        ASSERT_TRUE(UseRussianStandardTexts(russian));
        EXPECT_EQ(MessageBoxButtons().at(QMessageBox::No).toStdString(), russian ? "Нет" : "No");
    }
}

TEST_F(StandardTextsTest, WidgetsAlreadyShownAreRetranslated) {
    // A button box shown before the switch takes the new language with it.
    QDialogButtonBox buttons(QDialogButtonBox::Cancel);
    buttons.show();
    ASSERT_TRUE(UseRussianStandardTexts(true));
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Cancel)).toStdString(), "Отмена");
    UseRussianStandardTexts(false);
    QCoreApplication::processEvents();
    EXPECT_EQ(Shown(buttons.button(QDialogButtonBox::Cancel)).toStdString(), "Cancel");
}

} // namespace
} // namespace tv
