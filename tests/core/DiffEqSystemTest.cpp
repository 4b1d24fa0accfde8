// Trajectories of differential equations: integration against closed forms, the record, stops, faults,
// repaints during a drawing, undo, EPS, the counting dialog, the Reverse Time item and slides.
#include <QCoreApplication>

#include <cfenv>
#include <cmath>
#include <complex>
#include <fstream>
#include <sstream>

#include "OdeTestSupport.h"
#include "OnePassSupport.h"
#include "core/Axes2D.h"
#include "core/DrawingLoop.h"
#include "core/EPSFile.h"
#include "core/FormulaProgram.h"
#include "core/ProgressGauge.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/ScreenCanvas.h"

namespace tv {
namespace {

using testing::MakeUserOscillator;
using testing::OdeTest;
using testing::TOnePass;
using testing::TOscillator;
using testing::TPostedCall;
using testing::Wipe;

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The commands of an EPS file with its line breaks as blanks.
std::string EpsCommands(const std::string& file) {
    std::string text = ReadText(file);
    for (char& c : text)
        if (c == '\r' || c == '\n')
            c = ' ';
    return text;
}

std::size_t CountOf(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++n;
    return n;
}

// The time and the state of point k (0 = start) of a trajectory record of dimension n.
long double PointValue(const TSaver& saver, std::int32_t record, std::int32_t n, std::int32_t k, int value) {
    return RecordExtended(saver, record, 24 + 10 * static_cast<std::size_t>((n + 1) * k + value));
}

std::int32_t PointCount(const TSaver& saver, std::int32_t record, std::int32_t n) {
    return (saver.StreamSize(record) - 24) / (10 * (n + 1));
}

// A slide of the oscillator on [-2, 2] × [-2, 2] with the given [Count] lines and [Drawing] lines.
void WriteOscillatorSlide(const std::string& file, const std::string& count, const std::string& drawing) {
    std::ofstream out(file, std::ios::binary);
    out << "\r\n[System]\r\nName=Oscillator\r\n\r\n[Graph]\r\nDrawType=Traject\r\nWindowDim=2\r\n"
           "Axis1=x1\r\nMin1=-2\r\nMax1=2\r\nMark1=0\r\nAxis2=x2\r\nMin2=-2\r\nMax2=2\r\nMark2=0\r\n\r\n"
           "[Count]\r\n"
        << count << "\r\n[Drawing]\r\n"
        << drawing;
}

// ---- Integration ----

// For x1' = x2, x2' = -x1 each method multiplies x1 - i·x2 by its stability polynomial R(i·h) per step,
// so the energy x1² + x2² after k steps is exactly |R(ih)|^2k of the start's.
struct MethodCase {
    const char* name;
    std::complex<long double> (*amplification)(long double h);
};

std::complex<long double> RungeKutta4Factor(long double h) {
    const std::complex<long double> z(0, h);
    return 1.0L + z + z * z / 2.0L + z * z * z / 6.0L + z * z * z * z / 24.0L;
}
std::complex<long double> MersonFactor(long double h) {
    const std::complex<long double> z(0, h);
    return RungeKutta4Factor(h) + z * z * z * z * z / 144.0L;
}
std::complex<long double> EulerFactor(long double h) {
    return 1.0L + std::complex<long double>(0, h);
}

class MethodEnergyTest : public OdeTest, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(MethodEnergyTest, TypedOscillatorKeepsTheEnergyTheMethodPredicts) {
    const MethodCase& c = GetParam();
    auto user = MakeUserOscillator();
    TOscillator native;
    for (TDiffEqSystem* s : {static_cast<TDiffEqSystem*>(user.get()), static_cast<TDiffEqSystem*>(&native)}) {
        s->Method = IntegrateMethodList.Find(c.name);
        s->TimeInterval = 2;
        s->TimeStep = 0.01L;
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        const long double energy = s->X[1] * s->X[1] + s->X[2] * s->X[2];
        const long double factor = std::norm(c.amplification(0.01L));
        const long double expected = std::pow(factor, 200);
        EXPECT_NEAR(energy, expected, 1e-16L) << c.name;
        EXPECT_NEAR(s->T, 2, 1e-15L);
    }
    // The formula and the compiled code compute the same numbers.
    EXPECT_EQ(Record(0), Record(1)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Methods, MethodEnergyTest,
                         ::testing::Values(MethodCase{"R-K 4th order", RungeKutta4Factor},
                                           MethodCase{"Merson", MersonFactor},
                                           MethodCase{"R-K 1st order (Euler)", EulerFactor}),
                         [](const auto& info) {
                             return std::string(1, info.param.name[0]) + std::to_string(info.index);
                         });

TEST_F(OdeTest, FourthOrderTrajectoryFollowsTheCircleAndConservesEnergy) {
    auto s = MakeUserOscillator();
    s->TimeInterval = 10;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    // Step k gives x1 - i·x2 = R(ih)^k exactly (up to rounding), and that is within the method's order
    // of x1 = cos t, x2 = -sin t: a phase lag of t·h^4/120.
    const std::complex<long double> r = RungeKutta4Factor(0.01L);
    for (std::int32_t k = 0; k < PointCount(Store(), 0, 2); k += 97) {
        const long double t = PointValue(Store(), 0, 2, k, 0);
        const std::complex<long double> w = std::pow(r, k);
        EXPECT_NEAR(PointValue(Store(), 0, 2, k, 1), w.real(), 1e-16L) << t;
        EXPECT_NEAR(PointValue(Store(), 0, 2, k, 2), -w.imag(), 1e-16L) << t;
        const long double bound = t * 1e-8L / 120 * 1.01L + 1e-18L;
        EXPECT_NEAR(PointValue(Store(), 0, 2, k, 1), std::cos(t), bound) << t;
        EXPECT_NEAR(PointValue(Store(), 0, 2, k, 2), -std::sin(t), bound) << t;
    }
    EXPECT_NEAR(s->X[1] * s->X[1] + s->X[2] * s->X[2], 1, 1e-10L);
}

TEST_F(OdeTest, ReversedTimeReturnsToTheStart) {
    TOscillator s;
    Install(s);
    s.X[1] = 0.3L;
    s.X[2] = -1.1L;
    s.TimeInterval = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_NEAR(s.T, 5, 1e-15L);
    mainItems[0].Click();
    EXPECT_LT(s.TimeStep, 0);
    EXPECT_TRUE(mainItems[0].Checked());
    EXPECT_TRUE(popupItems[0].Checked());
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_NEAR(s.T, 0, 1e-15L);
    EXPECT_NEAR(s.X[1], 0.3L, 1e-10L);
    EXPECT_NEAR(s.X[2], -1.1L, 1e-10L);
    // The second record carries the negative step.
    EXPECT_EQ(RecordExtended(Store(), 1, 14), -0.01L);
}

struct IntervalCase {
    long double interval;
    long double step;
    std::vector<long double> times;
};

TEST_F(OdeTest, OnlyTheLastStepIsShortenedToEndOnTheInterval) {
    const IntervalCase cases[] = {
        {1, 0.3L, {0.3L, 0.6L, 0.9L, 1}},
        {1, -0.3L, {-0.3L, -0.6L, -0.9L, -1}},
        {-1, 0.3L, {0.3L, 0.6L, 0.9L, 1}},
        {0, 0.3L, {}},
    };
    for (const IntervalCase& c : cases) {
        DrawingSaver->Clear();
        TOscillator s;
        s.TimeInterval = c.interval;
        s.TimeStep = c.step;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_EQ(s.TimeStep, c.step) << "the step itself stays";
        ASSERT_EQ(Store().StreamSize(0), static_cast<std::int32_t>(24 + 30 * (c.times.size() + 1)));
        EXPECT_EQ(RecordInt32(Store(), 0, 0), clBlue);
        EXPECT_EQ(RecordExtended(Store(), 0, 4), std::fabs(c.interval));
        EXPECT_EQ(RecordExtended(Store(), 0, 14), c.step);
        for (std::size_t k = 0; k < c.times.size(); ++k)
            EXPECT_NEAR(PointValue(Store(), 0, 2, static_cast<std::int32_t>(k + 1), 0), c.times[k], 1e-18L);
        // The last bytes are the last point, which is the state.
        const std::int32_t last = PointCount(Store(), 0, 2) - 1;
        EXPECT_EQ(PointValue(Store(), 0, 2, last, 1), s.X[1]);
        EXPECT_EQ(PointValue(Store(), 0, 2, last, 2), s.X[2]);
        EXPECT_EQ(PointValue(Store(), 0, 2, last, 0), s.T);
    }
}

// ---- Failures ----

TEST_F(OdeTest, PrecisionErrorRaisesWithTheRecordOfThePointsBefore) {
    TOscillator s;
    s.IntegrFault = 0; // every estimate reaches it
    try {
        s.Draw(&screen, &picture);
        FAIL() << "no precision error";
    } catch (const EPrecisionError& e) {
        EXPECT_EQ(std::string(e.what()), SPrecisionError);
    }
    EXPECT_EQ(Store().StreamSize(0), 24 + 30);
    EXPECT_EQ(s.T, 0.01L) << "the state is the one of the failed step";
    s.Method = EulerMethod; // no estimate, no failure
    EXPECT_EQ(s.Draw(&screen, &picture), 1);
}

TEST_F(OdeTest, DivisionByZeroShowsItsMessageAndGoesBackOnePoint) {
    TOscillator s;
    s.FaultAt = 0.255L; // inside the 26th step
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Floating point division by zero");
    EXPECT_EQ(PointCount(Store(), 0, 2), 26) << "the start and 25 steps";
    EXPECT_NEAR(s.T, 0.25L, 1e-15L);
    EXPECT_EQ(s.X[1], PointValue(Store(), 0, 2, 25, 1));
    EXPECT_EQ(s.X[2], PointValue(Store(), 0, 2, 25, 2));
    // The fault does not leak into the caller's floating-point flags.
    EXPECT_FALSE(std::fetestexcept(FE_DIVBYZERO));
}

TEST_F(OdeTest, FormulaFailuresEndTheDrawingWithOneMessage) {
    int reported = 0;
    setFormulaMessageHandler([&](FormulaMessageKind, const std::string&, const std::string&) { ++reported; });
    auto s = MakeUserOscillator();
    s->SetFormulaText("y1 = q", FormulaTextCapacity);
    EXPECT_THROW(s->Draw(&screen, &picture), ECouldnotCompile);
    reported = 0;
    s->SetFormulaText("y1 = 1/(x1 - 1); y2 = 0", FormulaTextCapacity);
    s->X[1] = 1;
    try {
        s->Draw(&screen, &picture);
        FAIL() << "no run-time error";
    } catch (const EFormulaRuntime& e) {
        EXPECT_EQ(std::string(e.what()), "Error: division by zero");
    }
    EXPECT_EQ(reported, 0) << "the message is the exception's, shown once by the main window";
    setFormulaMessageHandler({});
}

// ---- Stopping and repainting while drawing ----

TEST_F(OdeTest, EscFromTheRightSideStopsWithinOneStep) {
    TOscillator s;
    s.TimeInterval = 100;
    s.StopAfter = 500;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_LT(s.Calls - s.StopAfter, 6) << "the step in progress ends, no further one starts";
    // The state is the last stored (and drawn) point, from which the next drawing goes on.
    const std::int32_t last = PointCount(Store(), 0, 2) - 1;
    EXPECT_EQ(s.X[1], PointValue(Store(), 0, 2, last, 1));
    EXPECT_EQ(s.T, PointValue(Store(), 0, 2, last, 0));
}

TEST_F(OdeTest, EscPostedToTheWindowStopsAtTheNextPumpPass) {
    PumpEveryStep();
    TOscillator s;
    s.TimeInterval = 100;
    TPostedCall esc([] { StopDrawingFlag = true; });
    esc.Post();
    try {
        s.Draw(&screen, &picture);
        FAIL() << "not stopped";
    } catch (const EStopDrawing& e) {
        EXPECT_EQ(std::string(e.what()), SDrawingCanceled);
    }
    EXPECT_EQ(PointCount(Store(), 0, 2), 2);
}

TEST_F(OdeTest, RepaintDuringTheDrawingDoesNotDisturbIt) {
    TOscillator undisturbed;
    undisturbed.TimeInterval = 3;
    undisturbed.DrawAxes(true, &screen, &picture);
    ASSERT_EQ(undisturbed.Draw(&screen, &picture), 1);
    const std::vector<unsigned char> expected = Record(0);
    const QImage expectedPicture = picture.Image().copy();
    DrawingSaver->Clear();

    PumpEveryStep();
    TOscillator s;
    s.TimeInterval = 3;
    s.DrawAxes(true, &screen, &picture);
    // What the paint handler does when the window is resized during a drawing.
    TPostedCall repaint([&] {
        GraphSettings.RepaintedWhileDrawing = true;
        s.Redraw(&screen, &picture);
        screen.SetPenColor(clRed);
    });
    s.OnCall = [&](long calls) {
        if (calls == 600)
            repaint.Post();
    };
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_FALSE(GraphSettings.RepaintedWhileDrawing);
    EXPECT_EQ(Record(0), expected);
    EXPECT_EQ(s.X[1], undisturbed.X[1]);
    EXPECT_EQ(s.T, undisturbed.T);
    EXPECT_TRUE(picture.Image() == expectedPicture);
}

// ---- Undo, replay and EPS ----

TEST_F(OdeTest, UndoAndReplayGiveThePictureAndStateOfBefore) {
    TOscillator s;
    Install(s);
    s.DrawAxes(true, &screen, &picture);
    GraphSettings.DrawColor = clRed;
    s.TimeInterval = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    GraphSettings.DrawColor = clGreen;
    s.X[1] = 0.5L;
    s.TimeStep = -0.02L;
    s.TimeInterval = 4;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const QImage before = picture.Image().copy();
    const QImage beforeScreen = screen.Image().copy();
    const std::array<long double, 11> x = s.X;
    const long double t = s.T;

    GraphSettings.DrawColor = clBlue;
    s.ReverseTimeClick();
    s.TimeInterval = 7;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_FALSE(picture.Image() == before);
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_TRUE(picture.Image() == before);
    EXPECT_TRUE(screen.Image() == beforeScreen);
    EXPECT_EQ(s.X, x);
    EXPECT_EQ(s.T, t);
    EXPECT_EQ(GraphSettings.DrawColor, clGreen);
    EXPECT_EQ(s.TimeInterval, 4);
    EXPECT_EQ(s.TimeStep, -0.02L);
    EXPECT_TRUE(mainItems[0].Checked());
    // Undo of the last record leaves the state alone.
    s.Undo(&screen, &picture);
    s.X[1] = 42;
    s.Undo(&screen, &picture);
    EXPECT_EQ(Store().Count(), 0);
    EXPECT_EQ(s.X[1], 42);
}

TEST_F(OdeTest, RedrawAndEpsLeaveTheStateAndDrawEverySegment) {
    TOscillator s;
    s.TimeInterval = 1; // 100 segments, all inside the window
    const std::string empty = TempFile("empty.eps"), full = TempFile("full.eps");
    s.SetScale();
    s.SaveEPS(empty, picture, 640, 480);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.X[1] = 7;
    s.T = 3;
    s.Redraw(&screen, &picture);
    s.SaveEPS(full, picture, 640, 480);
    EXPECT_EQ(s.X[1], 7);
    EXPECT_EQ(s.T, 3);
    EXPECT_EQ(CountOf(EpsCommands(full), " l s") - CountOf(EpsCommands(empty), " l s"), 100u);
    EXPECT_NE(ReadText(full).find("0 0 1 srgb"), std::string::npos) << "the record's colour";
}

// ---- Dialog and menu items ----

TEST_F(OdeTest, CountingDialogTakesMagnitudesAndKeepsTheReverseMarkInStep) {
    TOscillator s;
    Install(s);
    forms.CountParam.Script(
        {.Ok = true, .Typed = {{0, "-3"}, {1, "-0.05"}}, .Method = "Merson", .ErrorText = "-1e-4"});
    EXPECT_EQ(s.EditCountParams(), 1);
    EXPECT_EQ(s.TimeInterval, 3);
    EXPECT_EQ(s.TimeStep, -0.05L);
    EXPECT_EQ(s.IntegrFault, 1e-4L);
    EXPECT_EQ(s.Method, MersonMethod);
    EXPECT_TRUE(mainItems[0].Checked());
    EXPECT_TRUE(popupItems[0].Checked());
    ASSERT_EQ(forms.CountParam.Shown.size(), 2u);
    EXPECT_EQ(forms.CountParam.Shown[0].Name, "Time interval");
    EXPECT_EQ(forms.CountParam.Shown[1].Name, "Initial time step");

    // A step of 0 is refused: a beep, and the dialog again with what was typed.
    forms.CountParam.AnswerOk({{1, "0"}});
    forms.CountParam.AnswerOk({{1, "0.2"}});
    EXPECT_EQ(s.EditCountParams(), 1);
    EXPECT_EQ(ui.Beeps, 1);
    EXPECT_EQ(s.TimeStep, 0.2L);
    EXPECT_FALSE(mainItems[0].Checked());
    forms.CountParam.AnswerOk({{1, "0"}});
    forms.CountParam.AnswerCancel();
    s.EditCountParams();
    EXPECT_EQ(s.TimeStep, 0.2L);
    forms.CountParam.AnswerCancel();
    s.EditCountParams();
    EXPECT_EQ(s.TimeStep, 0.2L);
}

TEST_F(OdeTest, ReverseTimeItemFollowsTheSignOfTheStep) {
    TOscillator s;
    s.TimeStep = -0.01L;
    Install(s);
    EXPECT_EQ(mainItems[0].Caption(), "&Reverse Time");
    EXPECT_TRUE(mainItems[0].Visible());
    EXPECT_TRUE(mainItems[0].Checked()) << "installed with the mark of a negative step";
    EXPECT_TRUE(mainSeparator.Visible());
    EXPECT_FALSE(mainItems[1].Visible());
    popupItems[0].Click();
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_FALSE(mainItems[0].Checked());
    EXPECT_FALSE(popupItems[0].Checked());
    s.SetRussianCaptions();
    EXPECT_EQ(mainItems[0].Caption(), MenuCaption(ReverseTimeCaptionId, true));
    s.RemoveMenuItems();
    EXPECT_FALSE(mainItems[0].Visible());
    EXPECT_FALSE(mainItems[0].HasClickHandler());
    EXPECT_FALSE(popupSeparator.Visible());
}

// ---- Slides ----

TEST_F(OdeTest, SlideOfTrajectoriesRoundTripsThroughItsLinesAndItsData) {
    auto s = MakeUserOscillator();
    s->SetDimension(3);
    s->SetFormulaText("y1 = x2; y2 = -x1; y3 = 0", FormulaTextCapacity);
    GraphSettings.DrawColor = 255;
    s->X[1] = 1;
    s->X[2] = 0;
    s->X[3] = 0.5L;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    GraphSettings.DrawColor = clGreen;
    s->TimeStep = -0.02L;
    s->TimeInterval = 1.5L;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    const std::vector<unsigned char> first = Record(0), second = Record(1);

    const std::string file = TempFile("traject.ini");
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("[Count]\r\nMethod=R-K 4th "
                        "order\r\nTimeInterval=1.5\r\nTimeStep=-0.02\r\nIntegrFault=0.001\r\n\r\n"
                        "[Drawing]\r\nD1=255,5,0.01,0,1,0,0.5\r\nD2=32768,1.5,-0.02,5,"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("[Data]"), std::string::npos);

    // Read back: the drawings are computed again from their lines. The first starts from numbers that
    // 15 digits hold exactly and comes back byte for byte; the second from rounded ones.
    DrawingSaver->Clear();
    s->TimeStep = 0.7L;
    ASSERT_EQ(s->LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 2);
    EXPECT_EQ(Record(0), first);
    ASSERT_EQ(Record(1).size(), second.size());
    for (std::size_t at = 4; at < second.size(); at += 10)
        EXPECT_NEAR(GetExtended(Record(1).data() + at), GetExtended(second.data() + at), 1e-13L);
    EXPECT_EQ(s->TimeStep, -0.02L);
    EXPECT_EQ(LoadProgressGauge->Progress(), 100);

    // With the data the records come back byte for byte, without computing.
    const std::vector<unsigned char> loaded0 = Record(0), loaded1 = Record(1);
    ASSERT_EQ(s->SaveSlide(file, true), 1);
    DrawingSaver->Clear();
    s->SetFormulaText("y1 = q", FormulaTextCapacity); // would not compile
    ASSERT_EQ(s->LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 2);
    EXPECT_EQ(Record(0), loaded0);
    EXPECT_EQ(Record(1), loaded1);
}

TEST_F(OdeTest, BadSlideLinesAndValuesAreLeftOut) {
    TOscillator s;
    const std::string file = TempFile("bad.ini");
    WriteOscillatorSlide(file, "Method=Merson\r\nTimeInterval=1\r\nTimeStep=0\r\nIntegrFault=abc\r\n",
                         "D1=255,1,0.1,0,1,zz\r\n"   // not a number: skipped
                         "D2=255,1,0,0,1,0\r\n"      // a step of 0: skipped, the step kept
                         "D3=255,1,-0.1,0,1,2\r\n"); // drawn backwards from (1, 2)
    Install(s);
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    EXPECT_EQ(s.Method, MersonMethod);
    EXPECT_EQ(s.IntegrFault, 0.001L);
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_EQ(RecordExtended(Store(), 0, 14), -0.1L);
    EXPECT_EQ(PointValue(Store(), 0, 2, 0, 2), 2);
    EXPECT_TRUE(mainItems[0].Checked());

    TOscillator other;
    other.Name = "Other";
    EXPECT_EQ(other.LoadSlide(file, &screen, &picture), 0);
    ASSERT_FALSE(ui.Messages.empty());
    EXPECT_EQ(ui.Messages.back(), SInvalidSlideFile);
    EXPECT_EQ(other.LoadSlide("", &screen, &picture), 1) << "no slide and no default slide: nothing to do";
}

TEST_F(OdeTest, TrajectoriesStartFarOutsideTheView) {
    // On [-2, 2] × [-2, 2] these starts lie 10^16 and more plot widths away: their pixel is beyond the
    // 64-bit range (2^63 ≈ 9.2e18), and the pen starts far off the picture instead. The circle of the
    // oscillator keeps its radius, so every step of the interval is integrated and stored.
    const struct {
        long double x1, x2;
    } cases[] = {{1e17L, 0}, {-1e17L, 0}, {0, 1e30L}, {1e4000L, -1e4000L}, {1e17L, 0.5L}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x1));
        Store().Clear();
        TOscillator s;
        s.IntegrFault = 1e4900L; // the estimate is absolute, and these values are large
        s.SetScale();            // 160 pixels per unit
        s.X[1] = c.x1;
        s.X[2] = c.x2;
        EXPECT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_TRUE(ui.Messages.empty());
        ASSERT_EQ(Store().Count(), 1);
        EXPECT_EQ(PointCount(Store(), 0, 2), 501) << "the start and 500 steps of 0.01";
        const long double r0 = std::hypot(c.x1, c.x2);
        EXPECT_NEAR(static_cast<double>(std::hypot(s.X[1], s.X[2]) / r0), 1.0, 1e-9);
    }
}

TEST_F(OdeTest, ErrorBoundReadFromASlideCountsByItsSize) {
    // A negative bound would make every step of the controlling methods fail; the dialog takes the
    // magnitude, and so does a slide.
    const struct {
        const char* text;
        long double bound;
    } cases[] = {{"-0.001", 0.001L}, {"-1e-9", 1e-9L}, {"0.002", 0.002L}};
    for (const char* method : {"R-K 4th order", "Merson"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(method) + " " + c.text);
            Store().Clear();
            TOscillator s;
            const std::string file = TempFile("bound.ini");
            WriteOscillatorSlide(file,
                                 std::string("Method=") + method +
                                     "\r\nTimeInterval=1\r\nTimeStep=0.01\r\nIntegrFault=" + c.text + "\r\n",
                                 "");
            Install(s);
            ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
            EXPECT_EQ(s.IntegrFault, c.bound);
            EXPECT_EQ(s.Draw(&screen, &picture), 1);
        }
    }
}

