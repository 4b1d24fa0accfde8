// Axes: the mark rule, the plain and boxed plane axes, the oblique and fractal axes of a system, on the
// recording canvas (6 pixels per character, 13 per line) and into EPS.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "SystemTestSupport.h"
#include "core/Axes2D.h"
#include "core/EPSFile.h"
#include "platform/Errors.h"
#include "platform/RecordingCanvas.h"

namespace tv {
namespace {

using testing::GraphSettingsTest;
using testing::TTestSystem;

struct Line {
    int x1, y1, x2, y2;
    friend bool operator==(const Line&, const Line&) = default;
};

// Every "moveto" followed by "lineto" of a recording.
std::vector<Line> LinesOf(const RecordingCanvas& c) {
    std::vector<Line> lines;
    const auto& all = c.Lines();
    for (std::size_t i = 0; i + 1 < all.size(); ++i) {
        Line l{};
        if (std::sscanf(all[i].c_str(), "moveto %d,%d", &l.x1, &l.y1) == 2 &&
            std::sscanf(all[i + 1].c_str(), "lineto %d,%d", &l.x2, &l.y2) == 2)
            lines.push_back(l);
    }
    return lines;
}

bool HasLine(const RecordingCanvas& c, Line l) {
    for (const Line& m : LinesOf(c))
        if (m == l)
            return true;
    return false;
}

struct Text {
    int x, y;
    std::string text;
};

std::vector<Text> TextsOf(const RecordingCanvas& c) {
    std::vector<Text> texts;
    for (const std::string& line : c.LinesOf("text")) {
        Text t{};
        int used = 0;
        if (std::sscanf(line.c_str(), "text %d,%d %n", &t.x, &t.y, &used) == 2) {
            t.text = line.substr(static_cast<std::size_t>(used));
            texts.push_back(t);
        }
    }
    return texts;
}

const Text* FindText(const std::vector<Text>& texts, const std::string& s) {
    for (const Text& t : texts)
        if (t.text == s)
            return &t;
    return nullptr;
}

// ---- The mark rule ----

TEST(MarkRule, AutomaticStepsAndDecimals) {
    struct Case {
        long double min, max;
        int upper, lower;
        long double step;
        int exponent;
    };
    const Case cases[] = {
        {0, 80, 10, 5, 8, 0},           // 1 doubled three times
        {0, 0.3L, 10, 5, 0.05L, -2},    // halved once, one more decimal
        {0, 0.03L, 10, 5, 0.005L, -3},  //
        {0, 1, 10, 5, 0.1L, -1},        //
        {0, 3, 10, 5, 0.4L, -1},        //
        {0, 60, 10, 5, 8, 0},           //
        {0, 0.02L, 10, 5, 0.0025L, -4}, // halved twice
        {-1, 1, 10, 5, 0.2L, -1},       //
        {0, 80, 5, 3, 16, 0},           // the 3-to-5 rule of the depth axis
        {0, 1, 5, 3, 0.2L, -1},         //
        {100, 250, 10, 5, 20, 1},       // whole numbers: e counts no decimals
    };
    for (const Case& c : cases) {
        std::int32_t e = 99;
        const long double step = ChooseMarkStep(c.min, c.max, c.upper, c.lower, e);
        EXPECT_NEAR(static_cast<double>(step), static_cast<double>(c.step),
                    1e-12 * static_cast<double>(c.step))
            << static_cast<double>(c.max - c.min);
        EXPECT_EQ(e, c.exponent) << static_cast<double>(c.max - c.min);
    }
    std::int32_t e = 0;
    for (const auto& [min, max] : std::vector<std::pair<long double, long double>>{
             {1, 1}, {2, 1}, {0, std::numeric_limits<long double>::infinity()}}) {
        EXPECT_THROW(ChooseMarkStep(min, max, 10, 5, e), EInvalidOp);
    }
}

TEST(MarkRule, GivenStepsNoneAndLabels) {
    struct Case {
        long double mark;
        bool none;
        long double sample;
        const char* label;
    };
    const long double nan = std::numeric_limits<long double>::quiet_NaN();
    const Case cases[] = {
        {0.25L, false, 0.5L, "0.50"},          // two decimals
        {5, false, 10, "10"},                  // whole numbers
        {0.1L, false, 0.3L, "0.3"},            //
        {1e-5L, false, 3e-5L, "0.00003"},      // a step shown with an exponent still gets its decimals
        {2.5e-7L, false, 5e-7L, "0.00000050"}, //
        {1e20L, false, 2e20L, "2E20"},         //
        {-1, true, 0, ""},                     // "None"
        {-0.5L, true, 0, ""},                  // any negative step from a slide means none
        {-1e-300L, true, 0, ""},               //
        {nan, true, 0, ""},                    //
        {std::numeric_limits<long double>::infinity(), true, 0, ""},
    };
    for (const Case& c : cases) {
        TAxis a;
        a.Min = 0;
        a.Max = 1;
        a.Mark = c.mark;
        const TMarkSetup m = PrepareMarks(a);
        EXPECT_EQ(m.None, c.none) << static_cast<double>(c.mark);
        if (!c.none)
            EXPECT_EQ(m.Label(c.sample), c.label) << static_cast<double>(c.mark);
        else
            EXPECT_TRUE(MarkValues(m, a.Min, a.Max).empty());
    }
    TAxis automatic;
    automatic.Max = 60;
    EXPECT_EQ(PrepareMarks(automatic).Label(16), "16");
    automatic.Max = 3;
    EXPECT_EQ(PrepareMarks(automatic).Label(0.8L), "0.8");
}

std::vector<std::string> Labels(const TAxis& a, bool includeEnd = false) {
    const TMarkSetup m = PrepareMarks(a);
    std::vector<std::string> labels;
    for (const long double v : MarkValues(m, a.Min, a.Max, includeEnd))
        labels.push_back(m.Label(v));
    return labels;
}

TEST(MarkRule, MarkValuesKeepAThirdOfAStepFromEitherEnd) {
    TAxis a;
    a.Min = 0;
    a.Max = 1;
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7",
                                                   "0.8", "0.9"}));
    a.Min = -1;
    a.Mark = 0.5L;
    // The start is truncated toward zero: -1 + 1/6 gives -0.5, not -1.
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"-0.5", "0.0", "0.5"}));
    a.Min = 0.2L;
    a.Max = 0.8L;
    a.Mark = 0.25L;
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"0.25", "0.50"}));
    // Truncating the start can fall below a positive Min; such a mark would lie outside the plot.
    a.Min = 0.3L;
    a.Max = 1;
    EXPECT_EQ(Labels(a), (std::vector<std::string>{"0.50", "0.75"}));
    a.Min = 0;
    a.Max = 4;
    a.Mark = 3;
    EXPECT_EQ(Labels(a, false), (std::vector<std::string>{"0"}));
    EXPECT_EQ(Labels(a, true), (std::vector<std::string>{"0", "3"}));
}

