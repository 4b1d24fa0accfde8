// The frame of Poincaré sections: dispatch on the draw type, the menu items, the state after Undo, the
// [Count] keys, slides with full data, and the energy-section frame.
#include <cmath>
#include <fstream>
#include <sstream>

#include "OdeTestSupport.h"
#include "core/PoincareSystem.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"

namespace tv {
namespace {

using testing::OdeTest;
using testing::SetPlaneAxes;
using testing::TForcedOscillator;

// Drives whole systems through drawing, undo, slides and menu clicks, and judges them by what they
// leave in the drawing store, in the slide text and in their own members. PoincareTest installs
// one TForcedOscillator for each test; a test sets parameters, calls Draw, which appends a record
// to the shared DrawingSaver, and then looks at the record or spoils the members and lets a
// restoring call bring them back. The position of a record in the store matters, since undo and
// restore work from the last one. TSection is a small system for the energy-section base class,
// with just enough behaviour to step to a crossing and to write the head of a record.
std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class PoincareTest : public OdeTest {
protected:
    void SetUp() override {
        OdeTest::SetUp();
        s.SetScale();
        Install(s);
    }
    // A click flips the mode, so it is sent only when the tick differs from the wish; asking for
    // the present state does nothing.
    void Separatrices(bool on) {
        if (mainItems[1].Checked() != on)
            mainItems[1].Click();
    }
    TForcedOscillator s;
};

// ---- Dispatch and menu items ----

TEST_F(PoincareTest, EachDrawTypeReachesItsOwnOperations) {
    EXPECT_EQ(s.NAvailDrawTypes, 2);
    EXPECT_EQ(s.AvailDrawTypes[0], DrawTypes::Traject);
    EXPECT_EQ(s.AvailDrawTypes[1], DrawTypes::Map);
    EXPECT_EQ(s.DrawType, DrawTypes::Traject);
    EXPECT_EQ(s.Iterations, 50);
    EXPECT_EQ(s.Division, 200);
    s.TimeInterval = 0.5L;
    s.TimeStep = 0.125L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // An interval of 0.5 in steps of 0.125 is 4 steps, and with the starting point that makes 5
    // points of 30 bytes, or three 10-byte numbers, behind a head of 24 bytes.
    EXPECT_EQ(Store().StreamSize(0), 24 + 30 * 5) << "a trajectory record";
    s.TimeStep = 0.01L;
    // The store is emptied so that the next record is stream 0 again and its size can be read
    // there.
    DrawingSaver->Clear();
    s.DrawType = DrawTypes::Map;
    s.Iterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Two iterations give two points of 20 bytes, two extended numbers each, behind a head of 35
    // bytes.
    EXPECT_EQ(Store().StreamSize(0), 35 + 40) << "a points record";
    // PDE is not among the available draw types, so each operation answers 0. The count of 1 at
    // the end shows that the refused Draw left no empty record behind.
    s.DrawType = DrawTypes::PDE;
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    EXPECT_EQ(s.SetDefaults(), 0);
    EXPECT_EQ(s.SaveSlide(TempFile("x.ini"), false), 0);
    EXPECT_EQ(Store().Count(), 1);
}

TEST_F(PoincareTest, SeparatrixItemsShowOnlyForTheMap) {
    EXPECT_EQ(mainItems[0].Caption(), "&Reverse Time");
    EXPECT_EQ(mainItems[1].Caption(), "Draw &Separatrices");
    EXPECT_FALSE(mainItems[1].Visible());
    EXPECT_FALSE(mainItems[1].Checked());
    EXPECT_TRUE(mainItems[1].HasClickHandler());
    EXPECT_FALSE(mainItems[2].Visible());

    // The plot-options dialog changes the draw type: the items follow.
    forms.GraphParam.Script({.DrawType = DrawTypes::Map});
    // The dialog's result and the answer to its question are both scripted in advance, because
    // they are needed while EditGraphParams is still running.
    ui.AnswerYesNo(true);
    EXPECT_EQ(s.EditGraphParams(), 2);
    EXPECT_EQ(s.DrawType, DrawTypes::Map);
    EXPECT_TRUE(mainItems[1].Visible());
    EXPECT_TRUE(popupItems[1].Visible());
    // The click goes to the popup menu, yet both menus must show the tick: the two items stand for
    // one mode.
    popupItems[1].Click();
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_TRUE(popupItems[1].Checked());
    forms.GraphParam.Script({.DrawType = DrawTypes::Traject});
    ui.AnswerYesNo(true);
    s.EditGraphParams();
    EXPECT_FALSE(mainItems[1].Visible());

    s.SetRussianCaptions();
    // The expected text comes from the same caption table by its id, so the check is about the
    // item following the language and not about the wording.
    EXPECT_EQ(mainItems[1].Caption(), MenuCaption(SeparatricesCaptionId, true));
    s.SetEnglishCaptions();
    EXPECT_EQ(popupItems[1].Caption(), "Draw &Separatrices");
    s.RemoveMenuItems();
    for (TMemoryMenuItem* item : {&mainItems[0], &mainItems[1], &popupItems[0], &popupItems[1]}) {
        EXPECT_FALSE(item->Visible());
        EXPECT_FALSE(item->HasClickHandler());
    }
    EXPECT_FALSE(mainSeparator.Visible());
}

// ---- The state of the last drawing ----

TEST_F(PoincareTest, RestoredStateFollowsTheKindOfTheLastRecord) {
    s.DrawType = DrawTypes::Map;
    GraphSettings.DrawColor = clRed;
    s.Iterations = 3;
    s.TimeStep = -0.02L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Taken right after the points are drawn, when X is the end of that record. The separatrix
    // drawn next must not hide it: undoing that separatrix has to bring exactly this point back.
    const long double lastX = s.X[1], lastY = s.X[2];
    Separatrices(true);
    GraphSettings.DrawColor = clGreen;
    s.TimeStep = 0.01L;
    s.Division = 3;
    s.SubHarmonic = 2;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);

