// A row of pixels painted in one call is what the same pixels painted one by one are: colours, palette
// entries, the touched rectangle and, on the screen, the area asked to be shown.
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScreenCanvas.h"
#include "CanvasTestSupport.h"

#include <climits>
#include <gtest/gtest.h>
#include <span>
#include <string>
#include <vector>

namespace tv {
namespace {

// Uses single SetPixel calls as the reference for SetPixelRow: both paint the same case on twin
// canvases, which must then agree. A shared table mixes plain and palette colours inside the
// picture and across its edges. The image canvas is tried fresh and painted over, the screen
// canvas with different areas already pending. On the screen the number of requests may differ,
// but not where they end.
constexpr int W = 9;
constexpr int H = 5;

// Plain colours and palette entries share the type TColor, so one row can switch between them at
// any pixel.
struct RowCase {
    const char* name;
    int x, y;
    std::vector<TColor> colors;
};

// Plain colours, palette entries and runs of both, inside and across every edge.
const std::vector<RowCase>& Cases() {
    // "Over the left edge" loses its first three colours, so entry 5 lands in column 0 and green
    // in column 1. "Over both edges" has 14 pixels from column -2: two are cut on the left and
    // three on the right.
    static const std::vector<RowCase> cases = {
        {"inside, plain", 2, 1, {clRed, clRed, clBlue, RGBColor(1, 2, 3)}},
        {"inside, palette", 0, 2, {PaletteIndexColor(0), PaletteIndexColor(7), PaletteIndexColor(7)}},
        {"plain, then palette",
         1,
         3,
         {clGreen, clBlack, PaletteIndexColor(255), clWhite, PaletteIndexColor(3)}},
        {"the whole row", 0, 4, {1, 2, 3, 4, PaletteIndexColor(1), 6, 7, 8, PaletteIndexColor(9)}},
        {"over the left edge", -3, 0, {clRed, PaletteIndexColor(4), clBlue, PaletteIndexColor(5), clGreen}},
        {"over the right edge", 6, 1, {PaletteIndexColor(2), clRed, PaletteIndexColor(2), clBlue, clBlue}},
        {"over both edges", -2, 2, std::vector<TColor>(W + 5, PaletteIndexColor(11))},
        {"left of the picture", -6, 3, {clRed, clRed, PaletteIndexColor(1)}},
        {"right of the picture", W, 3, {clRed, PaletteIndexColor(1)}},
        {"far right", INT_MAX - 1, 3, {clRed, PaletteIndexColor(1)}},
        {"far left", INT_MIN, 3, {clRed, PaletteIndexColor(1)}},
        {"above", 0, -1, {clRed, PaletteIndexColor(1)}},
        {"below", 0, H, {clRed, PaletteIndexColor(1)}},
        {"nothing", 3, 3, {}},
    };
    return cases;
}

class PixelRow : public SavedPaletteTest {
protected:
    void SetUp() override {
        SavedPaletteTest::SetUp();
        // The red part is the entry number itself, which gives each entry a colour of its own.
        FillPalette([](int i) { return RGBColor(i, 255 - i, (7 * i) % 256); });
    }
};

// The column is computed in int, so x plus the last index must not pass INT_MAX. The "far right"
// row just fits: its second pixel lies exactly at INT_MAX, and a third colour would overflow.
void PixelByPixel(Canvas& c, const RowCase& row) {
    for (std::size_t i = 0; i < row.colors.size(); ++i)
        c.SetPixel(row.x + static_cast<int>(i), row.y, row.colors[i]);
}

TEST_F(PixelRow, ImageCanvasPaintsWhatSetPixelPaints) {
    // On a fresh canvas (no palette plane yet), and over earlier painting of both kinds.
    for (const bool painted : {false, true}) {
        for (const RowCase& row : Cases()) {
            SCOPED_TRACE(std::string(row.name) + (painted ? ", over earlier painting" : ""));
            ImageCanvas expected(W, H), actual(W, H);
            if (painted) {
                for (ImageCanvas* c : {&expected, &actual}) {
                    // Rows 0 to 2 get a palette entry and the rest plain green, so the cases write
                    // each kind of colour over the other.
                    c->SetBrushColor(PaletteIndexColor(20));
                    c->FillRect({0, 0, W, 3});
                    c->SetBrushColor(clGreen);
                    c->FillRect({0, 3, W, H});
                    // Discards the rectangle touched by the fills, which would otherwise hide a
                    // difference in what the row touches.
                    c->TakeTouched();
                }
            }
            PixelByPixel(expected, row);
            actual.SetPixelRow(row.x, row.y, row.colors);
            ExpectSamePicture(expected, actual);
            EXPECT_EQ(actual.TakeTouched(), expected.TakeTouched());
        }
    }
}

TEST_F(PixelRow, ImageCanvasFollowsThePaletteBetweenRows) {
    ImageCanvas expected(W, H), actual(W, H);
    const std::vector<TColor> colors = {PaletteIndexColor(3), PaletteIndexColor(4), clRed};
    for (int y = 0; y < H; ++y) {
        LogicalPalette()[3] = RGBColor(10 * y, 0, 0);
        // Entry 4 changes only in even rows, so odd rows combine a changed entry 3 with an
        // unchanged entry 4.
        if (y % 2 == 0)
            LogicalPalette()[4] = RGBColor(0, 20 * y, 5);
        // Both canvases have to be painted in the same turn, before the palette changes again.
        PixelByPixel(expected, {"", 1, y, colors});
        actual.SetPixelRow(1, y, colors);
    }
    ExpectSamePicture(expected, actual);
    // Fixed values guard against both canvases being wrong in the same way: column 1 holds entry
    // 3, with red 10 * 4 in row 4, and column 2 holds entry 4, with green 20 * 2 in row 2.
    EXPECT_EQ(actual.GetPixel(1, 4), RGBColor(40, 0, 0));
    EXPECT_EQ(actual.GetPixel(2, 2), RGBColor(0, 40, 5));
}

TEST_F(PixelRow, ScreenCanvasPaintsAndAsksWhatSetPixelDoes) {
    struct Start {
        const char* name;
        TRect requested; // asked before the row and not shown yet
    };
    // Right and bottom are exclusive, so {4, 2, 5, 3} is the single pixel in column 4 of row 2.
    const Start starts[] = {
        {"nothing pending", {}}, {"a pixel pending", {4, 2, 5, 3}}, {"all pending", {0, 0, W, H}}};
    for (const Start& start : starts) {
        for (const RowCase& row : Cases()) {
            SCOPED_TRACE(std::string(row.name) + ", " + start.name);
            ImageCanvas expectedBack(W, H), actualBack(W, H);
            std::vector<TRect> expectedAsked, actualAsked;
            ScreenCanvas expected(expectedBack, [&](const TRect& r) { expectedAsked.push_back(r); });
            ScreenCanvas actual(actualBack, [&](const TRect& r) { actualAsked.push_back(r); });
            // The empty start has no width and needs no fill. The others become pending by
            // painting through the screen canvas itself, which also makes the request.
            if (start.requested.Width() > 0) {
                for (ScreenCanvas* c : {&expected, &actual}) {
                    c->SetBrushColor(PaletteIndexColor(9));
                    c->FillRect(start.requested);
                }
            }
            PixelByPixel(expected, row);
            actual.SetPixelRow(row.x, row.y, row.colors);
            ExpectSamePicture(expectedBack, actualBack);
            EXPECT_EQ(actual.Requested(), expected.Requested());
            // One row asks at most once, and its last request is the one pixel by pixel ends with.
            ASSERT_LE(actualAsked.size(), expectedAsked.size());
            // The fill accounts for one request if there was one, and the row may add one more.
            ASSERT_LE(actualAsked.size(), (start.requested.Width() > 0 ? 1u : 0u) + 1u);
            // A row outside the picture with nothing pending asks for nothing, and back() on an
            // empty vector is undefined.
            if (!expectedAsked.empty()) {
                EXPECT_EQ(actualAsked.back(), expectedAsked.back());
            }
        }
    }
}

TEST(PixelRowRecorded, OtherCanvasesGetOnePixelAfterAnother) {
    RecordingCanvas c(W, H);
    const TColor colors[] = {clRed, PaletteIndexColor(5), clBlue};
    // The recorder gets one call per colour, from left to right, and column -1 is not clipped
    // away.
    c.SetPixelRow(-1, 2, colors);
    const std::vector<std::string> expected = {"pixel -1,2 " + RecordingCanvas::ColorText(clRed),
                                               "pixel 0,2 pal5",
                                               "pixel 1,2 " + RecordingCanvas::ColorText(clBlue)};
    EXPECT_EQ(c.Lines(), expected);
}

} // namespace
} // namespace tv
