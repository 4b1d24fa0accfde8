// A system's own dialogs answered by the scripted forms, and the formulas of a user-defined system:
// compiling, what a text change or a failed compilation leaves, running on first use.
#include <gtest/gtest.h>

#include "MapTestSupport.h"
#include "SystemTestSupport.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvConsts.h"

namespace tv::testing {
namespace {

// Declaring the scripted forms as a member keeps them installed for the length of one test, so
// every Edit call below meets an answer queued beforehand.
class SystemDialogOpsTest : public MapFixture {
public:
    ScriptedDialogs dialogs;
};

TEST_F(SystemDialogOpsTest, ParametersAreCopiedBackOnlyWhenConfirmedWithAChange) {
    THenonMap s;
    dialogs.SystemParam.AnswerOk({{1, "2.5"}});
    // The edit operations return 2 when the dialog was confirmed with a change and 1 when it was
    // cancelled or confirmed as shown. Row 1 alone is typed over here, so Params[2] has to keep
    // HenonB.
    EXPECT_EQ(s.EditParameters(), 2);
    EXPECT_EQ(s.Params[1], 2.5L);
    EXPECT_EQ(s.Params[2], HenonB);
    EXPECT_EQ(dialogs.SystemParam.ShownName, "Henon");
    EXPECT_EQ(dialogs.SystemParam.ShownText, s.Text);
    ASSERT_EQ(dialogs.SystemParam.Shown.size(), 2u);

    dialogs.SystemParam.AnswerCancel();
    EXPECT_EQ(s.EditParameters(), 1);
    dialogs.SystemParam.AnswerOk({{2, "0.3"}}); // the value it had: no change
    EXPECT_EQ(s.EditParameters(), 1);

    s.NParam = 0;
    dialogs.SystemParam.AnswerOk();
    EXPECT_EQ(s.EditParameters(), 1);
    // With NParam at 0 the form has no rows and OK counts as no change. The 2.5 set earlier stays
    // in Params[1] although no row shows it.
    EXPECT_TRUE(dialogs.SystemParam.Shown.empty());
    EXPECT_EQ(s.Params[1], 2.5L);
}

TEST_F(SystemDialogOpsTest, InitialPointSetsTheValuesOfTheNamedAxes) {
    TTestSystem s;
    s.SetPoint(0.5L, 0.25L, 9);
    // The keys are row numbers counted from 1, so y in row 2 is confirmed as shown and keeps 0.25.
    dialogs.InitPoint.AnswerOk({{1, "-1"}, {3, "4"}});
    EXPECT_EQ(s.EditInitialPoint(), 2);
    EXPECT_EQ(s.X[1], -1);
    EXPECT_EQ(s.X[2], 0.25L);
    EXPECT_EQ(s.X[3], 4);
    EXPECT_EQ(dialogs.InitPoint.NRows, 4) << "three named axes and the header";
    dialogs.InitPoint.AnswerCancel();
    EXPECT_EQ(s.EditInitialPoint(), 1);
}

TEST_F(SystemDialogOpsTest, AnotherDrawTypeClearsTheStoredDrawings) {
    TTestSystem s;
    // A trajectory row beside the map row.
    TAxis& t = s.Axis(DrawTypes::Traject, 1);
    t.Name = "x";
    t.Value = &s.X[1];
    t.Min = -1;
    t.Max = 1;
    // The role decides the place in CurAxis: role 1 makes this axis CurAxis[1] once the draw type
    // is Traject, which is checked further down.
    t.Role = 1;
    TAxis& u = s.Axis(DrawTypes::Traject, 2);
    u.Name = "y";
    u.Value = &s.X[2];
    u.Min = -1;
    u.Max = 1;
    u.Role = 2;
    s.AvailDrawTypes = {DrawTypes::Map, DrawTypes::Traject};
    s.NAvailDrawTypes = 2;
    // One stored drawing is needed both to see whether it survives and to make the change of draw
    // type ask its question.
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 1);

    dialogs.GraphParam.Script({.Min = {std::string("-2")}});
    EXPECT_EQ(s.EditGraphParams(), 2);
    EXPECT_EQ(s.CurAxis[1]->Min, -2);
    EXPECT_EQ(DrawingSaver->Count(), 1) << "the same draw type keeps the drawings";

