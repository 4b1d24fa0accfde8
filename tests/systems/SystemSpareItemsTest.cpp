// The commands every branch of systems adds on the window's spare items, one table for all of them: which
// items show with which captions for each kind of system, draw type and dimension, and what the separators
// do; and that a system which gave its items back leaves them to the next one.
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/OdeTestSupport.h"
#include "systems/FrBound.h"
#include "systems/HamTorus.h"
#include "systems/Julia.h"
#include "systems/Lorenz.h"
#include "systems/Zaslav.h"

namespace tv {
namespace {

using testing::OdeTest;

// The caption of each spare item wherever a system shows it.
int CaptionIdOf(int k) {
    // Indexed by the item numbers 1 to 4 used in the table below; entry 0 only fills the unused
    // place.
    static const int ids[] = {0, ReverseTimeCaptionId, SeparatricesCaptionId, BasinsCaptionId,
                              UncertaintyExponentCaptionId};
    return ids[k];
}

std::unique_ptr<TSystem> UserMap(int dimension) {
    // The system is made with its concrete type for the setup and handed out as TSystem, so the
    // tests drive every kind through the common interface.
    auto s = CreateUserSystem<TFrBoundMapSystem>();
    s->SetDimension(dimension);
    s->DrawType = DrawTypes::Map;
    return s;
}

std::unique_ptr<TSystem> UserForced(std::uint8_t drawType) {
    auto s = CreateUserSystem<TDiffEq3_2FrBoundSystem>();
    s->SetDimension(2);
    // The draw type is set before the system reaches Install, because it decides which items are
    // shown.
    s->DrawType = drawType;
    return s;
}

// Built-in systems keep the dimension their constructor gives them; only the draw type varies.
template <class T> std::unique_ptr<TSystem> BuiltIn(std::uint8_t drawType) {
    auto s = std::make_unique<T>();
    s->DrawType = drawType;
    return s;
}

using SystemSpareItems = OdeTest;

TEST_F(SystemSpareItems, EachKindOfSystemShowsItsCommandsForItsDrawTypeAndDimension) {
    // make is a factory and not a finished system, so each system is constructed inside the loop,
    // after the items were reset, and destroyed before the next case.
    struct Case {
        const char* label;
        std::function<std::unique_ptr<TSystem>()> make;
        std::set<int> shown; // spare items visible after installing
        bool separators;
    };
    const Case cases[] = {
        {"equation", [] { return BuiltIn<TLorenzSystem>(DrawTypes::Traject); }, {1}, true},
        {"forced equation, trajectories",
         [] { return BuiltIn<THamiltonTorusSystem>(DrawTypes::Traject); },
         {1},
         true},
        {"forced equation, section",
         [] { return BuiltIn<THamiltonTorusSystem>(DrawTypes::Map); },
         {1, 2},
         true},
        {"forced equation with basins, trajectories",
         [] { return UserForced(DrawTypes::Traject); },
         {1},
         true},
        {"forced equation with basins, section",
         [] { return UserForced(DrawTypes::Map); },
         {1, 2, 3, 4},
         true},
        {"plane map", [] { return BuiltIn<TZaslavskySystem>(DrawTypes::Map); }, {2}, true},
        {"plane map with basins", [] { return UserMap(2); }, {2, 3, 4}, true},
        {"map of three variables", [] { return UserMap(3); }, {}, false},
        {"escape-time picture", [] { return BuiltIn<TJuliaSystem>(DrawTypes::Fractal); }, {}, false},
        {"escape-time system as a map", [] { return BuiltIn<TJuliaSystem>(DrawTypes::Map); }, {2}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Fresh items are assigned into the existing objects, which keeps their addresses valid
        // and removes marks, captions and handlers of the case before. The separators are not
        // reset here; the check at the end of each pass shows them hidden.
        for (TMemoryMenuItem* item : {&mainItems[0], &mainItems[1], &mainItems[2], &mainItems[3],
                                      &popupItems[0], &popupItems[1], &popupItems[2], &popupItems[3]})
            *item = TMemoryMenuItem();
        const std::unique_ptr<TSystem> s = c.make();
        Install(*s);
        // All four items are visited, not only the expected ones, so a command shown by mistake
        // fails as well as a missing one. Main and popup menu must agree.
        for (int k = 1; k <= 4; ++k) {
            const bool shown = c.shown.count(k) > 0;
            for (TMemoryMenuItem* item : {&mainItems[k - 1], &popupItems[k - 1]}) {
                SCOPED_TRACE("item " + std::to_string(k));
                EXPECT_EQ(item->Visible(), shown);
                EXPECT_FALSE(item->Checked());
                if (shown) {
                    EXPECT_EQ(item->Caption(), MenuCaption(CaptionIdOf(k), false));
                    EXPECT_TRUE(item->HasClickHandler());
                }
            }
        }
        // Separators do not follow from visible items: the escape-time system drawn as a map shows
        // item 2 without them, so the table lists them separately.
        EXPECT_EQ(mainSeparator.Visible(), c.separators);
        EXPECT_EQ(popupSeparator.Visible(), c.separators);

        // The Russian captions are checked on the popup items and the return to English on the
        // main items, so each menu is covered once.
        s->SetRussianCaptions();
        for (const int k : c.shown)
            EXPECT_EQ(popupItems[k - 1].Caption(), MenuCaption(CaptionIdOf(k), true)) << "item " << k;
        s->SetEnglishCaptions();
        for (const int k : c.shown)
            EXPECT_EQ(mainItems[k - 1].Caption(), MenuCaption(CaptionIdOf(k), false)) << "item " << k;

        // The items are given back while the system still exists; afterwards neither menu may keep
        // a visible item or a click handler.
        s->RemoveMenuItems();
        for (int k = 1; k <= 4; ++k) {
            EXPECT_FALSE(mainItems[k - 1].Visible() || popupItems[k - 1].Visible()) << "item " << k;
            EXPECT_FALSE(mainItems[k - 1].HasClickHandler() || popupItems[k - 1].HasClickHandler());
        }
        EXPECT_FALSE(mainSeparator.Visible() || popupSeparator.Visible());
    }
}

// Starting from both signs covers marking and unmarking. The click goes to the popup item and the
// result is read from the main one, so the two must be kept together.
TEST_F(SystemSpareItems, ReverseTimeIsCheckedWhileTheStepIsNegative) {
    for (const long double step : {0.01L, -0.01L}) {
        TLorenzSystem s;
        s.TimeStep = step;
        Install(s);
        EXPECT_EQ(mainItems[0].Checked(), step < 0);
        EXPECT_EQ(popupItems[0].Checked(), step < 0);
        popupItems[0].Click();
        // The click only changes the sign of the step; its size stays 0.01.
        EXPECT_EQ(s.TimeStep, -step);
        EXPECT_EQ(mainItems[0].Checked(), step > 0);
        // s is a local of the loop body, so it has to release the items before it is destroyed and
        // the next system takes them.
        s.RemoveMenuItems();
    }
}

TEST_F(SystemSpareItems, ASystemThatGaveItsItemsBackLeavesThemToTheNextOne) {
    auto map = UserMap(2);
    // The separatrix calls belong to the concrete class; the cast is valid because UserMap creates
    // exactly that type.
    auto& separatrices = static_cast<TFrBoundMapSystem&>(*map);
    Install(*map);
    mainItems[1].Click();
    ASSERT_TRUE(separatrices.SeparatrixChecked());
    map->RemoveMenuItems();
    // The mark was set a moment ago, yet the system reports none once it has no item to read it
    // from.
    EXPECT_FALSE(separatrices.SeparatrixChecked()) << "the mark belongs to the window now";

    TJuliaSystem julia;
    julia.DrawType = DrawTypes::Map;
    // The Julia system takes over the same window items while the map is still alive, so both
    // could reach them if the map had kept its hold.
    Install(julia);
    ASSERT_TRUE(mainItems[1].Visible());
    // The old system setting its mode (as an undo or a slide of it would) does not reach the items.
    separatrices.SetSeparatrixChecks(true);
    // The basin mark belongs to item 3, which the Julia system does not show; it too must stay
    // untouched.
    separatrices.Graph->SetBasinChecks(true);
    EXPECT_FALSE(mainItems[1].Checked());
    EXPECT_FALSE(popupItems[1].Checked());
    EXPECT_FALSE(mainItems[2].Checked());
    // The new owner must not see a mode that the former one tried to set.
    EXPECT_FALSE(julia.SeparatrixChecked());
    julia.RemoveMenuItems();
}

} // namespace
} // namespace tv