TEST(MarkRule, TinyStepsAndFarRangesGiveABoundedNumberOfMarks) {
    struct Case {
        const char* what;
        long double min, max, mark;
    };
    const Case cases[] = {
        {"tiny given step", 0, 1, 1e-12L},
        {"step below the resolution", 1, 2, 1e-30L},
        {"automatic step far from zero", 1e18L, 1e18L + 1000, 0},
        {"range far beyond the integers", 1e30L, 1e30L + 1e12L, 0},
        {"huge range, tiny step", -1e300L, 1e300L, 1e-300L},
    };
    for (const Case& c : cases) {
        TAxis a;
        a.Min = c.min;
        a.Max = c.max;
        a.Mark = c.mark;
        std::vector<long double> values;
        ASSERT_NO_THROW(values = MarkValues(PrepareMarks(a), a.Min, a.Max)) << c.what;
        EXPECT_LE(values.size(), static_cast<std::size_t>(MaxAxisMarks)) << c.what;
        for (std::size_t i = 1; i < values.size(); ++i)
            ASSERT_GT(values[i], values[i - 1]) << c.what;
        for (const long double v : values) {
            EXPECT_GE(v, c.min) << c.what;
            EXPECT_LE(v, c.max) << c.what;
        }
    }
}

// ---- Plane axes of a system ----

