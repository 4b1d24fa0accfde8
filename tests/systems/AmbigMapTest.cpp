// Trees of multi-valued maps: the levels of a drawing and of its continuation in the records, the point
// limit, undo and redraw, the window test, the counting dialog's range rule, Esc, and the slides that
// recompute the drawings from their lines.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>
#include <regex>
#include <set>
#include <string>

#include "AmbigTestSupport.h"
#include "core/OnePassSupport.h"
#include "core/PixelTransform.h"
#include "core/Slide.h"
#include "platform/Pump.h"
#include "systems/JuliaInv.h"

namespace tv::testing {
namespace {

using Images = std::array<long double, MaxAmbigValues>;

// Copies x to the front of a zeroed input array, so unused coordinates are 0, and x may hold at
// most MaxDimension values. Input and result count from 0, while s.X counts from 1. The result
// lies branch after branch: for a plane map branch b has its coordinates at 2b and 2b + 1.
Images Apply(TAmbigMapSystem& s, const std::vector<long double>& x) {
    std::array<long double, TSystem::MaxDimension> in{};
    std::copy(x.begin(), x.end(), in.begin());
    Images out{};
    s.ApplyMap(std::span<const long double, TSystem::MaxDimension>(in), std::span(out));
    return out;
}

// Pixels of the picture that are not the background.
int DrawnPixels(ImageCanvas& canvas) {
    // Counts the pixels that are exactly clBlue, the colour the drawings of these tests start
    // with. Axes or a drawing in another colour add nothing, so a caller must not change DrawColor
    // before it counts.
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            n += canvas.GetPixel(x, y) == clBlue ? 1 : 0;
    return n;
}

// Fixture with one two-branch plane system, already installed and waiting for a new tree. Tests
// change its public fields directly and read the outcome back from the shared DrawingSaver.
class AmbigMapTest : public AmbigFixture {
public:
    void SetUp() override {
        // The base set-up has to come first: Ready installs the system into the menus and canvases
        // which the base fixture provides.
        AmbigFixture::SetUp();
        Ready(s);
    }
    // A slide of the system as it stands, with these [Drawing] lines.
    std::string SlideWith(const std::string& name, const std::string& drawing) {
        // The slide is first saved by the system itself, so all sections before [Drawing] are
        // real. Everything from that heading on is then replaced by the given lines, which need
        // their own \r\n endings.
        const std::string file = Path(name);
        EXPECT_EQ(s.SaveSlide(file, false), 1);
        std::string text = ReadText(file);
        const std::size_t at = text.find("[Drawing]\r\n");
        EXPECT_NE(at, std::string::npos);
        WriteText(file, text.substr(0, at) + "[Drawing]\r\n" + drawing);
        return file;
    }
    TJuliaInvSystem s;
};

// Level L of a tree holds 2^L points, each parent's two images in turn.
TEST_F(AmbigMapTest, FiveLevelsThenTheirContinuationStoreEveryImageInLevelOrder) {
    // Two drawings of five levels each: the first grows levels 1 to 5 from the start point, the
    // second takes level 5 as its parents and adds levels 6 to 10.
    s.Iterations = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    const auto first = RecordBytes(0), second = RecordBytes(1);
    struct Case {
        const std::vector<unsigned char>& record;
        char kind;
        // Levels 1 to 5 hold 2 + 4 + 8 + 16 + 32 = 62 images, levels 6 to 10 hold 64 + ... + 1024
        // = 1984.
        std::size_t images;
    } cases[] = {{first, 'P', 62}, {second, 'C', 1984}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(Int32In(c.record, 0), clBlue);
        EXPECT_EQ(c.record[4], c.kind);
        EXPECT_EQ(Int32In(c.record, 5), 5);
        // A 'P' header is colour 4, kind 1, levels 4 and a start point of two 10-byte numbers, 29
        // bytes in all; a 'C' header lacks the start point. An image takes 20 bytes, so the
        // records are 1269 and 39689 bytes long.
        EXPECT_EQ(c.record.size(), (c.kind == 'P' ? 29 : 9) + 20 * c.images);
    }
    EXPECT_EQ(ExtIn(first, 9), 0);
    EXPECT_EQ(ExtIn(first, 19), 0);
    // Depth counts the levels of the whole tree, 5 + 5, while the count in a record covers that
    // drawing alone.
    EXPECT_EQ(s.Depth, 10);
    EXPECT_FALSE(s.StartNewSeparatrix);

    // Every stored point is an image of its parent on the level before, by its branch.
    auto points = PointsOf(0, 2);
    const auto more = PointsOf(1, 2);
    points.insert(points.end(), more.begin(), more.end());
    // The walk rebuilds the tree from its root, the start point (0, 0) found in the first header.
    // Both records are joined beforehand, so level 6 finds its parents in level 5 across the
    // record border.
    std::vector<std::vector<long double>> parents{{0, 0}};
    std::size_t at = 0;
    for (int level = 1; level <= 10; ++level) {
        std::vector<std::vector<long double>> next;
        for (const auto& parent : parents) {
            const Images y = Apply(s, parent);
            for (int b = 0; b < 2; ++b) {
                // Exact comparison is intended: the records keep the full extended value, and a
                // rounded copy would give different children on the next level.
                EXPECT_EQ(points[at][0], y[2 * b]);
                EXPECT_EQ(points[at][1], y[2 * b + 1]);
                next.push_back(points[at++]);
            }
        }
        parents = next;
    }
    // 2 + 4 + ... + 1024 = 2046 images have been consumed, so no surplus point hides behind the
    // last level.
    EXPECT_EQ(at, points.size());
    // The point is the last image.
    EXPECT_EQ(s.X[1], points.back()[0]);
    EXPECT_EQ(s.X[2], points.back()[1]);
}

// The limit applies to the size of the last level: 2^18 points are accepted, 2^19 are refused
// before anything is stored. A refusal leaves the current point alone but ends the tree, so the
// next drawing starts a new one.
TEST_F(AmbigMapTest, TheLimitOfPointsRefusesTheNineteenthLevelOfATree) {
    s.Iterations = 5;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(s.Depth, 15);
    // After three drawings the current point is the last image of level 15. It is kept here to
    // show that the refusal does not move it and that the new tree takes it as its root.
    const auto start = std::vector<long double>{s.X[1], s.X[2]};
    s.Iterations = 4; // 2^19 points
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Too many points"});
    EXPECT_EQ(DrawingSaver->Count(), 3);
    // With the flag set the next record is a 'P' carrying its own start point, not a 'C' that
    // would rely on the refused level.
    EXPECT_TRUE(s.StartNewSeparatrix);
    EXPECT_EQ(s.X[1], start[0]);
    // The next drawing is a new tree from there.
    s.Iterations = 1;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const auto r = RecordBytes(3);
    EXPECT_EQ(r[4], 'P');
    EXPECT_EQ(ExtIn(r, 9), start[0]);
    EXPECT_EQ(ExtIn(r, 19), start[1]);
    EXPECT_EQ(s.Depth, 1);

    // Eighteen levels fit.
    DrawingSaver->Clear();
    // The drawing of one level just above left a tree that could be continued. The flag forces a
    // new root, so that the depths below add up to 5 + 5 + 5 + 3 = 18.
    s.StartNewSeparatrix = true;
    s.Iterations = 5;
    for (int k = 0; k < 3; ++k)
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.Depth, 18);
    // Levels 16 to 18 hold 2^16 + 2^17 + 2^18 = 2^19 - 2^16 = 458752 images.
    EXPECT_EQ(DrawingSaver->StreamSize(3), 9 + 20 * ((1 << 19) - (1 << 16)));
    // NextLevel is a flat list of coordinates, two for each of the 2^18 points of the last level,
    // ready to serve as parents.
    EXPECT_EQ(s.NextLevel.size(), 2u * (1u << 18));
}

TEST_F(AmbigMapTest, UndoDropsTheLastDrawingAndTheNextOneStartsANewTree) {
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The second drawing gets another colour, so that the return to clBlue after the undo can be
    // seen to come from the record that remains.
    GraphSettings.DrawColor = clRed;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    // The points of level 3 are no longer at hand as parents after the undo, so the tree cannot go
    // on with a 'C' record.
    EXPECT_TRUE(s.StartNewSeparatrix);
    EXPECT_EQ(GraphSettings.DrawColor, clBlue);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(RecordBytes(1)[4], 'P');
}

TEST_F(AmbigMapTest, ARedrawShowsTheImagesButNotTheStartPoint) {
    // A start point away from the Julia set of c = i, so that no image lands on its pixel.
    s.X[1] = 1.4L;
    s.X[2] = 1.9L;
    s.Iterations = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    std::int32_t sx = 0, sy = 0;
    // Draw has moved the point to the last image. The start has to be put back into X before
    // GetScreenPoint can tell its pixel.
    s.X[1] = 1.4L;
    s.X[2] = 1.9L;
    s.GetScreenPoint(sx, sy);
    // A set, because several images can share a pixel: the number of painted pixels is the number
    // of different positions, not the 62 images.
    std::set<std::pair<int, int>> pixels;
    for (const auto& p : PointsOf(0, 2)) {
        s.X[1] = p[0];
        s.X[2] = p[1];
        std::int32_t x = 0, y = 0;
        s.GetScreenPoint(x, y);
        pixels.insert({x, y});
    }
    ASSERT_FALSE(pixels.contains({sx, sy}));
    EXPECT_EQ(picture.GetPixel(sx, sy), clBlue);
    // The extra pixel is the start point, which Draw paints and the redraw below leaves out.
    EXPECT_EQ(DrawnPixels(picture), static_cast<int>(pixels.size()) + 1);

    const long double x1 = s.X[1];
    ImageCanvas again(640, 480);
    s.Redraw(nullptr, &again);
    EXPECT_EQ(again.GetPixel(sx, sy), clWhite);
    EXPECT_EQ(DrawnPixels(again), static_cast<int>(pixels.size()));
    for (const auto& [x, y] : pixels)
        EXPECT_EQ(again.GetPixel(x, y), clBlue);
    EXPECT_EQ(s.X[1], x1); // a repaint does not move the point
}

// The EPS picture holds one dot per stored image, in the colour of its drawing, and no start point.
TEST_F(AmbigMapTest, TheEPSPictureHoldsADotPerImage) {
    // Three blue levels give 2 + 4 + 8 = 14 dots; the two red levels that continue them give 16 +
    // 32 = 48.
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    GraphSettings.DrawColor = clRed;
    s.Iterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::string file = Path("tree.eps");
    ASSERT_EQ(s.SaveEPS(file, picture, 640, 480), 1);
    std::string text = ReadText(file);
    // Line breaks may fall between any two tokens of the file, so runs of white space become one
    // blank before the patterns are applied.
    text = std::regex_replace(text, std::regex(R"(\s+)"), " ");
    // Dots after each colour: "x y m x y l s" with both ends equal.
    const std::regex colour(R"(([01]) ([01]) ([01]) srgb)");
    // The back references demand that the line ends where it began, which tells a dot from the
    // strokes of the axes.
    const std::regex dot(R"(([-0-9.]+) ([-0-9.]+) m \1 \2 l s)");
    std::vector<std::pair<std::string, int>> runs;
    // A colour holds until the next colour command, so the dots are counted between one match and
    // the following one, or up to the end of the text for the last.
    for (auto c = std::sregex_iterator(text.begin(), text.end(), colour); c != std::sregex_iterator(); ++c) {
        auto next = std::next(c);
        const auto end = next == std::sregex_iterator() ? text.end() : text.begin() + next->position();
        const auto from = text.begin() + c->position();
        const auto dots = std::distance(std::sregex_iterator(from, end, dot), std::sregex_iterator());
        if (dots > 0) // the axes have colours of their own
            runs.push_back({c->str(), static_cast<int>(dots)});
    }
    EXPECT_EQ(runs, (std::vector<std::pair<std::string, int>>{{"0 0 1 srgb", 14}, {"1 0 0 srgb", 48}}));
}

// A deep tree lands on the same pixels many times. An event pass in its middle leaves the pictures white
// (as a resize does), and zooms the view or not: every image after it is painted where the view of its
// time puts it, also on pixels painted before the pass, and nothing else is painted after it.
TEST_F(AmbigMapTest, ImagesAfterAPassThatWipesThePicturesArePaintedInTheViewOfTheirTime) {
    constexpr std::size_t header = 9 + 20, imageBytes = 20;
    for (const bool zoom : {false, true}) {
        SCOPED_TRACE(zoom ? "zoomed" : "same view");
        DrawingSaver->Clear();
        Prepare(s);
        s.StartNewSeparatrix = true;
        s.X[1] = 0;
        s.X[2] = 0;
        // Twelve levels give 2^13 - 2 images, enough that many of them fall on pixels already
        // painted.
        s.Iterations = 12; // 8190 images
        // The mapping from plane to pixels is copied before the drawing, because the pass may
        // rescale the system and the old positions are needed afterwards.
        const TPlanePixels oldView(s);
        TPlanePixels newView = oldView;
        std::size_t storedAtPass = 0;
        std::int16_t result = -1;
        {
            // The pass fires once the record holds more than 3000 images, which is inside the
            // tree. The block around it ends the object's life right after Draw, so the checks
            // below run without it.
            const TOnePass pass(
                [] { return DrawingSaver->Count() > 0 && DrawingSaver->StreamSize(0) > 9 + 20 + 20 * 3000; },
                [&] {
                    storedAtPass = static_cast<std::size_t>(DrawingSaver->StreamSize(0));
                    if (zoom) {
                        s.PlottedAxis(1).Min = -1;
                        s.PlottedAxis(1).Max = 1;
                        s.PlottedAxis(2).Min = -1.2L;
                        s.PlottedAxis(2).Max = 1.2L;
                        // The scale must follow the new ranges before newView is taken, otherwise
                        // the copy would still describe the old view.
                        s.SetScale();
                        newView = TPlanePixels(s);
                    }
                    Wipe({&screen, &picture});
                });
            result = s.Draw(&screen, &picture);
        }
        ASSERT_EQ(result, 1);
        ASSERT_GT(storedAtPass, header);
        const auto images = PointsOf(0, 2);
        ASSERT_EQ(images.size(), 8190u);
        // The images stored before the pass but painted after it: at most the second image of the last
        // parent mapped before it.
        const std::size_t before = (storedAtPass - header) / imageBytes;
        std::set<std::pair<int, int>> early, after, allowed;
        for (std::size_t i = 0; i < images.size(); ++i) {
            TPoint p;
            // With before = 3001 the images from index 3001 on must be seen, while index 3000,
            // stored but perhaps not yet painted, may be seen or not. Hence two sets: after is
            // required, allowed is merely tolerated.
            if (i + 1 >= before && newView.Of(images[i][0], images[i][1], p) == TPointPixel::Inside)
                (i >= before ? after : allowed).insert({p.X, p.Y});
            if (i < before && oldView.Of(images[i][0], images[i][1], p) == TPointPixel::Inside)
                early.insert({p.X, p.Y});
        }
        allowed.insert(after.begin(), after.end());
        const auto again =
            std::count_if(after.begin(), after.end(), [&](const auto& p) { return early.contains(p); });
        // A painter that skips pixels it believes already painted would fail just on these
        // repeats. Under the zoom the positions shift, so the count is demanded for the unchanged
        // view alone.
        if (!zoom) {
            ASSERT_GT(again, 100) << "the images after the pass must come back to pixels painted before it";
        }
        // Both directions are checked: missing finds images that were not painted after the wipe,
        // unexplained finds paint that no later image accounts for.
        for (ImageCanvas* c : {&screen, &picture}) {
            std::size_t missing = 0, unexplained = 0;
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 640; ++x) {
                    const bool painted = c->GetPixel(x, y) == clBlue;
                    if (painted && !allowed.contains({x, y}))
                        ++unexplained;
                    if (!painted && after.contains({x, y}))
                        ++missing;
                }
            EXPECT_EQ(missing, 0u);
            EXPECT_EQ(unexplained, 0u);
        }
    }
}

