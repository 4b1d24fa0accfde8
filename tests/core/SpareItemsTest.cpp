// The spare menu items of a system described by its table: what installing, captioning, showing and
// removing the rows does to the items the window lends, for every column of a row and every way of
// treating the separators.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "core/MenuItem.h"
#include "core/System.h"
#include "core/TvConsts.h"

namespace tv {
namespace {

// A system with three commands of its own: a plain command on item 1, a mode on item 3 whose check mark
// shows a field, and a command on item 4 only for a plane picture of the draw type Map.
class TTableSystem : public TSystem {
public:
    explicit TTableSystem(TSeparators separators) : Separators_(separators) {
        SetDimension(2);
        DrawType = DrawTypes::Map;
    }

    TSpareItemTable SpareItems() const override {
        static const TSpareItem rows[] = {
            {.Slot = 1,
             .CaptionId = InitByMouseCaptionId,
             .Checkable = false,
             .Sets = Command<&TTableSystem::Run>},
            {.Slot = 3,
             .CaptionId = BasinsCaptionId,
             .Reads = State<&TTableSystem::ModeOn>,
             .Sets = Command<&TTableSystem::ToggleMode>},
            {.Slot = 4,
             .CaptionId = FractalDimensionCaptionId,
             .ShownIn = OnlyIn(DrawTypes::Map),
             .PlaneOnly = true,
             .Sets = Command<&TTableSystem::Run>},
        };
        return {rows, Separators_};
    }

    void Run() { ++Runs; }
    bool ModeOn() const { return Mode; }
    void ToggleMode() {
        Mode = !Mode;
        SetSpareChecks(3, Mode);
    }
    using TSystem::ShowSpareItems;

    int Runs = 0;
    bool Mode = false;

private:
    TSeparators Separators_;
};

class SpareItemsTest : public ::testing::Test {
protected:
    SpareItemsTest() { LoadEnglishTexts(); }

    void Install(TSystem& s) {
        std::array<TMenuItem*, 4> main{&mainItems[0], &mainItems[1], &mainItems[2], &mainItems[3]};
        std::array<TMenuItem*, 4> popup{&popupItems[0], &popupItems[1], &popupItems[2], &popupItems[3]};
        EXPECT_EQ(s.InstallMenuItems(main, popup, &mainSeparator, &popupSeparator), 1);
    }
    // Item k of both menus.
    std::array<TMemoryMenuItem*, 2> Pair(int k) { return {&mainItems[k - 1], &popupItems[k - 1]}; }

