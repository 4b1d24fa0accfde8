// The run loop of the parabolic systems: how an interval is cut into steps, the record of a run and its
// size, the memory warning, the pictures per regime, faults, precision errors, Esc and Undo.
#include "PdeTestSupport.h"

#include "platform/Errors.h"
#include "platform/Extended.h"

#include <cstring>
#include <string>

namespace tv::testing {
namespace {

// A two-dimensional system with a scriptable right-hand side (0 by default) that counts its pictures.
struct TProbe2D final : TParabolic2DSystem {
    // Leaves Rhs empty, so a probe's grids stay constant unless a test scripts a derivative.
    TProbe2D(std::int32_t dim, std::int32_t n) {
        SetDimension(dim);
        SetNodeCount(n);
    }
    // Called for one node at a time, with X and DX indexed from 0 by variable. The count goes up
    // before Rhs runs, so a script that reads Evaluations sees its own call included.
    void NodeRightHandSide(const long double* X, long double T, long double* DX) override {
        ++Evaluations;
        if (Rhs)
            Rhs(X, T, DX);
        else
            for (std::int32_t k = 0; k < Dimension; ++k)
                DX[k] = 0;
    }
    // The three picture overrides log the step count into one list, so a test sees when a picture
    // was due whichever kind the regime selects. Only this one goes on to the real drawing; the
    // other two just report success with 1.
    std::int16_t DrawColorPlane(Canvas* c1, Canvas* c2) override {
        Pictures.push_back(Steps());
        return TParabolic2DSystem::DrawColorPlane(c1, c2);
    }
    std::int16_t DrawSpatialPlot(Canvas*, Canvas*) override {
        Pictures.push_back(Steps());
        return 1;
    }
    std::int16_t DrawTimePlotStep(Canvas*, Canvas*) override {
        Pictures.push_back(Steps());
        return 1;
    }
    // Steps completed so far, from the time (the probes use whole steps of 1/8).
    int Steps() const { return static_cast<int>(std::lround(std::fabs(Time) * 8)); }

    std::function<void(const long double*, long double, long double*)> Rhs;
    std::vector<int> Pictures;
    long Evaluations = 0;
};

// Reads the stored record straight from the store's bytes, so the tests check the layout itself
// and not a reader of it.
class RunLoopTest : public PdeTest {
protected:
    std::int64_t RecordSize(std::int32_t index = 0) { return Store().StreamSize(index); }
    // The times of the step entries of record 0.
    std::vector<long double> EntryTimes(const TParabolicSystem& s) {
        // An entry is a 10-byte time followed by 10 bytes per variable for each node of both
        // blocks. Two variables with blocks of 25 nodes give 10 + 10 * 2 * 50 = 1010 bytes.
        const std::int64_t entry = 10 + 10 * s.Dimension * (s.BlockNodes(1) + s.BlockNodes(2));
        // Entries begin after the header, the complete start grid and the block bounds, which are
        // 4-byte integers: eight of them in two dimensions, four in one.
        const std::int64_t start = PDERecordHeader + 10 * static_cast<std::int64_t>(s.CurrentGrids.Length()) +
                                   (s.Rank() == 2 ? 32 : 16);
        std::vector<long double> times;
        const unsigned char* p = Store().StreamMemory(0);
        // Only entries that fit completely are read. A run that ended early therefore yields just
        // the steps it stored.
        for (std::int64_t at = start; at + entry <= RecordSize(); at += entry)
            times.push_back(GetExtended(p + at));
        return times;
    }
};

TEST_F(RunLoopTest, IntervalsAreCutIntoWholeStepsAndOneShorterLastStep) {
    struct TCase {
        long double Interval, Step;
        std::int64_t Steps;
        long double Last;
    };
    // The sign of the step alone gives the direction and the interval counts by its size: -2 by
    // 0.5 runs forward to +2, while 1 by -0.3 runs back to -1 in three full steps and a last one
    // of -0.1.
    const TCase cases[] = {
        {1, 0.3L, 4, 0.1L},        {1, -0.3L, 4, -0.1L},
        {1, 0.25L, 4, 0.25L},      {1, 0.001L, 1000, 0.001L}, // 1 / 0.001 lies a few ulps above 1000
        {100, 0.02L, 5000, 0.02L},                            // summing the steps would give 5001
        {-2, 0.5L, 4, 0.5L},       {0.1L, 0.3L, 1, 0.1L},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.Interval)) + " by " +
                     std::to_string(static_cast<double>(c.Step)));
        TProbe2D s(1, 2);
        s.TimeInterval = c.Interval;
        s.TimeStep = c.Step;
        std::int64_t steps = 0;
        long double last = 0;
        // The count is asked for first and then compared with what a real run stores, so the
        // estimate and the loop cannot drift apart.
        s.CountSteps(steps, last);
        EXPECT_EQ(steps, c.Steps);
        EXPECT_NEAR(static_cast<double>(last), static_cast<double>(c.Last), 1e-15);
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        const std::vector<long double> times = EntryTimes(s);
        ASSERT_EQ(static_cast<std::int64_t>(times.size()), c.Steps);
        const long double end = (c.Step < 0 ? -1 : 1) * std::fabs(c.Interval);
        EXPECT_NEAR(static_cast<double>(times.back()), static_cast<double>(end), 1e-12);
        EXPECT_NEAR(static_cast<double>(s.Time), static_cast<double>(end), 1e-12);
        // EntryTimes reads record 0, so each case has to start with an empty store.
        Store().Clear();
    }
}

