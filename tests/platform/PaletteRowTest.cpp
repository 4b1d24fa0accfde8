// A row of palette entries painted in one call is the row of their palette colours: colours, palette
// entries, the touched rectangle and, on the screen, the area asked to be shown.
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScreenCanvas.h"
#include "CanvasTestSupport.h"

#include <climits>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace tv {
namespace {

// Paints each case twice, through SetPaletteRow and through SetPixelRow with the entries turned
// into palette colours, and requires equal results. One table of cases feeds both the image canvas
// and the screen canvas tests, so clipping and grouping are tried on each. The fixture fills the
// palette before each of its tests, and one test then changes it between rows. The recording
// canvas shows instead which single-pixel calls a row turns into.
constexpr int W = 37; // more than a few groups of eight pixels, and not a multiple of eight
constexpr int H = 4;

// x is the column of the first entry and may lie outside the picture on either side.
struct RowCase {
    const char* name;
    int x, y;
    std::vector<std::uint8_t> entries;
};

// The step 37 is odd, so no entry repeats within 256 pixels and a shifted pixel shows up. The cast
// wraps modulo 256: from 200 the row runs 200, 237, 18.
std::vector<std::uint8_t> Ramp(std::size_t n, int from) {
    std::vector<std::uint8_t> entries(n);
    for (std::size_t i = 0; i < n; ++i)
        entries[i] = static_cast<std::uint8_t>(from + 37 * static_cast<int>(i));
    return entries;
}

// Runs of one entry: (entry, length) after each other.
std::vector<std::uint8_t> Runs(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<std::uint8_t> entries;
    for (const auto& [entry, length] : runs)
        entries.insert(entries.end(), static_cast<std::size_t>(length), static_cast<std::uint8_t>(entry));
    return entries;
}

// The table is built once and lives until the program ends, so the reference stays valid. At
// INT_MAX - 1 two entries still have valid columns, but x plus the length no longer fits an int.
// "Over both edges" has 48 entries from column -3: three are cut on the left, 37 are visible and
// eight are cut on the right.
const std::vector<RowCase>& Cases() {
    static const std::vector<RowCase> cases = {
        {"one pixel", 5, 1, {0}},
        {"entries 0 and 255", 2, 2, {255, 0, 255, 1, 254}},
        {"eight", 3, 0, Ramp(8, 3)},
        {"nine", 0, 3, Ramp(9, 200)},
        {"the whole row", 0, 1, Ramp(W, 11)},
        // Groups of eight of one entry (of 0 and of 255 among them) and a group whose halves differ.
        {"runs of one entry", 0, 2, Runs({{7, 8}, {0, 8}, {3, 4}, {6, 4}, {255, 8}, {9, 1}})},
        {"runs out of step with the groups", 1, 3, Runs({{200, 3}, {0, 13}, {4, 8}, {5, 12}})},
        {"over the left edge", -5, 2, Ramp(21, 40)},
        {"over the right edge", W - 12, 3, Ramp(17, 90)},
        {"over both edges", -3, 0, Ramp(W + 11, 7)},
        {"left of the picture", -20, 1, Ramp(20, 5)},
        {"right of the picture", W, 1, Ramp(3, 5)},
        {"far right", INT_MAX - 1, 2, {4, 5}},
        {"far left", INT_MIN, 2, {4, 5}},
        {"above", 0, -1, Ramp(10, 1)},
        {"below", 0, H, Ramp(10, 1)},
        {"nothing", 3, 3, {}},
    };
    return cases;
}

// The colours still name their palette entry rather than its current RGB value, so the reference
// row records entries too.
std::vector<TColor> Colours(const std::vector<std::uint8_t>& entries) {
    std::vector<TColor> colours;
    for (const std::uint8_t e : entries)
        colours.push_back(PaletteIndexColor(e));
    return colours;
}

class PaletteRow : public SavedPaletteTest {
protected:
    void SetUp() override {
        SavedPaletteTest::SetUp();
        // Red equals the entry number, so no two entries share a colour and a wrong entry cannot
        // pass as the right one.
        FillPalette([](int i) { return RGBColor(i, 255 - i, (7 * i) % 256); });
    }
};

TEST_F(PaletteRow, ImageCanvasPaintsThePaletteColoursOfTheEntries) {
    // On a fresh canvas (no palette plane yet), over plain colours and over palette colours.
    for (const TColor before : {TColor(-1), clGreen, PaletteIndexColor(20)}) {
        for (const RowCase& row : Cases()) {
            SCOPED_TRACE(std::string(row.name) + ", before " + std::to_string(before));
            ImageCanvas expected(W, H), actual(W, H);
            for (ImageCanvas* c : {&expected, &actual}) {
                // Here -1 marks the round in which the canvas stays unpainted.
                if (before != -1) {
                    c->SetBrushColor(before);
                    c->FillRect({0, 0, W, H});
                }
                // The fill touched the whole canvas; taking that rectangle now leaves the later
                // comparison to the row alone.
                c->TakeTouched();
            }
            expected.SetPixelRow(row.x, row.y, Colours(row.entries));
            actual.SetPaletteRow(row.x, row.y, row.entries);
            ExpectSamePicture(expected, actual);
            EXPECT_EQ(actual.TakeTouched(), expected.TakeTouched());
        }
    }
}

TEST_F(PaletteRow, ImageCanvasFollowsThePaletteBetweenRows) {
    ImageCanvas canvas(W, H);
    const std::vector<std::uint8_t> entries = Ramp(W, 3);
    for (int y = 0; y < H; ++y) {
        // Entry 3 is the first of the ramp and changes before each row, so colours remembered from
        // the row before would be wrong.
        LogicalPalette()[3] = RGBColor(10 * y, 1, 2);
        canvas.SetPaletteRow(0, y, entries);
        EXPECT_EQ(canvas.GetPixel(0, y), RGBColor(10 * y, 1, 2));
    }
    // Row 0 keeps the colour it was painted with, although entry 3 has a red of 30 by now.
    EXPECT_EQ(canvas.GetPixel(0, 0), RGBColor(0, 1, 2));
    EXPECT_EQ(canvas.PaletteIndexAt(W - 1, H - 1), entries.back());
}

TEST_F(PaletteRow, ScreenCanvasPaintsAndAsksWhatTheRowOfColoursDoes) {
    for (const RowCase& row : Cases()) {
        SCOPED_TRACE(row.name);
        ImageCanvas expectedBack(W, H), actualBack(W, H);
        // The callbacks hold references to these vectors, so they are declared before the canvases
        // and outlive them.
        std::vector<TRect> expectedAsked, actualAsked;
        ScreenCanvas expected(expectedBack, [&](const TRect& r) { expectedAsked.push_back(r); });
        ScreenCanvas actual(actualBack, [&](const TRect& r) { actualAsked.push_back(r); });
        expected.SetPixelRow(row.x, row.y, Colours(row.entries));
        actual.SetPaletteRow(row.x, row.y, row.entries);
        ExpectSamePicture(expectedBack, actualBack);
        EXPECT_EQ(actual.Requested(), expected.Requested());
        // The whole sequence of requests has to match, not only the area that ends up pending.
        EXPECT_EQ(actualAsked, expectedAsked);
    }
}

TEST(PaletteRowRecorded, OtherCanvasesGetOnePixelAfterAnother) {
    RecordingCanvas c(W, H);
    const std::uint8_t entries[] = {0, 5, 255};
    // Column -1 is passed on as it is: this canvas records the pixels without clipping.
    c.SetPaletteRow(-1, 2, entries);
    const std::vector<std::string> expected = {"pixel -1,2 pal0", "pixel 0,2 pal5", "pixel 1,2 pal255"};
    EXPECT_EQ(c.Lines(), expected);
}

} // namespace
} // namespace tv
