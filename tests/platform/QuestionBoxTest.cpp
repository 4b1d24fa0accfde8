// The question box with a Help button, as the user sees it: Help opens the help topic and asks again,
// and only Yes answers yes.
#include "platform/Dialogs.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include <vector>

namespace tv {
namespace {

struct TRecordingHelp final : HelpService {
    std::vector<int> Contexts;
    void ShowHelp(int context) override { Contexts.push_back(context); }
};

// Clicks the standard buttons of the next boxes in turn, one per box.
void ClickInTurn(std::vector<QMessageBox::StandardButton> buttons) {
    QTimer::singleShot(0, [buttons]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            ClickInTurn(buttons); // not shown yet
            return;
        }
        const QMessageBox::StandardButton next = buttons.front();
        buttons.erase(buttons.begin());
        if (!buttons.empty())
            ClickInTurn(buttons);
        box->button(next)->click();
    });
}

TEST(QuestionBox, HelpShowsTheTopicAndAsksAgain) {
    TRecordingHelp help;
    SetHelpService(&help);
    struct TCase {
        std::vector<QMessageBox::StandardButton> Clicks;
        bool Yes;
        std::size_t HelpShown;
    };
    const TCase cases[] = {
        {{QMessageBox::Yes}, true, 0},
        {{QMessageBox::No}, false, 0},
        {{QMessageBox::Help, QMessageBox::Help, QMessageBox::Yes}, true, 2},
    };
    for (const TCase& c : cases) {
        help.Contexts.clear();
        ClickInTurn(c.Clicks);
        EXPECT_EQ(Messages().AskYesNoHelp("Continue?", 1035), c.Yes);
        EXPECT_EQ(help.Contexts, std::vector<int>(c.HelpShown, 1035));
    }
    SetHelpService(nullptr);
}

} // namespace
} // namespace tv