class PlaneAxes : public GraphSettingsTest {
protected:
    void SetUp() override {
        GraphSettingsTest::SetUp();
        for (RecordingCanvas* c : {&c1, &c2})
            c->SetPenColor(clRed); // the drawing colour, kept across the painting
        c1.Clear();
        c2.Clear();
        s.SetPoint(0.3L, -0.2L);
    }
    TTestSystem s;
    RecordingCanvas c1, c2;
};

TEST_F(PlaneAxes, BoxedLayoutLeavesMarginsForLabelsAndNames) {
    GraphSettings.BoxedAxes = true;
    s.SetRange(1, 0, 1);
    s.SetRange(2, 0, 1);
    EXPECT_EQ(s.DrawAxes(true, &c1, &c2), 1);
    // Left: widest y label "0.9" (18) + 16 + the name "y" (6); bottom: name and label lines and 10.
    EXPECT_EQ(GraphSettings.PlotRect, (TRect{40, 0, 639, 443}));
    EXPECT_EQ(s.Scale[1], 599);
    EXPECT_EQ(s.Scale[2], 443);
    EXPECT_EQ(c1.Lines(), c2.Lines()) << "both canvases get the same picture";
    EXPECT_EQ(c1.LinesOf("fill").front(), "fill 0,0,640,480 " + RecordingCanvas::ColorText(clWhite));
    for (const Line l :
         {Line{40, 0, 639, 0}, Line{639, 0, 639, 443}, Line{40, 443, 639, 443}, Line{40, 0, 40, 443}})
        EXPECT_TRUE(HasLine(c1, l)) << l.x1 << "," << l.y1 << "-" << l.x2 << "," << l.y2;

    // Mark 0.1 at x = 99.9: on the bottom and top sides; its label centred below the frame.
    EXPECT_TRUE(HasLine(c1, {100, 443, 100, 440}));
    EXPECT_TRUE(HasLine(c1, {100, 0, 100, 3}));
    const std::vector<Text> texts = TextsOf(c1);
    const Text* label = FindText(texts, "0.1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->y, 447);
    // The mark at the left corner is painted, its label would stick out of the frame and is left out;
    // the same for the vertical axis at the bottom corner.
    EXPECT_TRUE(HasLine(c1, {40, 443, 40, 440}));
    EXPECT_EQ(FindText(texts, "0.0"), nullptr);
    // Mark 0.5 of the vertical axis at y = 221.5 (rounded to even: 222); its label right-aligned at the left.
    EXPECT_TRUE(HasLine(c1, {40, 222, 43, 222}));
    EXPECT_TRUE(HasLine(c1, {639, 222, 636, 222}));
    int labels05 = 0;
    for (const Text& t : texts)
        if (t.text == "0.5" && t.x == 40 - 4 - 18 && t.y == 215)
            ++labels05;
    EXPECT_EQ(labels05, 1);
    const Text* yName = FindText(texts, "y");
    ASSERT_NE(yName, nullptr);
    EXPECT_EQ(yName->x, 4);
    EXPECT_EQ(yName->y, (443 - 13) / 2);
    const Text* xName = FindText(texts, "x");
    ASSERT_NE(xName, nullptr);
    EXPECT_EQ(xName->x, (639 - 40 - 6) / 2 + 40);
    EXPECT_EQ(xName->y, 443 + 6 + 13);

    EXPECT_EQ(c1.PenColor(), clRed);
    EXPECT_EQ(c2.PenColor(), clRed);
    EXPECT_EQ(s.X[1], 0.3L);
}

TEST_F(PlaneAxes, PlainAxesOutsideZeroRunAlongTheEdges) {
    s.SetRange(1, 1, 5);
    s.SetRange(2, 1, 5);
    s.DrawAxes(true, &c1, nullptr);
    EXPECT_EQ(GraphSettings.PlotRect, (TRect{0, 0, 639, 479}));
    EXPECT_TRUE(HasLine(c1, {0, 479, 639, 479}));
    EXPECT_TRUE(HasLine(c1, {0, 0, 0, 479}));
}

TEST_F(PlaneAxes, PlainAxesCrossInTheMiddleWithoutLabelsAtTheCrossing) {
    s.SetRange(1, -1, 1);
    s.SetRange(2, -1, 1);
    s.DrawAxes(true, &c1, nullptr);
    // Zero is at 319.5 and 239.5; the canvas rounds halves to even.
    EXPECT_TRUE(HasLine(c1, {0, 240, 639, 240}));
    EXPECT_TRUE(HasLine(c1, {320, 0, 320, 479}));
    const std::vector<Text> texts = TextsOf(c1);
    EXPECT_EQ(FindText(texts, "0.0"), nullptr);
    int near = 0;
    for (const Text& t : texts)
        near += t.text == "0.2" || t.text == "-0.2";
    EXPECT_EQ(near, 4) << "the labels next to the crossing on both axes";
}

TEST_F(PlaneAxes, AxisWithoutMarksShowsItsLineAndName) {
    for (const bool boxed : {false, true}) {
        GraphSettings.BoxedAxes = boxed;
        s.SetRange(1, -1, 1, -1);
        s.SetRange(2, -1, 1, -1);
        RecordingCanvas c;
        s.DrawAxes(true, &c, nullptr);
        // Besides the two lines that clear the last column and row: the frame or the two axes.
        EXPECT_EQ(LinesOf(c).size(), boxed ? 6u : 4u) << boxed;
        const std::vector<Text> texts = TextsOf(c);
        ASSERT_EQ(texts.size(), 2u) << boxed;
        EXPECT_NE(FindText(texts, "x"), nullptr);
        EXPECT_NE(FindText(texts, "y"), nullptr);
    }
}

TEST_F(PlaneAxes, BadStepsFromSlidesPaintABoundedNumberOfMarks) {
    GraphSettings.BoxedAxes = true;
    struct Case {
        long double min, max, mark;
        std::size_t marks; // horizontal axis: two per mark value
    };
    const Case cases[] = {
        {0, 1, -0.5L, 0},
        {0, 1, 1e-9L, 2 * MaxAxisMarks},
        {-1e300L, 1e300L, 1e-300L, 2}, // the step is lost in the numbers after the first mark
    };
    for (const Case& c : cases) {
        s.SetRange(1, c.min, c.max, c.mark);
        s.SetRange(2, 0, 1, -1);
        RecordingCanvas c3;
        ASSERT_NO_THROW(s.DrawAxes(true, &c3, nullptr));
        EXPECT_EQ(LinesOf(c3).size(), 6 + c.marks) << static_cast<double>(c.mark);
    }
    // An automatic step far from zero: the marks cannot all be told apart, but they stay few.
    s.SetRange(1, 1e18L, 1e18L + 10, 0);
    RecordingCanvas c4;
    ASSERT_NO_THROW(s.DrawAxes(true, &c4, nullptr));
    EXPECT_LE(LinesOf(c4).size(), 6u + 2 * MaxAxisMarks);
}

TEST_F(PlaneAxes, RangesTooSmallForAStepDrawNoMarks) {
    // The automatic step starts at 10^(exponent of the range - 1). Near the smallest numbers (normal
    // ones end at 3.36e-4932, subnormal ones at 3.65e-4951) that power is 0 or a subnormal without the
    // precision to double: such an axis gets no marks, and the step search ends.
    GraphSettings.BoxedAxes = true;
    const struct {
        long double max;
        bool marked;
    } cases[] = {
        {3.6e-4951L, false}, // the smallest subnormal number: the power rounds to 0
        {1e-4940L, false},   // subnormal too
        {1e-4931L, false},   // a normal range, but the power is subnormal
        {1e-4920L, true},    // normal numbers all along
        {1e-300L, true},     //
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.max));
        std::int32_t e = 0;
        const long double step = ChooseMarkStep(0, c.max, 10, 5, e);
        if (c.marked) {
            EXPECT_GE(c.max / step, 5);
            EXPECT_LE(c.max / step, 10);
        } else {
            EXPECT_EQ(step, 0);
        }
        s.SetRange(1, 0, c.max, 0);
        s.SetRange(2, 0, 1, -1);
        RecordingCanvas c3;
        ASSERT_NO_THROW(s.DrawAxes(true, &c3, nullptr));
        if (!c.marked) {
            EXPECT_EQ(LinesOf(c3).size(), 6u);
        }
    }
}

