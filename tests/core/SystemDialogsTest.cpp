// The dialog logic that every form shares, exercised through the scripted forms that system tests use.
#include "core/Axis.h"
#include "core/IntegrateMethod.h"
#include "core/Saver.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvConsts.h"
#include "platform/TestDoubles.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

// Three axes x, y and z with the values 1, 2 and 3 stand behind the forms. The first two are
// plotted, and z is free to be picked or missed.
class SystemDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LoadEnglishTexts();
        // Entry 0 is a filler, so that an axis, its value and its dialog row share one number
        // counted from 1.
        const char* names[] = {"", "x", "y", "z"};
        for (int k = 1; k <= 3; ++k) {
            axis[k].Name = names[k];
            axis[k].Value = &x[std::size_t(k)];
            // Axis k runs from -k to k, so a limit seen in a test tells which axis it came from.
            axis[k].Min = -k;
            axis[k].Max = k;
            // Both draw types get the same three axes, so switching between them changes no range
            // or role.
            for (int d = 0; d < 2; ++d)
                forms.GraphParam.Axes[std::size_t(d)][std::size_t(k)] = &axis[k];
            forms.InitPoint.Axes[std::size_t(k)] = &axis[k];
        }
        axis[1].Role = 1;
        axis[2].Role = 2;
        cur = {&axis[1], &axis[2], nullptr};
    }
    // Execute writes the picked axes back into cur, so a second call in the same test starts from
    // the result of the first.
    bool EditGraph(std::uint8_t drawType = 1, std::int32_t windowDim = 2) {
        const std::array<std::uint8_t, 2> avail{0, 1};
        return Dialogs().GraphParamForm->Execute(drawType, avail, 2, 2, cur, true, true, windowDim);
    }

    TestUi ui;
    ScriptedDialogs forms;
    std::array<long double, 4> x{0, 1, 2, 3};
    std::array<TAxis, 4> axis;
    std::array<TAxis*, 3> cur{};
};

TEST_F(SystemDialogsTest, InstalledFormsAreTheScriptedOnesAndUnscriptedCallsCancel) {
    EXPECT_EQ(Dialogs().InitPointForm, &forms.InitPoint);
    EXPECT_FALSE(Dialogs().InitPointForm->Execute());
    // A call without a queued answer returns false like a cancel. The counter is what tells the
    // two apart.
    EXPECT_EQ(forms.InitPoint.Unscripted, 1);
    {
        // Installing nests: the inner set replaces the fixture's forms, and its destructor brings
        // them back.
        ScriptedDialogs inner;
        EXPECT_EQ(Dialogs().CountParamForm, &inner.CountParam);
    }
    EXPECT_EQ(Dialogs().CountParamForm, &forms.CountParam);
}

TEST_F(SystemDialogsTest, WithoutInstalledFormsEveryDialogCancels) {
    // InstallDialogs returns the set it replaces. After an empty set the form pointers can still
    // be called, and each form answers as cancelled.
    const SystemDialogs mine = InstallDialogs({});
    long double error = 0;
    EXPECT_FALSE(Dialogs().InitPointForm->Execute());
    EXPECT_FALSE(Dialogs().SystemParamForm->Execute("s", {}, {}, 0));
    EXPECT_FALSE(Dialogs().CountParamForm->Execute(false, {}, {}, "", error, {}));
    EXPECT_FALSE(EditGraph());
    // This installation is not tied to a scope, so the fixture's forms have to be put back by
    // hand.
    InstallDialogs(mine);
}