// The expected size adds up as 84 bytes of header, 2 * 30 * 30 * 10 = 18000 of start grid, 32 of
// bounds and 100 entries of 1010 bytes, together 119116.
TEST_F(RunLoopTest, RecordOfARunHasTheEstimatedSizeAndItsFields) {
    TProbe2D s(2, 30);
    s.TimeInterval = 1;
    s.TimeStep = 0.01L;
    s.IntegrFault = 0.5L;
    s.Time = 3;
    s.Method = PDE2DMerson;
    GraphSettings.DrawColor = 0x123456;
    EXPECT_EQ(s.BlockNodes(1), 25);
    EXPECT_EQ(s.BlockNodes(2), 25);
    EXPECT_EQ(s.MemoryEstimate(), 119116);
    Fill(s, 2, [](int i, int j) { return i * 100 + j; });
    s.StartNewSeparatrix = true; // the edges keep the values they have now
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(RecordSize(), 119116);
    const unsigned char* p = Store().StreamMemory(0);
    std::int32_t color = 0;
    std::memcpy(&color, p, 4);
    EXPECT_EQ(color, 0x123456);
    // Header layout: colour at 0 (4 bytes), interval at 4, step at 14, method name at 24 (40
    // characters, padded with spaces), permitted error at 64 and start time at 74. Each number
    // takes 10 bytes, so the grid begins at 84.
    EXPECT_EQ(GetExtended(p + 4), 1);
    EXPECT_EQ(GetExtended(p + 14), 0.01L);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(p + 24), 40),
              "Merson for PDE" + std::string(26, ' '));
    EXPECT_EQ(GetExtended(p + 64), 0.5L);
    EXPECT_EQ(GetExtended(p + 74), 3);
    // Start grid: variable 2, node (3, 7) at ((1 * 30 + 2) * 30 + 6) elements.
    EXPECT_EQ(GetExtended(p + 84 + 10 * ((30 + 2) * 30 + 6)), 307);
    std::int32_t bounds[8];
    std::memcpy(bounds, p + 84 + 18000, 32);
    // The default blocks sit in opposite corners, nodes 1..5 and 26..30 along both indices, which
    // is where the 25 nodes per block come from.
    const std::int32_t expected[8] = {1, 5, 1, 5, 26, 30, 26, 30};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(bounds[i], expected[i]) << i;
    // The first entry: time, then variable 1 of block 1, ..., variable 2 of block 1 starts with node (1, 1).
    const unsigned char* entry = p + 84 + 18000 + 32;
    EXPECT_NEAR(static_cast<double>(GetExtended(entry)), 3.01, 1e-15);
    // Skips the time and the 25 values of variable 1. The next value is node (1, 1) = 101 and the
    // one after it (1, 2) = 102, so j runs fastest. The zero right-hand side keeps the filled
    // values unchanged.
    EXPECT_EQ(GetExtended(entry + 10 + 10 * 25), 101);
    EXPECT_EQ(GetExtended(entry + 10 + 10 * 26), 102);
}

