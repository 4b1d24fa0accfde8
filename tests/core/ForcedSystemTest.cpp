// The stroboscopic map of forced equations: points and separatrices against the closed-form solution of a
// forced linear oscillator, the frequency, stops and faults inside a period, continuation rules, undo,
// EPS, the counting dialog and the [Drawing] lines.
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "OdeTestSupport.h"
#include "core/EPSFile.h"
#include "core/ProgressGauge.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/Extended.h"

namespace tv {
namespace {

using testing::ExactStroboscopicStep;
using testing::OdeTest;
using testing::TForcedOscillator;
using testing::TPostedCall;

// A point of the map, displacement and velocity, in long double so that values read from a record
// lose nothing before they are compared.
struct Point {
    long double x = 0, v = 0;
};

class ForcedTest : public OdeTest {
protected:
    // The base fixture comes first. Install gets the system last, when its drawing type, step and
    // scale are set.
    void SetUp() override {
        OdeTest::SetUp();
        s.DrawType = DrawTypes::Map;
        s.TimeStep = 0.005L;
        s.SetScale();
        Install(s);
    }
    // A click toggles the menu item, so it is sent only if the item isn't yet in the wanted state.
    void Separatrices(bool on) {
        if (mainItems[1].Checked() != on)
            mainItems[1].Click();
    }
    // The closed-form image of p under m periods.
    Point Exact(Point p, int m = 1) const {
        // The parameters are read at the time of the call. A test that changes the frequency must
        // take the images belonging to the old one first.
        for (int i = 0; i < m; ++i)
            ExactStroboscopicStep(s.Params[1], s.Params[2], s.Params[3], p.x, p.v);
        return p;
    }
    // A stored coordinate takes 10 bytes, so v follows x at offset + 10 and a whole point takes
    // 20.
    Point RecordPoint(std::int32_t record, std::size_t offset) {
        return {RecordExtended(Store(), record, offset), RecordExtended(Store(), record, offset + 10)};
    }
    // Saves the system as a slide and returns its text. Binary reading keeps the CR LF that the
    // expected [Drawing] lines contain.
    std::string Slide() {
        const std::string file = TempFile("forced.ini");
        EXPECT_EQ(s.SaveSlide(file, false), 1);
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TForcedOscillator s;
};

void ExpectNear(Point a, Point b, long double tolerance, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, tolerance) << what;
    EXPECT_NEAR(a.v, b.v, tolerance) << what;
}

// ---- Points ----

TEST_F(ForcedTest, StroboscopicPointsFollowTheClosedForm) {
    s.Iterations = 20;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // A points record starts with the colour (4 bytes), the step (10) and the letter of its kind
    // (1), then come the start point at 15 and one point per iteration: 15 + 20 = 35 bytes before
    // the first image, 35 + 400 here.
    ASSERT_EQ(Store().StreamSize(0), 35 + 20 * 20);
    EXPECT_EQ(RecordInt32(Store(), 0, 0), clBlue);
    EXPECT_EQ(RecordExtended(Store(), 0, 4), 0.005L);
    EXPECT_EQ(Store().StreamMemory(0)[14], 'P');
    Point p{0.5L, 0};
    // The tolerance is 0 because the start is stored, not computed.
    ExpectNear(RecordPoint(0, 15), p, 0, "start");
    for (int i = 1; i <= 20; ++i) {
        p = Exact(p);
        ExpectNear(RecordPoint(0, 15 + 20 * static_cast<std::size_t>(i)), p, 1e-9L,
                   "point " + std::to_string(i));
    }
    EXPECT_NEAR(s.T, 2 * std::acos(-1.0L), 1e-15L) << "each point is one period from the forcing phase 0";
    EXPECT_EQ(DrawProgressGauge->Progress(), 100);

    // The frequency is the parameter P3: a new value changes the period of the next drawing.
    s.Params[3] = 2;
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    for (int i = 1; i <= 3; ++i) {
        // The second drawing goes on from the last point of the first, so p is carried over and
        // not reset; Exact now uses the new frequency.
        p = Exact(p);
        ExpectNear(RecordPoint(1, 15 + 20 * static_cast<std::size_t>(i)), p, 1e-8L,
                   "ω = 2, point " + std::to_string(i));
    }
    // With frequency 2 the period is 2π/2 = π, and T counts from 0 again in the new drawing.
    EXPECT_NEAR(s.T, std::acos(-1.0L), 1e-15L);
}

TEST_F(ForcedTest, NegativeStepDrawsTheInverseMap) {
    s.Iterations = 6;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The click turns the sign of the step. The next drawing starts from the sixth point and goes
    // back six periods, which must end at the start (0.5, 0).
    mainItems[0].Click();
    EXPECT_EQ(s.TimeStep, -0.005L);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_NEAR(s.X[1], 0.5L, 1e-9L);
    EXPECT_NEAR(s.X[2], 0, 1e-9L);
    EXPECT_NEAR(s.T, -2 * std::acos(-1.0L), 1e-15L);
}

TEST_F(ForcedTest, StepLongerThanThePeriodIsOneStepOfThePeriod) {
    s.TimeStep = 10;
    s.IntegrFault = 1e100L; // a step that long is no accurate one
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The period is about 6.28, shorter than the step of 10, so each point takes a single step cut
    // to the period: 3 points x 6 evaluations = 18.
    EXPECT_EQ(s.Calls, 3 * 6) << "one six-stage step per point";
    // The cut applies to the integration only; the setting keeps the user's value.
    EXPECT_EQ(s.TimeStep, 10);
}

TEST_F(ForcedTest, NoIterationsStoreTheStartPointOnly) {
    s.Iterations = 0;
    GraphSettings.DrawColor = clRed;
    s.DrawAxes(true, &screen, &picture);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().StreamSize(0), 35);
    const TPoint p = s.GetScreenPos();
    // The start point is painted as well as stored, so even an empty drawing leaves a mark.
    EXPECT_EQ(picture.GetPixel(p.X, p.Y), clRed);
    // The line holds colour, step, kind, count and start. The colour is a decimal number with red
    // in the lowest byte, hence 255 for clRed.
    EXPECT_NE(Slide().find("[Drawing]\r\nD1=255,0.005,P,0,0.5,0\r\n"), std::string::npos);
}

// ---- Faults and stops ----

TEST_F(ForcedTest, ZeroFrequencyIsADivisionByZero) {
    for (int byValue = 0; byValue < 2; ++byValue) {
        // Both passes look at record 0 and the first message, so the traces of the pass before
        // must go.
        DrawingSaver->Clear();
        ui.Messages.clear();
        if (byValue)
            s.SetFrequencyValue(0);
        else
            s.Params[3] = 0;
        EXPECT_EQ(s.Draw(&screen, &picture), 0);
        ASSERT_EQ(ui.Messages.size(), 1u);
        EXPECT_EQ(ui.Messages[0], "Floating point division by zero");
        EXPECT_EQ(Store().StreamSize(0), 35) << "the record keeps its start";
        EXPECT_EQ(s.X[1], 0.5L);
        // The period is worked out before the first step, so the right-hand side isn't evaluated
        // at all.
        EXPECT_EQ(s.Calls, 0);
    }
}

TEST_F(ForcedTest, EscInsideALongPeriodStopsWithinOneStepOnTheSection) {
    s.TimeStep = 1e-5L; // 628,319 steps per period
    s.Iterations = 5;
    s.StopAfter = 1000;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    // The six-stage step in progress may finish its evaluations, but no further step begins.
    EXPECT_LT(s.Calls - s.StopAfter, 6);
    // Steps inside a period work on values of their own, and the state moves only when a period is
    // complete. A stop can't leave it between two points of the map, and the next drawing can
    // start from it.
    EXPECT_EQ(s.X[1], 0.5L) << "the state stays on the last point drawn";
    EXPECT_EQ(s.X[2], 0);
    EXPECT_EQ(s.T, 0);
    EXPECT_EQ(Store().StreamSize(0), 35);

    // A step of 0 never ends the period, but Esc still ends the drawing.
    s.TimeStep = 0;
    // StopAfter is compared with the running total of calls, so the count starts again for the
    // second drawing.
    s.Calls = 0;
    s.StopAfter = 600;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    EXPECT_LT(s.Calls - s.StopAfter, 6);
}

TEST_F(ForcedTest, RepaintDuringTheDrawingKeepsTheOrbit) {
    s.Iterations = 8;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The record of an undisturbed drawing is the reference; the same start is then drawn again
    // with a repaint in the middle.
    const std::vector<unsigned char> expected = Record(0);
    DrawingSaver->Clear();
    s.X[1] = 0.5L;
    s.X[2] = 0;
    s.Calls = 0;

    // The paint handler's replay, run by the pump in the middle of the first period.
    PumpEveryStep();
    // Does what a paint during a drawing does: it reports the repaint and replays the records,
    // among them the unfinished one. It then spoils the state, to show that the running drawing
    // goes on from its own values.
    TPostedCall repaint([&] {
        GraphSettings.RepaintedWhileDrawing = true;
        s.Redraw(&screen, &picture);
        s.X[1] = 99; // what a replay may leave behind must not matter
    });
    repaint.Post();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The drawing has noticed the repaint and taken the flag back.
    EXPECT_FALSE(GraphSettings.RepaintedWhileDrawing);
    EXPECT_EQ(Record(0), expected);
}

// ---- Separatrices ----

TEST_F(ForcedTest, SeparatrixSegmentsAreImagesOfTheDividedSegment) {
    Separatrices(true);
    s.Division = 4;
    s.SubHarmonic = 2;
    s.SeparIterations = 1;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_FALSE(s.StartNewSeparatrix);
    // A separatrix record has D at 15 and m at 19, then P0 at 23 and P1 at 43, so the segments
    // start at 63. There are D·m of them with two points of 20 bytes each: 4 · 2 · 40 = 320 bytes.
    ASSERT_EQ(Store().StreamSize(0), 63 + 40 * 4 * 2);
    EXPECT_EQ(Store().StreamMemory(0)[14], 'S');
    EXPECT_EQ(RecordInt32(Store(), 0, 15), 4);
    EXPECT_EQ(RecordInt32(Store(), 0, 19), 2);
    const Point p0{0.5L, 0};
    // P1 is the image of P0 under m = 2 periods, the order of the subharmonic.
    const Point p1 = Exact(p0, 2);
    ExpectNear(RecordPoint(0, 23), p0, 0, "P0");
    ExpectNear(RecordPoint(0, 43), p1, 1e-9L, "P1");

    // One running end point for each map step k. The images of P0 come first, because the first
    // segment of each curve starts there.
    std::array<Point, 2> images{Exact(p0, 1), Exact(p0, 2)};
    for (int j = 0; j < 4; ++j) {
        // The points divide P0-P1 into four equal parts. The last one is P1 itself, not the
        // interpolated value, which could differ from it by rounding.
        Point cur =
            j == 3 ? p1 : Point{p0.x + (j + 1) * (p1.x - p0.x) / 4, p0.v + (j + 1) * (p1.v - p0.v) / 4};
        for (int k = 0; k < 2; ++k) {
            cur = Exact(cur);
            // The segments lie point by point and, within a point, step by step: j = 1, k = 0 is
            // segment 2, at 63 + 80 = 143.
            const std::size_t at = 63 + 40 * static_cast<std::size_t>(j * 2 + k);
            const std::string what = "point " + std::to_string(j) + " step " + std::to_string(k + 1);
            ExpectNear(RecordPoint(0, at), images[static_cast<std::size_t>(k)], 1e-8L, what + " start");
            ExpectNear(RecordPoint(0, at + 20), cur, 1e-8L, what + " end");
            // The end of this segment is where the next point's segment for the same step begins,
            // so each curve is joined without gaps.
            images[static_cast<std::size_t>(k)] = cur;
        }
        // After m steps the images are kept as the separatrix points, from which a continuation
        // starts.
        ExpectNear({s.SeparatrixX[static_cast<std::size_t>(j)], s.SeparatrixY[static_cast<std::size_t>(j)]},
                   cur, 1e-8L, "separatrix point");
    }
    // After the letter come D, the number of iterations, m and the start point; 16711680 is blue
    // in the highest colour byte.
    EXPECT_NE(Slide().find("D1=16711680,0.005,S,4,1,2,0.5,0\r\n"), std::string::npos);
}

TEST_F(ForcedTest, ContinuationExtendsTheSeparatrixAsOneLongerDrawing) {
    Separatrices(true);
    s.Division = 5;
    s.SeparIterations = 2;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The reference is two iterations in one drawing. The same separatrix is then drawn as one
    // iteration and a continuation by one more.
    const std::vector<unsigned char> whole = Record(0);

    DrawingSaver->Clear();
    s.X[1] = 0.5L;
    s.X[2] = 0;
    s.SeparIterations = 1;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Other values here would give segments that don't fit those already drawn, so the drawing has
    // to put the old ones back, as the checks after it show.
    s.Division = 7; // the continuation takes D and m from the record before
    s.SubHarmonic = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.Division, 5);
    EXPECT_EQ(s.SubHarmonic, 1);
    std::vector<unsigned char> joined = Record(0);
    const std::vector<unsigned char> continued = Record(1);
    ASSERT_EQ(continued[14], 'C');
    EXPECT_EQ(RecordInt32(Store(), 1, 15), 5);
    // A continuation record has no P0 and P1: its segments start at 23, right after D and m.
    // Appended to the first record, they must give the record of the longer drawing.
    joined.insert(joined.end(), continued.begin() + 23, continued.end());
    joined[0] = whole[0];
    EXPECT_EQ(joined, whole);
    EXPECT_NE(Slide().find("D1=16711680,0.005,S,5,1,1,0.5,0\r\nD2=16711680,0.005,C,5,1,1\r\n"),
              std::string::npos);
}