// ---- The compiled step and the painting of the drawing loop ----

// The oscillator declared compiled in, as the built-in systems declare themselves.
class TCompiledOscillator : public TCompiledRightSide<TCompiledOscillator, TDiffEqSystem> {
public:
    TCompiledOscillator() {
        SetDimension(2);
        Name = "Compiled oscillator";
        testing::SetPlaneAxes(*this, DrawTypes::Traject);
        X[1] = 1;
        X[2] = 0;
    }
    void RightSide(const long double* x, long double, long double* dx) override {
        dx[0] = x[1];
        dx[1] = -x[0];
    }
};

// A class derived further with a right-hand side of its own, x2' = -4 x1, that does not declare itself.
class TFasterOscillator : public TCompiledOscillator {
public:
    void RightSide(const long double* x, long double, long double* dx) override {
        dx[0] = x[1];
        dx[1] = -4 * x[0];
    }
};

TEST_F(OdeTest, CompiledRightSideDrawsTheSameRecordAndPictureAsTheVirtualOne) {
    for (TIntegrateMethod* method : {RungeKutta4Method, MersonMethod, EulerMethod}) {
        SCOPED_TRACE(method->Name);
        TCompiledOscillator s;
        ExpectDrawsWhatTheOscillatorDraws(s, method);
    }
    // The further class is stepped with its own right-hand side: x1 = cos 2t, x2 = -2 sin 2t, within the
    // phase lag t·2^5·h^4/120 ≈ 2.7e-9 of the fourth-order method (its base's would give cos 1).
    TFasterOscillator faster;
    faster.TimeInterval = 1;
    ASSERT_EQ(faster.Draw(&screen, &picture), 1);
    EXPECT_NEAR(faster.X[1], std::cos(2.0L), 1e-8L);
    EXPECT_NEAR(faster.X[2], -2 * std::sin(2.0L), 1e-8L);
}

