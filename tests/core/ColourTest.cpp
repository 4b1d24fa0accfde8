// Colour conversions, the graph settings record and the colour axis.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ColorAxis.h"
#include "colour/ColorCnv.h"
#include "core/GraphSettings.h"
#include "platform/Errors.h"

using namespace tv;

namespace {

struct HsvCase {
    TRGBBytes rgb;
    THSV hsv;
};

// Hue = 60 * (sector + difference / (max - min)), saturation = (max - min) / max * 255, both cut toward
// zero; greys have no hue.
const HsvCase RgbToHsvCases[] = {
    {{0, 0, 0}, {-1, 0, 0}},           {{128, 128, 128}, {-1, 0, 128}}, {{255, 255, 255}, {-1, 0, 255}},
    {{255, 0, 0}, {0, 255, 255}},      {{0, 255, 0}, {120, 255, 255}},  {{0, 0, 255}, {240, 255, 255}},
    {{255, 255, 0}, {60, 255, 255}},   // red and green tie: green's formula wins
    {{0, 255, 255}, {180, 255, 255}},  // green and blue tie: blue's formula wins
    {{255, 0, 255}, {300, 255, 255}},  // red and blue tie: blue's formula wins
    {{255, 128, 0}, {30, 255, 255}},   // 60 * 128/255 = 30.1
    {{255, 0, 128}, {329, 255, 255}},  // 360 - 30.1 = 329.9
    {{200, 100, 100}, {0, 127, 200}},  // saturation 127.5 is cut, not rounded
    {{10, 25, 40}, {210, 191, 40}},    // 240 - 60 * 15/30; 30/40 * 255 = 191.25
    {{100, 50, 100}, {300, 127, 100}}, // red and blue tie below the maximum of 100
};

} // namespace

TEST(ColorCnv, RGBToHSVMatchesHexconeModel) {
    for (const HsvCase& c : RgbToHsvCases) {
        SCOPED_TRACE(testing::Message() << int(c.rgb.R) << "," << int(c.rgb.G) << "," << int(c.rgb.B));
        const THSV h = RGBToHSV(c.rgb);
        EXPECT_EQ(h.Hue, c.hsv.Hue);
        EXPECT_EQ(int(h.Saturation), int(c.hsv.Saturation));
        EXPECT_EQ(int(h.Value), int(c.hsv.Value));
        EXPECT_EQ(ColorToHSV(RGBBytesToColor(c.rgb)), h);
    }
}

TEST(ColorCnv, HSVToRGBOfKnownColours) {
    const HsvCase cases[] = {
        {{255, 0, 0}, {0, 255, 255}},
        {{255, 0, 0}, {360, 255, 255}},
        {{255, 255, 0}, {60, 255, 255}},
        {{0, 255, 0}, {120, 255, 255}},
        {{0, 255, 255}, {180, 255, 255}},
        {{0, 0, 255}, {240, 255, 255}},
        {{255, 0, 255}, {300, 255, 255}},
        {{100, 100, 100}, {-1, 0, 100}},
        {{255, 127, 0}, {30, 255, 255}},
        {{200, 99, 99}, {0, 128, 200}},
        {{0, 0, 0}, {200, 255, 0}},
        // Hues outside 0..360 are taken modulo 360.
        {{255, 255, 0}, {420, 255, 255}},
        {{255, 0, 255}, {-60, 255, 255}},
    };
    for (const HsvCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.hsv.Hue << "," << int(c.hsv.Saturation) << "," << int(c.hsv.Value));
        EXPECT_EQ(HSVToRGB(c.hsv), c.rgb);
        EXPECT_EQ(HSVToColor(c.hsv), RGBBytesToColor(c.rgb));
    }
}

TEST(ColorCnv, SaturationZeroNeedsNoHue) {
    for (int hue : {0, 10, 359, 360}) {
        try {
            HSVToRGB({hue, 0, 100});
            ADD_FAILURE() << "hue " << hue << " accepted without saturation";
        } catch (const EConvertError& e) {
            EXPECT_STREQ(e.what(), "Invalid conversion");
        }
    }
    EXPECT_THROW(HSVToColor({10, 0, 100}), EConvertError);
}

TEST(ColorCnv, PureHuesSurviveTheRoundTrip) {
    // Fully saturated, full-value colours with one component at 0: every hue 0..359 maps to such a
    // colour and back to itself within one degree (the conversions cut toward zero).
    for (int hue = 0; hue < 360; ++hue) {
        const TRGBBytes rgb = HSVToRGB({hue, 255, 255});
        EXPECT_EQ(MaxOf3(rgb.R, rgb.G, rgb.B), 255);
        EXPECT_EQ(MinOf3(rgb.R, rgb.G, rgb.B), 0);
        const THSV back = RGBToHSV(rgb);
        EXPECT_NEAR(back.Hue, hue, 1) << hue;
        EXPECT_EQ(back.Saturation, 255);
    }
}

TEST(ColorCnv, BytesAndPackedColours) {
    EXPECT_EQ(ColorToRGBBytes(0x00332211), (TRGBBytes{0x11, 0x22, 0x33}));
    EXPECT_EQ(RGBBytesToColor({0x11, 0x22, 0x33}), 0x00332211);
    EXPECT_EQ(RGBBytesToColor(ColorToRGBBytes(clBtnFace)), clBtnFace);
    EXPECT_EQ(MaxOf3(3, 200, 7), 200);
    EXPECT_EQ(MinOf3(3, 200, 7), 3);
}

