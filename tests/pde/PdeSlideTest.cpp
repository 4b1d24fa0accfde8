// Slides of the parabolic systems: the text they write, checked against text written by hand; round trips
// into fresh systems; the replay of the [Drawing] lines (intervals, gaps, bad lines, Esc); broken slides,
// which are refused whole or have their bad values passed over; and a failed save.
#include "PdeTestSupport.h"

#include "common/FileSizeLimit.h"
#include "common/TempFiles.h"
#include "core/DrawingReplay.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/Slide.h"
#include "pde/CIMA.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

#include <cstring>
#include <string>

namespace tv::testing {
namespace {

using tv::test::FileSizeLimit;
using tv::test::TTempFiles;

// du/dt = P1 at every node: after a run of length T every node has grown by P1 T, whatever the method,
// and with dyadic values the sums are exact.
template <class Base> struct TRateProbe final : Base {
    // The base class calls this once per node per right-hand side pass, so Evaluations counts
    // nodes times passes. A test can therefore place a stop at an exact node of an exact step.
    void NodeRightHandSide(const long double*, long double, long double* DX) override {
        ++Evaluations;
        // The comparison is for equality, so the flag is raised at one evaluation and stays down
        // once a test has lowered it. StopAt at 0 leaves the run alone. The step in which the flag
        // rises is still completed, as the expected times in the tests below show.
        if (StopAt > 0 && Evaluations == StopAt)
            StopDrawingFlag = true;
        // DX is filled from index 0, while Params counts from 1, so Params[1] is the first
        // parameter, P1.
        for (std::int32_t k = 0; k < this->Dimension; ++k)
            DX[k] = this->Params[1];
    }
    long Evaluations = 0;
    // Which evaluation raises the stop flag, counted from 1; 0 means no stop.
    long StopAt = 0;
};
using TProbe1D = TRateProbe<TParabolic1DSystem>;
using TProbe2D = TRateProbe<TParabolic2DSystem>;

// A one-variable system of three nodes in a spatial plot, block 1 storing nodes 2..3.
void Prepare(TProbe1D& s) {
    s.Name = "Probe 1D";
    s.SetDimension(1);
    // Together with the width of 2 this gives a node spacing of 2 / (3 - 1) = 1. The count tests
    // rely on the same rule when they change one of the two values.
    s.SetNodeCount(3);
    s.SetAreaWidth(2);
    s.NParam = 1;
    s.Params[1] = 0.5L;
    s.DrawRegime = 1;
    s.ColorAxes[0]->Name = "U";
    s.ColorAxes[0]->Min = -1;
    s.ColorAxes[0]->Max = 2;
    s.ColorAxes[0]->Mark = 0.5L;
    s.CurAxis[1] = s.IndexAxes[1].get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    // The first index is the block and the second the grid axis. Block 2 is left at 0..0, which
    // means it stores nothing. These four numbers come back both as the IndexInterval keys and as
    // the last four fields of a [Drawing] line: 2,3,0,0.
    s.IndexIntervalMin[1][1] = 2;
    s.IndexIntervalMax[1][1] = 3;
    s.IndexIntervalMin[2][1] = 0;
    s.IndexIntervalMax[2][1] = 0;
    s.TimeInterval = 0.5L;
    s.TimeStep = 0.25L;
    s.IntegrFault = 0.001L;
    s.StepsBeforePaint = 5;
    s.PeriodicalBoundCond = true;
    s.Method = PDE1DRungeKutta1;
    // These values have no exact binary form, so the expected text also pins how numbers are
    // shortened: 0.1 and 0.2 come out without trailing digits, and the small one as -3E-5.
    s.CurrentGrids.At(1, 1) = 0.1L;
    s.CurrentGrids.At(1, 2) = 0.2L;
    s.CurrentGrids.At(1, 3) = -3e-5L;
    s.Time = 0;
}

// A one-variable colour plane of 2 x 2 nodes.
void Prepare(TProbe2D& s) {
    s.Name = "Probe 2D";
    s.SetDimension(1);
    s.SetNodeCount(2);
    s.SetAreaWidth(1);
    s.NParam = 1;
    s.Params[1] = 1.5L;
    s.DrawRegime = 0;
    TColorAxis& u = *s.ColorAxes[0];
    u.Name = "U";
    u.Min = 0;
    u.Max = 1;
    // The arguments are the colour at Min, the colour at Max and the number of hues; a slide
    // writes them as MinColor1, MaxColor1 and Hues1.
    u.SetColorRange(0, 16777215, 3);
    s.CurAxis[1] = s.IndexAxes[1].get();
    s.CurAxis[2] = s.IndexAxes[2].get();
    s.IndexAxes[1]->Mark = 0;
    s.IndexAxes[2]->Mark = 0;
    for (int b = 1; b <= 2; ++b)
        for (int a = 1; a <= 2; ++a) {
            s.IndexIntervalMin[b][a] = b == 1 ? 1 : 0;
            s.IndexIntervalMax[b][a] = b == 1 ? 2 : 0;
        }
    // IntegrFault and StepsBeforePaint are not set here. The 0.001 and 5 in the expected 2D text
    // are therefore the values a new system starts with.
    s.TimeInterval = 1;
    s.TimeStep = 0.125L;
    s.Method = PDE2DMerson;
    s.PeriodicalBoundCond = false;
    // Four different values show up a swap of row and column. The slide writes the last index
    // fastest: n_1_1_1, n_1_1_2, n_1_2_1, n_1_2_2.
    s.CurrentGrids.At(1, 1, 1) = 1;
    s.CurrentGrids.At(1, 1, 2) = 2;
    s.CurrentGrids.At(1, 2, 1) = 3;
    s.CurrentGrids.At(1, 2, 2) = 4.5L;
    // A start time other than 0 makes the t line of [InitialDistr] distinguishable from a default.
    s.Time = 2.5L;
}

// Adds saving to text and loading from text to the shared fixture. The two helpers use different
// default file names, so loading an edited slide does not overwrite the one that was saved.
class PdeSlideTest : public PdeTest {
protected:
    std::string Save(TParabolicSystem& s, const std::string& name = "slide.ini") {
        const std::string path = files.Path(name);
        // This is an EXPECT because the ASSERT macros return without a value and cannot be used in
        // a function that returns a string. After a failed save the file is still read, and the
        // caller's comparison fails as well.
        EXPECT_EQ(s.SaveSlide(path, false), 1) << SlideSaveError();
        return TTempFiles::ReadAll(path);
    }
    // The result is handed back unchecked because many tests expect a refusal, which is 0; 1 means
    // the slide was opened. A stop during the replay leaves through here as an EStopDrawing
    // exception.
    std::int16_t Load(TParabolicSystem& s, const std::string& text, const std::string& name = "in.ini") {
        const std::string path = files.Write(name, text);
        return s.LoadSlide(path, &screen, &picture);
    }
    // The colours are shared settings that these tests do not fix, so the expected text takes
    // whatever is in force at the moment of the call.
    std::string Colors() const {
        return "AxesColor=" + std::to_string(GraphSettings.AxesColor) +
               "\r\nBackColor=" + std::to_string(GraphSettings.BackColor) + "\r\n";
    }

