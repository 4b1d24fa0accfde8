// Accelerators of the menus: within one menu no two items share a letter, in either language, counting
// every command that a system can lend to the Options menu and the popup of the plot.
#include "MainWindowTestSupport.h"

#include <QMenu>
#include <QMenuBar>
#include <map>
#include <optional>
#include <set>

namespace tv::test {
namespace {

// The letter after the single '&' of a caption, upper-cased ("&&" is a plain '&').
std::optional<char16_t> Accelerator(const QString& caption) {
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != QLatin1Char('&'))
            continue;
        if (caption[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return caption[i + 1].toUpper().unicode();
    }
    return std::nullopt;
}

using Clash = std::pair<std::string, char16_t>; // menu, letter

class MenuAcceleratorsTest : public MainWindowTest {
protected:
    // Captions by menu: the menu bar, each menu and submenu, and the popup of the plot.
    std::map<std::string, std::vector<QString>> Captions(bool russian) {
        std::map<std::string, std::vector<QString>> menus;
        const std::set<QAction*> spare(std::begin(main->MMEmpty), std::end(main->MMEmpty));
        const std::set<QAction*> sparePopup(std::begin(main->CMEmpty), std::end(main->CMEmpty));
        std::function<void(const std::string&, const QList<QAction*>&)> walk =
            [&](const std::string& name, const QList<QAction*>& actions) {
                std::vector<QString>& captions = menus[name];
                for (QAction* action : actions) {
                    if (action->isSeparator() || spare.count(action) || sparePopup.count(action))
                        continue;
                    captions.push_back(action->text());
                    if (QMenu* sub = action->menu())
                        walk(sub->objectName().toStdString(), sub->actions());
                }
            };
        walk("menu bar", main->menuBar()->actions());
        walk(main->GrWinMenu->objectName().toStdString(), main->GrWinMenu->actions());
        // Any of the systems' own commands may stand in the spare items of both menus.
        for (const std::string& menu :
             {main->Options1->objectName().toStdString(), main->GrWinMenu->objectName().toStdString()})
            for (int id = ReverseTimeCaptionId; id <= UncertaintyExponentCaptionId; id += 20)
                menus[menu].push_back(QString::fromStdString(MenuCaption(id, russian)));
        return menus;
    }
};

TEST_F(MenuAcceleratorsTest, NoTwoItemsOfOneMenuShareAnAcceleratorInEitherLanguage) {
    // English captions that are the program's own established wording share a letter in the popup:
    // "System &Parameters..." and "&Plot...", "Undo &Scale" and "Draw &Separatrices".
    const std::set<Clash> englishKept{{"GrWinMenu", u'P'}, {"GrWinMenu", u'S'}};
    struct Case {
        bool russian;
        std::set<Clash> allowed;
    };
    const Case cases[] = {{false, englishKept}, {true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.russian ? "Russian" : "English");
        (c.russian ? main->Russian1 : main->English1)->trigger();
        const auto menus = Captions(c.russian);
        ASSERT_GE(menus.size(), 10u); // menu bar, eight menus, the colour submenu and the popup
        for (const auto& [menu, captions] : menus) {
            std::map<char16_t, QString> seen;
            for (const QString& caption : captions) {
                const auto letter = Accelerator(caption);
                if (!letter)
                    continue;
                const auto [it, added] = seen.emplace(*letter, caption);
                if (!added && !c.allowed.count({menu, *letter})) {
                    ADD_FAILURE() << menu << ": \"" << it->second.toStdString() << "\" and \""
                                  << caption.toStdString() << "\"";
                }
            }
        }
    }
}

TEST(MenuAccelerator, LetterOfACaption) {
    struct Case {
        const char* caption;
        std::optional<char16_t> letter;
    };
    const Case cases[] = {
        {"&File", u'F'},
        {"Save as S&lide...", u'L'},
        {"Перерисовать о&си", u'С'},
        {"&Основной...", u'О'},
        {"Fish && &Chips", u'C'},
        {"Fish && Chips", std::nullopt},
        {"Trailing &", std::nullopt},
        {"Построение сепаратрис", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Accelerator(QString::fromUtf8(c.caption)), c.letter) << c.caption;
}

} // namespace
} // namespace tv::test