TEST_F(PlaneAxes, RepaintWithoutEraseKeepsThePictureAndWritesTextTransparently) {
    s.SetRange(1, -1, 1);
    s.SetRange(2, -1, 1);
    s.DrawAxes(false, &c1, &c2);
    EXPECT_EQ(c1.Count("fill"), 0u);
    EXPECT_EQ(c1.Count("frame"), 0u);
    const auto& lines = c1.Lines();
    std::size_t firstText = lines.size(), lastText = 0, on = lines.size(), off = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("text ", 0) == 0) {
            firstText = std::min(firstText, i);
            lastText = i;
        }
        if (lines[i] == "transparent 1")
            on = std::min(on, i);
        if (lines[i] == "transparent 0")
            off = i;
    }
    EXPECT_LT(on, firstText);
    EXPECT_GT(off, lastText);
    EXPECT_FALSE(c1.TransparentText());
    EXPECT_FALSE(c2.TransparentText());

    RecordingCanvas erased;
    s.DrawAxes(true, &erased, nullptr);
    EXPECT_EQ(erased.Count("transparent"), 0u) << "erasing paints text boxes in the background colour anyway";
}

// ---- Oblique and fractal axes ----

class SystemAxes : public GraphSettingsTest {};

TEST_F(SystemAxes, ObliqueAxesThroughTheOriginAndThePointKept) {
    TTestSystem s(3);
    s.SetRange(1, -2, 2);
    s.SetRange(2, 0, 10);
    s.SetRange(3, -1, 3);
    GraphSettings.PlotRect = {5, 5, 100, 100};
    s.SetPoint(0.3L, 4, 1.5L);
    RecordingCanvas c1, c2;
    c1.SetPenColor(clRed);
    EXPECT_EQ(s.DrawAxes(true, &c1, &c2), 1);
    EXPECT_EQ(GraphSettings.PlotRect, (TRect{0, 0, 639, 479})) << "the whole picture";
    EXPECT_EQ(s.X[1], 0.3L);
    EXPECT_EQ(s.X[2], 4);
    EXPECT_EQ(s.X[3], 1.5L);
    EXPECT_EQ(c1.PenColor(), clRed);
    EXPECT_EQ(c2.PenColor(), clRed);
    EXPECT_EQ(c1.LinesOf("moveto"), c2.LinesOf("moveto"));

    auto pixel = [&](long double a, long double b, long double c) {
        s.SetPoint(a, b, c);
        return s.GetScreenPos();
    };
    // Axis 1 through (y, z) = (0, 0), both in range; axis 2 through x = 0 and z = 0; axis 3 through x = 0 and
    // y = 0.
    const std::vector<Line> lines = LinesOf(c1);
    ASSERT_GE(lines.size(), 3u);
    const TPoint a1 = pixel(-2, 0, 0), b1 = pixel(2, 0, 0);
    EXPECT_EQ(lines[0], (Line{a1.X, a1.Y, b1.X, b1.Y}));
    EXPECT_EQ(a1.Y, b1.Y) << "horizontal";
    const TPoint a3 = pixel(0, 0, -1), b3 = pixel(0, 0, 3);
    EXPECT_TRUE(HasLine(c1, {a3.X, a3.Y, b3.X, b3.Y}));
    EXPECT_EQ(a3.X, b3.X) << "vertical";
    const TPoint a2 = pixel(0, 0, 0), b2 = pixel(0, 10, 0);
    EXPECT_TRUE(HasLine(c1, {a2.X, a2.Y, b2.X, b2.Y}));
    // The depth runs right and up, shortened on both sides of the picture by the oblique factor.
    EXPECT_NEAR(b2.X - a2.X, static_cast<double>(10 * s.Scale[2]), 1);
    EXPECT_NEAR(a2.Y - b2.Y, static_cast<double>(10 * s.Scale[4]), 1);

    const std::vector<Text> texts = TextsOf(c1);
    for (const char* name : {"x", "y", "z"})
        EXPECT_NE(FindText(texts, name), nullptr) << name;
    const Text* zero = FindText(texts, "0");
    ASSERT_NE(zero, nullptr) << "the zero mark of axis 1 is labelled \"0\"";
    EXPECT_EQ(zero->x, a2.X + 2);
    EXPECT_EQ(zero->y, a2.Y + 4);
    EXPECT_EQ(FindText(texts, "0.0"), nullptr);
}