TEST_F(ForcedTest, ContinuationOnlyAfterAWholeSeparatrix) {
    // After points, a separatrix starts anew even when no new start was asked for.
    s.Iterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Separatrices(true);
    s.Division = 3;
    s.StartNewSeparatrix = false;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().StreamMemory(1)[14], 'S');
    // After a separatrix cut short by Esc, too.
    s.StopAfter = s.Calls + 2000;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    ASSERT_EQ(Store().StreamMemory(2)[14], 'C');
    s.StopAfter = 0;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The stopped continuation moved only part of the separatrix points, if any, so going on from
    // them would join different iterations. The drawing starts a new separatrix instead.
    EXPECT_EQ(Store().StreamMemory(3)[14], 'S');
    // A separatrix needs one point and one map step at least.
    s.StartNewSeparatrix = true;
    s.Division = 0;
    // The counts are checked before a record is opened, so the refused drawing leaves nothing for
    // Undo or a slide.
    EXPECT_THROW(s.Draw(&screen, &picture), ERangeError);
    EXPECT_EQ(Store().Count(), 4) << "no record is started";
}

// ---- Undo, replay and EPS ----

TEST_F(ForcedTest, UndoAndReplayGiveThePictureAndStateOfBefore) {
    s.DrawAxes(true, &screen, &picture);
    GraphSettings.DrawColor = clRed;
    s.Iterations = 30;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Separatrices(true);
    GraphSettings.DrawColor = clGreen;
    s.Division = 50;
    s.SubHarmonic = 2;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // A deep copy, since the picture is painted on afterwards.
    const QImage before = picture.Image().copy();
    const std::vector<unsigned char> separatrix = Record(1);

    // Points after the separatrix, then Undo: the separatrix state comes back and the next separatrix
    // drawing continues it.
    Separatrices(false);
    GraphSettings.DrawColor = clBlue;
    // These settings differ from those of the separatrix on purpose, so that the checks after Undo
    // show they were brought back from its record.
    s.Division = 9;
    s.TimeStep = -0.01L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_FALSE(picture.Image() == before);
    s.X[1] = 2;
    // Undo drops the last record, replays the others to rebuild the picture and takes the settings
    // from the record that is now last.
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == before);
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_TRUE(popupItems[1].Checked());
    EXPECT_EQ(s.Division, 50);
    EXPECT_EQ(s.SubHarmonic, 2);
    EXPECT_EQ(s.TimeStep, 0.005L);
    EXPECT_FALSE(mainItems[0].Checked());
    EXPECT_EQ(GraphSettings.DrawColor, clGreen);
    EXPECT_FALSE(s.StartNewSeparatrix);
    EXPECT_EQ(s.X[1], 2) << "replay leaves the state alone";
    // The separatrix points were rebuilt by the replay, so the continuation works even though X[1]
    // was changed to 2.
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().StreamMemory(2)[14], 'C');

    // Undo of a new separatrix: the next one starts anew; the points record before gives its last point.
    s.Undo(&screen, &picture);
    s.Undo(&screen, &picture);
    EXPECT_FALSE(mainItems[1].Checked());
    // The last 20 bytes of a points record are its last point, and x comes first in it.
    EXPECT_EQ(s.X[1], RecordExtended(Store(), 0, Store().StreamSize(0) - 20));
    EXPECT_EQ(Record(0).size(), 35u + 20 * 30);
    EXPECT_EQ(separatrix[14], 'S');
}

