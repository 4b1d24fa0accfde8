// The one policy for the faults that end a drawing, and the drawing loop's look at Esc and the gauge.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/DrawingLoop.h"
#include "core/ProgressGauge.h"
#include "platform/Dialogs.h"
#include "platform/TestDoubles.h"

namespace tv {
namespace {

// StopDrawingFlag is global and outlives a test, so the fixture clears it on both sides: an Esc
// request left over from one test would otherwise end the first step of the next.
class DrawingLoopTest : public ::testing::Test {
protected:
    void SetUp() override { StopDrawingFlag = false; }
    void TearDown() override { StopDrawingFlag = false; }
    TestUi ui;
};

TEST_F(DrawingLoopTest, FaultsThatEndADrawing) {
    // The result, the message shown, whether the state went back, and whether the fault passes on.
    const struct {
        const char* what;
        std::function<void()> fault;
        // The rows set only Shown; the Failed pointer is attached in the loop because it must
        // point to a local of the running pass.
        TFormulaFaults formula;
        std::int16_t result;
        const char* message; // nullptr: none
        bool back, passes, failed;
    } cases[] = {
        {"division by zero",
         [] { throw EZeroDivide(); },
         {},
         0,
         "Floating point division by zero",
         true,
         false,
         false},
        {"overflow", [] { throw EOverflow(); }, {}, 0, "Floating point overflow", true, false, false},
        {"underflow", [] { throw EUnderflow(); }, {}, 0, "Floating point underflow", true, false, false},
        {"invalid operation", [] { throw EInvalidOp(); }, {}, 0, nullptr, false, true, false},
        {"Esc", [] { throw EStopDrawing("Drawing canceled"); }, {}, 0, nullptr, false, true, false},
        {"formula not compiled",
         [] { throw ECouldnotCompile("Error: Could not compile formula"); },
         {},
         0,
         nullptr,
         false,
         true,
         false},
        {"formula run-time error, not yet shown",
         [] { throw EFormulaRuntime("Error: division by zero"); },
         {},
         0,
         nullptr,
         false,
         true,
         false},
        {"formula run-time error, shown",
         [] { throw EFormulaRuntime("Error: division by zero"); },
         {.Shown = true},
         0,
         nullptr,
         true,
         false,
         true},
        {"no fault", [] {}, {}, 1, nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ui.Messages.clear();
        bool back = false, failed = false;
        TFormulaFaults formula = c.formula;
        // Failed is attached only when the error counts as shown, so in the other rows the flag
        // has no way to become true.
        if (formula.Shown)
            formula.Failed = &failed;
        // No row expects -1, so a result that was not assigned can't pass for the 0 of a handled
        // fault or the 1 of a full run.
        std::int16_t result = -1;
        bool passed = false;
        try {
            result = EndDrawingOnFault(
                c.fault, [&] { back = true; }, formula);
        } catch (const std::exception&) {
            passed = true;
        }
        EXPECT_EQ(passed, c.passes);
        // A fault that passes on leaves no return value: result is still -1 here and the 0 in such
        // a row is only a filler.
        if (!c.passes) {
            EXPECT_EQ(result, c.result);
        }
        EXPECT_EQ(back, c.back);
        EXPECT_EQ(failed, c.failed);
        if (c.message) {
            // This has to be fatal, because the next line reads element 0.
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.Messages[0], c.message);
        } else {
            EXPECT_TRUE(ui.Messages.empty());
        }
    }
}

TEST_F(DrawingLoopTest, EscEndsTheStepAndTheGaugeShowsChanges) {
    TDrawingLoop loop;
    EXPECT_NO_THROW(loop.Step());
    StopDrawingFlag = true;
    // The throw also clears the flag, so one Esc ends one drawing; that is why the flag is set
    // again before InnerStep is tried.
    EXPECT_THROW(loop.Step(), EStopDrawing);
    EXPECT_FALSE(StopDrawingFlag) << "the request is taken";
    StopDrawingFlag = true;
    EXPECT_THROW(loop.InnerStep(), EStopDrawing);

    // The repeated 37 checks that a report without a change leaves the gauge as it was.
    for (const std::int32_t percent : {0, 37, 37, 100}) {
        loop.Progress(percent);
        EXPECT_EQ(DrawProgressGauge->Progress(), percent);
    }
    // The gauge's quotient is exact, halves to even: 53 of 100 lines done is 53 %.
    const struct {
        std::int64_t num, den;
        std::int32_t rounded;
    } ratios[] = {{5300, 100, 53}, {100, 8, 12}, {300, 8, 38},  {250, 100, 2},
                  {350, 100, 4},   {0, 7, 0},    {700, 7, 100}, {2, 3, 1}};
    // Ties go to the even neighbour: 100/8 = 12.5 gives 12 and 300/8 = 37.5 gives 38, while
    // 250/100 gives 2 and 350/100 gives 4. For a percentage the numerator is already multiplied by
    // 100, as in 5300/100.
    for (const auto& r : ratios)
        EXPECT_EQ(RoundRatio(r.num, r.den), r.rounded) << r.num << "/" << r.den;
}

} // namespace
} // namespace tv
