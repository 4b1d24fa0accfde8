// A strip of runs filled in one call is what filling each run with its colour as the brush paints:
// colours, palette entries, the touched rectangle, the brush left behind and, on the screen, the area
// asked to be shown.
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScreenCanvas.h"
#include "CanvasTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tv {
namespace {

// A small picture, so that each case can be compared at all of its pixels and strips easily cross
// its edges.
constexpr int W = 23;
constexpr int H = 9;

// One strip: its rows run from top up to but not including bottom, and each run covers the columns
// from Left up to but not including Right. Runs are painted in list order, so a later one wins
// where they overlap.
struct StripCase {
    const char* name;
    int top, bottom;
    std::vector<TColorRun> runs;
};

// Built on the first call and then shared by the tests. The cases with INT_MIN and INT_MAX need
// clipping before any width or height is worked out, since INT_MAX - INT_MIN does not fit an int.
const std::vector<StripCase>& Cases() {
    static const std::vector<StripCase> cases = {
        {"blocks side by side",
         2,
         6,
         {{1, 5, PaletteIndexColor(3)}, {5, 9, PaletteIndexColor(4)}, {9, 13, clRed}}},
        {"gaps between them",
         0,
         3,
         {{0, 2, PaletteIndexColor(0)}, {6, 7, PaletteIndexColor(255)}, {20, 23, clBlue}}},
        {"plain, then palette", 4, 5, {{2, 8, clGreen}, {8, 12, PaletteIndexColor(9)}}},
        {"plain only", 1, 8, {{0, 23, RGBColor(1, 2, 3)}, {4, 6, clWhite}}},
        {"a later run over an earlier one",
         3,
         7,
         {{0, 10, PaletteIndexColor(1)}, {4, 6, clRed}, {5, 15, PaletteIndexColor(2)}}},
        {"empty runs among them",
         0,
         9,
         {{5, 5, clRed}, {7, 3, PaletteIndexColor(6)}, {10, 12, PaletteIndexColor(7)}}},
        {"over the left edge", 1, 4, {{-4, 2, PaletteIndexColor(8)}, {INT_MIN, -1, clRed}}},
        {"over the right edge", 5, 9, {{20, 30, PaletteIndexColor(10)}, {W, INT_MAX, clRed}}},
        {"over the top", -3, 2, {{3, 9, PaletteIndexColor(11)}}},
        {"over the bottom", 7, 40, {{3, 9, PaletteIndexColor(12)}}},
        {"over every edge", INT_MIN, INT_MAX, {{-1, W + 1, PaletteIndexColor(13)}}},
        {"above the picture", -5, 0, {{0, W, PaletteIndexColor(14)}}},
        {"below the picture", H, H + 3, {{0, W, PaletteIndexColor(14)}}},
        {"no rows", 4, 4, {{0, W, PaletteIndexColor(15)}}},
        {"upside down", 6, 2, {{0, W, PaletteIndexColor(15)}}},
        {"no runs", 0, H, {}},
    };
    return cases;
}

// The reference for the strip fill. The brush is set for empty and clipped runs as well, so the
// colour left behind is that of the last run even if it painted nothing.
void RunByRun(Canvas& c, const StripCase& strip) {
    for (const TColorRun& run : strip.runs) {
        c.SetBrushColor(run.Color);
        c.FillRect({run.Left, strip.top, run.Right, strip.bottom});
    }
}

class FillRuns : public SavedPaletteTest {
protected:
    // The base must save the palette before it is filled here. The green part of entry i is i
    // itself, so no two entries share a colour and a mixed-up index shows in the pixels: entry 20
    // is (235, 20, 60).
    void SetUp() override {
        SavedPaletteTest::SetUp();
        FillPalette([](int i) { return RGBColor(255 - i, i, (3 * i) % 256); });
    }
};

TEST_F(FillRuns, ImageCanvasPaintsWhatFillRectPaintsRunByRun) {
    // On a fresh canvas (no palette plane yet), over plain colours and over palette colours.
    for (const TColor before : {TColor(-1), clGreen, PaletteIndexColor(20)}) {
        for (const StripCase& strip : Cases()) {
            SCOPED_TRACE(std::string(strip.name) + ", before " + std::to_string(before));
            ImageCanvas expected(W, H), actual(W, H);
            for (ImageCanvas* c : {&expected, &actual}) {
                // -1 means that no pixel is painted beforehand. Otherwise (6, 6) is set, which
                // several strips cover, "plain only" among them; there a plain colour lands on a
                // pixel that may carry palette entry 20.
                if (before != -1)
                    c->SetPixel(6, 6, before);
                // A known brush for the strip without runs, which must leave it as it was.
                c->SetBrushColor(clBlack);
                // Takes away what the preparation touched, so that the rectangles compared below
                // come from the strip alone.
                c->TakeTouched();
            }
            RunByRun(expected, strip);
            actual.FillRuns(strip.top, strip.bottom, strip.runs);
            ExpectSamePicture(expected, actual);
            EXPECT_EQ(actual.TakeTouched(), expected.TakeTouched());
            EXPECT_EQ(actual.BrushColor(), expected.BrushColor());
        }
    }
}

TEST_F(FillRuns, ScreenCanvasPaintsAndAsksWhatFillRectDoesRunByRun) {
    for (const StripCase& strip : Cases()) {
        SCOPED_TRACE(strip.name);
        ImageCanvas expectedBack(W, H), actualBack(W, H);
        // Declared before the canvases, whose callbacks hold references to these lists.
        std::vector<TRect> expectedAsked, actualAsked;
        ScreenCanvas expected(expectedBack, [&](const TRect& r) { expectedAsked.push_back(r); });
        ScreenCanvas actual(actualBack, [&](const TRect& r) { actualAsked.push_back(r); });
        RunByRun(expected, strip);
        actual.FillRuns(strip.top, strip.bottom, strip.runs);
        ExpectSamePicture(expectedBack, actualBack);
        // Compared besides the callbacks, because the canvas also keeps the requested area itself.
        EXPECT_EQ(actual.Requested(), expected.Requested());
        EXPECT_EQ(actual.BrushColor(), expected.BrushColor());
        // One strip asks at most once, for what the runs one by one end up asking.
        ASSERT_LE(actualAsked.size(), 1u);
        // The run-by-run canvas may have asked several times, so its last request is the one to
        // match.
        if (!expectedAsked.empty()) {
            EXPECT_EQ(actualAsked.back(), expectedAsked.back());
        }
    }
}

// A canvas that only records shows the calls a strip is broken into: the brush first, then the
// fill, for one run after the other. The run from 5 to 5 is empty but still passed on, as "fill
// 5,2,5,6", where the numbers are left, top, right and bottom.
TEST(FillRunsRecorded, OtherCanvasesGetTheBrushAndAFillPerRun) {
    RecordingCanvas c(W, H);
    const TColorRun runs[] = {{1, 5, PaletteIndexColor(3)}, {5, 5, clRed}};
    c.FillRuns(2, 6, runs);
    const std::vector<std::string> expected = {"brush pal3", "fill 1,2,5,6 pal3",
                                               "brush " + RecordingCanvas::ColorText(clRed),
                                               "fill 5,2,5,6 " + RecordingCanvas::ColorText(clRed)};
    EXPECT_EQ(c.Lines(), expected);
}

} // namespace
} // namespace tv