TEST_F(ForcedTest, EpsHasADotPerInsidePointAndASegmentPerSeparatrixStep) {
    const auto commands = [&](const std::string& name) {
        const std::string file = TempFile(name);
        s.SaveEPS(file, picture, 640, 480);
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        std::string t = text.str();
        // Line ends become blanks, so a mark whose "l" was moved to the start of a new line still
        // has the blank in front that the search needs.
        for (char& c : t)
            if (c == '\r' || c == '\n')
                c = ' ';
        std::size_t n = 0;
        // Dots and segments both end in "l s", so this counts the marks of either kind together
        // with the lines of the axes.
        for (std::size_t at = t.find(" l s"); at != std::string::npos; at = t.find(" l s", at + 1))
            ++n;
        return n;
    };
    // With no drawing stored yet, this is the number of axis lines alone, taken off the later
    // counts.
    const std::size_t axes = commands("axes.eps");
    s.Iterations = 10;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Ten images and the start point.
    EXPECT_EQ(commands("points.eps") - axes, 11u);
    // A point on the edge of the range is not drawn: the start lies on the new Min, and with it goes
    // every point left of it.
    s.CurAxis[1]->Min = 0.5L;
    s.SetScale();
    std::size_t inside = 0;
    // Strictly greater, as a point on the edge doesn't count as inside. The step of 20 visits the
    // x of each stored point.
    for (std::size_t at = 15; at < Record(0).size(); at += 20)
        inside += RecordExtended(Store(), 0, at) > 0.5L ? 1 : 0;
    // The axes have a new range, so their lines are counted again. An empty saver stands in for
    // that, and the points come back afterwards.
    auto points = std::move(DrawingSaver);
    DrawingSaver = std::make_unique<TSaver>();
    const std::size_t edgeAxes = commands("edge-axes.eps");
    DrawingSaver = std::move(points);
    EXPECT_EQ(commands("edge.eps") - edgeAxes, inside);
    EXPECT_LT(inside, 11u);
    s.CurAxis[1]->Min = -3;
    s.SetScale();
    Separatrices(true);
    s.Division = 6;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The separatrix: its first segment P0-P1 and one per point.
    EXPECT_EQ(commands("all.eps") - axes, 11u + 7u);
}

