/*
 * Checks a canvas that notes each drawing call as a line of text, both alone and in front of an
 * ImageCanvas. PaintSample makes one fixed series of thirteen calls: one test compares the log
 * with a written-out list, another paints the series directly and through the recorder and expects
 * equal pictures. A call added to PaintSample therefore needs a line in that list and a new count
 * in the last test.
 */
#include "platform/RecordingCanvas.h"
#include "platform/ImageCanvas.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

void PaintSample(Canvas& c) {
    c.SetPenColor(255);
    c.SetPenWidth(2);
    c.SetBrushColor(clWhite);
    c.SetFont({"Times", 10, clBlue, true, false});
    c.SetTransparentText(true);
    c.MoveTo(1, 2);
    c.LineTo(3, 4);
    const TPoint points[] = {{1, 2}, {5, 6}, {7, 1}};
    c.Polyline(points);
    c.SetPixel(3, 4, 255);
    c.SetPixel(5, 5, PaletteIndexColor(17));
    c.FillRect({0, 0, 10, 10});
    c.FrameRect({1, 1, 4, 4});
    c.TextOut(5, 6, "hello world");
}

TEST(RecordingCanvas, WritesOneLinePerCall) {
    RecordingCanvas c;
    PaintSample(c);
    const std::vector<std::string> expected = {
        "pen 255",
        "penwidth 2",
        "brush 16777215",
        "font Times,10,16711680,bold",
        "transparent 1",
        "moveto 1,2",
        "lineto 3,4",
        "polyline 1,2 5,6 7,1",
        "pixel 3,4 255",
        "pixel 5,5 pal17",
        "fill 0,0,10,10 16777215",
        "frame 1,1,4,4 16777215",
        "text 5,6 hello world",
    };
    EXPECT_EQ(c.Lines(), expected);
    EXPECT_EQ(c.Count("pixel"), 2u);
    EXPECT_EQ(c.LinesOf("polyline"), (std::vector<std::string>{"polyline 1,2 5,6 7,1"}));
    // Count compares the whole first word, so a mere beginning of "pixel" finds nothing.
    EXPECT_EQ(c.Count("pix"), 0u);
    // The end of LineTo; the later Polyline and TextOut leave the pen position alone.
    EXPECT_EQ(c.PenPos(), (TPoint{3, 4}));
    EXPECT_EQ(c.PenColor(), 255);
    EXPECT_TRUE(c.TransparentText());
    c.Clear();
    EXPECT_TRUE(c.Lines().empty());
}

TEST(RecordingCanvas, FixedMetricsAndRememberedPixels) {
    RecordingCanvas c(100, 50);
    EXPECT_EQ(c.Width(), 100);
    EXPECT_EQ(c.Height(), 50);
    EXPECT_EQ(c.TextWidth("abc"), 18);
    EXPECT_EQ(c.TextWidth(""), 0);
    // Width goes by letters, 6 pixels each: 2 * 6 = 12, where counting bytes would give 24.
    EXPECT_EQ(c.TextWidth("\xD0\xAF\xD0\xB1"), 12); // two Cyrillic letters, four bytes
    EXPECT_EQ(c.TextHeight("anything"), 13);
    c.SetPixel(3, 3, clRed);
    EXPECT_EQ(c.GetPixel(3, 3), clRed);
    EXPECT_EQ(c.GetPixel(4, 3), clWhite);
    // Column 100 is one past the last of 0..99: outside reads black, unpainted inside reads white.
    EXPECT_EQ(c.GetPixel(100, 3), clBlack);
    EXPECT_TRUE(c.Lines().size() == 1u) << "metrics and reads are not recorded";
}

TEST(RecordingCanvas, PassesEveryCallToItsTarget) {
    ImageCanvas direct(20, 20), viaRecorder(20, 20);
    RecordingCanvas recorder(viaRecorder);
    PaintSample(direct);
    PaintSample(recorder);
    EXPECT_EQ(recorder.Width(), 20);
    EXPECT_EQ(recorder.Lines().size(), 13u);
    EXPECT_TRUE(direct.Image() == viaRecorder.Image());
    EXPECT_EQ(recorder.GetPixel(3, 4), viaRecorder.GetPixel(3, 4));
    EXPECT_EQ(viaRecorder.PenWidth(), 2);
    EXPECT_EQ(viaRecorder.Font().Family, "Times");
}

} // namespace
} // namespace tv