// A user's formula steps through the same schemes as a right-hand side written in code, so the
// oscillator typed as a formula draws the record and the pictures of the one in code. The formula is
// taken again after an event pass: one that a pass replaces with a standstill holds the trajectory from
// the next step on.
TEST_F(OdeTest, UserFormulaDrawsWhatTheSameRightSideInCodeDraws) {
    for (TIntegrateMethod* method : {RungeKutta4Method, MersonMethod, EulerMethod}) {
        SCOPED_TRACE(method->Name);
        ExpectDrawsWhatTheOscillatorDraws(*MakeUserOscillator(), method);
    }

    DrawingSaver->Clear();
    PumpEveryStep();
    auto s = MakeUserOscillator();
    s->TimeInterval = 1;
    std::int32_t changedAt = -1;
    TPostedCall change([&] {
        changedAt = PointCount(Store(), 0, 2);
        s->SetFormulaText("y1 = 0; y2 = 0", FormulaTextCapacity);
    });
    change.Post(); // made by the first pass, after the first step
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    ASSERT_GT(changedAt, 1);
    const std::int32_t points = PointCount(Store(), 0, 2);
    ASSERT_GT(points, changedAt + 50);
    const long double x1 = PointValue(Store(), 0, 2, changedAt - 1, 1);
    const long double x2 = PointValue(Store(), 0, 2, changedAt - 1, 2);
    EXPECT_LT(x1, 1) << "the oscillator moved before the change";
    for (std::int32_t k = changedAt; k < points; ++k) {
        EXPECT_EQ(PointValue(Store(), 0, 2, k, 1), x1) << "point " << k;
        EXPECT_EQ(PointValue(Store(), 0, 2, k, 2), x2) << "point " << k;
    }
    EXPECT_EQ(s->T, 1);
}