TEST_F(SystemDialogsTest, InitialPointRowsChangesAndRefusals) {
    forms.InitPoint.AnswerOk();
    EXPECT_FALSE(Dialogs().InitPointForm->Execute()) << "the shown values read back unchanged";
    EXPECT_EQ(forms.InitPoint.NRows, 4);
    ASSERT_EQ(forms.InitPoint.Shown.size(), 3u);
    // Shown counts from 0 while answers, Values and fault rows count from 1, so Shown[2] is the z
    // row with the value 3.
    EXPECT_EQ(forms.InitPoint.Shown[2].Text, "3");

    forms.InitPoint.AnswerOk({{2, "-0.5"}});
    EXPECT_TRUE(Dialogs().InitPointForm->Execute());
    EXPECT_EQ(forms.InitPoint.Values[2], -0.5L);

    // Infinity, NaN, hexadecimal, a decimal comma and a number beyond the range are all refused,
    // and the fault names the row that was typed.
    for (const char* bad : {"inf", "nan", "0x2", "1,5", "1e99999"}) {
        forms.InitPoint.AnswerOk({{3, bad}});
        EXPECT_FALSE(Dialogs().InitPointForm->Execute()) << bad;
        EXPECT_EQ(forms.InitPoint.LastFaultRow, 3) << bad;
    }
    EXPECT_EQ(ui.Beeps, 5);

    // The form shows 15 digits, so the text reads back as 0.666666666666667. That differs from the
    // stored 2/3, and a plain OK therefore counts as a change.
    x[1] = 2.0L / 3; // more digits than the dialog shows
    forms.InitPoint.AnswerOk();
    EXPECT_TRUE(Dialogs().InitPointForm->Execute());
    EXPECT_EQ(forms.InitPoint.Values[1], 0.666666666666667L);
}

TEST_F(SystemDialogsTest, ParametersCompareWithTheValuesPassed) {
    // The array counts from 0 and the rows from 1: row 2 is params[1], named p2.
    const std::array<long double, 20> params{0.25L, 4};
    // Numbers are compared, not texts: "4.0" reads as 4, the value passed in, so nothing changed.
    forms.SystemParam.AnswerOk({{2, "4.0"}});
    EXPECT_FALSE(Dialogs().SystemParamForm->Execute("Map", {"x' = p1"}, params, 2));
    EXPECT_EQ(forms.SystemParam.Shown[1].Name, "p2");
    forms.SystemParam.AnswerOk({{1, "1e-3"}});
    EXPECT_TRUE(Dialogs().SystemParamForm->Execute("Map", {"x' = p1"}, params, 2));
    EXPECT_EQ(forms.SystemParam.Values[1], 0.001L);
    forms.SystemParam.AnswerOk();
    EXPECT_FALSE(Dialogs().SystemParamForm->Execute("Map", {}, params, 0));
    EXPECT_EQ(forms.SystemParam.NParam, 0);
}

TEST_F(SystemDialogsTest, GraphOptionsWriteAxesInPlace) {
    ScriptedGraphParamForm::Answer a;
    // The variable is applied before the typed limits. Picking z fills in -3 and 3, and then 10
    // replaces the 3; the other way round the typed 10 would be lost.
    a.Variable[0] = "z";
    a.Max[0] = "10";
    a.Mark[1] = "-2";
    forms.GraphParam.Script(a);
    EXPECT_TRUE(EditGraph());
    EXPECT_EQ(cur[0], &axis[3]);
    EXPECT_EQ(axis[3].Role, 1);
    EXPECT_EQ(axis[1].Role, 0) << "the role moves to the new variable";
    EXPECT_EQ(axis[3].Min, -3) << "picking a variable shows its own range";
    EXPECT_EQ(axis[3].Max, 10);
    EXPECT_EQ(axis[2].Mark, 2) << "a negative step is stored as its size";
    EXPECT_EQ(forms.GraphParam.Shown[1].MarkText, "2");

    // A script without entries confirms everything as shown. The axes already hold the first edit,
    // so there is no difference left.
    forms.GraphParam.Script({});
    EXPECT_FALSE(EditGraph()) << "nothing changed";
}