TEST_F(SystemAxes, FractalAxesLabelTheEdgesAndMoveThePlotRectangle) {
    TTestSystem s;
    s.DrawType = DrawTypes::Fractal;
    for (int j = 1; j <= 2; ++j) {
        s.CurAxis[j] = &s.Axis(DrawTypes::Fractal, j);
        s.CurAxis[j]->Name = j == 1 ? "Re" : "Im";
    }
    s.SetRange(1, -2, 1);
    s.SetRange(2, -1.5L, 1.5L);
    GraphSettings.PlotRect = {0, 0, 639, 479};
    RecordingCanvas c;
    s.DrawAxes(true, &c, nullptr);
    // Left: the wider of "1.5" + 6 and "-1.5", plus 4; bottom: two lines of labels and 6 above the last row.
    EXPECT_EQ(GraphSettings.PlotRect, (TRect{28, 0, 639, 447}));
    EXPECT_TRUE(HasLine(c, {28, 0, 28, 447}));
    EXPECT_TRUE(HasLine(c, {28, 447, 639, 447}));
    const std::vector<Text> texts = TextsOf(c);
    struct Expected {
        const char* text;
        int x, y;
    };
    for (const Expected e : {Expected{"1.5", 2, 2}, Expected{"-1.5", 2, 432}, Expected{"-2", 30, 464},
                             Expected{"1", 632, 464}, Expected{"Im", 14, 217}, Expected{"Re", 327, 449}}) {
        const Text* t = FindText(texts, e.text);
        ASSERT_NE(t, nullptr) << e.text;
        EXPECT_EQ(t->x, e.x) << e.text;
        EXPECT_EQ(t->y, e.y) << e.text;
    }
    EXPECT_EQ(s.Scale[1], 611 / 3.0L);
}