// The drawing loop paints each segment as the general clipped painter would, pixel for pixel: in the
// plane and in the oblique view, with a thin and a wide pen, with steps shorter and longer than a pixel,
// with segments that leave the view, and going round the circle three times over its own pixels.
// Segment k of record 0 of a two-variable system (from point k - 1 to point k), painted by the clipped
// painter that every segment went through before trajectories were painted in runs.
void PaintRecordedSegment(TDiffEqSystem& s, const TSaver& store, std::int32_t k, Canvas& c1, Canvas& c2) {
    s.TPrev = PointValue(store, 0, 2, k - 1, 0);
    s.XPrev[1] = PointValue(store, 0, 2, k - 1, 1);
    s.XPrev[2] = PointValue(store, 0, 2, k - 1, 2);
    s.T = PointValue(store, 0, 2, k, 0);
    s.X[1] = PointValue(store, 0, 2, k, 1);
    s.X[2] = PointValue(store, 0, 2, k, 2);
    s.DrawSegmentOnCanvases(&c1, &c2);
}

TEST_F(OdeTest, DrawingLoopPaintsWhatTheClippedPainterPaints) {
    struct TCase {
        const char* Name;
        bool Oblique;
        int PenWidth;
        long double Step;
        long double Range;
    };
    const TCase cases[] = {
        {"plane, short steps", false, 1, 0.0007L, 2},        {"plane, long steps", false, 1, 0.02L, 2},
        {"plane, leaving the view", false, 1, 0.003L, 0.8L}, {"plane, wide pen", false, 3, 0.003L, 0.8L},
        {"oblique, short steps", true, 1, 0.0007L, 0.8L},    {"oblique, wide pen", true, 2, 0.01L, 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DrawingSaver->Clear();
        TOscillator s;
        testing::SetPlaneAxes(s, DrawTypes::Traject, c.Range);
        if (c.Oblique) {
            s.CurAxis[3] = &s.Axis(DrawTypes::Traject, 3);
            s.WindowDim = 3;
        }
        s.SetScale();
        s.TimeStep = c.Step;
        s.TimeInterval = 20;
        ImageCanvas drawn1(640, 480), drawn2(640, 480), painted1(640, 480), painted2(640, 480);
        for (Canvas* canvas : {&drawn1, &drawn2, &painted1, &painted2}) {
            canvas->SetPenWidth(c.PenWidth);
            canvas->SetPenColor(GraphSettings.DrawColor);
        }
        ASSERT_EQ(s.Draw(&drawn1, &drawn2), 1);

        const std::int32_t points = PointCount(Store(), 0, 2);
        ASSERT_GT(points, 100);
        for (std::int32_t k = 1; k < points; ++k) {
            PaintRecordedSegment(s, Store(), k, painted1, painted2);
        }
        EXPECT_TRUE(drawn1.Image() == painted1.Image());
        EXPECT_TRUE(drawn2.Image() == painted2.Image());
        EXPECT_FALSE(painted1.Image() == ImageCanvas(640, 480).Image()) << "something was painted";
    }
}

// The drawing gathers its segments and paints them as polylines, but at every event pass, and when the
// drawing ends, is stopped by Esc or fails, both canvases hold exactly what the clipped painter paints
// for the segments drawn by then, one by one, and the screen has been asked to show every pixel that
// changed. At a pass the newest stored point is not drawn yet: its segment follows the pass.
TEST_F(OdeTest, GatheredSegmentsAreOnTheCanvasesAtEveryPassAndEveryEnd) {
    struct TCase {
        const char* Name;
        long StopAfter; // right-hand side calls
        long double FaultAt;
        std::int16_t Result; // -1: stopped
    };
    const TCase cases[] = {
        {"whole interval", 0, INFINITY, 1},
        {"Esc", 6 * 1500 + 3, INFINITY, -1},
        {"division by zero", 0, 5.5L, 0},
    };
    // A small picture: it is compared at every pass.
    constexpr int W = 200, H = 150;
    GraphSettings =
        TGraphSettings(clBlue, clWhite, clBlack, W, H, TRect{0, 0, W - 1, H - 1}, FontSpec{}, FontSpec{});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        DrawingSaver->Clear();
        // A pass at every fifth look at the clock or so: several steps between passes.
        SetPumpClock([n = std::int64_t{0}]() mutable { return n += 3'000'000; });
        TOscillator s;
        testing::SetPlaneAxes(s, DrawTypes::Traject, 0.8L); // part of the circle lies outside the view
        s.SetScale();
        s.TimeStep = 0.003L;
        s.TimeInterval = 7;
        s.StopAfter = c.StopAfter;
        s.FaultAt = c.FaultAt;
        ImageCanvas back(W, H), drawn2(W, H);
        ScreenCanvas drawn1(back, [](const TRect&) {});

        struct TShot {
            std::int32_t Points;
            QImage Screen, Picture;
        };
        std::vector<TShot> shots;
        std::int64_t unrequested = 0;
        QImage shown = back.Image().copy();
        TPostedCall watch([&] {
            shots.push_back({PointCount(Store(), 0, 2), back.Image().copy(), drawn2.Image().copy()});
            const TRect r = drawn1.Requested();
            const QImage& now = shots.back().Screen;
            for (int y = 0; y < H; ++y) {
                const auto* before = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
                const auto* after = reinterpret_cast<const QRgb*>(now.constScanLine(y));
                for (int x = 0; x < W; ++x)
                    if (before[x] != after[x] && !(x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom))
                        ++unrequested;
            }
            shown = shots.back().Screen;
            drawn1.Painted();
            watch.Post();
        });
        watch.Post();
        std::int16_t result = -1;
        try {
            result = s.Draw(&drawn1, &drawn2);
        } catch (const EStopDrawing&) {
        }
        SetPumpClock({});
        QCoreApplication::removePostedEvents(&watch);
        EXPECT_EQ(result, c.Result);
        const std::int32_t points = PointCount(Store(), 0, 2);
        ASSERT_GT(shots.size(), 20u);
        EXPECT_LT(shots.size() * 3, static_cast<std::size_t>(points)) << "several steps between passes";
        shots.push_back({points + 1, back.Image().copy(), drawn2.Image().copy()});
        EXPECT_EQ(unrequested, 0);

        ImageCanvas painted1(W, H), painted2(W, H);
        for (Canvas* canvas : {&painted1, &painted2})
            canvas->SetPenColor(GraphSettings.DrawColor);
        std::int32_t k = 1;
        for (const TShot& shot : shots) {
            for (; k < shot.Points - 1; ++k) {
                PaintRecordedSegment(s, Store(), k, painted1, painted2);
            }
            ASSERT_TRUE(shot.Screen == painted1.Image()) << "at point " << shot.Points;
            ASSERT_TRUE(shot.Picture == painted2.Image()) << "at point " << shot.Points;
        }
        EXPECT_FALSE(painted1.Image() == ImageCanvas(W, H).Image()) << "something was painted";
    }
}