// ---- Counting dialog ----

TEST_F(ForcedTest, CountingDialogOfEachModeRefusesWhatCanNotBeDrawn) {
    // Each answer pairs the index of a field with the text typed there. The count is taken by its
    // size, so -40 gives 40, while the step keeps its sign, which also checks the menu item for a
    // negative step.
    forms.CountParam.AnswerOk({{0, "-40"}, {1, "-0.02"}});
    s.EditCountParams();
    EXPECT_EQ(s.Iterations, 40);
    EXPECT_EQ(s.TimeStep, -0.02L);
    EXPECT_TRUE(mainItems[0].Checked());
    ASSERT_EQ(forms.CountParam.Shown.size(), 2u);
    EXPECT_EQ(forms.CountParam.Shown[0].Name, "Number of dots");

    Separatrices(true);
    // In separatrix mode field 0 is the step, then come D, the iterations and m. A refused answer
    // beeps and shows the dialog again with what was typed so far, so the final values come from
    // three answers: 0.01 from the first, 30 and 2 from the second and 3 from the last.
    forms.CountParam.AnswerOk({{0, "0.01"}, {1, "0"}});           // D = 0: refused
    forms.CountParam.AnswerOk({{1, "-30"}, {2, "-2"}, {3, "0"}}); // m = 0: refused
    forms.CountParam.AnswerOk({{3, "-3"}});
    s.EditCountParams();
    EXPECT_EQ(ui.Beeps, 2);
    ASSERT_EQ(forms.CountParam.Shown.size(), 4u);
    EXPECT_EQ(forms.CountParam.Shown[1].Name, "Number of partition subintervals");
    EXPECT_EQ(forms.CountParam.Shown[3].Name, "Order of subharmonic");
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_FALSE(mainItems[0].Checked());
    EXPECT_EQ(s.Division, 30);
    EXPECT_EQ(s.SeparIterations, 2);
    EXPECT_EQ(s.SubHarmonic, 3);

    // A step of 0 is refused too, and canceling after it leaves the old step.
    forms.CountParam.AnswerOk({{0, "0"}});
    forms.CountParam.AnswerCancel();
    s.EditCountParams();
    EXPECT_EQ(s.TimeStep, 0.01L);

    // For trajectories the first field is the time interval instead of a count.
    s.DrawType = DrawTypes::Traject;
    forms.CountParam.AnswerOk({{0, "2"}});
    s.EditCountParams();
    EXPECT_EQ(s.TimeInterval, 2);
    EXPECT_EQ(forms.CountParam.Shown[0].Name, "Time interval");
}