TEST_F(AmbigMapTest, OnlyPointsStrictlyInsideThePlottedRangesArePlotted) {
    // The ranges are -1.5 to 1.5 and -2 to 2. A point on the border counts as outside, while
    // (-1.49, 1.99) is still plotted.
    struct Case {
        long double x, y;
        bool plotted;
    } cases[] = {{0, 0, true},  {-1.5L, 0, false},     {1.5L, 0, false}, {0, -2, false},
                 {0, 2, false}, {-1.49L, 1.99L, true}, {3, 0, false},    {0, -7, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        // A new canvas for each case, so that the count is 1 or 0 for this point alone.
        ImageCanvas canvas(640, 480);
        s.X[1] = c.x;
        s.X[2] = c.y;
        s.PlotPoint(clBlue, nullptr, &canvas);
        EXPECT_EQ(DrawnPixels(canvas), c.plotted ? 1 : 0);
    }
}

TEST_F(AmbigMapTest, TheCountingDialogKeepsOneToFiveLevels) {
    // A negative entry loses its sign without a beep: "-3" gives 3. Zero, 6 and 1e12 end at 1 with
    // a beep. The range is checked after Cancel too, so an earlier 0 becomes 1 while an earlier 4
    // stays.
    struct Case {
        bool ok;
        std::string typed;
        std::int32_t before, after;
        int beeps;
    } cases[] = {{true, "5", 1, 5, 0},    {true, "-3", 1, 3, 0}, {true, "0", 1, 1, 1}, {true, "6", 1, 1, 1},
                 {true, "1e12", 1, 1, 1}, {false, "", 0, 1, 1},  {false, "", 4, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        s.Iterations = c.before;
        ui.Beeps = 0;
        if (c.ok)
            dialogs.CountParam.AnswerOk({{0, c.typed}});
        else
            dialogs.CountParam.AnswerCancel();
        EXPECT_EQ(s.EditCountParams(), 1);
        EXPECT_EQ(s.Iterations, c.after);
        EXPECT_EQ(ui.Beeps, c.beeps);
        ASSERT_EQ(dialogs.CountParam.Shown.size(), 1u);
        EXPECT_EQ(dialogs.CountParam.Shown[0].Name, "Number of steps");
        EXPECT_FALSE(dialogs.CountParam.ShownMethodPanel);
    }
}

TEST_F(AmbigMapTest, EscEndsTheDrawingWithItsMessageAndKeepsWhatWasStored) {
    s.Iterations = 3;
    // The flag is set before the drawing begins, yet it is looked at after the first parent has
    // been mapped, so two images are already in the record.
    StopDrawingFlag = true;
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Drawing canceled"});
    // The header, the start point and the first two images.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 29 + 40);
    // A cancelled drawing leaves the current point at the start, although images of it are stored.
    EXPECT_EQ(s.X[1], 0);
    EXPECT_TRUE(s.StartNewSeparatrix);
}

TEST_F(AmbigMapTest, AClearedTreeIsNotContinuedFromEmptyLevels) {
    s.Iterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.ClearData();
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // The parents go together with the records; the next drawing therefore has to be a new tree,
    // and Depth below is 2 and not 2 + 2.
    EXPECT_TRUE(s.NextLevel.empty());
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(RecordBytes(0)[4], 'P');
    EXPECT_EQ(s.Depth, 2);
}

TEST_F(AmbigMapTest, NoMenuItemAndHiddenSeparators) {
    // Both separators are made visible first, so that finding them hidden proves that installing
    // the system did it.
    mainSeparator.SetVisible(true);
    popupSeparator.SetVisible(true);
    TJuliaInvSystem other;
    Install(other);
    for (const auto& item : mainItems)
        EXPECT_FALSE(item.Visible());
    EXPECT_FALSE(mainSeparator.Visible());
    EXPECT_FALSE(popupSeparator.Visible());
}

// ---- Slides ----

TEST_F(AmbigMapTest, SlideLinesRecomputeANewTreeAndItsContinuation) {
    // This count goes into the saved slide and differs from those of the lines, so the checks show
    // that the lines decide.
    s.Iterations = 4;
    const std::string file = SlideWith("tree.ini", "D1=255,P,3,0.5,-0.25\r\nD2=255,C,9\r\n");
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 2);
    const auto p = RecordBytes(0), c = RecordBytes(1);
    EXPECT_EQ(Int32In(p, 0), 255);
    EXPECT_EQ(p[4], 'P');
    EXPECT_EQ(Int32In(p, 5), 3);
    EXPECT_EQ(ExtIn(p, 9), 0.5L);
    EXPECT_EQ(ExtIn(p, 19), -0.25L);
    EXPECT_EQ(p.size(), 29u + 20 * 14);
    EXPECT_EQ(c[4], 'C');
    // The line asks for 9 levels, outside the range of 1 to 5, and gets 1. Level 4 therefore holds
    // the 16 images counted in the next check.
    EXPECT_EQ(Int32In(c, 5), 1);
    EXPECT_EQ(c.size(), 9u + 20 * 16);
    // Colour and count end as the last line left them, not as the [Count] section had them.
    EXPECT_EQ(s.Iterations, 1);
    EXPECT_EQ(s.Depth, 4);
    EXPECT_EQ(GraphSettings.DrawColor, 255);
    EXPECT_TRUE(ui.NothingShown());
}

TEST_F(AmbigMapTest, SavedSlidesHoldTheLinesAndNeverTheData) {
    s.Iterations = 2;
    s.X[1] = 0.5L;
    s.X[2] = -0.25L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    GraphSettings.DrawColor = 255;
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::string file = Path("saved.ini");
    // Data is asked for here, and still no [Data] section is written: a tree can be computed again
    // from its lines.
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("[Count]\r\nIterations=3\r\n\r\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[Drawing]\r\nD1=16711680,P,2,0.5,-0.25\r\nD2=255,C,3\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("[Data]"), std::string::npos);

    // Loaded again, the slide gives the same records.
    const auto before = AllRecords();
    DrawingSaver->Clear();
    // Clearing the point shows that the start of the tree is taken from the line and not from what
    // the system still holds.
    s.X = {};
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    EXPECT_EQ(AllRecords(), before);
}

TEST_F(AmbigMapTest, AnUnreadableSlideLineIsPassedOver) {
    // The fourth field after the colour cannot be read, so the whole first line is dropped. The
    // lines ask for 2 levels and 1 level, which tells below whose record is number 0.
    const std::string file = SlideWith("bad.ini", "D1=255,P,2,0.5,abc\r\nD2=255,P,1,0.5,0.5\r\n");
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(Int32In(RecordBytes(0), 5), 1);
}

} // namespace
} // namespace tv::testing
