// The colour plane, its frame, the mouse and the texts of the two-dimensional PDE pictures, on the
// recording canvas: cell rectangles and label positions worked out from the geometry by hand.
#include "PdeTestSupport.h"

#include "core/MenuItem.h"
#include "pde/ColorPlane.h"
#include "pde/ThermalC.h"
#include "platform/RecordingCanvas.h"

#include <map>
#include <set>
#include <sstream>
#include <string>

namespace tv::testing {
namespace {

// The heat equation on 30 x 30 nodes; the initial-conditions dialog is replaced by a scripted result.
struct THeatPlane final : TParabolic2DSystem {
    // SetDimension comes first because it creates the colour axes that the lines below change. The
    // range 0 to 1 runs from white to black, so a fill colour tells the value of its node.
    THeatPlane() {
        SetDimension(1);
        SetNodeCount(30);
        ColorAxes[0]->Min = 0;
        ColorAxes[0]->Max = 1;
        ColorAxes[0]->SetColorRange(RGBColor(255, 255, 255), RGBColor(0, 0, 0), 255);
    }
    // The heat equation with coefficient 1. DX counts variables from 0, Delta from 1.
    void NodeRightHandSide(const long double*, long double, long double* DX) override { DX[0] = Delta(1); }
    // Opens no window: it counts the call and returns what the test has put into DialogResult.
    std::int16_t EditInitialPoint() override {
        ++DialogsOpened;
        return DialogResult;
    }
    int DialogsOpened = 0;
    std::int16_t DialogResult = 1;
};

// One text output read back from the canvas's record: its position and its string.
struct TText {
    int X, Y;
    std::string S;
};

// Parses the recorded lines back into numbers, in drawing order: "text 128,448 5" gives X = 128, Y
// = 448, S = "5".
std::vector<TText> Texts(const RecordingCanvas& c) {
    std::vector<TText> out;
    for (const std::string& line : c.LinesOf("text")) {
        TText t{};
        // Skips the five characters of "text ".
        std::istringstream in(line.substr(5));
        char comma = 0;
        in >> t.X >> comma >> t.Y;
        // Drops just the one blank after Y, so that blanks at the start of the text itself
        // survive; getline then takes the rest, inner blanks included.
        in.get();
        std::getline(in, t.S);
        out.push_back(t);
    }
    return out;
}

// Builds the line the recording canvas writes for a filled rectangle, so that tests can compare
// strings: {60, 11, 70, 21} becomes "fill 60,11,70,21" followed by a blank and the colour's text.
std::string FillLine(const TRect& r, TColor c) {
    return "fill " + std::to_string(r.Left) + "," + std::to_string(r.Top) + "," + std::to_string(r.Right) +
           "," + std::to_string(r.Bottom) + " " + RecordingCanvas::ColorText(c);
}

class ColorPlaneTest : public PdeTest {
protected:
    void SetUp() override {
        PdeTest::SetUp();
        // 300 x 300 pixels of plot for 30 x 30 cells: 10 pixels a cell.
        GraphSettings.PlotRect = {40, 10, 340, 310};
        s.DrawRegime = 0;
        // Needed after each change of the plot rectangle or the index axes, because the cell size
        // is worked out here: (340 - 40) / 30 = 10.
        s.SetScale();
    }
    THeatPlane s;
};

TEST(IndexTickStepTest, StepsOfTheTable) {
    const struct {
        long double Span, Step;
    } cases[] = {{5, 1},  {9, 1},   {10, 2},  {19, 2},   {20, 50},  {21, 5},    {29, 5},
                 {45, 5}, {50, 10}, {99, 10}, {100, 20}, {200, 50}, {500, 200}, {1000, 400}};
    // Index axes begin at 1, so a span of 29 stands for the axis 1 to 30 and gets step 5.
    for (const auto& c : cases)
        EXPECT_EQ(IndexTickStep(1, 1 + c.Span), c.Step) << static_cast<double>(c.Span);
}

TEST_F(ColorPlaneTest, CellIOfThirtyInThreeHundredPixelsCoversTenPixels) {
    EXPECT_EQ(s.CellWidth, 10);
    EXPECT_EQ(s.CellHeight, 10);
    RecordingCanvas c;
    // The first cell, its neighbour in i, an inner cell and the last one. For (15, 7) the expected
    // rectangle is 180,241,190,251.
    const struct { int I, J; } cases[] = {{1, 1}, {2, 1}, {15, 7}, {30, 30}};
    for (const auto& k : cases) {
        // The canvas is reused, so without this the fills of earlier cells would be in the list
        // compared below.
        c.Clear();
        s.FillNodeRect(k.I, k.J, nullptr, &c, clRed);
        // Left edge inside, right edge outside; the bottom row of the plot belongs to row 1.
        const TRect cell{40 + 10 * (k.I - 1), 311 - 10 * k.J, 40 + 10 * k.I, 311 - 10 * (k.J - 1)};
        // Comparing the whole list also proves that the call fills just one rectangle.
        EXPECT_EQ(c.LinesOf("fill"), std::vector<std::string>{FillLine(cell, clRed)}) << k.I << "," << k.J;
    }
}

TEST_F(ColorPlaneTest, EveryCellHasTheColourOfItsValue) {
    // Values from -0.5 to 2 across the plane: clipped to the end colours outside 0..1.
    Fill(s, 1, [](int i, int j) { return (i - 10) / 20.0L + (j - 1) / 30.0L; });
    RecordingCanvas picture;
    ASSERT_EQ(s.DrawColorPlane(nullptr, &picture), 1);
    const std::vector<std::string> fills = picture.LinesOf("fill");
    // One fill for each of the 30 * 30 nodes; neighbours of equal colour are not merged.
    ASSERT_EQ(fills.size(), 900u);
    // A set, because the order in which cells are painted is not part of the test. The 900
    // expected rectangles all differ, so finding each of them among 900 fills means no cell is
    // missing or painted twice.
    const std::set<std::string> drawn(fills.begin(), fills.end());
    const TColorAxis& axis = *s.ColorAxes[0];
    for (int i = 1; i <= 30; ++i)
        for (int j = 1; j <= 30; ++j) {
            const long double v = s.CurrentGrids.At(1, i, j);
            // The end colours are written out, while values in between come from the axis's own
            // ColorOf. Inside the range the test therefore checks which value lands in which cell,
            // not the colour scale itself.
            const TColor expected = v <= 0   ? RGBColor(255, 255, 255)
                                    : v >= 1 ? RGBColor(0, 0, 0)
                                             : axis.ColorOf(v);
            const TRect cell{40 + 10 * (i - 1), 311 - 10 * j, 40 + 10 * i, 311 - 10 * (j - 1)};
            EXPECT_TRUE(drawn.count(FillLine(cell, expected))) << i << "," << j;
        }
}

TEST_F(ColorPlaneTest, AFractionalMinimumShowsItsWholeNodeFirst) {
    // The minimum 2.7 is cut down to node 2, not rounded to 3, so the axis up to 4 shows three
    // nodes.
    s.CurAxis[1]->Min = 2.7L;
    s.CurAxis[1]->Max = 4;
    // Equal limits leave a single row, j = 5.
    s.CurAxis[2]->Min = 5;
    s.CurAxis[2]->Max = 5;
    // Node 2 alone has the value 1, which is black; the others are white. The colour thus shows
    // which node came first.
    Fill(s, 1, [](int i, int) { return i == 2 ? 1.0L : 0.0L; });
    RecordingCanvas picture;
    // Works out the cells again for the new axis limits; the fixture scaled them for 30 by 30
    // nodes.
    s.SetScale();
    s.DrawColorPlane(nullptr, &picture);
    // Nodes 2, 3, 4 of one row; node 2 (black) in the first cell.
    const std::vector<std::string> fills = picture.LinesOf("fill");
    ASSERT_EQ(fills.size(), 3u);
    // The first cell must begin at 40, the left edge of the plot.
    EXPECT_EQ(fills[0].substr(0, 8), "fill 40,");
    // The colour is what follows the last blank of the line.
    EXPECT_EQ(fills[0].substr(fills[0].rfind(' ') + 1), RecordingCanvas::ColorText(RGBColor(0, 0, 0)));
}

TEST_F(ColorPlaneTest, ClicksAndPointTextsFindTheCell) {
    // Dx and Dy are pixels from the top left corner of the plot. With cells of 10 pixels (25, 5)
    // is in the third column and the top row, so i = 3 and j = 30: j grows upwards while Dy grows
    // downwards.
    const struct {
        int Dx, Dy;
        int I, J;
    } cases[] = {{0, 0, 1, 30}, {9, 9, 1, 30}, {10, 10, 2, 29}, {25, 5, 3, 30}, {299, 299, 30, 1}};
    for (const auto& c : cases) {
        // The result is left in IndexValues, with i in slot 1 and j in slot 2.
        s.ScreenToPoint(40 + c.Dx, 10 + c.Dy);
        EXPECT_EQ(s.IndexValues[1], c.I);
        EXPECT_EQ(s.IndexValues[2], c.J);
        EXPECT_EQ(s.GetPointText(40 + c.Dx, 10 + c.Dy),
                  "  i=" + std::to_string(c.I) + "\r\n  j=" + std::to_string(c.J));
    }
    long double x = 0, y = 0;
    // Gives 150 for both, half of the plot's 300 pixels, although the last point looked up was in
    // the corner cell (30, 1).
    s.GetScreenPointF(x, y);
    EXPECT_EQ(x, 150);
    EXPECT_EQ(y, 150);
}

TEST_F(ColorPlaneTest, StateTextNamesTheTimeAndTheFixedIndexes) {
    // The text shows four decimals, rounded: 1.23456 becomes 1.2346.
    s.Time = 1.23456L;
    // One index is held fixed: index 2, which is j, at the value 7.
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 2;
    s.FixedIndexValue[1] = 7;
    EXPECT_EQ(s.GetStateText(), "\r\n t=1.2346\r\n j=7\r\n");
    // The fixed index is the node's, wherever the mouse is.
    s.MouseToNode(100, 100);
    EXPECT_EQ(s.IndexValues[2], 7);
}

// ---- The frame ----

class ColorPlaneFrameTest : public PdeTest {
protected:
    // The labels under the plane (at B + 6) and left of it (at L - width - 6).
    std::set<std::string> BottomLabels(const RecordingCanvas& c, int b) {
        // A set, so neither the order of the labels nor a repeated one matters to the comparison.
        std::set<std::string> out;
        for (const TText& t : Texts(c))
            if (t.Y == b + 6)
                out.insert(t.S);
        return out;
    }
    // No plot rectangle is prepared in this fixture: DrawAxes with true works it out from the
    // canvas and the text sizes.
    THeatPlane s;
};

TEST_F(ColorPlaneFrameTest, MarginsAndLabelsOfAnAutomaticStep) {
    RecordingCanvas c(640, 480);
    s.DrawAxes(true, &c, nullptr);
    // Left: "30" (12 px) + 12 + "j" (6 px); bottom: 480 - 12 - 13 (tick text) - 13 (title).
    const int l = 30, b = 442;
    EXPECT_EQ(GraphSettings.PlotRect, (TRect{l, 0, 639, b}));
    // 609 pixels for 30 cells make 20.3 pixels a cell, so positions must be cut to whole pixels.
    const long double cell = (639.0L - l) / 30;
    EXPECT_EQ(s.CellWidth, cell);
    std::vector<TText> below;
    for (const TText& t : Texts(c))
        if (t.Y == b + 6)
            below.push_back(t);
    // Span 29: step 5; the left edge carries 0, the boundary after cell 30 a tick but no label.
    ASSERT_EQ(below.size(), 6u);
    // The tick for 5 is at 5 * 20.3 + 30 = 131.5, cut to 131. Characters are 6 pixels wide and the
    // label is centred, so its text starts at 131 - 3 = 128.
    for (std::size_t n = 0; n < below.size(); ++n) {
        const int k = static_cast<int>(5 * n);
        const std::string label = std::to_string(k);
        EXPECT_EQ(below[n].S, label);
        const int x = static_cast<int>(k * cell + l);
        EXPECT_EQ(below[n].X, x - 6 * static_cast<int>(label.size()) / 2);
    }
    const std::string lastTick =
        "polyline " + std::to_string(static_cast<int>(30 * cell + l)) + "," + std::to_string(b - 1) + " " +
        std::to_string(static_cast<int>(30 * cell + l)) + "," + std::to_string(b + 4);
    // Two lines for the frame, 31 boundaries of 30 cells in each direction, and 7 ticks (0, 5, ...
    // 30) on each axis.
    EXPECT_EQ(c.Count("polyline"), 2u + 31 + 31 + 7 + 7);
    const auto lines = c.LinesOf("polyline");
    EXPECT_NE(std::find(lines.begin(), lines.end(), lastTick), lines.end());
}

TEST_F(ColorPlaneFrameTest, MarkStepsIncludingOnesThatTruncateToNothing) {
    // A mark of 0, or one that truncates to 0, selects the automatic step 5. The sign of 10 makes
    // no difference, but -1 turns ticks and labels off. With 1e30 the first tick is the sole one
    // that fits.
    const struct {
        long double Mark;
        std::set<std::string> Labels;
        int Ticks; // on the horizontal axis
    } cases[] = {
        {0, {"0", "5", "10", "15", "20", "25"}, 7},
        {0.5L, {"0", "5", "10", "15", "20", "25"}, 7},
        {-0.5L, {"0", "5", "10", "15", "20", "25"}, 7},
        {10, {"0", "10", "20"}, 4},
        {-10, {"0", "10", "20"}, 4},
        {-1, {}, 0},
        {1e30L, {"0"}, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(static_cast<double>(k.Mark));
        s.CurAxis[1]->Mark = k.Mark;
        // Switches off the ticks of the vertical axis, so that the line count below depends on the
        // horizontal one alone.
        s.CurAxis[2]->Mark = -1;
        RecordingCanvas c(640, 480);
        ASSERT_NO_THROW(s.DrawAxes(true, &c, nullptr));
        // The bottom edge is read after DrawAxes, which has just set it.
        EXPECT_EQ(BottomLabels(c, GraphSettings.PlotRect.Bottom), k.Labels);
        // Frame, grid lines, and the horizontal axis's ticks only.
        EXPECT_EQ(c.Count("polyline"), static_cast<std::size_t>(2 + 31 + 31 + k.Ticks));
    }
}

TEST_F(ColorPlaneFrameTest, TheLeftMarginHoldsALongVariableName) {
    // Eleven characters of 6 pixels plus 8 make a margin of 74, more than the 30 the index labels
    // need.
    s.ColorAxes[0]->Name = "Temperature";
    RecordingCanvas c(640, 480);
    s.DrawAxes(true, &c, nullptr);
    EXPECT_EQ(GraphSettings.PlotRect.Left, 6 * 11 + 8);
}

TEST_F(ColorPlaneFrameTest, PaintingOverAPictureKeepsPensAndLeavesTextOpaque) {
    RecordingCanvas c1(640, 480), c2(640, 480);
    // A colour set beforehand shows whether drawing the frame puts the caller's pen back.
    for (RecordingCanvas* c : {&c1, &c2})
        c->SetPenColor(clRed);
    s.DrawAxes(false, &c1, &c2);
    for (RecordingCanvas* c : {&c1, &c2}) {
        EXPECT_EQ(c->PenColor(), clRed);
        EXPECT_FALSE(c->TransparentText());
        EXPECT_EQ(c->Count("fill"), 0u);
        // The labels were written transparently over the cells.
        const auto& lines = c->Lines();
        // The search for "transparent 1" ends at the first text, because switching it on after a
        // label has been written would be too late.
        const auto firstText = std::find_if(lines.begin(), lines.end(),
                                            [](const std::string& l) { return l.rfind("text ", 0) == 0; });
        EXPECT_NE(std::find(lines.begin(), firstText, "transparent 1"), firstText);
    }
    // The canvases are remembered; a later click paints on them without being given any.
    EXPECT_EQ(s.DrawCanvas1, &c1);
    EXPECT_EQ(s.DrawCanvas2, &c2);
}

// ---- A click on the plane ----

class PlaneClickTest : public ColorPlaneTest {
protected:
    void SetUp() override {
        ColorPlaneTest::SetUp();
        for (std::size_t k = 0; k < 4; ++k) {
            mainItems[k] = &mainStore[k];
            popupItems[k] = &popupStore[k];
        }
        s.InstallMenuItems(mainItems, popupItems, &mainSeparator, &popupSeparator);
        // Called to hand c1 and c2 to the system. It also replaces the plot rectangle, so the
        // 10-pixel cells have to be set up again afterwards.
        s.DrawAxes(true, &c1, &c2);
        GraphSettings.PlotRect = {40, 10, 340, 310};
        s.SetScale();
        // Removes the frame's output, so that the tests see just what a click paints.
        c1.Clear();
        c2.Clear();
    }
    // A click 25 pixels into the plot, on node (3, 30).
    std::int16_t Click() { return s.MouseSetPoint(65, 15); }
    // Puts one record into the store, which is enough for an edit to have something to lose.
    void StoreADrawing() {
        Store().AddStream(0);
        WriteInt32(Store(), 1);
    }
    std::array<TMemoryMenuItem, 4> mainStore, popupStore;
    std::array<TMenuItem*, 4> mainItems{}, popupItems{};
    TMemoryMenuItem mainSeparator, popupSeparator;
    RecordingCanvas c1{640, 480}, c2{640, 480};
};

TEST_F(PlaneClickTest, TheMenuItemTogglesInBothMenus) {
    EXPECT_EQ(mainStore[1].Caption(), "Set Initial Conditions by Mouse Only");
    EXPECT_TRUE(mainStore[1].Visible());
    EXPECT_TRUE(mainSeparator.Visible());
    EXPECT_FALSE(s.MouseOnly());
    // A click in one menu must set the check mark in both and switch the mode itself.
    popupStore[1].Click();
    EXPECT_TRUE(mainStore[1].Checked());
    EXPECT_TRUE(popupStore[1].Checked());
    EXPECT_TRUE(s.MouseOnly());
    s.RemoveMenuItems();
    EXPECT_FALSE(mainStore[1].Visible());
    EXPECT_FALSE(mainSeparator.Visible());
}

TEST_F(PlaneClickTest, MouseOnlyPaintsTheCellInTheMaximumColourAtOnce) {
    s.MouseOnlyClick();
    EXPECT_EQ(Click(), 1);
    EXPECT_EQ(s.CurrentGrids.At(1, 3, 30), 1);
    // Node (3, 30) covers 60 to 70 across and 11 to 21 down. Its new value 1 is the maximum of the
    // colour axis, hence black.
    const std::string cell = FillLine({60, 11, 70, 21}, RGBColor(0, 0, 0));
    EXPECT_EQ(c1.LinesOf("fill"), std::vector<std::string>{cell});
    EXPECT_EQ(c2.LinesOf("fill"), std::vector<std::string>{cell});
    EXPECT_EQ(s.DialogsOpened, 0);
}

TEST_F(PlaneClickTest, AnEditOverStoredDrawingsAsksFirst) {
    s.MouseOnlyClick();
    // After No the node stays 0 and the record is kept; after Yes the node becomes 1 and the store
    // is empty.
    const struct {
        bool Yes;
        long double Node;
        std::int32_t Records;
    } cases[] = {{false, 0, 1}, {true, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Yes);
        Store().Clear();
        StoreADrawing();
        // The node must differ from the value the click would set, or no question would be asked.
        s.CurrentGrids.At(1, 3, 30) = 0;
        ui.Questions.clear();
        ui.AnswerYesNo(k.Yes);
        Click();
        EXPECT_EQ(ui.Questions, std::vector<std::string>{"Unsaved drawing will be lost. Continue?"});
        EXPECT_EQ(s.CurrentGrids.At(1, 3, 30), k.Node);
        EXPECT_EQ(Store().Count(), k.Records);
    }
    // A click that changes nothing asks nothing.
    ui.Questions.clear();
    // After the last case the node already holds 1, so this click has nothing to change even
    // though a drawing is stored.
    StoreADrawing();
    Click();
    EXPECT_TRUE(ui.Questions.empty());
}

TEST_F(PlaneClickTest, AClickThroughTheDialogEmptiesTheStoreOnANewGrid) {
    // Result 1 leaves the stored record alone; result 3 empties the store.
    const struct {
        std::int16_t Result;
        std::int32_t Records;
    } cases[] = {{1, 1}, {3, 0}};
    for (const auto& k : cases) {
        Store().Clear();
        StoreADrawing();
        s.DialogResult = k.Result;
        EXPECT_EQ(Click(), k.Result);
        EXPECT_EQ(Store().Count(), k.Records);
    }
    // Mouse-only mode is off here, so each of the two clicks went through the dialog.
    EXPECT_EQ(s.DialogsOpened, 2);
}

TEST_F(PlaneClickTest, AClickOutsideTheGridDoesNothing) {
    s.MouseOnlyClick();
    // Ten nodes share the 300 pixels, 30 each. The click 295 pixels in hits the tenth cell, 25 + 9
    // = 34.
    s.CurAxis[1]->Min = 25;
    s.CurAxis[1]->Max = 34;
    s.SetScale();
    // The last cell of ten is node 34, beyond the 30 nodes.
    EXPECT_EQ(s.MouseSetPoint(40 + 295, 15), 1);
    EXPECT_EQ(c2.Count("fill"), 0u);
}

} // namespace
} // namespace tv::testing