    // The yes has to be queued before the edit, because the form asks while EditGraphParams is
    // running.
    ui.AnswerYesNo(true);
    dialogs.GraphParam.Script({.DrawType = DrawTypes::Traject});
    EXPECT_EQ(s.EditGraphParams(), 2);
    EXPECT_EQ(s.DrawType, DrawTypes::Traject);
    EXPECT_EQ(s.CurAxis[1], &t);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // The edit also rescales for the new row, whose range of -1 to 1 gives a nonzero scale.
    EXPECT_NE(s.Scale[1], 0);

    dialogs.GraphParam.AnswerCancel();
    EXPECT_EQ(s.EditGraphParams(), 1);
}

TEST_F(SystemDialogOpsTest, CompileFindsTheParametersAndFailureLeavesNothingCompiled) {
    auto s = MakeUserHenon("y1=x1*p3; y2=x2");
    std::int32_t n = 0;
    EXPECT_EQ(s->Compile(20, n, 0), 0);
    // The count is the highest parameter number used, not how many are used: p3 alone gives 3.
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(s->Compiled);
    ASSERT_EQ(s->Code.size(), static_cast<std::size_t>(MaxFormulaCode));
    EXPECT_GT(s->Code[0], 0);

    // A changed text is not compiled, whatever was compiled before.
    s->SetFormulaText("y1=x1; y2=q", FormulaTextCapacity);
    EXPECT_FALSE(s->Compiled);
    EXPECT_EQ(s->Compile(20, n, 0), -1);
    EXPECT_FALSE(s->Compiled);
    EXPECT_EQ(n, 3) << "a failure reports no parameter count";
    EXPECT_EQ(formulaMessages.size(), 1u);
    // ... and a compiled system that fails to compile again is not compiled either.
    s->SetFormulaText("y1=x1; y2=x2", FormulaTextCapacity);
    ASSERT_EQ(s->Compile(20, n, 0), 0);
    s->Dimension = 1; // y2 is now out of range
    EXPECT_EQ(s->Compile(20, n, 0), -1);
    EXPECT_FALSE(s->Compiled);
    std::array<long double, 10> x{}, y{};
    // RunFormula compiles a formula that is not compiled, so it tries the bad text again and
    // throws instead of running code left from the earlier success.
    EXPECT_THROW(s->RunFormula(0, x, y, 0), ECouldnotCompile);

    // The time is for differential equations only.
    s->Dimension = 2;
    s->SetFormulaText("y1=t; y2=x2", FormulaTextCapacity);
    // The last argument tells whether t may be used: the same text fails with 0 and compiles with
    // 1.
    EXPECT_EQ(s->Compile(20, n, 0), -1);
    EXPECT_EQ(s->Compile(20, n, 1), 0);
}

TEST_F(SystemDialogOpsTest, FormulaRunsAfterCompilingOnFirstUse) {
    auto s = MakeUserHenon();
    EXPECT_FALSE(s->Compiled);
    std::array<long double, 10> x{0.5L, 0.25L}, y{};
    ASSERT_TRUE(s->RunFormula(0, x, y, 0));
    EXPECT_TRUE(s->Compiled);
    EXPECT_EQ(s->NParam, 2);
    // x1 is 0.5, so the first 0.25 is its square and the last one is x2.
    EXPECT_NEAR(y[0], 1 - HenonA * 0.25L + 0.25L, 1e-18L);
    EXPECT_NEAR(y[1], HenonB * 0.5L, 1e-18L);
}

TEST_F(SystemDialogOpsTest, FormulaTextIsCutToItsCapacity) {
    THenonMap s;
    s.SetFormulaText(std::string(1200, 'a'), 1000);
    EXPECT_EQ(s.FormulaText.size(), 999u);
    // The length is passed because the literal holds a zero character: 5 + 1 + 5 = 11. The stored
    // text ends before it.
    s.SetFormulaText(std::string("y1=x1\0y2=x2", 11), 1000);
    EXPECT_EQ(s.FormulaText, "y1=x1");
}

} // namespace
} // namespace tv::testing