// ---- EPS ----

std::string ReadFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    std::string s = f.readAll().toStdString();
    // Commands may be broken across lines at any blank.
    for (std::size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at))
        s.replace(at, 2, " ");
    return s;
}

std::size_t Occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// The system of a picture that EPS can show: its axes, then a test hook that may fail.
class TEPSSystem : public TTestSystem {
public:
    using TTestSystem::TTestSystem;
    std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas) override {
        DrawAxesEPS(true, eps, canvas);
        if (failAfterAxes)
            throw Exception("failed after the axes");
        return 1;
    }
    std::int16_t GetScreenPointF(long double& x, long double& y) override {
        if (failAtCall > 0 && ++calls == failAtCall)
            throw EOverflow();
        return TTestSystem::GetScreenPointF(x, y);
    }
    bool failAfterAxes = false;
    int failAtCall = 0;
    int calls = 0;
};

TEST_F(SystemAxes, EPSAxesMatchTheCanvasAxes) {
    struct Case {
        const char* what;
        int windowDim;
        bool boxed;
    };
    for (const Case c : {Case{"plain", 2, false}, Case{"boxed", 2, true}, Case{"oblique", 3, false}}) {
        TEPSSystem s(c.windowDim);
        GraphSettings.BoxedAxes = c.boxed;
        s.SetRange(1, -2, 2);
        s.SetRange(2, -1, 1.5L);
        s.SetRange(3, 0, 5);
        RecordingCanvas canvas;
        s.DrawAxes(true, &canvas, nullptr);
        const TRect screenRect = GraphSettings.PlotRect;

        QTemporaryDir dir;
        const QString path = dir.path() + "/axes.eps";
        s.SetPoint(0.5L, 0.25L, 1);
        EXPECT_EQ(s.SaveEPS(path.toStdString(), canvas, 640, 480), 1);
        EXPECT_EQ(s.X[1], 0.5L) << c.what;
        EXPECT_EQ(GraphSettings.PlotRect, screenRect) << c.what << ": EPS reuses the screen's rectangle";
        const std::string eps = ReadFile(path);
        ASSERT_FALSE(eps.empty()) << c.what;
        EXPECT_EQ(eps.substr(eps.size() - 6), "%%EOF ") << c.what; // line ends read as blanks
        EXPECT_NE(eps.find("/Helvetica ff 8 scf sf"), std::string::npos) << c.what;
        EXPECT_NE(eps.find("/Times-Bold-Oblique ff 10 scf sf"), std::string::npos) << c.what;
        EXPECT_NE(eps.find("0.4 slw"), std::string::npos) << c.what;
        EXPECT_NE(eps.find("1 slc"), std::string::npos) << c.what;
        // The same lines and texts as on the canvas (the canvas has two more lines when it erases a plane
        // picture: its last column and row).
        const std::size_t canvasLines = LinesOf(canvas).size() - (c.windowDim == 2 ? 2 : 0);
        EXPECT_EQ(Occurrences(eps, " l s "), canvasLines) << c.what;
        EXPECT_EQ(Occurrences(eps, ") sh "), canvas.Count("text")) << c.what;
    }
}