TEST_F(SystemDialogsTest, GraphOptionsRefusalsInTheOrderOfTheChecks) {
    using F = TGraphParamForm::TRowField;
    struct Case {
        const char* what;
        ScriptedGraphParamForm::Answer answer;
        TGraphParamForm::TRowFault fault;
    };
    std::vector<Case> cases;
    {
        ScriptedGraphParamForm::Answer a;
        // Row 1 already plots x, and the fault goes to the second of the two rows. The bad minimum
        // of row 1 is not reported, since the variables are checked before any number is read.
        a.Variable[1] = "x";
        a.Min[0] = "bad"; // comes later
        cases.push_back({"same variable", a, {2, F::Variable}});
    }
    {
        ScriptedGraphParamForm::Answer a;
        // The y axis ends at 2, so a minimum of 2 leaves an empty range. The fault is placed on
        // the minimum, the field that was typed.
        a.Min[1] = "2";
        cases.push_back({"max equal to min", a, {2, F::Min}});
    }
    {
        ScriptedGraphParamForm::Answer a;
        a.Max[0] = "1e5000";
        cases.push_back({"overflow", a, {1, F::Max}});
    }
    {
        ScriptedGraphParamForm::Answer a;
        a.Mark[0] = "auto";
        cases.push_back({"mark", a, {1, F::Mark}});
    }
    {
        ScriptedGraphParamForm::Answer a;
        a.WindowDim = 3; // no axis has role 3
        cases.push_back({"empty third row", a, {3, F::Variable}});
    }
    for (const Case& c : cases) {
        forms.GraphParam.Script(c.answer);
        // A refusal returns false just as a cancel does, so the fault has to be looked at to know
        // that the check itself fired.
        EXPECT_FALSE(EditGraph(0)) << c.what;
        ASSERT_TRUE(forms.GraphParam.LastFault) << c.what;
        EXPECT_EQ(*forms.GraphParam.LastFault, c.fault) << c.what;
    }
    EXPECT_EQ(forms.GraphParam.Refused, static_cast<int>(cases.size()));
    // A refused form leaves the axes alone, even where a field could be read, such as the minimum
    // of 2 typed for y.
    EXPECT_EQ(axis[1].Min, -1);
    EXPECT_EQ(axis[2].Min, -2);
}

TEST_F(SystemDialogsTest, DrawTypeChangeAsksOnlyWhenDrawingsExist) {
    ScriptedGraphParamForm::Answer toTraject;
    toTraject.DrawType = 0;
    forms.GraphParam.Script(toTraject);
    EXPECT_TRUE(EditGraph(1));
    EXPECT_TRUE(ui.Questions.empty());
    EXPECT_EQ(forms.GraphParam.DrawType, 0);

    DrawingSaver = std::make_unique<TSaver>();
    // A stream counts as a drawing even with nothing written to it.
    DrawingSaver->AddStream(0);
    toTraject.Max[0] = "5";
    forms.GraphParam.Script(toTraject);
    ui.AnswerYesNo(false);
    EXPECT_FALSE(EditGraph(1));
    EXPECT_EQ(ui.Questions, std::vector<std::string>{SConfirmClear});
    // Answering no drops the whole form, not just the draw type: the maximum of 5 typed in the
    // same answer is not stored.
    EXPECT_EQ(axis[1].Max, 1);
    // DrawingSaver is global, so a stream left here would make later tests ask the question too.
    DrawingSaver.reset();
}