// The limits differ: the page file must hold one and a half times the estimate, 1.5 * 119116 =
// 178674, while virtual memory need only hold the estimate itself. The cases sit on each limit and
// one byte below it.
TEST_F(RunLoopTest, MemoryWarningAsksAndNoLeavesEverythingAsItWas) {
    struct TCase {
        long double PageFile, Virtual;
        long double Step;
        bool Warns;
    };
    // The run of 2 x 30 x 30 with both blocks, interval 1, step 0.01, stores 119116 bytes.
    const TCase cases[] = {
        {178674, 1e15L, 0.01L, false}, // 1.5 E fits exactly
        {178673, 1e15L, 0.01L, true},  {1e15L, 119115, 0.01L, true},
        {1e15L, 119116, 0.01L, false}, {178673, 1e15L, -0.01L, true}, // a backward run stores as much
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.PageFile)) + " " +
                     std::to_string(static_cast<double>(c.Virtual)));
        // The case before may have left memory short, and the probe must be built with plenty.
        memory.Status = {1e15L, 1e15L};
        TProbe2D s(2, 30);
        s.TimeStep = c.Step;
        // A marker value that shows whether a declined run touched the grid.
        s.CurrentGrids.At(1, 4, 4) = 9;
        // The grids and stage lists are in place before memory runs short; the question is the record.
        s.Method->SetSize(2, 30);
        memory.Status = {c.PageFile, c.Virtual};
        ui.Questions.clear();
        // An answer is scripted only where a question is expected, so none is left over for a
        // later case.
        if (c.Warns)
            ui.AnswerYesNo(false);
        const std::int16_t result = s.Draw(&screen, &picture);
        if (c.Warns) {
            EXPECT_EQ(result, 0);
            ASSERT_EQ(ui.Questions.size(), 1u);
            EXPECT_NE(ui.Questions[0].find("119,116"), std::string::npos) << ui.Questions[0];
            EXPECT_EQ(ui.QuestionHelpContexts.back(), 1035);
            EXPECT_EQ(Store().Count(), 0);
            EXPECT_EQ(s.Time, 0);
            EXPECT_EQ(s.CurrentGrids.At(1, 4, 4), 9);
        } else {
            EXPECT_EQ(result, 1);
            EXPECT_TRUE(ui.Questions.empty());
            EXPECT_EQ(Store().Count(), 1);
        }
        Store().Clear();
    }
}

TEST_F(RunLoopTest, ZeroOrNonFiniteStepsFailBeforeAnythingIsStored) {
    struct TCase {
        long double Step, Interval;
        const char* Error;
    };
    const TCase cases[] = {
        {0, 1, "Floating point division by zero"},
        {std::numeric_limits<long double>::quiet_NaN(), 1, "Invalid floating point operation"},
        {std::numeric_limits<long double>::infinity(), 1, "Invalid floating point operation"},
        {0.1L, std::numeric_limits<long double>::infinity(), "Invalid floating point operation"},
    };
    for (const TCase& c : cases) {
        TProbe2D s(1, 4);
        s.TimeStep = c.Step;
        s.TimeInterval = c.Interval;
        try {
            s.Draw(&screen, &picture);
            ADD_FAILURE() << "ran";
        } catch (const EMathError& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        // The step is checked before the record is created and before the right-hand side is
        // called, so a refused run leaves nothing to undo.
        EXPECT_EQ(Store().Count(), 0);
        EXPECT_EQ(s.Evaluations, 0);
    }
}

// With M = 5 the twelve steps give pictures after 5 and 10, plus one for the remainder at 12. With
// M = 4 the last step is itself a multiple and is drawn once. M = 0 suppresses the final picture
// too, and regime 2 draws after every step whatever M is.
TEST_F(RunLoopTest, PicturesFollowTheRegimeAndTheLastStepsAreShown) {
    struct TCase {
        std::uint8_t Regime;
        std::int32_t M;
        std::vector<int> Pictures; // after which steps
    };
    // Steps of 1/8 over 12/8.
    const TCase cases[] = {
        {1, 5, {5, 10, 12}},
        {1, 4, {4, 8, 12}},
        {1, 0, {}},
        {0, 5, {5, 10, 12}},
        {2, 5, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.Regime) + " every " + std::to_string(c.M));
        TProbe2D s(1, 4);
        s.DrawRegime = c.Regime;
        s.StepsBeforePaint = c.M;
        s.TimeStep = 0.125L;
        s.TimeInterval = 1.5L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_EQ(s.Pictures, c.Pictures);
        Store().Clear();
    }
}

TEST_F(RunLoopTest, PrecisionErrorEndsTheRunWithTheEstimateAndKeepsTheStepsBefore) {
    TProbe2D s(1, 4);
    s.Method = PDE2DRungeKutta4;
    s.TimeStep = 0.125L;
    s.IntegrFault = 1e-6L;
    // Constant over the first two steps (England's estimate is then exactly 0), then a steep growth.
    s.Rhs = [&s](const long double* x, long double t, long double* dx) {
        // The first two steps evaluate at times up to 0.25 and see the constant 1. The third runs
        // from 0.25 to 0.375, so its later stages meet the steep branch and the estimate exceeds
        // the permitted error.
        dx[0] = t <= 0.25L ? 1 : 50 * x[0] * x[0];
    };
    s.CurrentGrids.At(1, 2, 2) = 1;
    try {
        s.Draw(&screen, &picture);
        ADD_FAILURE() << "no precision error";
    } catch (const EPrecisionError& e) {
        const std::string text = e.what();
        // rfind with position 0 tests for a prefix. The number starts two characters after the
        // equals sign.
        EXPECT_EQ(text.rfind("Precision error\r\nerr = ", 0), 0u) << text;
        EXPECT_GT(std::stold(text.substr(text.find('=') + 2)), 1e-6L);
    }
    // The refused step has no entry in the record although Time and the grid have already moved
    // on, so the two differ by one step here.
    EXPECT_EQ(EntryTimes(s).size(), 2u);
    EXPECT_EQ(s.Time, 0.375L); // the refused step's state is kept
}