TEST_F(SystemAxes, ObliqueEPSAxesPutThePointBackWhenTheyFail) {
    TEPSSystem s(3);
    s.SetScale();
    s.SetPoint(0.5L, -0.25L, 0.75L);
    s.failAtCall = 3; // after the first axis moved the point
    QTemporaryDir dir;
    TEPSFile eps((dir.path() + "/a.eps").toStdString(), 640, 480, 72);
    RecordingCanvas canvas;
    EXPECT_THROW(s.DrawAxesEPS(true, eps, canvas), EOverflow);
    EXPECT_EQ(s.calls, 3);
    EXPECT_EQ(s.X[1], 0.5L);
    EXPECT_EQ(s.X[2], -0.25L);
    EXPECT_EQ(s.X[3], 0.75L);
}

TEST_F(SystemAxes, FailedEPSPictureLeavesTheEarlierFile) {
    TEPSSystem s;
    s.SetScale();
    s.failAfterAxes = true;
    QTemporaryDir dir;
    const QString path = dir.path() + "/picture.eps";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("earlier picture");
    }
    RecordingCanvas canvas;
    EXPECT_THROW(s.SaveEPS(path.toStdString(), canvas, 640, 480), Exception);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().toStdString(), "earlier picture");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "no temporary file left";

    TSystem plain;
    EXPECT_THROW(plain.SaveEPS((dir.path() + "/new.eps").toStdString(), canvas, 10, 10), Exception);
    EXPECT_FALSE(QFile::exists(dir.path() + "/new.eps"));
}

} // namespace
} // namespace tv
