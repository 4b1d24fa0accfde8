// The ramps of the Apply command against arithmetic.
#include <gtest/gtest.h>

#include <functional>

#include "colour/ColorCnv.h"
#include "paletteeditor/ColorRamp.h"

using namespace tv;
using namespace tv::editor;

namespace {

// Checks how ApplyColorRamp fills palette cells between two colours and how ReadColorCount
// interprets the typed number of colours. The ramp tests start from a palette of one background
// colour, apply a ramp, then compare cells with values worked out by arithmetic. Where the
// background is also checked, it shows that nothing outside the range was written. Cells are
// numbered from 1 in the call but from 0 in the array, so cell n is found at index n - 1.
TPaletteColors Filled(TColor c) {
    TPaletteColors colors;
    colors.fill(c);
    return colors;
}

} // namespace

// Both ends are fully saturated, so only the hue moves: from 0 to 240 in four steps of 60.
// Interpolating red, green and blue instead would give dull purples in between.
TEST(ColorRamp, RedToBlueRunsThroughTheHues) {
    TPaletteColors colors = Filled(clWhite);
    EXPECT_EQ(ApplyColorRamp(colors, 1, 5, RGBColor(255, 0, 0), RGBColor(0, 0, 255)), 5);
    const int hues[] = {0, 60, 120, 180, 240};
    const TColor expected[] = {RGBColor(255, 0, 0), RGBColor(255, 255, 0), RGBColor(0, 255, 0),
                               RGBColor(0, 255, 255), RGBColor(0, 0, 255)};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        // The hue check shows where a wrong step went; the exact colour check below also rules out
        // rounding in the conversion back to RGB.
        EXPECT_EQ(ColorToHSV(colors[std::size_t(i)]), (THSV{hues[i], 255, 255}));
        EXPECT_EQ(colors[std::size_t(i)], expected[i]);
    }
    // The sixth entry lies just past the five requested cells and must keep the background.
    EXPECT_EQ(colors[5], clWhite);
}