    std::array<TMemoryMenuItem, 4> mainItems;
    std::array<TMemoryMenuItem, 4> popupItems;
    TMemoryMenuItem mainSeparator, popupSeparator;
};

TEST_F(SpareItemsTest, EachColumnOfARowReachesBothItemsOfItsSlot) {
    TTableSystem s(TSeparators::Shown);
    s.Mode = true;
    Install(s);
    struct Expected {
        int k;
        int captionId;
        bool checkable, checked, visible;
    };
    const Expected rows[] = {
        {1, InitByMouseCaptionId, false, false, true},
        {2, 0, true, false, false}, // not in the table: left as lent
        {3, BasinsCaptionId, true, true, true},
        {4, FractalDimensionCaptionId, true, false, true},
    };
    for (const Expected& e : rows)
        for (TMemoryMenuItem* item : Pair(e.k)) {
            SCOPED_TRACE("item " + std::to_string(e.k));
            EXPECT_EQ(item->Caption(), e.captionId ? MenuCaption(e.captionId, false) : "");
            EXPECT_EQ(item->Checkable(), e.checkable);
            EXPECT_EQ(item->Checked(), e.checked);
            EXPECT_EQ(item->Visible(), e.visible);
            EXPECT_EQ(item->HasClickHandler(), e.captionId != 0);
        }
    EXPECT_EQ(s.MainMenuItems[3], &mainItems[2]);
    EXPECT_EQ(s.PopupMenuItems[4], &popupItems[3]);
    EXPECT_EQ(s.MainMenuItems[2], nullptr);

    // A click runs the row's command on the system, from either menu.
    mainItems[0].Click();
    popupItems[3].Click();
    EXPECT_EQ(s.Runs, 2);
    popupItems[2].Click();
    EXPECT_FALSE(s.Mode);
    EXPECT_FALSE(mainItems[2].Checked());

    // Captions in the other language and back.
    EXPECT_EQ(s.SetRussianCaptions(), 1);
    for (const int k : {1, 3, 4})
        for (TMemoryMenuItem* item : Pair(k)) {
            EXPECT_EQ(item->Caption(), MenuCaption(rows[k - 1].captionId, true));
            EXPECT_NE(item->Caption(), MenuCaption(rows[k - 1].captionId, false));
        }
    EXPECT_EQ(s.SetEnglishCaptions(), 1);
    EXPECT_EQ(mainItems[3].Caption(), "Estimate Fractal Dimension");
}

TEST_F(SpareItemsTest, ItemsOfOneDrawTypeOrOfPlaneSystemsFollowTheSystem) {
    struct Case {
        std::uint8_t drawType;
        int dimension;
        bool shown;
    };
    const Case cases[] = {
        {DrawTypes::Map, 2, true},
        {DrawTypes::Map, 3, false},
        {DrawTypes::Traject, 2, false},
        {DrawTypes::Fractal, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("draw type " + std::to_string(c.drawType) + ", dimension " +
                     std::to_string(c.dimension));
        TTableSystem s(TSeparators::WithItems);
        s.SetDimension(c.dimension);
        s.DrawType = c.drawType;
        Install(s);
        EXPECT_EQ(mainItems[3].Visible(), c.shown);
        EXPECT_EQ(popupItems[3].Visible(), c.shown);
        EXPECT_TRUE(mainItems[0].Visible()) << "shown in every draw type";
        s.RemoveMenuItems();
    }

    // After a change of the draw type the items are shown anew.
    TTableSystem s(TSeparators::Shown);
    Install(s);
    ASSERT_TRUE(mainItems[3].Visible());
    s.DrawType = DrawTypes::Traject;
    s.ShowSpareItems();
    EXPECT_FALSE(mainItems[3].Visible());
    EXPECT_FALSE(popupItems[3].Visible());
    EXPECT_TRUE(mainItems[2].Visible());
    s.DrawType = DrawTypes::Map;
    s.ShowSpareItems();
    EXPECT_TRUE(popupItems[3].Visible());
}

TEST_F(SpareItemsTest, TheTableSaysWhatBecomesOfTheSeparators) {
    struct Case {
        TSeparators separators;
        std::uint8_t drawType;
        bool beforeInstall;
        bool afterInstall, afterRemove;
    };
    const Case cases[] = {
        {TSeparators::Shown, DrawTypes::Traject, false, true, false},
        {TSeparators::Hidden, DrawTypes::Map, true, false, false},
        {TSeparators::WithItems, DrawTypes::Map, false, true, false},
        // Item 1 shows in every draw type, so the separators do too.
        {TSeparators::WithItems, DrawTypes::Traject, false, true, false},
        {TSeparators::Untouched, DrawTypes::Map, true, true, true},
        {TSeparators::Untouched, DrawTypes::Map, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("policy " + std::to_string(int(c.separators)) + ", draw type " +
                     std::to_string(c.drawType));
        mainSeparator.SetVisible(c.beforeInstall);
        popupSeparator.SetVisible(c.beforeInstall);
        TTableSystem s(c.separators);
        s.DrawType = c.drawType;
        Install(s);
        EXPECT_EQ(mainSeparator.Visible(), c.afterInstall);
        EXPECT_EQ(popupSeparator.Visible(), c.afterInstall);
        EXPECT_EQ(s.RemoveMenuItems(), 1);
        EXPECT_EQ(mainSeparator.Visible(), c.afterRemove);
        EXPECT_EQ(popupSeparator.Visible(), c.afterRemove);
    }
}

TEST_F(SpareItemsTest, RemovedItemsAreHiddenUnboundAndNoLongerTheSystems) {
    TTableSystem s(TSeparators::Shown);
    Install(s);
    EXPECT_EQ(s.RemoveMenuItems(), 1);
    for (const int k : {1, 3, 4})
        for (TMemoryMenuItem* item : Pair(k)) {
            EXPECT_FALSE(item->Visible());
            EXPECT_FALSE(item->HasClickHandler());
        }
    for (int k = 1; k <= 4; ++k) {
        EXPECT_EQ(s.MainMenuItems[k], nullptr);
        EXPECT_EQ(s.PopupMenuItems[k], nullptr);
    }
    EXPECT_EQ(s.MainSeparator, nullptr);

    // The window lends the items to the next system; the old one cannot reach them any more.
    mainItems[2].SetChecked(true);
    s.ToggleMode();
    s.ShowSpareItems();
    s.SetRussianCaptions();
    EXPECT_TRUE(mainItems[2].Checked());
    EXPECT_FALSE(mainItems[2].Visible());
    EXPECT_EQ(mainItems[2].Caption(), MenuCaption(BasinsCaptionId, false));
    EXPECT_EQ(s.RemoveMenuItems(), 1) << "harmless twice";
}

TEST_F(SpareItemsTest, TheBaseSystemTakesNothing) {
    TSystem s;
    mainSeparator.SetVisible(true);
    Install(s);
    EXPECT_EQ(s.MainSeparator, nullptr);
    EXPECT_TRUE(mainSeparator.Visible());
    for (const TMemoryMenuItem& item : mainItems)
        EXPECT_FALSE(item.HasClickHandler());
    EXPECT_EQ(s.SetRussianCaptions(), 1);
    EXPECT_EQ(s.RemoveMenuItems(), 1);
    EXPECT_TRUE(mainSeparator.Visible());
}

} // namespace
} // namespace tv