// ---- Slides ----

TEST_F(ForcedTest, DrawingLinesAreReadAsTheyWereWrittenAndBadOnesLeftOut) {
    const std::string file = TempFile("lines.ini");
    {
        // Binary mode, so that the line ends written are exactly the CR LF given here.
        std::ofstream out(file, std::ios::binary);
        out << "\r\n[System]\r\nName=Forced "
               "oscillator\r\nP1=1.5\r\nP2=0.5\r\nP3=1\r\n\r\n[Graph]\r\nDrawType=Map\r\n"
               "WindowDim=2\r\nAxis1=x1\r\nMin1=-3\r\nMax1=3\r\nMark1=0\r\nAxis2=x2\r\nMin2=-3\r\nMax2=3\r\n"
               "Mark2=0\r\n\r\n[Count]\r\nMethod=R-K 4th order\r\nTimeStep=0.01\r\nIntegrFault=1e-6\r\n"
               "Iterations=5\r\nDivision=0\r\nSeparIterations=1\r\nSubHarmonic=1\r\n\r\n[Drawing]\r\n"
               "D1=255,0.01,C,4,1,1\r\n" // a continuation of nothing: left out
               "D2=255,0.01,P,3,0.5,0\r\n"
               "D3=255,0.01,C,4,1,1\r\n"       // after points: left out
               "D4=255,0,P,3,0.5,0\r\n"        // a step of 0: left out
               "D5=255,0.01,S,0,1,1,0.1,0\r\n" // D = 0: left out
               "D6=65280,-0.01,S,4,1,1,0.1,0\r\n"
               "D7=65280,-0.01,C,4,2,1\r\n";
    }
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    // D2, D6 and D7 remain. D7 continues D6 because that one is a whole separatrix directly before
    // it.
    ASSERT_EQ(Store().Count(), 3);
    EXPECT_EQ(s.Division, 4) << "[Count] Division=0 was refused, D6 set 4";
    EXPECT_EQ(Store().StreamMemory(0)[14], 'P');
    EXPECT_EQ(Store().StreamSize(0), 35 + 3 * 20);
    EXPECT_EQ(Store().StreamMemory(1)[14], 'S');
    EXPECT_EQ(RecordExtended(Store(), 1, 4), -0.01L);
    EXPECT_EQ(Store().StreamMemory(2)[14], 'C');
    // 23 bytes up to the segments, then D = 4 points with two iterations of m = 1.
    EXPECT_EQ(Store().StreamSize(2), 23 + 40 * 4 * 2);
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_TRUE(mainItems[0].Checked());
    // The last line drawn sets the count, replacing the 1 of [Count].
    EXPECT_EQ(s.SeparIterations, 2);
}