TEST(GraphSettings, CreateCopiesFontsInAxesColour) {
    FontSpec title{"Serif", 14, clRed, true, false};
    FontSpec tick{"Mono", 3, clGreen, false, true};
    TGraphSettings g(clBlue, clWhite, 0x123456, 640, 480, TRect{0, 0, 640, 480}, title, tick);
    EXPECT_EQ(g.DrawColor, clBlue);
    EXPECT_EQ(g.BackColor, clWhite);
    EXPECT_EQ(g.AxesColor, 0x123456);
    EXPECT_EQ(g.PictureWidth, 640);
    EXPECT_EQ(g.PictureHeight, 480);
    EXPECT_EQ(g.PlotRect, (TRect{0, 0, 640, 480}));
    EXPECT_EQ(g.TitleFont, (FontSpec{"Serif", 10, 0x123456, true, false}));
    EXPECT_EQ(g.TickFont, (FontSpec{"Mono", 8, 0x123456, false, true}));
    EXPECT_EQ(title.Size, 14); // the sources stay as they were
    EXPECT_FALSE(g.BoxedAxes);
    EXPECT_FALSE(g.RepaintedWhileDrawing);

    g.SetAxesColor(clRed);
    EXPECT_EQ(g.AxesColor, clRed);
    EXPECT_EQ(g.TitleFont.Color, clRed);
    EXPECT_EQ(g.TickFont.Color, clRed);

    EXPECT_EQ(GraphSettings.TitleFont.Size, 10);
    EXPECT_EQ(GraphSettings.TickFont.Size, 8);
}

namespace {

TColorAxis AxisOver(long double min, long double max) {
    TColorAxis a;
    a.Min = min;
    a.Max = max;
    return a;
}

} // namespace

TEST(ColorAxis, BlackToRedIsALinearRedRamp) {
    // Black is grey, so the ramp runs in red-green-blue: 255 steps of one unit of red.
    TColorAxis a = AxisOver(0, 1);
    a.SetColorRange(clBlack, clRed, 256);
    ASSERT_EQ(a.Hues, 256);
    EXPECT_DOUBLE_EQ(double(a.Step), 1.0 / 254);
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(a.Colors[i], RGBColor(i, 0, 0)) << i;
}

TEST(ColorAxis, RedToBlueRunsThroughGreenInHue) {
    TColorAxis a = AxisOver(0, 3);
    a.SetColorRange(clRed, clBlue, 5);
    const TColor expected[] = {RGBColor(255, 0, 0), RGBColor(255, 255, 0), RGBColor(0, 255, 0),
                               RGBColor(0, 255, 255), RGBColor(0, 0, 255)};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(a.Colors[i], expected[i]) << i;

    // The hue of every entry lies between 0 and 240 and rises along the table.
    a.SetColorRange(clRed, clBlue, 100);
    int previous = -1;
    for (int i = 0; i < 100; ++i) {
        const THSV h = ColorToHSV(a.Colors[i]);
        EXPECT_GE(h.Hue, previous) << i;
        EXPECT_LE(h.Hue, 240) << i;
        previous = h.Hue;
    }
}

TEST(ColorAxis, ValuesMapOntoInnerEntries) {
    for (int hues : {3, 10, 100, 256}) {
        SCOPED_TRACE(hues);
        TColorAxis a = AxisOver(-2, 5);
        a.SetColorRange(clBlack, clWhite, hues);
        a.MinColor = RGBColor(1, 2, 3); // distinct from every table entry
        a.MaxColor = RGBColor(4, 5, 6);
        EXPECT_EQ(a.ColorOf(-2), a.MinColor);
        EXPECT_EQ(a.ColorOf(-100), a.MinColor);
        EXPECT_EQ(a.ColorOf(5), a.MaxColor);
        EXPECT_EQ(a.ColorOf(1e30L), a.MaxColor);
        EXPECT_EQ(a.ColorOf(-2 + 1e-9L), a.Colors[1]);
        // The middle of interval k (k = 0 .. hues-3) shows entry k + 1: entries 0 and hues-1 never appear.
        for (int k = 0; k < hues - 2; ++k)
            ASSERT_EQ(a.ColorOf(-2 + (k + 0.5L) * a.Step), a.Colors[k + 1]) << k;
    }
}

TEST(ColorAxis, CountsOutsideTheTableAreClamped) {
    struct Case {
        long long count;
        int hues;
    };
    const Case cases[] = {{-5, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {256, 256}, {257, 256}, {65538, 256}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        TColorAxis a = AxisOver(0, 1);
        a.SetColorRange(clBlack, clWhite, c.count);
        EXPECT_EQ(a.Hues, c.hues);
        EXPECT_TRUE(std::isfinite(double(a.Step)));
        EXPECT_EQ(a.Colors[0], clBlack);
        EXPECT_EQ(a.Colors[c.hues - 1], clWhite);
        EXPECT_NO_THROW(a.ColorOf(0.5L));
    }
    TColorAxis a = AxisOver(0, 1);
    a.SetColorRange(clBlack, clWhite, 2);
    EXPECT_EQ(a.Colors[1], RGBColor(127, 127, 127)); // 127.5 cut toward zero
}

TEST(ColorAxis, NaNRaisesInvalidOperation) {
    TColorAxis a = AxisOver(0, 1);
    a.SetColorRange(clRed, clBlue, 50);
    EXPECT_THROW(a.ColorOf(std::numeric_limits<long double>::quiet_NaN()), EInvalidOp);
}