// A grey has no meaningful hue, so when either end is grey the three components are interpolated
// separately and fractions are cut off. Black to red therefore runs through dark reds, and red to
// white raises green and blue together.
TEST(ColorRamp, GreyEndMakesALinearRgbRamp) {
    struct Case {
        // One ramp with a function that gives the expected colour for position i, counted from 0.
        const char* name;
        TColor first, last;
        int n;
        std::function<TColor(int)> colour; // expected colour i
    };
    const Case cases[] = {
        {"black to white", clBlack, clWhite, 256, [](int i) { return RGBColor(i, i, i); }},
        {"white to black", clWhite, clBlack, 256, [](int i) { return RGBColor(255 - i, 255 - i, 255 - i); }},
        {"black to red", clBlack, RGBColor(255, 0, 0), 256, [](int i) { return RGBColor(i, 0, 0); }},
        // 255 / 2 = 127.5 is cut to 127.
        {"red to white in 3", RGBColor(255, 0, 0), clWhite, 3,
         [](int i) {
             return RGBColor(255, i == 0 ? 0 : i == 1 ? 127 : 255, i == 0 ? 0 : i == 1 ? 127 : 255);
         }},
        // Steps of 10/3 = 3.33..: 0, 3, 6, 10.
        {"grey 0 to 10 in 4", RGBColor(0, 0, 0), RGBColor(10, 10, 10), 4,
         [](int i) {
             const int v[] = {0, 3, 6, 10};
             return RGBColor(v[i], v[i], v[i]);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This background is not grey and matches no colour of the ramps below, so a cell that was
        // skipped or wrongly written shows up.
        TPaletteColors colors = Filled(RGBColor(1, 2, 3));
        EXPECT_EQ(ApplyColorRamp(colors, 1, c.n, c.first, c.last), c.n);
        for (int i = 0; i < c.n; ++i)
            ASSERT_EQ(colors[std::size_t(i)], c.colour(i)) << i;
        for (int i = c.n; i < MaxColors; ++i)
            ASSERT_EQ(colors[std::size_t(i)], RGBColor(1, 2, 3)) << i;
    }
}

TEST(ColorRamp, HueRunsStraightNeverAcrossZero) {
    // Magenta (300) to red (0): down through blue, cyan, green and yellow, not up through 330.
    TPaletteColors colors = Filled(clWhite);
    // The step is (0 - 300) / 5 = -60 degrees. The shorter way round the circle would be only 60
    // degrees in total, but the ramp follows the plain numbers.
    ApplyColorRamp(colors, 1, 6, RGBColor(255, 0, 255), RGBColor(255, 0, 0));
    const int hues[] = {300, 240, 180, 120, 60, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ColorToHSV(colors[std::size_t(i)]), (THSV{hues[i], 255, 255})) << i;
}

// Three channels move at once over four steps: hue by +60, saturation by (51 - 255) / 4 = -51 and
// value by (255 - 100) / 4 = 38.75. The middle cell should be near hue 120, saturation 153 and
// value 177.5.
TEST(ColorRamp, SaturationAndValueRunLinearly) {
    // Dark red (value 100) to pale blue (saturation 51): hue 0..240, saturation 255..51, value 100..255.
    TPaletteColors colors = Filled(clWhite);
    const int n = 5;
    ApplyColorRamp(colors, 1, n, RGBColor(100, 0, 0), RGBColor(204, 204, 255));
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        const THSV h = ColorToHSV(colors[std::size_t(i)]);
        // The cells store whole RGB components, so converting back to HSV can miss by a unit or
        // so. Saturation gets the wider margin.
        EXPECT_NEAR(h.Hue, 60 * i, 1);
        EXPECT_NEAR(h.Saturation, 255 - 51 * i, 2);
        EXPECT_NEAR(h.Value, 100 + 38.75 * i, 1);
    }
}

// The ramp stops at cell 256 but keeps the step of the full request. Ten colours from cell 250 end
// at grey 180, so the seventh and last written cell holds 20 * 6 = 120, not 180. A count of zero
// or below writes nothing and returns 0.
TEST(ColorRamp, StartCellCountAndEdges) {
    struct Case {
        const char* name;
        int start, n;
        int written;
        // The pair 0 and -1 is an empty range, so no cell is expected to change.
        int firstCell, lastCell; // the cells that change
    };
    const Case cases[] = {
        {"from cell 250, 10 colours: stops after 256", 250, 10, 7, 250, 256},
        {"from the last cell", 256, 3, 1, 256, 256},
        {"one colour", 17, 1, 1, 17, 17},
        {"no colours", 1, 0, 0, 0, -1},
        {"negative count", 5, -4, 0, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPaletteColors colors = Filled(RGBColor(1, 2, 3));
        // A grey ramp from black in steps of exactly 20.
        const int top = c.n > 1 ? 20 * (c.n - 1) : 0;
        // For a single colour top is 0, so both ends are black and the one cell written must be
        // black.
        EXPECT_EQ(ApplyColorRamp(colors, c.start, c.n, clBlack, RGBColor(top, top, top)), c.written);
        for (int cell = 1; cell <= MaxColors; ++cell) {
            const bool changed = cell >= c.firstCell && cell <= c.lastCell;
            if (changed) {
                const int v = 20 * (cell - c.start);
                ASSERT_EQ(colors[std::size_t(cell - 1)], RGBColor(v, v, v)) << cell;
            } else {
                ASSERT_EQ(colors[std::size_t(cell - 1)], RGBColor(1, 2, 3)) << cell;
            }
        }
    }
}

// With one colour there is no step to divide the range into, and the first colour fills the cell
// while the second has no effect.
TEST(ColorRamp, OneColourIsTheMinColour) {
    const TColor grey = RGBColor(77, 77, 77);
    TPaletteColors colors = Filled(clWhite);
    ApplyColorRamp(colors, 3, 1, grey, clRed);
    // Start cell 3 is index 2. The grey end selects the RGB path, so 77 comes back unchanged.
    EXPECT_EQ(colors[2], grey);
    // A colourful Min colour passes through hue, saturation and value: pure hues come back exactly.
    for (TColor c : {RGBColor(255, 0, 0), RGBColor(0, 255, 0), RGBColor(0, 0, 255), RGBColor(255, 255, 0)}) {
        ApplyColorRamp(colors, 1, 1, c, clBlue);
        EXPECT_EQ(colors[0], c);
    }
}

// Spaces around the number are dropped, and counts above 256 are cut to 256 along with the text
// shown. Text that is not a whole number falls back to 10, and so does 99999999999, which is too
// large for a 32-bit integer. A dollar sign marks hexadecimal, so $10 counts 16 and stays as
// typed. Zero and negative counts pass through, and ApplyColorRamp then writes nothing for them.
TEST(ColorCount, NumberFieldRules) {
    struct Case {
        const char* typed;
        int count;
        const char* shown;
    };
    const Case cases[] = {
        {"5", 5, "5"},
        {"  12 ", 12, "12"},
        {"256", 256, "256"},
        {"257", 256, "256"},
        {"1000", 256, "256"},
        {"abc", 10, "10"},
        {"", 10, "10"},
        {"1.5", 10, "10"},
        {"12 colours", 10, "10"},
        {"$10", 16, "$10"},
        {"0", 0, "0"},
        {"-3", -3, "-3"},
        {"99999999999", 10, "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const TColorCount n = ReadColorCount(c.typed);
        EXPECT_EQ(n.Count, c.count);
        // The text is checked along with the count because it can differ from the input, as when
        // 257 is shown as 256.
        EXPECT_EQ(n.Text, c.shown);
    }
}
