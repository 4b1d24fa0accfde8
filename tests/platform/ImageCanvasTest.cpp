// Lines, fills, texts and the palette-index plane of the off-screen canvas.
#include "platform/ImageCanvas.h"
#include "CanvasTestSupport.h"

#include <QImage>
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

namespace tv {
namespace {

using Pixels = std::set<std::pair<int, int>>;

// Every pixel that is no longer white.
Pixels Painted(const ImageCanvas& c) {
    // Works by comparing with the white of a fresh canvas, so the tests that use it must paint in
    // another colour.
    Pixels p;
    for (int y = 0; y < c.Height(); ++y)
        for (int x = 0; x < c.Width(); ++x)
            if (c.GetPixel(x, y) != clWhite)
                p.insert({x, y});
    return p;
}

// One line with the default pen on a fresh canvas, which keeps the result free of any other
// painting.
Pixels LinePixels(int size, TPoint from, TPoint to) {
    ImageCanvas c(size, size);
    c.MoveTo(from.X, from.Y);
    c.LineTo(to.X, to.Y);
    return Painted(c);
}

// The expected set has no order, so it tells which pixels are lit but not in what sequence.
struct LineCase {
    const char* name;
    TPoint from, to;
    Pixels expected;
};

// In "shallow" the exact rows at x = 0 to 3 are 0, 0.5, 1 and 1.5, which become 0, 0, 1 and 1. The
// reversed line meets the same halves and must choose the same rows, so (3, 1) and (1, 0) are in
// both sets. The start pixel is painted and the end is not, hence nothing for zero length.
TEST(ImageCanvasLine, EndPixelIsNotPainted) {
    const std::vector<LineCase> cases = {
        {"horizontal", {1, 1}, {5, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
        {"horizontal leftwards", {5, 1}, {1, 1}, {{5, 1}, {4, 1}, {3, 1}, {2, 1}}},
        {"vertical", {2, 1}, {2, 4}, {{2, 1}, {2, 2}, {2, 3}}},
        {"vertical upwards", {2, 4}, {2, 1}, {{2, 4}, {2, 3}, {2, 2}}},
        {"diagonal", {0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {"anti-diagonal", {3, 0}, {0, 3}, {{3, 0}, {2, 1}, {1, 2}}},
        // Halfway cases go to the smaller coordinate, whichever way the line runs.
        {"shallow", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"shallow reversed", {4, 2}, {0, 0}, {{4, 2}, {3, 1}, {2, 1}, {1, 0}}},
        {"steep", {0, 0}, {1, 3}, {{0, 0}, {0, 1}, {1, 2}}},
        {"steep long", {0, 0}, {2, 7}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {1, 4}, {1, 5}, {2, 6}}},
        {"one step", {3, 3}, {4, 3}, {{3, 3}}},
        {"zero length", {3, 3}, {3, 3}, {}},
    };
    for (const LineCase& c : cases)
        EXPECT_EQ(LinePixels(10, c.from, c.to), c.expected) << c.name;
}

// Against the mathematics of the line, for many random lines: one pixel per step of the longer axis,
// 8-connected, never more than half a pixel from the exact line across it, start in and end out, and
// the reverse line lights the same pixels apart from the two ends.
TEST(ImageCanvasLine, RandomLinesFollowTheExactLine) {
    // A fixed seed, so that a failing line comes up again in the next run.
    std::mt19937 random(7);
    // Both ends lie within the 40 by 40 picture, so nothing is clipped and the count of pixels can
    // be exact.
    std::uniform_int_distribution<int> coord(0, 39);
    for (int n = 0; n < 400; ++n) {
        const TPoint a{coord(random), coord(random)}, b{coord(random), coord(random)};
        const int dx = b.X - a.X, dy = b.Y - a.Y;
        // With the start in and the end out, this is also the number of pixels: (2, 3) to (7, 5)
        // has dx = 5 and dy = 2 and lights 5.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        ImageCanvas c(40, 40);
        c.MoveTo(a.X, a.Y);
        c.LineTo(b.X, b.Y);
        const Pixels forward = Painted(c);
        ASSERT_EQ(int(forward.size()), steps) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
        // Without a start pixel there is nothing more to check, and the divisions below would be
        // by zero.
        if (steps == 0)
            continue;
        EXPECT_TRUE(forward.count({a.X, a.Y}));
        EXPECT_FALSE(forward.count({b.X, b.Y}));
        for (const auto& [x, y] : forward) {
            // The distance is measured across the longer axis. Its difference is not zero here,
            // because steps is not.
            if (std::abs(dx) >= std::abs(dy)) {
                const double exactY = a.Y + double(dy) * (x - a.X) / dx;
                EXPECT_LE(std::abs(y - exactY), 0.5);
            } else {
                const double exactX = a.X + double(dx) * (y - a.Y) / dy;
                EXPECT_LE(std::abs(x - exactX), 0.5);
            }
        }
        // The two directions differ in which end they leave out: forward has a but not b, backward
        // has b but not a. With each one's start removed, the pixels between the ends remain and
        // must agree, halfway cases included.
        Pixels backward = LinePixels(40, b, a);
        Pixels f = forward;
        f.erase({a.X, a.Y});
        backward.erase({b.X, b.Y});
        EXPECT_EQ(f, backward);
    }
}

TEST(ImageCanvasLine, LineToMovesThePen) {
    ImageCanvas c(10, 10);
    c.MoveTo(1, 1);
    c.LineTo(4, 1);
    // The pen stops on the end point although that pixel is still white.
    EXPECT_EQ(c.PenPos(), (TPoint{4, 1}));
    c.LineTo(4, 4); // continues from (4, 1): the joint is painted once, by this line
    EXPECT_EQ(Painted(c), (Pixels{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {4, 3}}));
}

TEST(ImageCanvasLine, PolylinePaintsEachVertexOnceButTheLast) {
    ImageCanvas c(10, 10);
    // A pen position away from the points shows that Polyline neither starts from it nor moves it.
    c.MoveTo(7, 7);
    const std::vector<TPoint> points = {{1, 1}, {5, 1}, {5, 4}, {2, 4}};
    c.Polyline(points);
    Pixels expected;
    // Builds the expectation from separate lines. insert reports false for a pixel already
    // present, so a joint painted by both of its segments would fail here.
    for (std::size_t i = 1; i < points.size(); ++i)
        for (const auto& p : LinePixels(10, points[i - 1], points[i]))
            EXPECT_TRUE(expected.insert(p).second) << "pixel painted by two segments";
    EXPECT_EQ(Painted(c), expected);
    // Columns 1 to 4, then rows 1 to 3, then columns 5 down to 3: each segment gives as many
    // pixels as it has steps.
    EXPECT_EQ(expected.size(), 4u + 3u + 3u);
    EXPECT_TRUE(expected.count({5, 1}) && expected.count({5, 4}));
    EXPECT_FALSE(expected.count({2, 4}));
    EXPECT_EQ(c.PenPos(), (TPoint{7, 7}));

    ImageCanvas single(10, 10);
    const TPoint one[] = {{3, 3}};
    // One point makes no segment, and neither does an empty list.
    single.Polyline(one);
    single.Polyline({});
    EXPECT_TRUE(Painted(single).empty());
}

// A polyline of many points paints what its lines painted one by one with LineTo paint: the same pixels
// and palette entries, the same touched rectangle. Runs of short and long steps, inside, across and far
// outside the picture or all inside it, with repeated points, in a plain colour and a palette colour, on
// a picture that another QImage shares.
TEST(ImageCanvasLine, PolylineOfManyPointsPaintsWhatItsLinesPaintOneByOne) {
    std::mt19937 random(7);
    // The far range stops at 2,000,000,000 so that the short steps added to such a point, at most
    // 400 of 2 each, stay below INT_MAX at 2,147,483,647. The difference of two far points can
    // still reach 4,000,000,000, more than an int holds.
    std::uniform_int_distribution<int> shortStep(-2, 2), position(-60, 100), far(-2000000000, 2000000000);
    std::uniform_int_distribution<int> kind(0, 9), length(1, 12);
    for (const TColor colour : {TColor(clRed), PaletteIndexColor(5)}) {
        for (int round = 0; round < 300; ++round) {
            SCOPED_TRACE(round);
            std::vector<TPoint> points{{position(random), position(random)}};
            // Short runs, so that what they touch is not the whole picture.
            for (int i = round % 10 == 0 ? 400 : length(random); i > 0; --i) {
                TPoint p = points.back();
                // 0 to 6 is a short step from the previous point, 7 and 8 a jump in or near the
                // picture, and 9 a point far away.
                const int k = kind(random);
                if (k < 7)
                    p = {p.X + shortStep(random), p.Y + shortStep(random)};
                else if (k < 9)
                    p = {position(random), position(random)};
                else
                    p = {far(random), far(random)};
                // The remainder is taken twice because % keeps the sign in C++: -7 % 40 is -7, and
                // adding 40 gives column 33.
                if (round % 3 == 1) // a run inside the picture
                    p = {(p.X % 40 + 40) % 40, (p.Y % 30 + 30) % 30};
                points.push_back(p);
            }
            // The first point was drawn before the loop, which folds only the points it adds. Left
            // outside, it would spoil the case of a line wholly within the picture.
            if (round % 3 == 1)
                points[0] = {(points[0].X % 40 + 40) % 40, (points[0].Y % 30 + 30) % 30};
            ImageCanvas batched(40, 30), single(40, 30);
            // The copy shares its pixels with the canvas until one of them is written to, so a
            // batch that wrote through an old pixel pointer would change this image as well.
            QImage sharer = batched.Image(); // the first paint detaches the canvas's pixels
            for (ImageCanvas* c : {&batched, &single}) {
                c->SetPenColor(colour);
                // Empties the touched rectangle, so that both canvases start counting from the
                // same state.
                c->TakeTouched();
            }
            batched.Polyline(points);
            // LineTo begins at the pen, while Polyline begins at its first point, so the pen must
            // be brought there.
            single.MoveTo(points[0].X, points[0].Y);
            for (std::size_t i = 1; i < points.size(); ++i)
                single.LineTo(points[i].X, points[i].Y);
            // Compares the colours of the whole picture in one go; the palette entries are a
            // separate plane and are compared below.
            EXPECT_TRUE(batched.Image() == single.Image());
            EXPECT_TRUE(sharer == ImageCanvas(40, 30).Image()) << "the sharing image stays white";
            const TRect a = batched.TakeTouched(), b = single.TakeTouched();
            EXPECT_EQ(std::tie(a.Left, a.Top, a.Right, a.Bottom), std::tie(b.Left, b.Top, b.Right, b.Bottom));
            for (int y = 0; y < 30; ++y)
                for (int x = 0; x < 40; ++x)
                    ASSERT_EQ(batched.PaletteIndexAt(x, y), single.PaletteIndexAt(x, y)) << x << "," << y;
        }
    }
}

// A line clipped by the picture's edges lights the same pixels as the whole line on a larger picture.
TEST(ImageCanvasLine, ClippingKeepsThePixelsOfTheWholeLine) {
    // The large picture is 220 pixels wide and high. The line ends run from -90 to 110, which the
    // offset turns into 10 to 210, so the line is whole there.
    const int offset = 100, size = 20;
    const std::vector<std::pair<TPoint, TPoint>> lines = {
        {{-50, -30}, {70, 45}}, {{-7, 25}, {25, -3}}, {{10, -90}, {13, 110}}, {{30, 5}, {-40, 12}},
        {{-5, -5}, {5, 5}},     {{19, 19}, {40, 40}}, {{-30, 19}, {50, 19}},  {{0, 21}, {20, 21}},
    };
    for (const auto& [a, b] : lines) {
        ImageCanvas small(size, size), large(size + 2 * offset, size + 2 * offset);
        small.MoveTo(a.X, a.Y);
        small.LineTo(b.X, b.Y);
        large.MoveTo(a.X + offset, a.Y + offset);
        large.LineTo(b.X + offset, b.Y + offset);
        Pixels cropped;
        // Keeps the window where the small picture lies in the large one and shifts it back to the
        // small one's coordinates.
        for (const auto& [x, y] : Painted(large))
            if (x >= offset && x < offset + size && y >= offset && y < offset + size)
                cropped.insert({x - offset, y - offset});
        EXPECT_EQ(Painted(small), cropped) << a.X << "," << a.Y << " " << b.X << "," << b.Y;
    }
}

// The distance between the ends may exceed an int: INT_MAX - INT_MIN is 4,294,967,295. Stepping
// from such an end pixel by pixel would also take billions of steps for the few that show.
TEST(ImageCanvasLine, FarAwayEndsAreClippedWithoutHarm) {
    ImageCanvas c(20, 10);
    c.MoveTo(-1000000000, 5);
    c.LineTo(1000000000, 5);
    Pixels row;
    for (int x = 0; x < 20; ++x)
        row.insert({x, 5});
    EXPECT_EQ(Painted(c), row);

    ImageCanvas d(20, 20);
    d.MoveTo(INT_MIN, INT_MIN);
    d.LineTo(INT_MAX, INT_MAX);
    d.MoveTo(INT_MAX, INT_MIN);
    d.LineTo(INT_MIN, INT_MAX);
    // Setting a pixel outside the picture is ignored, and reading one, as below, gives black.
    d.SetPixel(-1, 0, clRed);
    d.SetPixel(0, 20, clRed);
    d.SetPixel(INT_MIN, INT_MAX, clRed);
    EXPECT_EQ(d.GetPixel(-1, 0), clBlack);
    EXPECT_EQ(d.GetPixel(20, 0), clBlack);
    // The main diagonal passes the picture through (0, 0) .. (19, 19).
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(d.GetPixel(i, i), clBlack) << i;

    // Sloped lines from far away: the minor coordinate where the walk enters the picture is exact.
    ImageCanvas diagonal(20, 20);
    // The ends are 3,000,000,000 apart, so the row at the left edge comes from arithmetic wider
    // than int. An error of one there would shift the whole diagonal.
    diagonal.MoveTo(-1500000000, -1500000000 + 3);
    diagonal.LineTo(1500000000, 1500000000 + 3);
    Pixels shifted;
    // The line leaves at the bottom after x = 16, where the row is 19.
    for (int x = 0; x + 3 < 20; ++x)
        shifted.insert({x, x + 3});
    EXPECT_EQ(Painted(diagonal), shifted);
    ImageCanvas half(20, 20);
    half.MoveTo(-2000000000, -1000000000);
    half.LineTo(2000000000, 1000000000);
    Pixels halves; // y = x / 2, halves to the smaller row
    // At x = 1 the exact row is 0.5 and goes to 0, just as the whole-number division gives it.
    for (int x = 0; x < 20; ++x)
        halves.insert({x, x / 2});
    EXPECT_EQ(Painted(half), halves);

    // A canvas without a size has no pixels to write to; the painting calls must simply return and
    // leave its width at 0.
    ImageCanvas empty;
    empty.MoveTo(0, 0);
    empty.LineTo(5, 5);
    empty.FillRect({0, 0, 5, 5});
    empty.TextOut(0, 0, "x");
    EXPECT_EQ(empty.Width(), 0);
}

// The three rows lie evenly around row 10. Column 14 is painted as well, whereas a line of width
// one leaves its end pixel out.
TEST(ImageCanvasLine, WidePenCoversItsWidth) {
    ImageCanvas c(20, 20);
    c.SetPenWidth(3);
    c.MoveTo(5, 10);
    c.LineTo(14, 10);
    for (int x = 5; x <= 14; ++x)
        for (int y = 9; y <= 11; ++y)
            EXPECT_EQ(c.GetPixel(x, y), clBlack) << x << "," << y;
    EXPECT_EQ(c.GetPixel(10, 8), clWhite);
    EXPECT_EQ(c.GetPixel(10, 12), clWhite);
}

// Four columns by two rows, 2 to 5 and 3 to 4, so two rectangles that share an edge value neither
// overlap nor leave a gap.
TEST(ImageCanvasFill, RightColumnAndBottomRowAreExcluded) {
    ImageCanvas c(10, 10);
    c.SetBrushColor(clRed);
    c.FillRect({2, 3, 6, 5});
    Pixels expected;
    for (int x = 2; x < 6; ++x)
        for (int y = 3; y < 5; ++y)
            expected.insert({x, y});
    EXPECT_EQ(Painted(c), expected);
    EXPECT_EQ(c.GetPixel(2, 3), clRed);

    c.FillRect({6, 6, 4, 8}); // inverted: nothing
    c.FillRect({5, 5, 5, 9}); // empty
    EXPECT_EQ(Painted(c), expected);

    ImageCanvas whole(10, 10);
    whole.SetBrushColor(clBlue);
    // Larger than the picture on all sides: it is cut to the 10 by 10 pixels that exist.
    whole.FillRect({-5, -5, 100, 100});
    EXPECT_EQ(Painted(whole).size(), 100u);
    EXPECT_EQ(whole.GetPixel(9, 9), clBlue);
}

// The frame lies inside the rectangle, with its last column at 4 and its last row at 5, and it
// takes the brush colour, not the pen's.
TEST(ImageCanvasFill, FrameIsTheOutlineOfTheFilledArea) {
    ImageCanvas c(10, 10);
    c.SetBrushColor(clGreen);
    c.FrameRect({1, 2, 5, 6});
    Pixels expected;
    for (int x = 1; x < 5; ++x)
        for (int y = 2; y < 6; ++y)
            if (x == 1 || x == 4 || y == 2 || y == 5)
                expected.insert({x, y});
    EXPECT_EQ(Painted(c), expected);
}

using ImageCanvasPalette = SavedPaletteTest;

// The canvas keeps a palette entry beside the colour of each pixel painted with a palette colour.
// Recolouring reads those entries again and leaves plain pixels alone, even those whose colour
// happens to be the same.
TEST_F(ImageCanvasPalette, RecolourChangesOnlyIndexedPixels) {
    LogicalPalette()[5] = RGBColor(10, 20, 30);
    LogicalPalette()[6] = RGBColor(200, 100, 0);
    ImageCanvas c(10, 10);
    // The result tells whether there was anything to recolour.
    EXPECT_FALSE(c.RecolourFromPalette()); // nothing indexed yet

    c.SetPixel(1, 1, PaletteIndexColor(5));
    c.SetPixel(2, 2, RGBColor(10, 20, 30)); // same colour, but plain
    c.SetPixel(3, 3, PaletteIndexColor(6));
    c.SetPixel(3, 3, clRed); // plain paint over an indexed pixel forgets the index
    c.SetBrushColor(PaletteIndexColor(6));
    c.FillRect({5, 5, 7, 6});
    c.SetPenColor(PaletteIndexColor(5));
    c.MoveTo(0, 9);
    // Lights columns 0 to 2 only, which is why (3, 9) has no entry below.
    c.LineTo(3, 9);

    EXPECT_EQ(c.GetPixel(1, 1), RGBColor(10, 20, 30));
    EXPECT_EQ(c.PaletteIndexAt(1, 1), 5);
    // -1 stands for a pixel painted plainly or not at all, and also for a place outside the
    // picture.
    EXPECT_EQ(c.PaletteIndexAt(2, 2), -1);
    EXPECT_EQ(c.PaletteIndexAt(3, 3), -1);
    EXPECT_EQ(c.PaletteIndexAt(5, 5), 6);
    EXPECT_EQ(c.PaletteIndexAt(7, 5), -1);
    EXPECT_EQ(c.PaletteIndexAt(2, 9), 5);
    EXPECT_EQ(c.PaletteIndexAt(3, 9), -1);
    EXPECT_EQ(c.PaletteIndexAt(-1, 0), -1);

    // A real copy of the pixels, taken before the palette changes, as the measure for those that
    // must stay.
    const QImage before = c.Image().copy();
    LogicalPalette()[5] = RGBColor(1, 2, 3);
    LogicalPalette()[6] = RGBColor(4, 5, 6);
    EXPECT_EQ(c.GetPixel(1, 1), RGBColor(10, 20, 30)); // nothing changes until the recolour
    EXPECT_TRUE(c.RecolourFromPalette());

    // One pixel set singly, two from the fill and three from the line. (3, 3) is missing because
    // red was painted over its entry.
    const Pixels indexed = {{1, 1}, {5, 5}, {6, 5}, {0, 9}, {1, 9}, {2, 9}};
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            if (!indexed.count({x, y})) {
                EXPECT_EQ(c.Image().pixel(x, y), before.pixel(x, y)) << x << "," << y;
            }
        }
    EXPECT_EQ(c.GetPixel(1, 1), RGBColor(1, 2, 3));
    EXPECT_EQ(c.GetPixel(0, 9), RGBColor(1, 2, 3));
    EXPECT_EQ(c.GetPixel(5, 5), RGBColor(4, 5, 6));
    EXPECT_EQ(c.GetPixel(2, 2), RGBColor(10, 20, 30));
    EXPECT_EQ(c.GetPixel(3, 3), clRed);
}

// The palette entries must travel with the pixels, or a copied picture could no longer follow a
// change of the palette.
TEST_F(ImageCanvasPalette, CopyAndResizeCarryTheIndexes) {
    LogicalPalette()[9] = clBlue;
    ImageCanvas a(8, 6);
    a.SetPixel(4, 4, PaletteIndexColor(9));
    ImageCanvas b(3, 3);
    // The target takes the size of the source, 8 by 6 in place of 3 by 3.
    b.CopyFrom(a);
    EXPECT_EQ(b.Width(), 8);
    EXPECT_EQ(b.Height(), 6);
    EXPECT_EQ(b.GetPixel(4, 4), clBlue);
    EXPECT_EQ(b.PaletteIndexAt(4, 4), 9);
    // The copy is independent of its source.
    b.SetPixel(0, 0, clRed);
    EXPECT_EQ(a.GetPixel(0, 0), clWhite);

    // Resizing gives a blank white picture without palette entries, so nothing of the old content
    // is left even where the two sizes overlap.
    EXPECT_TRUE(b.Resize(5, 4));
    EXPECT_EQ(b.Width(), 5);
    EXPECT_EQ(b.PaletteIndexAt(4, 3), -1);
    EXPECT_TRUE(Painted(b).empty());
    EXPECT_FALSE(b.RecolourFromPalette());
    // A size with a zero in it is answered with false, and the canvas is then empty instead of
    // keeping its 5 by 4.
    EXPECT_FALSE(b.Resize(0, 7));
    EXPECT_EQ(b.Width(), 0);
}

TEST(ImageCanvas, PaintsIntoTheCallersImage) {
    QImage image(6, 4, QImage::Format_ARGB32);
    image.fill(Qt::white);
    // The canvas works on the caller's object itself and turns it into RGB32 straight away. The
    // image must therefore outlive the canvas.
    ImageCanvas c(image);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    c.SetPixel(2, 1, clRed);
    EXPECT_EQ(image.pixel(2, 1), qRgb(255, 0, 0));
    EXPECT_EQ(&c.Image(), &image);

    // The owner may replace its image; the canvas follows.
    image = QImage(30, 20, QImage::Format_RGB32);
    image.fill(Qt::white);
    EXPECT_EQ(c.Width(), 30);
    c.SetPixel(29, 19, clBlue);
    EXPECT_EQ(image.pixel(29, 19), qRgb(0, 0, 255));
    c.SetBrushColor(clRed);
    c.FillRect({0, 0, 100, 100});
    EXPECT_EQ(image.pixel(29, 19), qRgb(255, 0, 0));

    // Even with an image of another pixel format.
    image = QImage(10, 10, QImage::Format_Indexed8);
    image.setColorCount(1);
    image.setColor(0, qRgb(255, 255, 255));
    // Writes entry 0, which is white in the table, and the conversion has to keep that colour for
    // the untouched pixels.
    image.fill(0);
    c.SetPixel(9, 9, clGreen);
    c.MoveTo(0, 5);
    c.LineTo(10, 5);
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(c.GetPixel(9, 9), clGreen);
    EXPECT_EQ(c.GetPixel(0, 0), clWhite);
}

// Copies of the image taken from the canvas keep what they showed when taken.
TEST(ImageCanvas, CopiesOfTheImageAreSnapshots) {
    // Copies of a QImage share their pixels until one is written to. The canvas has to separate
    // its own before each kind of painting, or the snapshot would change along.
    ImageCanvas c(8, 8);
    c.SetPixel(1, 1, clRed);
    const QImage snapshot = c.Image();
    c.SetPixel(2, 2, clRed);
    c.SetBrushColor(clBlue);
    c.FillRect({4, 4, 6, 6});
    EXPECT_EQ(snapshot.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(snapshot.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(snapshot.pixel(4, 4), qRgb(255, 255, 255));
    EXPECT_EQ(c.GetPixel(2, 2), clRed);

    ImageCanvas d;
    d.CopyFrom(c);
    // Paints on both sides after the copy, since a shared pixel buffer could leak in either
    // direction.
    c.SetPixel(3, 3, clGreen);
    d.SetPixel(5, 0, clGreen);
    EXPECT_EQ(d.GetPixel(3, 3), clWhite);
    EXPECT_EQ(c.GetPixel(5, 0), clWhite);
}

// How many pixels of a box have each colour; other catches blends, such as the smoothed edges of
// letters.
struct TextPixels {
    int font = 0, brush = 0, white = 0, other = 0;
};

// The colours are tried in the order font, brush, white, so they should differ. Places outside the
// canvas read as black, so the box should lie within it.
TextPixels CountInBox(const ImageCanvas& c, int x, int y, int w, int h, TColor font, TColor brush) {
    TextPixels n;
    for (int j = y; j < y + h; ++j)
        for (int i = x; i < x + w; ++i) {
            const TColor p = c.GetPixel(i, j);
            if (p == font)
                ++n.font;
            else if (p == brush)
                ++n.brush;
            else if (p == clWhite)
                ++n.white;
            else
                ++n.other;
        }
    return n;
}

TEST(ImageCanvasText, OpaqueFillsTheBoxTransparentDoesNot) {
    for (const bool transparent : {false, true}) {
        ImageCanvas c(200, 60);
        FontSpec font;
        font.Size = 12;
        font.Color = clRed;
        c.SetFont(font);
        c.SetBrushColor(clBlue);
        c.SetTransparentText(transparent);
        const std::string text = "Hello 123";
        // Measured after SetFont, because the size depends on the font in use.
        const int w = c.TextWidth(text), h = c.TextHeight(text);
        ASSERT_GT(w, 20);
        ASSERT_GT(h, 10);
        c.TextOut(10, 20, text);
        const TextPixels box = CountInBox(c, 10, 20, w, h, clRed, clBlue);
        EXPECT_GT(box.font, 10);
        EXPECT_EQ(box.other, 0) << "glyphs are painted in exactly the font colour";
        // The box has only letters and what lies behind them. With transparent text that is the
        // white picture, and otherwise the brush, and in both cases it takes more room than the
        // letters.
        if (transparent) {
            EXPECT_EQ(box.brush, 0);
            EXPECT_GT(box.white, box.font);
        } else {
            EXPECT_EQ(box.white, 0);
            EXPECT_GT(box.brush, box.font);
        }
        // Nothing lands far from the box.
        EXPECT_EQ(CountInBox(c, 0, 0, 200, 15, clRed, clBlue).white, 200 * 15);
        // Five rows below the box are left out of the check, as are the rows 15 to 19 above it, so
        // that letters may reach a little over. The remaining height is 60 - (20 + h + 5).
        EXPECT_EQ(CountInBox(c, 0, 20 + h + 5, 200, 60 - 25 - h, clRed, clBlue).white, 200 * (60 - 25 - h));
    }
}

// Compares sizes with each other instead of with fixed numbers, since the exact widths depend on
// the fonts of the machine.
TEST(ImageCanvasText, MetricsFollowTheFont) {
    ImageCanvas c(10, 10);
    FontSpec small, large;
    small.Size = 8;
    large.Size = 16;
    c.SetFont(small);
    const int w8 = c.TextWidth("MMMM"), h8 = c.TextHeight("M");
    EXPECT_EQ(c.TextWidth(""), 0);
    EXPECT_LT(c.TextWidth("MM"), w8);
    c.SetFont(large);
    EXPECT_GT(c.TextWidth("MMMM"), w8);
    EXPECT_GT(c.TextHeight("M"), h8);
    // The height is that of a line in this font whatever the text, so an empty text has it too,
    // although its width is 0.
    EXPECT_EQ(c.TextHeight(""), c.TextHeight("Wg"));
    // Text far outside, and text cut by the edges, are clipped.
    c.TextOut(-5, -3, "clipped");
    // Adding the text width to this x would pass INT_MAX, so the position has to be judged before
    // such a sum is made.
    c.TextOut(INT_MAX - 3, INT_MIN, "far away");
}

TEST_F(ImageCanvasPalette, TextInAPaletteColourIsIndexed) {
    LogicalPalette()[3] = clGreen;
    ImageCanvas c(100, 30);
    FontSpec font;
    font.Color = PaletteIndexColor(3);
    c.SetFont(font);
    // Without a background the letters are the only thing painted, so a pixel is either indexed
    // and green or still white.
    c.SetTransparentText(true);
    c.TextOut(2, 2, "ABC");
    int indexed = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 100; ++x)
            if (c.PaletteIndexAt(x, y) == 3) {
                ++indexed;
                EXPECT_EQ(c.GetPixel(x, y), clGreen);
            } else {
                EXPECT_EQ(c.GetPixel(x, y), clWhite);
            }
    // Guards against an empty result: had no text been drawn, the checks in the loop would pass on
    // a white picture.
    EXPECT_GT(indexed, 10);
}

} // namespace
} // namespace tv