TEST_F(RunLoopTest, EscEndsTheRunAndUndoPutsBackItsStart) {
    TProbe2D s(1, 5);
    s.TimeStep = 0.125L;
    s.Time = 7;
    // Periodic edges are computed like inner nodes, so one pass over the 5 x 5 grid makes 25
    // evaluations.
    s.PeriodicalBoundCond = true;
    Fill(s, 1, [](int i, int j) { return i + 0.5L * j; });
    const TGridList start = s.CurrentGrids;
    s.Rhs = [&s](const long double* x, long double, long double* dx) {
        dx[0] = -x[0];
        // Raised at the last node of the third step, counting one evaluation per node and step.
        // That step is still completed and stored before the run stops, hence three entries and
        // Time = 7 + 3/8.
        if (s.Evaluations == 3 * 25)
            StopDrawingFlag = true;
    };
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    // The run lowers the flag itself; left raised, it would stop the next run as well.
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_EQ(EntryTimes(s).size(), 3u);
    EXPECT_EQ(s.Time, 7.375L);
    EXPECT_NE(s.CurrentGrids.At(1, 3, 3), start.At(1, 3, 3));

    EXPECT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(Store().Count(), 0);
    EXPECT_EQ(s.Time, 7);
    for (std::size_t i = 0; i < start.Length(); ++i)
        ASSERT_EQ(s.CurrentGrids.Data()[i], start.Data()[i]);
    // Undo raises the flag so that the next run takes its fixed edge values from the restored
    // grid.
    EXPECT_TRUE(s.StartNewSeparatrix);
    EXPECT_EQ(s.Undo(&screen, &picture), 1); // nothing left: nothing happens
}

TEST_F(RunLoopTest, UndoTakesTheSettingsBackFromTheRecordNowLast) {
    TProbe2D s(1, 8);
    s.TimeStep = 0.125L;
    s.TimeInterval = 0.5L;
    s.IntegrFault = 0.25L;
    s.Method = PDE2DRungeKutta4;
    GraphSettings.DrawColor = 0x0000FF;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.TimeStep = 0.25L;
    s.TimeInterval = 1;
    s.IntegrFault = 0.5L;
    s.Method = PDE2DMerson;
    // Gives the second run a smaller first block than the first run had, so that restored bounds
    // can be told from unchanged ones.
    s.IndexIntervalMax[1][1] = 2;
    GraphSettings.DrawColor = 0x00FF00;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(s.Undo(&screen, &picture), 1);
    EXPECT_EQ(s.TimeStep, 0.125L);
    EXPECT_EQ(s.TimeInterval, 0.5L);
    EXPECT_EQ(s.IntegrFault, 0.25L);
    EXPECT_EQ(s.Method, PDE2DRungeKutta4);
    EXPECT_EQ(s.IndexIntervalMax[1][1], 5);
    EXPECT_EQ(GraphSettings.DrawColor, 0x0000FF);
    // Time comes from the start of the removed run, which is where the first run ended: four steps
    // of 1/8.
    EXPECT_EQ(s.Time, 0.5L);
}

TEST_F(RunLoopTest, FixedValuesAreTakenOnlyWhenTheStateWasSetFromOutside) {
    TProbe2D s(1, 4);
    s.TimeStep = 0.125L;
    s.TimeInterval = 0.125L;
    s.Rhs = [](const long double*, long double, long double* dx) { dx[0] = 1; };
    Fill(s, 1, [](int, int) { return 2.0L; });
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // A run uses the flag up, so later runs keep the edge values stored by this one.
    EXPECT_FALSE(s.StartNewSeparatrix);
    EXPECT_EQ(s.CurrentGrids.At(1, 1, 3), 2);      // an edge node stays
    EXPECT_EQ(s.CurrentGrids.At(1, 2, 2), 2.125L); // an inner node moves
    // Edges changed by hand are put back to the stored values unless the flag is set again.
    s.CurrentGrids.At(1, 1, 3) = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.CurrentGrids.At(1, 1, 3), 2);
    s.CurrentGrids.At(1, 1, 3) = 5;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.CurrentGrids.At(1, 1, 3), 5);
    // Periodic with the flag set clears the stored values; the edges then move like any node.
    s.PeriodicalBoundCond = true;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.EdgeValuesI1.At(1, 3), 0);
    // One step of 1/8 with derivative 1 takes the edge from 5 to 5.125.
    EXPECT_EQ(s.CurrentGrids.At(1, 1, 3), 5.125L);
}

} // namespace
} // namespace tv::testing
