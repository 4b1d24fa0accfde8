// The colour commands of the Edit menu: the drawing colour is taken by the next drawings only, the
// background and axes colours redraw the picture with its drawings on the new colours.
#include "MainWindowTestSupport.h"

#include "core/GraphSettings.h"

namespace tv::test {
namespace {

// Drives the colour commands through their menu actions, with the colour dialog's answers queued
// in ui beforehand, and judges the picture by counting pixels of an exact colour. Both tests start
// from one Henon orbit in black, which gives the later counts and comparisons their baseline.
class ColoursTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // Set before Draw so that the orbit is black; the second test leaves this setting red.
        GraphSettings.DrawColor = clBlack;
        SelectHenon();
        main->Draw1->trigger();
        Settle();
    }
};

TEST_F(ColoursTest, BackgroundAndAxesColoursRedrawThePictureWithItsDrawings) {
    constexpr TColor Teal = RGBColor(0, 128, 128);
    constexpr TColor Olive = RGBColor(128, 128, 0);
    // This count takes in the axes as well, black until the Axes command below.
    const int orbit = PixelsOfColor(Picture(), clBlack);
    ASSERT_GT(orbit, 500);

    ui.AnswerColor(Teal);
    main->Background1->trigger();
    Settle();
    EXPECT_GT(PixelsOfColor(Picture(), Teal), Picture().width() * Picture().height() / 2);
    EXPECT_GT(PixelsOfColor(Picture(), clBlack), orbit / 2); // the orbit is drawn again on it
    EXPECT_EQ(DifferentPixels(Screen(), Picture()), 0);

    ui.AnswerColor(Olive);
    main->Axes1->trigger();
    Settle();
    EXPECT_EQ(GraphSettings.AxesColor, Olive);
    EXPECT_GT(PixelsOfColor(Picture(), Olive), 100);
    EXPECT_GT(PixelsOfColor(Picture(), Teal), Picture().width() * Picture().height() / 2);
    EXPECT_EQ(ui.ColorTitles, (std::vector<std::string>{"Background color", "Axes color"}));
}

TEST_F(ColoursTest, TheDrawingColourIsForTheNextDrawingsAndCancelChangesNothing) {
    const QImage before = Picture();
    ui.AnswerColor(clRed);
    main->Foreground1->trigger();
    Settle();
    EXPECT_EQ(GraphSettings.DrawColor, clRed);
    // Choosing a drawing colour repaints nothing; red appears only with the Draw that follows.
    EXPECT_EQ(DifferentPixels(Picture(), before), 0);
    main->Draw1->trigger();
    EXPECT_GT(PixelsOfColor(Picture(), clRed), 500);

    const QImage drawn = Picture();
    for (QAction* command : {main->Foreground1, main->Background1, main->Axes1}) {
        ui.CancelColor();
        command->trigger();
    }
    Settle();
    EXPECT_EQ(GraphSettings.DrawColor, clRed);
    EXPECT_EQ(GraphSettings.AxesColor, clBlack);
    EXPECT_EQ(DifferentPixels(Picture(), drawn), 0);
    // Four titles: the accepted choice of red above, then the three cancelled commands in loop
    // order.
    EXPECT_EQ(ui.ColorTitles, (std::vector<std::string>{"Foreground color", "Foreground color",
                                                        "Background color", "Axes color"}));
}

} // namespace
} // namespace tv::test