TEST_F(ForcedTest, SeparatrixCountsBeyondMemoryAreLeftOutAndBoundsCountBySize) {
    // D and m such that no machine could hold the separatrix: a [Drawing] line with them is left out,
    // a [Count] value ignored and a record of them in [Data] does not set them. A negative error bound
    // is taken by its size, as the dialog takes it.
    const std::string head =
        "\r\n[System]\r\nName=Forced oscillator\r\nP1=1.5\r\nP2=0.5\r\nP3=1\r\n\r\n[Graph]\r\n"
        "DrawType=Map\r\nWindowDim=2\r\nAxis1=x1\r\nMin1=-3\r\nMax1=3\r\nMark1=0\r\nAxis2=x2\r\n"
        "Min2=-3\r\nMax2=3\r\nMark2=0\r\n\r\n[Count]\r\nMethod=R-K 4th order\r\nTimeStep=0.01\r\n";
    // The expected settings show that D and m are judged one after the other: D is taken if it is
    // possible by itself, then m is refused if it makes the product too large. So D = 65536 stays
    // although its line is left out, and m keeps its 1. That product is 2^32, which would wrap to
    // 0 in 32 bits, and even 2^24 segments of 40 bytes would take 671 million bytes.
    const struct {
        const char* what;
        std::string count, lines;
        std::int32_t records, division, subHarmonic;
    } cases[] = {
        {"D of 2·10^9", "IntegrFault=-1e-6\r\n", "D1=255,0.01,S,2000000000,1,1,0.1,0\r\n", 0, 200, 1},
        {"m of 2^31 - 1", "IntegrFault=-1e-6\r\n", "D1=255,0.01,S,4,1,2147483647,0.1,0\r\n", 0, 4, 1},
        {"D·m of 2^32", "IntegrFault=-1e-6\r\n", "D1=255,0.01,S,65536,1,65536,0.1,0\r\n", 0, 65536, 1},
        {"continuation of 2·10^9 points", "IntegrFault=-1e-6\r\n",
         "D1=255,0.01,S,4,1,1,0.1,0\r\nD2=255,0.01,C,2000000000,1,1\r\n", 1, 4, 1},
        {"[Count] of 2^31 - 1", "IntegrFault=-1e-6\r\nDivision=2147483647\r\nSubHarmonic=2147483647\r\n",
         "D1=255,0.01,P,2,0.5,0\r\n", 1, 200, 1},
        {"[Count] D·m of 2^24", "IntegrFault=-1e-6\r\nDivision=4096\r\nSubHarmonic=4096\r\n",
         "D1=255,0.01,P,2,0.5,0\r\n", 1, 4096, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Store().Clear();
        // A refused value leaves the setting as it was, so each case needs the same known settings
        // to begin with.
        s.Division = 200;
        s.SubHarmonic = 1;
        s.IntegrFault = 0.001L;
        const std::string file = TempFile("huge.ini");
        {
            std::ofstream out(file, std::ios::binary);
            out << head << c.count << "\r\n[Drawing]\r\n" << c.lines;
        }
        // Lines left out don't make the load fail; the result is still 1.
        ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
        EXPECT_EQ(Store().Count(), c.records);
        EXPECT_EQ(s.IntegrFault, 1e-6L);
        if (c.records == 1) { // the line before the one left out, drawn whole
            // A separatrix of four points and one iteration takes 63 + 160 = 223 bytes; two
            // iterations of points store three points, 15 + 60 = 75.
            EXPECT_EQ(Store().StreamSize(0),
                      c.lines.find(",S,") != std::string::npos ? 63 + 40 * 4 : 15 + 3 * 20);
        }
        EXPECT_EQ(s.Division, c.division);
        EXPECT_EQ(s.SubHarmonic, c.subHarmonic);
    }

    // A separatrix record of [Data] with counts no drawing could have: the settings stay.
    Store().Clear();
    s.Division = 6;
    s.SubHarmonic = 2;
    Separatrices(true);
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::int32_t huge = 2'000'000'000;
    // Offset 15 is the place of D. The bytes are copied because that address isn't aligned for a
    // 32-bit integer.
    std::memcpy(Store().StreamMemory(0) + 15, &huge, 4);
    // Neither the 6 that was drawn nor the huge value, so a restore from the record would show.
    s.Division = 7;
    s.RestoreLastDrawingState();
    EXPECT_EQ(s.Division, 7);
    EXPECT_EQ(s.SubHarmonic, 2);
}

TEST_F(ForcedTest, UserDefinedForcedSystemNamesItsFrequency) {
    auto user = CreateUserSystem<TDiffEq3_2System>();
    EXPECT_EQ(user->TypeName, "Diff. eq. with 3/2 deg. of freedom");
    EXPECT_FALSE(user->FrequencyByParam);
    EXPECT_EQ(user->GetFrequency(), 1);
    EXPECT_EQ(user->FrequencyText(), "1");
    user->SetFrequencyValue(2.5L);
    EXPECT_EQ(user->FrequencyText(), "2.5");
    user->Params[4] = 3;
    // Choosing a parameter switches the source: the text becomes the parameter's name and the
    // value is read from Params, here 3, in place of the fixed 2.5.
    user->SetFrequencyParam(4);
    EXPECT_EQ(user->FrequencyText(), "P4");
    EXPECT_EQ(user->GetFrequency(), 3);
    EXPECT_THROW(user->SetFrequencyParam(21), ERangeError);
    EXPECT_THROW(user->SetFrequencyParam(0), ERangeError);
    // Built directly and not by CreateUserSystem, so it has no frequency to give and raises
    // instead of returning a number.
    TDiffEq3_2System unnamed;
    EXPECT_THROW(unnamed.GetFrequency(), Exception);
}

} // namespace
} // namespace tv