// A trajectory that goes round the circle three times crosses its own pixels again and again; the
// drawing paints a pixel once between two event passes. A pass after one round and a half leaves both
// pictures white (as a resize does): what they hold at the end is exactly the segments drawn after it.
TEST_F(OdeTest, SegmentsAfterAPassThatWipesThePicturesArePaintedAgain) {
    DrawingSaver->Clear();
    TOscillator s;
    testing::SetPlaneAxes(s, DrawTypes::Traject, 2);
    s.SetScale();
    s.TimeStep = 0.0007L;
    s.TimeInterval = 20;
    ImageCanvas drawn1(640, 480), drawn2(640, 480);
    std::int32_t pointsAtPass = 0;
    std::int16_t result = -1;
    {
        const TOnePass pass(
            [] { return DrawingSaver->Count() > 0 && PointCount(*DrawingSaver, 0, 2) > 13'000; },
            [&] {
                pointsAtPass = PointCount(Store(), 0, 2);
                Wipe({&drawn1, &drawn2});
            });
        result = s.Draw(&drawn1, &drawn2);
    }
    ASSERT_EQ(result, 1);
    ASSERT_GT(pointsAtPass, 13'000);
    const std::int32_t points = PointCount(Store(), 0, 2);
    ASSERT_GT(points, pointsAtPass + 10'000) << "more than a round after the pass";

    // At the pass the newest stored point is not drawn yet: its segment follows the pass.
    ImageCanvas painted1(640, 480), painted2(640, 480);
    for (Canvas* canvas : {&painted1, &painted2})
        canvas->SetPenColor(GraphSettings.DrawColor);
    for (std::int32_t k = pointsAtPass - 1; k < points; ++k)
        PaintRecordedSegment(s, Store(), k, painted1, painted2);
    EXPECT_TRUE(drawn1.Image() == painted1.Image());
    EXPECT_TRUE(drawn2.Image() == painted2.Image());
}

// The painter's rounding is RoundToPixel's: halves to even, held within the int range, a fault beyond.
TEST(TrajectoryPixelTest, RoundsAsRoundToPixel) {
    const struct {
        long double Value;
        int Pixel;
    } cases[] = {
        {0, 0},
        {0.5L, 0},
        {1.5L, 2},
        {2.5L, 2},
        {-0.5L, 0},
        {-1.5L, -2},
        {-2.5L, -2},
        {0.49999999999999999L, 0},
        {639.5L, 640},
        {-0.50000000000000001L, -1},
        {2147483646.5L, 2147483646},
        {2147483647.5L, 2147483647},
        {-2147483648.5L, -2147483648},
        {1e12L, 2147483647},
        {-1e12L, -2147483647 - 1},
        {0x1p62L, 2147483647},
        {-0x1p63L, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.Value));
        EXPECT_EQ(TrajectoryPixel(c.Value), c.Pixel);
        EXPECT_EQ(RoundToPixel(c.Value), c.Pixel);
    }
    for (const long double bad :
         {0x1p63L, 1e30L, -1e30L, static_cast<long double>(INFINITY), static_cast<long double>(NAN)}) {
        std::feclearexcept(FE_ALL_EXCEPT);
        EXPECT_THROW(TrajectoryPixel(bad), EInvalidOp) << static_cast<double>(bad);
    }
    std::feclearexcept(FE_ALL_EXCEPT);
}

// The gauge shows the share of the interval integrated, rounded with halves to even, from the step that
// reaches it: with 128 steps of 1/128, percent p first shows at the first k with round(100 k / 128) = p.
TEST_F(OdeTest, GaugeShowsEachPercentAtTheStepThatReachesIt) {
    struct TRecordingGauge final : TProgressGauge {
        TOscillator* System = nullptr;
        std::vector<std::pair<long double, std::int32_t>> Shown;
        void SetProgress(std::int32_t value) override { Shown.emplace_back(System->T, value); }
        std::int32_t Progress() const override { return Shown.empty() ? 0 : Shown.back().second; }
    };
    for (const long double step : {0x1p-7L, -0x1p-7L}) {
        SCOPED_TRACE(static_cast<double>(step));
        TOscillator s;
        s.T = 0;
        s.TimeStep = step;
        s.TimeInterval = step < 0 ? -1 : 1;
        TRecordingGauge gauge;
        gauge.System = &s;
        SetProgressGauges(&gauge, nullptr, nullptr);
        const std::int16_t drawn = s.Draw(&screen, &picture);
        SetProgressGauges(nullptr, nullptr, nullptr);
        ASSERT_EQ(drawn, 1);
        std::vector<std::pair<long double, std::int32_t>> expected;
        for (std::int64_t k = 1; k <= 128; ++k) {
            const std::int32_t percent = RoundRatio(100 * k, 128);
            if (expected.empty() || expected.back().second != percent)
                expected.emplace_back(std::copysign(k / 128.0L, step), percent);
        }
        EXPECT_EQ(gauge.Shown, expected);
    }
}

} // namespace
} // namespace tv