TEST_F(SystemDialogsTest, CountingRowsByTypeMethodAndErrorBound) {
    const std::vector<TMethodChoice> methods{{"R-K 4th order"}, {"Merson"}, {"R-K 1st order (Euler)", false}};
    // The type of the value decides how its row is read: the first takes whole numbers, the second
    // fractions.
    const std::vector<TCountValue> values{TCountValue(std::int32_t(7)), TCountValue(0.5L)};
    long double error = 1e-4L;
    // Each run starts again with Merson selected, while error is shared and keeps what an earlier
    // run stored.
    auto run = [&](ScriptedCountParamForm::Answer a) {
        forms.CountParam.Script(std::move(a));
        return Dialogs().CountParamForm->Execute(true, {"Steps", "Size"}, methods, "Merson", error, values);
    };
    EXPECT_FALSE(run({}));
    EXPECT_EQ(forms.CountParam.Shown[0].Text, "7");
    EXPECT_EQ(forms.CountParam.ShownErrorText, "0.0001");

    EXPECT_FALSE(run({.Typed = {{0, "2.5"}}})) << "an integer row refuses a fraction";
    // The fault holds a flag for the error bound and a row counted from 0. For the bound itself
    // the row is -1.
    EXPECT_EQ(forms.CountParam.LastFault, (TCountParamForm::TCountFault{false, 0}));
    // The number is above 2147483647, the largest 32-bit integer.
    EXPECT_FALSE(run({.Typed = {{0, "99999999999"}}})) << "and an overflow";
    EXPECT_FALSE(run({.ErrorText = "nan"}));
    EXPECT_EQ(forms.CountParam.LastFault, (TCountParamForm::TCountFault{true, -1}));

    EXPECT_TRUE(run({.Typed = {{1, "2.5"}}}));
    // Typed rows count from 0 but Values from 1, so the 2.5 typed in row 1 arrives in Values[2].
    EXPECT_EQ(forms.CountParam.Values[2], 2.5L);
    EXPECT_EQ(forms.CountParam.Values[1], 7);

    EXPECT_TRUE(run({.Method = "R-K 1st order (Euler)", .ErrorText = "1"}));
    EXPECT_EQ(error, 1e-4L) << "the bound is not read while Euler is selected";
    EXPECT_EQ(forms.CountParam.MethodName, "R-K 1st order (Euler)");

    EXPECT_TRUE(run({.ErrorText = "1e-9"}));
    EXPECT_EQ(error, 1e-9L);
    EXPECT_EQ(forms.CountParam.MethodIndex, 1);
}

TEST_F(SystemDialogsTest, CountingCallerErrors) {
    long double error = 0;
    auto& form = *Dialogs().CountParamForm;
    // Three names do not match two values, the method Adams is not in the list, and 21 rows are
    // more than the form takes. Each of these is reported by a message before the form opens.
    EXPECT_FALSE(form.Execute(false, {"a", "b", "c"}, {}, "", error, {TCountValue(1), TCountValue(2)}));
    EXPECT_FALSE(form.Execute(true, {}, {{"Merson"}}, "Adams", error, {}));
    const std::vector<std::string> many(21, "n");
    const std::vector<TCountValue> manyValues(21, TCountValue(1));
    EXPECT_FALSE(form.Execute(false, many, {}, "", error, manyValues));
    EXPECT_EQ(ui.Messages,
              (std::vector<std::string>{SCannotShowCountParams, SCannotShowMethod, SCannotShowCountParams}));
    EXPECT_EQ(forms.CountParam.Unscripted, 0) << "no dialog was shown";
}

TEST(IntegrateMethodChoicesTest, OffersTheListWithEulerWithoutErrorControl) {
    // The choices are built from the global method list, so it has to be filled first. Their order
    // has to match it, since the form answers with an index.
    CreateIntegrateMethods();
    const std::vector<TMethodChoice> choices = IntegrateMethodChoices();
    ASSERT_EQ(choices.size(), 3u);
    EXPECT_EQ(choices[0].Name, "R-K 4th order");
    EXPECT_TRUE(choices[0].ErrorControl);
    EXPECT_TRUE(choices[1].ErrorControl);
    EXPECT_EQ(choices[2].Name, "R-K 1st order (Euler)");
    EXPECT_FALSE(choices[2].ErrorControl);
    EXPECT_EQ(IntegrateMethodList.Objects(2), EulerMethod);
}

} // namespace
} // namespace tv