    // All values the separatrix record should restore are spoiled first, so that a restore that
    // forgets one of them is seen.
    s.Division = 11;
    s.SubHarmonic = 5;
    s.StartNewSeparatrix = true;
    mainItems[1].SetChecked(false);
    ASSERT_EQ(s.RestoreLastDrawingState(), 1);
    EXPECT_EQ(GraphSettings.DrawColor, clGreen);
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_EQ(s.Division, 3);
    EXPECT_EQ(s.SubHarmonic, 2);
    // The rebuilt separatrix has Division = 3 points; the SubHarmonic of 2 does not multiply them.
    EXPECT_EQ(s.SeparatrixX.size(), 3u);
    // After a restore the next drawing continues the separatrix of the record instead of starting
    // another.
    EXPECT_FALSE(s.StartNewSeparatrix);

    // Undo of the separatrix: the points record is last, its last point the state.
    s.X[1] = 5;
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(GraphSettings.DrawColor, clRed);
    EXPECT_EQ(s.TimeStep, -0.02L);
    // The restored step is negative, -0.02, and the Reverse Time item has to agree with its sign.
    EXPECT_TRUE(mainItems[0].Checked());
    EXPECT_FALSE(mainItems[1].Checked());
    EXPECT_FALSE(popupItems[1].Checked());
    EXPECT_EQ(s.X[1], lastX);
    EXPECT_EQ(s.X[2], lastY);