    TTempFiles files;
};

TEST_F(PdeSlideTest, ASlideIsWrittenSectionBySectionAsTheFormatLaysItOut) {
    {
        SCOPED_TRACE("1D, one run of two steps");
        TProbe1D s;
        Prepare(s);
        // The draw colour in force during the run becomes the first field of its line, hence
        // D1=255.
        GraphSettings.DrawColor = 255;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        ASSERT_EQ(s.Time, 0.5L);
        // [InitialDistr] holds the state the run started from, not the grown one.
        const std::string expected =
            "\r\n[System]\r\nName=Probe 1D\r\nP1=0.5\r\n\r\n"
            "[Graph]\r\nDrawType=PDE\r\nDrawRegime=Spatial Plot\r\nWindowDim=2\r\n"
            "Axis1=i\r\nMin1=1\r\nMax1=3\r\nMark1=0\r\n"
            "Axis2=U\r\nMin2=-1\r\nMax2=2\r\nMark2=0.5\r\n" +
            Colors() +
            "IndexInterval1Min1=2\r\nIndexInterval1Max1=3\r\n"
            "IndexInterval2Min1=0\r\nIndexInterval2Max1=0\r\n\r\n"
            "[Count]\r\nMethod=R-K 1st order (Euler) for PDE\r\nTimeInterval=0.5\r\n"
            "TimeStep=0.25\r\nIntegrFault=0.001\r\nAreaWidth=2\r\nNodeCount=3\r\n"
            "StepsBeforePaint=5\r\nPeriodicalBoundCond=1\r\n\r\n"
            "[InitialDistr]\r\nt=0\r\nn_1_1=0.1\r\nn_1_2=0.2\r\nn_1_3=-3E-5\r\n\r\n"
            "[Drawing]\r\nD1=255,0.5,0.25,R-K 1st order (Euler) for PDE,0.001,0,2,3,0,0\r\n";
        // The fields of D1 count from 0: colour, interval covered, step, method, fault, start
        // time, then Min and Max of each storing block. Other tests pick the interval as Field(1)
        // and the method as Field(3).
        EXPECT_EQ(Save(s), expected);
        // The check mark for full data changes nothing: a run is always rebuilt from its line.
        const std::string path = files.Path("full.ini");
        ASSERT_EQ(s.SaveSlide(path, true), 1);
        EXPECT_EQ(TTempFiles::ReadAll(path), expected);
    }
    {
        SCOPED_TRACE("2D, nothing computed");
        // DrawingSaver is shared by the systems of a test, so the 1D record would otherwise turn
        // up in this slide. With no records the text ends after [InitialDistr], without a
        // [Drawing] heading.
        DrawingSaver->Clear();
        TProbe2D s;
        Prepare(s);
        const std::string expected =
            "\r\n[System]\r\nName=Probe 2D\r\nP1=1.5\r\n\r\n"
            "[Graph]\r\nDrawType=PDE\r\nDrawRegime=Color Plane\r\nWindowDim=2\r\n"
            "Axis1=i\r\nMin1=1\r\nMax1=2\r\nMark1=0\r\n"
            "Axis2=j\r\nMin2=1\r\nMax2=2\r\nMark2=0\r\n" +
            Colors() +
            "IndexInterval1Min1=1\r\nIndexInterval1Max1=2\r\n"
            "IndexInterval1Min2=1\r\nIndexInterval1Max2=2\r\n"
            "IndexInterval2Min1=0\r\nIndexInterval2Max1=0\r\n"
            "IndexInterval2Min2=0\r\nIndexInterval2Max2=0\r\n\r\n"
            "[ColorPlane]\r\nMin1=0\r\nMinColor1=0\r\nMax1=1\r\nMaxColor1=16777215\r\n"
            "Hues1=3\r\nCurrentVariable=U\r\n\r\n"
            "[Count]\r\nMethod=Merson for PDE\r\nTimeInterval=1\r\nTimeStep=0.125\r\n"
            "IntegrFault=0.001\r\nAreaWidth=1\r\nNodeCount=2\r\nStepsBeforePaint=5\r\n"
            "PeriodicalBoundCond=0\r\n\r\n"
            "[InitialDistr]\r\nt=2.5\r\nn_1_1_1=1\r\nn_1_1_2=2\r\nn_1_2_1=3\r\n"
            "n_1_2_2=4.5\r\n\r\n";
        EXPECT_EQ(Save(s), expected);
    }
}

// The interval a line carries is what the run covered, in whole steps.
TEST_F(PdeSlideTest, TheIntervalOfALineIsTheTimeCoveredInWholeSteps) {
    struct TCase {
        const char* What;
        long double Interval, Step;
        long StopAt; // right-hand side evaluations before Esc (one per inner node per step)
        const char* Field;
    };
    // Three nodes under periodic boundaries: three evaluations per Euler step.
    const TCase cases[] = {
        {"Esc after 40 steps of 0.01", 5, 0.01L, 40 * 3, "0.4"},
        {"interval 1 in steps of 0.3", 1, 0.3L, 0, "0.9"},
        {"no step at all", 0, 0.01L, 0, "0"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        DrawingSaver->Clear();
        // A new system for each case also starts its evaluation count at 0, which the stop
        // position depends on.
        TProbe1D s;
        Prepare(s);
        s.TimeInterval = c.Interval;
        s.TimeStep = c.Step;
        s.StopAt = c.StopAt;
        // A stopped run may leave Draw by an exception. It is swallowed here because the record of
        // the part that did run is what the test reads afterwards.
        try {
            s.Draw(&screen, &picture);
        } catch (const EStopDrawing&) {
        }
        // The flag outlives the system that raised it, so it is lowered before the next case
        // begins its run.
        StopDrawingFlag = false;
        const std::string line = s.DrawingLineOf(0);
        EXPECT_EQ(TSlideFields(line).Field(1), c.Field) << line;
    }
}

TEST_F(PdeSlideTest, ARecordWhoseMethodIsNotListedIsSavedWithTheFirstEntry) {
    TProbe1D s;
    Prepare(s);
    // A line names its method by text, and this one has no text in the list. The name written is
    // that of the first entry, so the saved line says Merson although another method made the run.
    s.Method = PDE1DEulerM; // made, but not offered in the list
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(TSlideFields(s.DrawingLineOf(0)).Field(3), "Merson for PDE");
}

// Saved, then opened in a fresh system on fresh canvases: the same picture, the same grid, and the same
// file again.
TEST_F(PdeSlideTest, RoundTripsRebuildThePictureTheGridAndTheFile) {
    // Both sides must be drawn at the same size, since whole images are compared at the end.
    const auto fresh = [](ImageCanvas& c) { c.Resize(640, 480); };
    {
        SCOPED_TRACE("Lengyel-Epstein, colour plane");
        TDiffusionCimaSystem s;
        s.Name = "Lengyel-Epstein";
        s.SetNodeCount(16);
        // Dyadic start values have exact 19-digit forms.
        Fill(s, 1, [](int i, int j) { return 2 + ((i * 7 + j * 3) % 16) / 64.0L; });
        Fill(s, 2, [](int i, int j) { return 6.5L + ((i + j * 5) % 8) / 32.0L; });
        // The scale is taken from the filled grid and the axes are drawn before the first run. The
        // loaded copy makes neither call itself, so the equal pictures at the end show that
        // LoadSlide does this work from the slide.
        s.SetScale();
        s.DrawAxes(true, &screen, &picture);
        s.TimeInterval = 0.03L;
        s.TimeStep = 0.003L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        // A second run with another interval gives a second record, so the replay must take
        // interval and start from each line and not from [Count] alone.
        s.TimeInterval = 0.012L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        const TGridList grid = s.CurrentGrids;
        const std::string text = Save(s, "le.ini");

        // The shared records are emptied first, so the count of 2 checked below can come only from
        // the lines of the slide.
        DrawingSaver->Clear();
        ImageCanvas screen2, picture2;
        fresh(screen2);
        fresh(picture2);
        TDiffusionCimaSystem t;
        // The name has to be set before loading, because a slide whose Name differs from the
        // system's is refused.
        t.Name = "Lengyel-Epstein";
        ASSERT_EQ(t.LoadSlide(files.Path("le.ini"), &screen2, &picture2), 1);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(t.NodeCount, 16);
        EXPECT_EQ(DrawingSaver->Count(), 2);
        // Times and nodes are compared as text of 19 significant digits, not bit for bit.
        EXPECT_EQ(FormatG(t.Time, 19), FormatG(s.Time, 19));
        ASSERT_EQ(t.CurrentGrids.Length(), grid.Length());
        for (std::size_t v = 0; v < grid.Length(); ++v)
            ASSERT_EQ(FormatG(t.CurrentGrids.Data()[v], 19), FormatG(grid.Data()[v], 19)) << v;
        EXPECT_EQ(picture2.Image(), picture.Image());
        // Saving again must give the same text. This holds only if the replay restores the start
        // distribution and the records as well as the final grid.
        EXPECT_EQ(Save(t, "le2.ini"), text);
    }
    {
        SCOPED_TRACE("1D spatial plot");
        DrawingSaver->Clear();
        ImageCanvas screen1, picture1;
        fresh(screen1);
        fresh(picture1);
        TProbe1D s;
        Prepare(s);
        s.SetNodeCount(9);
        // Prepare left block 1 at nodes 2..3; the block is stretched to the new last node, so it
        // stores 2..9.
        s.IndexIntervalMax[1][1] = 9;
        Fill(s, 1, [](int i) { return i / 16.0L; });
        s.SetScale();
        s.DrawAxes(true, &screen1, &picture1);
        ASSERT_EQ(s.Draw(&screen1, &picture1), 1);
        const TGridList grid = s.CurrentGrids;
        const std::string text = Save(s, "p1.ini");

        DrawingSaver->Clear();
        ImageCanvas screen2, picture2;
        fresh(screen2);
        fresh(picture2);
        TProbe1D t;
        // This system still has three nodes, so the nine nodes and the axis maximum of 9 checked
        // below must come from the slide.
        Prepare(t);
        ASSERT_EQ(t.LoadSlide(files.Path("p1.ini"), &screen2, &picture2), 1);
        EXPECT_EQ(t.NodeCount, 9);
        EXPECT_EQ(t.IndexAxes[1]->Max, 9);
        // Exact comparison works here: the start values are sixteenths and the run adds 0.5 x 0.5
        // = 0.25, so node 1 goes from 0.0625 to 0.3125 without rounding.
        for (std::int32_t i = 1; i <= 9; ++i)
            EXPECT_EQ(t.CurrentGrids.At(1, i), grid.At(1, i)) << i;
        EXPECT_EQ(picture2.Image(), picture1.Image());
        EXPECT_EQ(Save(t, "p2.ini"), text);
    }
}

// A user's system carries its definition in [System]; its formula runs again when the slide is opened.
TEST_F(PdeSlideTest, AUserSystemSlideCarriesItsDefinitionAndReplaysItsFormula) {
    // Builds the same user system twice, once to save and once to load. The second must already
    // have the matching name and formula, since it is the receiver of the slide and not created by
    // it.
    const auto make = [] {
        auto s = CreateUserSystem<TParabolic2DSystem>();
        s->Name = "Decay";
        s->Category = "User";
        s->SetDimension(1);
        s->NParam = 1;
        s->Params[1] = 0.5L;
        // Text is the equation as the user reads it, while the line below is the formula that
        // runs. The slide stores only the right-hand side of the former: Text1=-p1*u1.
        s->Text = {"u1' = -p1*u1"};
        s->SetFormulaText("v1=-p1*u1", s->FormulaCapacity);
        s->SetNodeCount(4);
        s->PeriodicalBoundCond = true;
        s->TimeInterval = 0.5L;
        s->TimeStep = 0.25L;
        return s;
    };
    // The difference functions act on the system of the main window.
    struct TForget {
        ~TForget() { CurrentSystem = nullptr; }
    } forget;
    auto s = make();
    CurrentSystem = s.get();
    for (std::int32_t i = 1; i <= 4; ++i)
        for (std::int32_t j = 1; j <= 4; ++j)
            s->CurrentGrids.At(1, i, j) = i + j;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    const std::string text = Save(*s, "user.ini");
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The sections after [System] are not compared.
    EXPECT_EQ(text.rfind("\r\n[System]\r\nName=Decay\r\nType=Diffusion 2D\r\nCategory=User\r\nDimension=1\r\n"
                         "Text1=-p1*u1\r\nNParam=1\r\nP1=0.5\r\n\r\n",
                         0),
              0u)
        << text;

    DrawingSaver->Clear();
    auto t = make();
    // The pointer must move to the new system before loading, because the replay evaluates the
    // formula, and with it the difference functions, during LoadSlide.
    CurrentSystem = t.get();
    ASSERT_EQ(t->LoadSlide(files.Path("user.ini"), &screen, &picture), 1);
    EXPECT_TRUE(ui.Messages.empty());
    // Two Euler steps of du/dt = -u/2 with h = 1/4: u = (i + j) (7/8)^2.
    for (std::int32_t i = 1; i <= 4; ++i)
        for (std::int32_t j = 1; j <= 4; ++j)
            EXPECT_EQ(t->CurrentGrids.At(1, i, j), (i + j) * 0.765625L) << i << "," << j;
}

// The [Drawing] part of a 1D slide of three nodes, growing at 0.5 per unit of time from 0.1, 0.2, -3E-5.
std::string SlideWithLines(const std::string& lines) {
    // The start values written here are 0.125, 0.25 and -1. Being dyadic, they take the growth of
    // 0.5 per unit of time without rounding, so the tests can compare with plain equality. The
    // block, colour, width and fault keys are left out, and the slide is still accepted.
    return "\r\n[System]\r\nName=Probe 1D\r\nP1=0.5\r\n\r\n"
           "[Graph]\r\nDrawType=PDE\r\nDrawRegime=Spatial Plot\r\nWindowDim=2\r\n"
           "Axis1=i\r\nMin1=1\r\nMax1=3\r\nMark1=0\r\nAxis2=U\r\nMin2=-1\r\nMax2=2\r\nMark2=0.5\r\n\r\n"
           "[Count]\r\nMethod=R-K 1st order (Euler) for PDE\r\nTimeInterval=0.5\r\nTimeStep=0.25\r\n"
           "NodeCount=3\r\nPeriodicalBoundCond=1\r\n\r\n"
           "[InitialDistr]\r\nt=0\r\nn_1_1=0.125\r\nn_1_2=0.25\r\nn_1_3=-1\r\n\r\n"
           "[Drawing]\r\n" +
           lines;
}

TEST_F(PdeSlideTest, TheLinesRunInOrderUpToTheFirstGapAndABadLineIsPassedOver) {
    // The middle of a line, from the method to the fault, with a comma at either end. What stands
    // before it is colour, interval and step; what follows is the start time and the four block
    // bounds.
    const std::string rk1 = ",R-K 1st order (Euler) for PDE,0.001,";
    struct TCase {
        const char* What;
        std::string Lines;
        std::int32_t Records;
        long double Grown; // total time integrated at P1 = 0.5
        long double Time;
        TColor Color;
    };
    // In the first case D1 covers 0.5 and D2 covers 0.25 from its own start time 7. The clock thus
    // ends at 7.25 while the grid has grown for 0.75, and D4 is not reached because D3 is absent.
    // In the second case D1 and D3 add 0.5 + 1 = 1.5 of growth, and the clock reads 3 + 1 = 4. In
    // the third, bound 4 exceeds the three nodes, so D3 alone runs.
    const TCase cases[] = {
        {"D1, D2 and D4: two lines",
         "D1=1,0.5,0.25" + rk1 + "0,0,0,0,0\r\nD2=2,0.25,0.25" + rk1 + "7,0,0,0,0\r\nD4=4,1,0.25" + rk1 +
             "0,0,0,0,0\r\n",
         2, 0.75L, 7.25L, 2},
        {"a bad step in D2: D1 and D3 run, D3 from D1's grid",
         "D1=1,0.5,0.25" + rk1 + "0,0,0,0,0\r\nD2=2,0.5,x" + rk1 + "0,0,0,0,0\r\nD3=3,1,0.25" + rk1 +
             "3,2,3,0,0\r\n",
         2, 1.5L, 4, 3},
        {"a zero step and a bound beyond the grid are passed over like bad numbers",
         "D1=1,0.5,0" + rk1 + "0,0,0,0,0\r\nD2=2,0.5,0.25" + rk1 + "0,2,4,0,0\r\nD3=3,0.25,0.25" + rk1 +
             "1,0,0,0,0\r\n",
         1, 0.25L, 1.25L, 3},
        {"the last line faulty: its colour and interval stay",
         "D1=5,0.5,0.25" + rk1 + "0,0,0,0,0\r\nD2=6,2,z,,\r\n", 1, 0.5L, 0.5L, 6},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        DrawingSaver->Clear();
        TProbe1D s;
        Prepare(s);
        ASSERT_EQ(Load(s, SlideWithLines(c.Lines)), 1);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(DrawingSaver->Count(), c.Records);
        EXPECT_EQ(s.Time, c.Time);
        // The colour is taken over before the rest of a line is judged. In the last case D2 makes
        // no record, yet its colour 6 is the one left in force.
        EXPECT_EQ(GraphSettings.DrawColor, c.Color);
        // In the first case this is 0.125 + 0.5 x 0.75 = 0.5. The grid carries over from line to
        // line even where the start time jumps.
        EXPECT_EQ(s.CurrentGrids.At(1, 1), 0.125L + 0.5L * c.Grown);
        EXPECT_EQ(s.CurrentGrids.At(1, 3), -1 + 0.5L * c.Grown);
    }
}

TEST_F(PdeSlideTest, AMethodIsFoundRegardlessOfCaseInALineButExactlyInCount) {
    TProbe1D s;
    Prepare(s);
    std::string text = SlideWithLines("");
    // 29 is the length of the method name being replaced. Its first occurrence is the one in
    // [Count], as no lines were added.
    text.replace(text.find("R-K 1st order (Euler) for PDE"), 29, "merson for pde");
    ASSERT_EQ(Load(s, text), 1);
    // The lower-case name does not match in [Count], so the method set by Prepare stays.
    EXPECT_EQ(s.Method, PDE1DRungeKutta1);

    ASSERT_EQ(Load(s, SlideWithLines("D1=1,0.5,0.25,merson for pde,0.001,0,0,0,0,0\r\n")), 1);
    // [Count] in this slide names the Euler method. Replaying the line leaves the line's own
    // method in the system, and the record is written back in the spelling of the list.
    EXPECT_EQ(s.Method, PDE1DMerson);
    EXPECT_EQ(TSlideFields(s.DrawingLineOf(0)).Field(3), "Merson for PDE");
}

TEST_F(PdeSlideTest, EscInLineThreeOfFiveKeepsTheLinesBeforeAndPartOfTheThird) {
    std::string lines;
    // Line d covers one unit of time from d - 1, so the five lines join up into a run from 0 to 5.
    for (int d = 1; d <= 5; ++d)
        lines += "D" + std::to_string(d) + "=" + std::to_string(d) +
                 ",1,0.25,R-K 1st order (Euler) for PDE,0.001," + std::to_string(d - 1) + ",1,3,0,0\r\n";
    TProbe1D s;
    Prepare(s);
    // Four steps of three nodes per line: Esc during the second step of line 3.
    s.StopAt = 2 * 12 + 5;
    // The stop passes out of LoadSlide as an exception, and what had been computed until then
    // stays in the system and in the records.
    EXPECT_THROW(Load(s, SlideWithLines(lines)), EStopDrawing);
    StopDrawingFlag = false;
    EXPECT_EQ(DrawingSaver->Count(), 3);
    EXPECT_EQ(s.Time, 2.5L);
    EXPECT_EQ(s.CurrentGrids.At(1, 2), 0.25L + 0.5L * 2.5L);
    EXPECT_EQ(TSlideFields(s.DrawingLineOf(2)).Field(1), "0.5");
}

// Faults in [System] and [Graph] refuse the slide and change nothing; bad values of the optional keys
// and of [Count] are passed over.
TEST_F(PdeSlideTest, BrokenSlidesAreRefusedWholeOrTheirBadValuesPassedOver) {
    TProbe2D model;
    Prepare(model);
    // Without a node count the plotted index ranges are judged against the grid in force.
    std::string good = Save(model, "good.ini");
    // 13 is the length of the line with its CR and LF.
    good.erase(good.find("NodeCount=2\r\n"), 13);
    struct TCase {
        const char* What;
        std::string From, To; // a line of the good slide and what replaces it
        bool Accepted;
    };
    const TCase cases[] = {
        {"another name", "Name=Probe 2D", "Name=probe 2d", false},
        {"a parameter that is no number", "P1=1.5", "P1=1,5", false},
        {"another draw type", "DrawType=PDE", "DrawType=Traject", false},
        {"an unknown regime", "DrawRegime=Color Plane", "DrawRegime=Colour Plane", false},
        {"colour plane in 3D", "WindowDim=2", "WindowDim=3", false},
        {"window dimension 4", "WindowDim=2", "WindowDim=4", false},
        {"an unknown axis", "Axis1=i", "Axis1=U2", false},
        {"t in a colour plane", "Axis1=i", "Axis1=t", false},
        {"Max equal to Min", "Max1=2", "Max1=1", false},
        {"an index range beyond the grid", "Max1=2", "Max1=3", false},
        {"an index range below the grid", "Min1=1", "Min1=0", false},
        {"one axis twice", "Axis2=j", "Axis2=i", false},
        {"a block beyond the grid", "IndexInterval1Max1=2", "IndexInterval1Max1=3", true},
        {"Hues 2", "Hues1=3", "Hues1=2", true},
        {"Hues 300", "Hues1=3", "Hues1=300", true},
        {"a zero step", "TimeStep=0.125", "TimeStep=0", true},
        {"node count 1", "AreaWidth=1", "AreaWidth=1\r\nNodeCount=1", true},
        {"node count beyond memory", "AreaWidth=1", "AreaWidth=1\r\nNodeCount=2000000000", true},
        {"a width of 0", "AreaWidth=1", "AreaWidth=0", true},
        {"a node line beyond the grid", "n_1_2_1=3", "n_1_3_1=3", true},
        {"a drawing line with no numbers", "n_1_2_2=4.5\r\n\r\n",
         "n_1_2_2=4.5\r\n\r\n[Drawing]\r\nD1=a,b\r\n", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        std::string text = good;
        // The first match is replaced. Min1= and Max1= also occur in the IndexInterval keys and in
        // [ColorPlane], but the axis lines of [Graph] come earlier in the text, so the plain
        // patterns hit those.
        const std::size_t at = text.find(c.From);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.From.size(), c.To);
        DrawingSaver->Clear();
        ui.Messages.clear();
        TProbe2D s;
        Prepare(s);
        // These three values are made to differ from the slide's 1.5, 0.125 and 3. A refused slide
        // must leave them as they are, and an accepted one must replace them, except where the
        // case spoils that very key.
        s.Params[1] = 9;
        s.TimeStep = 0.5L;
        s.ColorAxes[0]->SetColorRange(0, 255, 7);
        ASSERT_EQ(Load(s, text), c.Accepted ? 1 : 0);
        if (!c.Accepted) {
            // The whole list is compared, so a refusal must give exactly one message.
            EXPECT_EQ(ui.Messages, std::vector<std::string>{SInvalidSlideFile});
            EXPECT_EQ(s.Params[1], 9);
            EXPECT_EQ(s.TimeStep, 0.5L);
            EXPECT_EQ(s.ColorAxes[0]->Hues, 7);
            EXPECT_EQ(s.IndexAxes[1]->Max, 2);
            EXPECT_EQ(s.Time, 2.5L);
            continue;
        }
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(s.Params[1], 1.5L);
        EXPECT_EQ(s.NodeCount, 2);
        EXPECT_EQ(s.AreaWidth, 1);
        EXPECT_EQ(s.IndexIntervalMax[1][1], 2);
        // A faulty hue count keeps the 7 set above; in the other accepted cases the slide's 3
        // arrives. The step on the next line follows the same pattern.
        EXPECT_EQ(s.ColorAxes[0]->Hues, c.To.rfind("Hues", 0) == 0 ? 7 : 3);
        EXPECT_EQ(s.TimeStep, c.To == "TimeStep=0" ? 0.5L : 0.125L);
        EXPECT_EQ(s.CurrentGrids.At(1, 1, 2), 2);
        // The drawing line with letters in place of numbers leaves no record either.
        EXPECT_EQ(DrawingSaver->Count(), 0);
    }
}

TEST_F(PdeSlideTest, GraphValuesFollowTheirRules) {
    // A node count in the slide gives the plotted index axes the whole new grid, whatever [Graph] said.
    TProbe2D model;
    Prepare(model);
    std::string text = Save(model);
    text.replace(text.find("NodeCount=2"), 11, "NodeCount=30");
    // The range 5..20 would fit the new grid of 30 nodes, yet the axis ends up at 1..30. The node
    // count overrides a valid range as well.
    text.replace(text.find("Min1=1"), 6, "Min1=5");
    text.replace(text.find("Max1=2"), 6, "Max1=20");
    TProbe2D s;
    Prepare(s);
    ASSERT_EQ(Load(s, text), 1);
    EXPECT_EQ(s.NodeCount, 30);
    EXPECT_EQ(s.IndexAxes[1]->Min, 1);
    EXPECT_EQ(s.IndexAxes[1]->Max, 30);
    EXPECT_EQ(s.CurrentGrids.Nodes(), 30);
    // The width is 1, and 30 nodes have 29 gaps between them.
    EXPECT_EQ(s.NodeSpacing, 1.0L / 29);

    // Spatial plot of i over t: j is held fixed; pairs are kept in order; a fixed axis that is plotted
    // refuses the slide.
    struct TCase {
        const char* What;
        std::string Axes;
        std::int16_t Result;
        std::int32_t Index, Value;
    };
    // With i and t plotted, j is the one grid axis left to be held fixed, so an accepted slide
    // must name index 2. A missing or impossible index reads as 1, which is the plotted i, and the
    // slide is refused. An impossible value is milder: 9 on a grid of 2 reads as node 1.
    const std::string axes = "Axis1=i\r\nMin1=1\r\nMax1=2\r\nMark1=0\r\nAxis2=t\r\nMin2=0\r\nMax2=10\r\n";
    const TCase cases[] = {
        {"j at node 2", axes + "FixedIndex1=2\r\nFixedIndexValue1=2\r\n", 1, 2, 2},
        {"the plotted i held fixed", axes + "FixedIndex1=1\r\nFixedIndexValue1=2\r\n", 0, 0, 0},
        {"no pair: the index read as 1 is the plotted i", axes, 0, 0, 0},
        {"index 3 reads as 1, which is plotted", axes + "FixedIndex1=3\r\n", 0, 0, 0},
        {"a value beyond the grid reads as 1", axes + "FixedIndex1=2\r\nFixedIndexValue1=9\r\n", 1, 2, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // These two sections are enough for a slide to be opened; counts and distribution may be
        // absent.
        const std::string slide = "\r\n[System]\r\nName=Probe 2D\r\nP1=1\r\n\r\n[Graph]\r\nDrawType=PDE\r\n"
                                  "DrawRegime=Spatial Plot\r\nWindowDim=2\r\n" +
                                  c.Axes + "\r\n";
        TProbe2D p;
        Prepare(p);
        ui.Messages.clear();
        ASSERT_EQ(Load(p, slide), c.Result);
        if (c.Result == 1) {
            EXPECT_EQ(p.FixedIndexCount, 1);
            EXPECT_EQ(p.FixedIndex[1], c.Index);
            EXPECT_EQ(p.FixedIndexValue[1], c.Value);
            EXPECT_EQ(p.CurAxis[2], p.TimeAxis.get());
            // Role gives the place of an axis in the plot: 2 for the second axis, and 0 for one
            // that is not plotted.
            EXPECT_EQ(p.TimeAxis->Role, 2);
            EXPECT_EQ(p.IndexAxes[2]->Role, 0);
        } else {
            // A refused slide leaves the colour plane of i and j that Prepare set up.
            EXPECT_EQ(p.CurAxis[2], p.IndexAxes[2].get());
            EXPECT_EQ(p.DrawRegime, 0);
        }
    }
}

TEST_F(PdeSlideTest, CountValuesAreTakenAsTheyReadOrPassedOver) {
    // [Count] comes last, so the line of each case can be appended and falls into that section.
    const std::string head = "\r\n[System]\r\nName=Probe 1D\r\nP1=0.5\r\n\r\n[Graph]\r\nDrawType=PDE\r\n"
                             "DrawRegime=Spatial Plot\r\nWindowDim=2\r\nAxis1=i\r\nMin1=1\r\nMax1=3\r\n"
                             "Axis2=U\r\nMin2=-1\r\nMax2=2\r\n\r\n[Count]\r\n";
    struct TCase {
        std::string Line;
        // Checks the system after loading. Where a value is passed over, the check names what
        // Prepare had set, such as 5 for StepsBeforePaint.
        std::function<bool(const TProbe1D&)> Holds;
    };
    // Negative steps and intervals are taken as they read, unlike a zero step, and a fraction is
    // no whole number, so 7.5 is passed over. The spacing follows a change of either value: 4 / (3
    // - 1) = 2 and 2 / (5 - 1) = 0.5.
    const TCase cases[] = {
        {"PeriodicalBoundCond=yes", [](const TProbe1D& s) { return !s.PeriodicalBoundCond; }},
        {"PeriodicalBoundCond=2", [](const TProbe1D& s) { return s.PeriodicalBoundCond; }},
        {"Method=Merson for PDE", [](const TProbe1D& s) { return s.Method == PDE1DMerson; }},
        {"Method=merson for pde", [](const TProbe1D& s) { return s.Method == PDE1DRungeKutta1; }},
        {"TimeStep=-0.5", [](const TProbe1D& s) { return s.TimeStep == -0.5L; }},
        {"TimeInterval=-3", [](const TProbe1D& s) { return s.TimeInterval == -3; }},
        {"StepsBeforePaint=7", [](const TProbe1D& s) { return s.StepsBeforePaint == 7; }},
        {"StepsBeforePaint=7.5", [](const TProbe1D& s) { return s.StepsBeforePaint == 5; }},
        {"AreaWidth=4", [](const TProbe1D& s) { return s.AreaWidth == 4 && s.NodeSpacing == 2; }},
        {"NodeCount=5", [](const TProbe1D& s) { return s.NodeCount == 5 && s.NodeSpacing == 0.5L; }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Line);
        TProbe1D s;
        Prepare(s);
        // The flag starts false for the value yes and true for the rest. In both boundary cases
        // the load must therefore leave the flag as it was.
        s.PeriodicalBoundCond = c.Line != "PeriodicalBoundCond=yes";
        ASSERT_EQ(Load(s, head + c.Line + "\r\n"), 1);
        EXPECT_TRUE(c.Holds(s));
    }
}

TEST_F(PdeSlideTest, TwoFixedIndexesAreKeptInOrder) {
    // A plot of U over t uses neither grid axis, so both must be held fixed. The pairs stand in
    // the slide with index 2 first.
    const std::string slide = "\r\n[System]\r\nName=Probe 2D\r\nP1=1\r\n\r\n[Graph]\r\nDrawType=PDE\r\n"
                              "DrawRegime=Time Plot\r\nWindowDim=2\r\nAxis1=t\r\nMin1=0\r\nMax1=5\r\n"
                              "Axis2=U\r\nMin2=0\r\nMax2=1\r\nFixedIndex1=2\r\nFixedIndexValue1=2\r\n"
                              "FixedIndex2=1\r\nFixedIndexValue2=1\r\n\r\n";
    TProbe2D s;
    Prepare(s);
    ASSERT_EQ(Load(s, slide), 1);
    EXPECT_EQ(s.FixedIndexCount, 2);
    // The pairs come back sorted by index, each value moving with its index. The extra parentheses
    // keep the macro from splitting the arrays at their commas.
    EXPECT_EQ((std::array{s.FixedIndex[1], s.FixedIndexValue[1], s.FixedIndex[2], s.FixedIndexValue[2]}),
              (std::array{1, 1, 2, 2}));
    EXPECT_EQ(s.IndexAxes[1]->Role, 0);
    EXPECT_EQ(s.IndexAxes[2]->Role, 0);
    EXPECT_EQ(s.TimeAxis->Role, 1);
    EXPECT_EQ(s.ColorAxes[0]->Role, 2);
}

TEST_F(PdeSlideTest, DistributionsAreReadUpToTheFirstLineThatDoesNotFit) {
    TProbe2D s;
    Prepare(s);
    const std::string head = "\r\n[System]\r\nName=Probe 2D\r\nP1=1\r\n\r\n[Graph]\r\nDrawType=PDE\r\n"
                             "DrawRegime=Color Plane\r\nWindowDim=2\r\nAxis1=i\r\nMin1=1\r\nMax1=2\r\n"
                             "Axis2=j\r\nMin2=1\r\nMax2=2\r\n\r\n";
    struct TCase {
        const char* What;
        std::string Sections;
        long double Time;
        std::array<long double, 4> Grid; // (1,1) (1,2) (2,1) (2,2)
    };
    // Prepare fills the grid with 1, 2, 3, 4.5, so a node that was not read shows its old value.
    // In the first two cases 7 is kept and reading stops at the bad line, so the 9 after it is not
    // taken. Without a distribution the time becomes 0. NodeCount=2 clears the grid although the
    // count does not change. In the last case nodes missing between good lines do not stop the
    // reading.
    const TCase cases[] = {
        {"a column that is no number",
         "[InitialDistr]\r\nt=2.5\r\nn_1_1_1=7\r\nn_1_1_x=8\r\nn_1_2_1=9\r\n",
         2.5L,
         {7, 2, 3, 4.5L}},
        {"variable 2 of one",
         "[InitialDistr]\r\nt=1\r\nn_1_1_1=7\r\nn_2_1_2=8\r\nn_1_2_1=9\r\n",
         1,
         {7, 2, 3, 4.5L}},
        {"neither section", "[Other]\r\nt=5\r\n", 0, {1, 2, 3, 4.5L}},
        {"neither section, a node count zeroes the grid", "[Count]\r\nNodeCount=2\r\n", 0, {0, 0, 0, 0}},
        {"[CurrentDistr] when [InitialDistr] has no first node",
         "[InitialDistr]\r\nt=3\r\nn_1_2_2=5\r\n\r\n[CurrentDistr]\r\nt=4\r\nn_1_1_1=6\r\nn_1_2_2=-6\r\n",
         4,
         {6, 2, 3, -6}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        TProbe2D p;
        Prepare(p);
        ASSERT_EQ(Load(p, head + c.Sections), 1);
        EXPECT_EQ(p.Time, c.Time);
        EXPECT_EQ(p.CurrentGrids.At(1, 1, 1), c.Grid[0]);
        EXPECT_EQ(p.CurrentGrids.At(1, 1, 2), c.Grid[1]);
        EXPECT_EQ(p.CurrentGrids.At(1, 2, 1), c.Grid[2]);
        EXPECT_EQ(p.CurrentGrids.At(1, 2, 2), c.Grid[3]);
    }
}

TEST_F(PdeSlideTest, AFailedSaveKeepsTheOldFileWhole) {
    TProbe2D s;
    Prepare(s);
    const std::string path = files.Write("old.ini", "an older slide");
    {
        // The slide is longer than 100 bytes, so writing it fails partway. The enclosing block
        // lifts the limit again before the old file is read back.
        FileSizeLimit limit(100);
        EXPECT_EQ(s.SaveSlide(path, false), 0);
    }
    // The reason remains available after the failed call, in the system's own words for a file
    // that is too large.
    EXPECT_EQ(SlideSaveError(), std::strerror(EFBIG));
    EXPECT_EQ(TTempFiles::ReadAll(path), "an older slide");
    // An empty path counts as a failed save as well.
    EXPECT_EQ(s.SaveSlide("", false), 0);
}

} // namespace
} // namespace tv::testing