    // In the trajectory draw type the trajectory state comes back.
    DrawingSaver->Clear();
    s.DrawType = DrawTypes::Traject;
    s.TimeInterval = 0.3L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.StartNewSeparatrix = true;
    s.TimeInterval = 9;
    s.RestoreLastDrawingState();
    EXPECT_EQ(s.TimeInterval, 0.3L);
    EXPECT_FALSE(s.StartNewSeparatrix);
}

// ---- [Count] ----

TEST_F(PoincareTest, CountSectionHasTheMapKeysAndRefusesWhatCanNotBeDrawn) {
    s.DrawType = DrawTypes::Map;
    s.Iterations = 7;
    s.Division = 12;
    s.SeparIterations = 3;
    s.SubHarmonic = 2;
    s.Method = MersonMethod;
    s.TimeStep = 0.125L;
    const std::string file = TempFile("count.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    // One long piece of text is searched, so the order of the keys, the line ends and the blank
    // line before [Drawing] are fixed too, and no further key such as TimeInterval can slip in
    // between.
    EXPECT_NE(ReadText(file).find(
                  "[Count]\r\nMethod=Merson\r\nTimeStep=0.125\r\nIntegrFault=1E-6\r\nIterations=7\r\n"
                  "Division=12\r\nSeparIterations=3\r\nSubHarmonic=2\r\n\r\n[Drawing]\r\n"),
              std::string::npos)
        << ReadText(file);

    // Everything is set away from the saved values, so the checks below can only pass with what is
    // read from the file.
    s.Iterations = s.Division = s.SeparIterations = s.SubHarmonic = 1;
    s.Method = EulerMethod;
    s.TimeStep = 1;
    ASSERT_EQ(s.ReadCountParams(file), 1);
    EXPECT_EQ(s.Iterations, 7);
    EXPECT_EQ(s.Division, 12);
    EXPECT_EQ(s.SeparIterations, 3);
    EXPECT_EQ(s.SubHarmonic, 2);
    EXPECT_EQ(s.Method, MersonMethod);
    EXPECT_EQ(s.TimeStep, 0.125L);

    {
        // The inner block closes the stream at its end, which puts the text on disk before
        // ReadCountParams opens the file.
        std::ofstream out(file, std::ios::binary);
        out << "[Count]\r\nMethod=merson\r\nTimeStep=0\r\nIntegrFault=x\r\nIterations=1.5\r\nDivision=0\r\n"
               "SeparIterations=4\r\nSubHarmonic=-1\r\nTimeInterval=3\r\n";
    }
    s.TimeInterval = 5;
    s.Method = EulerMethod;
    // Each unusable value leaves its member as it was, and reading goes on: Iterations=1.5 keeps
    // 7, Division=0 keeps 12, SubHarmonic=-1 keeps 2, while SeparIterations=4 between them is
    // taken.
    s.ReadCountParams(file);
    EXPECT_EQ(s.Method, EulerMethod) << "method names are compared exactly";
    EXPECT_EQ(s.TimeStep, 0.125L);
    EXPECT_EQ(s.IntegrFault, 1e-6L);
    EXPECT_EQ(s.Iterations, 7);
    EXPECT_EQ(s.Division, 12);
    EXPECT_EQ(s.SeparIterations, 4);
    EXPECT_EQ(s.SubHarmonic, 2);
    EXPECT_EQ(s.TimeInterval, 5) << "the map's [Count] has no interval";
}

// ---- Slides with full data ----

TEST_F(PoincareTest, SlideWithFullDataRoundTripsEveryRecord) {
    s.DrawType = DrawTypes::Map;
    s.Iterations = 25;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Separatrices(true);
    GraphSettings.DrawColor = clGreen;
    s.Division = 30;
    s.SubHarmonic = 2;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The first separatrix drawing cleared StartNewSeparatrix, so this one continues it and is
    // listed with the letter C instead of S.
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    std::vector<std::vector<unsigned char>> records;
    for (std::int32_t i = 0; i < Store().Count(); ++i)
        records.push_back(Record(i));

    const std::string file = TempFile("full.ini");
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("[Drawing]\r\nD1=16711680,0.01,P,25,0.5,0\r\nD2=32768,0.01,S,30,1,2,"),
              std::string::npos);
    EXPECT_NE(text.find("\r\nD3=32768,0.01,C,30,1,2\r\n"), std::string::npos);
    EXPECT_NE(text.find("[Data]"), std::string::npos);
    // How the separatrix goes on from here.
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Drawn after the slide was saved, so the file doesn't hold it. It is the yardstick for the
    // drawing that follows the loading.
    const std::vector<unsigned char> next = Record(3);

    DrawingSaver->Clear();
    s.Calls = 0;
    Separatrices(false);
    s.Division = 4;
    s.X[1] = 9;
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    // Calls counts evaluations of the right side; zero means the records came from the [Data] part
    // and not from integrating again.
    EXPECT_EQ(s.Calls, 0) << "nothing was computed";
    ASSERT_EQ(Store().Count(), 3);
    for (std::int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(Record(i), records[static_cast<std::size_t>(i)]) << i;
    EXPECT_TRUE(mainItems[1].Checked());
    EXPECT_EQ(s.Division, 30);
    EXPECT_EQ(s.SubHarmonic, 2);
    EXPECT_FALSE(s.StartNewSeparatrix);
    // The loaded separatrix goes on exactly as it would have before.
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Equality of the bytes means that loading restored the hidden state of the separatrix as
    // well, not only the visible records.
    EXPECT_EQ(Record(3), next);

    // Damaged data (a separatrix record with D = 0) is refused as a whole: the drawings are computed
    // again from their lines.
    DrawingSaver->Clear();
    // A record made by hand: colour, step, the letter S, then a Division of 0, which no drawn
    // separatrix has.
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, clRed);
    WriteExtended(*DrawingSaver, 0.01L);
    WriteByte(*DrawingSaver, 'S');
    WriteInt32(*DrawingSaver, 0);
    WriteInt32(*DrawingSaver, 1);
    ASSERT_EQ(s.SaveSlide(TempFile("damaged.ini"), true), 1);
    DrawingSaver->Clear();
    std::string damaged = ReadText(TempFile("damaged.ini"));
    // The 11 characters replaced are the header with its line end, so the new drawing line stands
    // directly behind it. It describes a points drawing of 2 iterations, which is why the store
    // must end up with one record of 35 + 40 bytes.
    damaged.replace(damaged.find("[Drawing]\r\n"), 11, "[Drawing]\r\nD1=255,0.01,P,2,0.5,0\r\n");
    std::ofstream(file, std::ios::binary) << damaged;
    s.Calls = 0;
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_EQ(Store().StreamSize(0), 35 + 40);
    EXPECT_GT(s.Calls, 0);
}

// ---- The energy-section frame ----

// The oscillator's section x1 = 0 (crossing upwards) on its energy level, stepping with SectionStep.
class TSection : public TDiffEqSpecMapSystem {
public:
    TSection() {
        SetDimension(2);
        Name = "Section";
        SetPlaneAxes(*this, DrawTypes::Traject);
        SetPlaneAxes(*this, DrawTypes::Map);
        X[1] = 0;
        X[2] = 1;
        // The energy of the start above: (0 * 0 + 1 * 1) / 2 = 0.5.
        Energy = 0.5L;
    }
    void RightSide(const long double* x, long double, long double* dx) override {
        ++Calls;
        // A StopAfter of 0 switches this off. Otherwise the flag is raised in the middle of a
        // step, the way a user's stop arrives while a drawing is being computed.
        if (StopAfter > 0 && Calls == StopAfter)
            StopDrawingFlag = true;
        dx[0] = x[1];
        dx[1] = -x[0];
    }
    long double GetEnergy() override { return (X[1] * X[1] + X[2] * X[2]) / 2; }
    std::int16_t PoincareStep() override {
        TIntegrateMethod& method = BindMethod();
        FpGuard guard;
        // A copy, so that TimeStep itself stays as set whatever the steps do with h.
        long double h = TimeStep;
        do
            SectionStep(method, guard, h);
        while (!(StepStartX[1] < 0 && X[1] >= 0));
        // The loop tests after each step, because the start lies on the section already. From (0,
        // 1) the first coordinate runs as sin t: it rises from 0, which is no crossing from below,
        // turns negative after pi and comes back through 0 near 2 pi, where the loop ends.
        return 1;
    }
    // Writes only the head of a record, 4 + 10 + 1 = 15 bytes. The letter at its end is what undo
    // needs to tell a separatrix from other records.
    std::int16_t DrawPoincareMap(Canvas*, Canvas*) override {
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, GraphSettings.DrawColor);
        WriteExtended(*DrawingSaver, TimeStep);
        WriteByte(*DrawingSaver, SeparatrixMode() ? 'S' : 'P');
        return PoincareStep();
    }
    std::int16_t RedrawPoincare(Canvas*, Canvas*) override { return 1; }
    std::int16_t SetPoincareDefaults() override { return 1; }
    std::int16_t LoadPoincareSlide(const std::string&, Canvas*, Canvas*) override { return 1; }
    std::int16_t SavePoincareSlide(const std::string&, bool) override { return 1; }
    std::int16_t ReplayPoincareEPS(TEPSFile&) override { return 1; }
    TSectionLayout SectionLayout() const override { return {20, 20, {0, 10}, {0, 10}}; }
    void RestoreSectionState(const TSaver&, std::int32_t, std::size_t, bool) override {}
    void SetSectionStart(long double, long double) override {}
    void PlaceOnSection() override {}
    void SectionPlanePoint(long double& a, long double& b) override { a = X[1], b = X[2]; }
    std::vector<long double*> StartCells() override { return {&X[1], &X[2]}; }
    std::vector<long double*> EntryCells() override { return {&X[1], &X[2]}; }

    long Calls = 0;
    long StopAfter = 0;
};

TEST_F(OdeTest, EnergySectionStepsKeepTheStateBeforeEachStepAndStop) {
    TSection s;
    Install(s);
    s.DrawType = DrawTypes::Map;
    ASSERT_EQ(s.PoincareStep(), 1);
    // One turn of the circle: the crossing lies between the saved and the current state.
    EXPECT_LT(s.StepStartX[1], 0);
    EXPECT_GE(s.X[1], 0);
    // The step that crosses is not shortened, so T may pass 2 pi by up to one step.
    EXPECT_NEAR(s.T, 2 * std::acos(-1.0L), 0.011L);
    EXPECT_EQ(s.StepStartT, s.T - s.TimeStep);
    // The method loses h^6/72 of the energy per step.
    EXPECT_NEAR(s.GetEnergy(), s.Energy, 1e-11L);

    s.StopAfter = s.Calls + 100;
    EXPECT_THROW(s.PoincareStep(), EStopDrawing);
    // At most five more evaluations may follow the flag, so the stop is noticed about one step
    // later and not only at the next crossing, which takes hundreds of steps.
    EXPECT_LT(s.Calls - s.StopAfter, 6);

    // Undo of a separatrix record asks for a new separatrix; of another record it does not.
    mainItems[1].Click();
    s.Draw(&screen, &picture);
    mainItems[1].Click();
    s.Draw(&screen, &picture);
    s.StartNewSeparatrix = false;
    // The records go in reverse order: the one drawn last, with the mode switched off, carries P
    // and leaves the flag alone; the S record below it sets the flag.
    s.DeleteLastPoincare();
    EXPECT_FALSE(s.StartNewSeparatrix);
    s.DeleteLastPoincare();
    EXPECT_TRUE(s.StartNewSeparatrix);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // With nothing left to delete the call still reports success.
    EXPECT_EQ(s.DeleteLastPoincare(), 1);
}

} // namespace
} // namespace tv
