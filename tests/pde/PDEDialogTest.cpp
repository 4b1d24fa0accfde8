// The plot-options checks, the counting and initial-conditions operations of the parabolic systems, run
// through scripted forms that use the same checks and result steps as the windows.
#include "PdeTestSupport.h"

#include "core/TvConsts.h"
#include "pde/CIMA.h"
#include "pde/PDEDialogs.h"
#include "pde/PDESys.h"
#include "platform/NumText.h"

#include <functional>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

// The plot options as a user would leave them: the dialog's arrangement for a regime, then the script's
// edits; OK's checks decide whether the dialog closes.
class ScriptedGraphForm final : public TPDEGraphParamForm {
public:
    // An unset value leaves the system's own setting in force, because Execute falls back to its
    // argument through value_or. A test that set one keeps it for later calls on the same form
    // until it is reset.
    std::optional<std::uint8_t> Regime;
    std::optional<std::int32_t> Window;
    std::function<void(TPDEGraphEntries&)> Edit;
    // Rewritten by each Execute, and empty when the checks passed, so a test reads it right after
    // EditGraphParams.
    std::optional<TPDEGraphFault> Fault;
    // The entries as Check left them, not as typed: a mark typed as "0" is found here as "Auto".
    TPDEGraphEntries Shown;

    // Follows the order of a real session: store the arguments in the form, arrange the entries
    // for the regime, apply the script's edits, check them, then finish. False means refused, and
    // the caller's three references are then not written here. They are handed to Finish only
    // after the checks pass.
    bool Execute(std::int32_t spaceDim, std::uint8_t& drawRegime, std::int32_t& windowDim,
                 std::int32_t& currentVariable) override {
        SpaceDim = spaceDim;
        DrawRegime = drawRegime;
        WindowDim = windowDim;
        CurrentVariable = currentVariable;
        // Arranged for the requested regime before the script runs, so Edit changes entries that
        // already belong to that regime and its edits are not lost to a rearrangement.
        TPDEGraphEntries e = Arrange(Regime.value_or(drawRegime), Window.value_or(windowDim));
        if (Edit)
            Edit(e);
        Fault = Check(e);
        // Taken after Check and before the early return, so the entries can be inspected after a
        // refusal as well.
        Shown = e;
        if (Fault)
            return false; // the user gives up after the refusal
        return Finish(e, drawRegime, windowDim, currentVariable);
    }
};

// Stands in for the initial-conditions window. It turns the rows into plain texts, lets the script
// edit these and the distribution pages together, and passes both to ReadEntries in one go.
class ScriptedInitForm final : public TInitPointPDEForm {
public:
    std::function<void(std::vector<std::string>&, std::vector<TDistribEntries>&)> Edit;
    // The 1-based number of the refused row, or 0 when the entries were accepted: a bad text in
    // rows[1] is reported as 2.
    std::int32_t BadRow = 0;
    // The rows as first offered, kept before any edit so that tests can check the names and
    // starting texts.
    std::vector<TRow> ShownRows;
    // Chooses the page on which OK is pressed. When true, a page's preview replaces the text of
    // its variable's row, including a value the script typed there. A test that types a node value
    // over a filled variable must set this to false.
    bool OkOnVariablePage = true;

    bool Execute(std::int32_t spaceDim) override {
        SpaceDim = spaceDim;
        ShownRows = Rows();
        std::vector<std::string> texts;
        for (const TRow& r : ShownRows)
            texts.push_back(r.Text);
        // One page per variable, counted from 0, so pages[0] belongs to U1.
        std::vector<TDistribEntries> pages(static_cast<std::size_t>(VarCount));
        if (Edit)
            Edit(texts, pages);
        // OK on a variable page previews every page's fill into its Single node row.
        for (std::size_t k = 0; k < pages.size() && OkOnVariablePage; ++k)
            if (auto preview = PreviewDistribution(pages[k]))
                texts[std::size_t(SpaceDim) + k] = *preview;
        BadRow = ReadEntries(texts, pages);
        // Acceptance alone is not enough: with valid entries that change nothing the dialog still
        // returns false, and EditInitialPoint then reports 1 rather than 3.
        return BadRow == 0 && Changed();
    }
};

// Stands in for the counting window. The script can change the row texts, the method row and the
// periodic box. The integration error is never edited, only carried through as text.
class ScriptedCountForm final : public TCountParamPDEForm {
public:
    std::function<void(std::vector<std::string>&, std::int32_t&, bool&)> Edit;
    // Set only when Execute gets as far as ReadValues. Its Row counts from 0, unlike BadRow of the
    // initial-conditions form.
    std::optional<TFault> Fault;

    bool Execute(std::int32_t, bool hasMethod, bool periodic, const std::vector<std::string>& names,
                 const std::vector<TMethodChoice>&, std::int32_t methodRow, long double& integrFault,
                 const std::vector<TCountValue>& values) override {
        // Without rows there is nothing to show: the script does not run, and Fault keeps whatever
        // an earlier call left in it.
        const auto rows = Begin(hasMethod, periodic, names, methodRow, values);
        if (!rows)
            return false;
        std::vector<std::string> texts;
        for (const TRow& r : *rows)
            texts.push_back(r.Text);
        std::int32_t method = methodRow;
        bool box = periodic;
        if (Edit)
            Edit(texts, method, box);
        // Formatted as the dialog would show it, so that ReadValues and Finish receive the same
        // text a user would have left untouched.
        const std::string error = DialogNumberText(integrFault);
        // All the texts are read before Finish is called, so one bad row keeps the method and the
        // box from being applied too.
        Fault = ReadValues(true, error, texts);
        if (Fault)
            return false;
        return Finish(method, box, true, error, integrFault);
    }
};

class PDEDialogTest : public PdeTest {
protected:
    // The base fixture is set up first. The installed set points at this fixture's own forms, and
    // the set it replaces is kept so that it can be put back.
    void SetUp() override {
        PdeTest::SetUp();
        previous = InstallPDEDialogs({&graph, &init, &count});
    }
    // Undone in the reverse order of SetUp. The old dialogs must return before the fixture is
    // destroyed, or the installed pointers would outlive the forms they refer to.
    void TearDown() override {
        InstallPDEDialogs(previous);
        PdeTest::TearDown();
    }
    // A two-variable plane system of 30 x 30 nodes.
    std::unique_ptr<TParabolic2DSystem> Plane() {
        auto s = CreateUserSystem<TParabolic2DSystem>();
        s->SetDimension(2);
        s->SetFormulaText("v1=delta(u1);v2=delta(u2)", s->FormulaCapacity);
        // Intervals are indexed by block and then by index, both from 1: position 1 is i, position
        // 2 is j, and position 0 is a filler. Block 1 stores nodes 1..5 by 1..5 and block 2 stores
        // 26..30 by 26..30, 25 nodes apiece, well inside the limit of 100 tested below.
        s->IndexIntervalMin[1] = {0, 1, 1, 0};
        s->IndexIntervalMax[1] = {0, 5, 5, 0};
        s->IndexIntervalMin[2] = {0, 26, 26, 0};
        s->IndexIntervalMax[2] = {0, 30, 30, 0};
        s->WindowDim = 2;
        return s;
    }
    ScriptedGraphForm graph;
    ScriptedInitForm init;
    ScriptedCountForm count;
    PDEDialogs previous;
};

// Looks the axis up in the form's own list for row 1, so the pointer is one the entries can hold.
// A misspelt name gives nullptr, which the callers do not test for.
TAxis* Named(TPDEGraphParamForm& f, const std::string& name) {
    for (TAxis* a : f.AxisItems(1))
        if (a->Name == name)
            return a;
    return nullptr;
}

// The checks of OK, one case per row: the entries the user changes and the refusal expected.
TEST_F(PDEDialogTest, PlotOptionChecks) {
    using C = TPDEGraphControl;
    // Edit also receives the form, because choosing axes by name needs its axis list. An empty
    // Expected means that OK must accept the entries.
    struct TCase {
        const char* What;
        std::uint8_t Regime;
        std::int32_t Window;
        std::function<void(TPDEGraphParamForm&, TPDEGraphEntries&)> Edit;
        std::optional<TPDEGraphFault> Expected;
    };
    // Builds an edit that picks axes by name and then fills in the fixed indices this choice calls
    // for. A null name leaves that row as arranged. The inner function captures by value because
    // it runs long after this call has returned.
    const auto axes = [](const char* a1, const char* a2, const char* a3 = nullptr) {
        return [=](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
            const char* names[] = {a1, a2, a3};
            for (int r = 1; r <= 3; ++r)
                if (names[r - 1])
                    TPDEGraphParamForm::ShowAxis(e, r, Named(f, names[r - 1]));
            // Must follow the axis choice, since the loop below relies on IndexVisible matching
            // the axes now plotted.
            f.UpdateFixedIndexCells(e);
            for (int n = 1; n <= 3; ++n)
                if (e.IndexVisible[std::size_t(n)]) {
                    // The free index axis, held at node 3.
                    e.IndexItem[std::size_t(n)] = e.Axis[1]->Name == "i" || e.Axis[2]->Name == "i" ||
                                                          (e.WindowDim == 3 && e.Axis[3]->Name == "i")
                                                      ? 1
                                                      : 0;
                    e.IndexText[std::size_t(n)] = "3";
                }
        };
    };
    // Sets block b to i = 1..10 and j = 1..jMax, so the node count is ten times jMax: "10" gives
    // exactly 100, which is accepted, and "11" gives 110, which is refused.
    const auto block = [](int b, const char* jMax) {
        return [=](TPDEGraphParamForm&, TPDEGraphEntries& e) {
            e.StoredMinText[std::size_t(b)][1] = "1";
            e.StoredMaxText[std::size_t(b)][1] = "10";
            e.StoredMinText[std::size_t(b)][2] = "1";
            e.StoredMaxText[std::size_t(b)][2] = jMax;
        };
    };
    // The message carries the block number as well as the limit, so a refusal that blames the
    // wrong block fails the comparison.
    const std::string tooMany1 = Format(STooManyNodes, 1, 100), tooMany2 = Format(STooManyNodes, 2, 100);
    // The limits come from Plane's 30 nodes: 30 is the last index accepted and 31 is refused. A
    // stored interval may hold 0, but an index axis may not start there. In "min above max" the 6
    // meets block 1's stored maximum of 5, and the fault lands on the maximum. Equal axes are
    // reported on the later of the two.
    const TCase cases[] = {
        {"10 x 10 nodes", 0, 2, block(1, "10"), std::nullopt},
        {"10 x 11 nodes", 0, 2, block(1, "11"), TPDEGraphFault{C::StoredMax, 1, 1, true, tooMany1}},
        {"10 x 11 in the second", 0, 2, block(2, "11"), TPDEGraphFault{C::StoredMax, 2, 1, true, tooMany2}},
        {"both too big",
         0,
         2,
         [&](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
             // Both blocks exceed the limit at once, which pins the order of the checks: the
             // refusal must name block 1.
             block(1, "11")(f, e);
             block(2, "11")(f, e);
         },
         TPDEGraphFault{C::StoredMax, 1, 1, true, tooMany1}},
        {"interval edit 0", 0, 2, [](auto&, auto& e) { e.StoredMinText[2][3] = "0"; }, std::nullopt},
        {"interval edit N + 1", 0, 2, [](auto&, auto& e) { e.StoredMaxText[2][1] = "31"; },
         TPDEGraphFault{C::StoredMax, 2, 1, true, ""}},
        {"interval edit a letter", 0, 2, [](auto&, auto& e) { e.StoredMinText[1][2] = "a"; },
         TPDEGraphFault{C::StoredMin, 1, 2, true, ""}},
        {"min above max", 0, 2, [](auto&, auto& e) { e.StoredMinText[1][2] = "6"; },
         TPDEGraphFault{C::StoredMax, 1, 2, true, ""}},
        {"equal axes", 1, 2, axes("i", "i"), TPDEGraphFault{C::AxisCombo, 2, 0, false, ""}},
        {"equal axes 1 and 3", 1, 3, axes("i", "U1", "i"), TPDEGraphFault{C::AxisCombo, 3, 0, false, ""}},
        {"max equal to min", 0, 2, [](auto&, auto& e) { e.MaxText[2] = e.MinText[2]; },
         TPDEGraphFault{C::AxisMin, 2, 0, false, ""}},
        {"max not a number", 0, 2, [](auto&, auto& e) { e.MaxText[1] = "x"; },
         TPDEGraphFault{C::AxisMax, 1, 0, false, ""}},
        {"mark not a number", 0, 2, [](auto&, auto& e) { e.MarkText[1] = "fine"; },
         TPDEGraphFault{C::AxisMark, 1, 0, false, ""}},
        {"index axis from 0", 0, 2, [](auto&, auto& e) { e.MinText[1] = "0"; },
         TPDEGraphFault{C::AxisMin, 1, 0, false, ""}},
        {"index axis to N + 1", 0, 2, [](auto&, auto& e) { e.MaxText[2] = "31"; },
         TPDEGraphFault{C::AxisMax, 2, 0, false, ""}},
        {"index axis 1..N", 0, 2, [](auto&, auto& e) { e.MaxText[2] = "30"; }, std::nullopt},
        {"2 colours", 0, 2, [](auto&, auto& e) { e.ColorCountText = "2"; },
         TPDEGraphFault{C::ColorCount, 0, 0, false, ""}},
        {"3 colours", 0, 2, [](auto&, auto& e) { e.ColorCountText = "3"; }, std::nullopt},
        {"256 colours", 0, 2, [](auto&, auto& e) { e.ColorCountText = "256"; }, std::nullopt},
        {"257 colours", 0, 2, [](auto&, auto& e) { e.ColorCountText = "257"; },
         TPDEGraphFault{C::ColorCount, 0, 0, false, ""}},
        {"colour range empty", 0, 2, [](auto&, auto& e) { e.VariableMaxText = e.VariableMinText; },
         TPDEGraphFault{C::VariableMin, 0, 0, false, ""}},
        {"no variable", 0, 2, [](auto&, auto& e) { e.Variable = -1; },
         TPDEGraphFault{C::VariableCombo, 0, 0, false, ""}},
        {"spatial i, U1", 1, 2, axes("i", "U1"), std::nullopt},
        {"spatial t on axis 1", 1, 2, axes("t", "U1"), TPDEGraphFault{C::AxisCombo, 1, 0, false, SIllegalAxes}},
        {"spatial t on axis 2", 1, 2, axes("i", "t"), TPDEGraphFault{C::AxisCombo, 1, 0, false, SIllegalAxes}},
        {"spatial without a variable", 1, 3, axes("i", "t", "j"),
         TPDEGraphFault{C::AxisCombo, 1, 0, false, SIllegalAxes}},
        {"3D t as axis 1", 1, 3, axes("t", "i", "U1"),
         TPDEGraphFault{C::AxisCombo, 1, 0, false, STimeAxisSecond}},
        {"3D t as axis 3", 1, 3, axes("i", "U1", "t"),
         TPDEGraphFault{C::AxisCombo, 1, 0, false, STimeAxisSecond}},
        {"3D U1, t, i", 1, 3, axes("U1", "t", "i"),
         TPDEGraphFault{C::AxisCombo, 1, 0, false, Format(SAxisThird, "U1")}},
        {"3D i, t, U1", 1, 3, axes("i", "t", "U1"), std::nullopt},
        {"3D i, U2, j", 1, 3, axes("i", "U2", "j"),
         TPDEGraphFault{C::AxisCombo, 1, 0, false, Format(SAxisThird, "U2")}},
        {"3D i, j, U1", 1, 3, axes("i", "j", "U1"), std::nullopt},
        {"time plot t, U1", 2, 2, axes("t", "U1"), std::nullopt},
        {"time plot i, U1", 2, 2, axes("i", "U1"), TPDEGraphFault{C::AxisCombo, 1, 0, false, SNoTimeAxis}},
        {"time plot t, i", 2, 2, axes("t", "i"), TPDEGraphFault{C::AxisCombo, 1, 0, false, SIllegalAxes}},
        {"fixed index plotted", 1, 2,
         [&](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
             // The axes come first, because that step selects j for the fixed cell. Overwriting it
             // afterwards with item 0 makes the held index i, which is already plotted.
             axes("i", "U1")(f, e);
             e.IndexItem[1] = 0;
         },
         TPDEGraphFault{C::IndexCombo, 1, 0, false, ""}},
        {"fixed index 0", 1, 2,
         [&](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
             // The cell already names j with node 3, so only the node number is wrong here and the
             // fault must fall on the edit, not on the combo.
             axes("i", "U1")(f, e);
             e.IndexText[1] = "0";
         },
         TPDEGraphFault{C::IndexEdit, 1, 0, false, ""}},
        {"fixed index N + 1", 1, 2,
         [&](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
             axes("i", "U1")(f, e);
             e.IndexText[1] = "31";
         },
         TPDEGraphFault{C::IndexEdit, 1, 0, false, ""}},
        {"fixed index not chosen", 1, 2,
         [&](TPDEGraphParamForm& f, TPDEGraphEntries& e) {
             // Here the node text stays a valid 3 while the choice of index is removed, so the
             // fault must fall on the combo instead.
             axes("i", "U1")(f, e);
             e.IndexItem[1] = -1;
         },
         TPDEGraphFault{C::IndexCombo, 1, 0, false, ""}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new system for every case, so that an accepted case cannot leave its axes or regime
        // behind for the next one.
        auto s = Plane();
        CurrentSystem = s.get();
        graph.Regime = c.Regime;
        graph.Window = c.Window;
        // Capturing by reference is enough, since the edit runs inside the EditGraphParams call
        // below while c is still in scope.
        graph.Edit = [&](TPDEGraphEntries& e) { c.Edit(graph, e); };
        const std::int16_t result = s->EditGraphParams();
        EXPECT_EQ(graph.Fault, c.Expected);
        // The message is compared separately. The inner choice guards the unexpected refusal:
        // Expected is then empty, and reading its Message would be undefined.
        if (graph.Fault) {
            EXPECT_EQ(graph.Fault->Message, c.Expected ? c.Expected->Message : "");
        }
        // A refusal must leave the system as it was. DrawRegime stays 0 even where the case had
        // asked for regime 1 or 2.
        if (c.Expected) {
            EXPECT_EQ(result, 1);
            EXPECT_EQ(s->DrawRegime, 0); // nothing applied
        }
    }
    // The last system was destroyed with its loop pass, so the global pointer must not be left
    // referring to it.
    CurrentSystem = nullptr;
}

TEST_F(PDEDialogTest, TypedMarksAreNormalisedAndApplied) {
    struct TCase {
        const char* Typed;
        const char* Shown;
        long double Mark;
    };
    // The shown text and the stored number are checked as a pair: "0" turns into "Auto" and is
    // stored as 0, the sign of -0.5 is dropped, and "None" is stored as -1. The marks used are
    // exact in binary, so they can be compared for equality.
    for (const TCase c :
         {TCase{"0", "Auto", 0}, TCase{"-0.5", "0.5", 0.5L}, TCase{"None", "None", -1}, TCase{"2", "2", 2}}) {
        SCOPED_TRACE(c.Typed);
        auto s = Plane();
        graph.Regime = 0;
        graph.Edit = [&](TPDEGraphEntries& e) { e.MarkText[1] = c.Typed; };
        s->EditGraphParams();
        EXPECT_FALSE(graph.Fault.has_value());
        EXPECT_EQ(graph.Shown.MarkText[1], c.Shown);
        EXPECT_EQ(s->CurAxis[1]->Mark, c.Mark);
        EXPECT_EQ(s->CurAxis[1]->Name, "i");
    }
}

TEST_F(PDEDialogTest, PlotOptionResults) {
    // j held at 12 in a spatial plot of i and U1: the current node follows.
    {
        auto s = Plane();
        graph.Regime = 1;
        graph.Window = 2;
        graph.Edit = [&](TPDEGraphEntries& e) {
            // The same order as in the axes helper above: axes, then the fixed-index cells, then
            // the values typed into them.
            TPDEGraphParamForm::ShowAxis(e, 1, Named(graph, "i"));
            TPDEGraphParamForm::ShowAxis(e, 2, Named(graph, "U1"));
            graph.UpdateFixedIndexCells(e);
            e.IndexItem[1] = 1;
            e.IndexText[1] = "12";
        };
        EXPECT_EQ(s->EditGraphParams(), 3);
        EXPECT_EQ(s->DrawRegime, 1);
        EXPECT_EQ(s->FixedIndexCount, 1);
        // The dialog's item counts from 0 and the system's index from 1, so item 1 comes back as
        // index 2, which is j.
        EXPECT_EQ(s->FixedIndex[1], 2);
        EXPECT_EQ(s->FixedIndexValue[1], 12);
        EXPECT_EQ(s->CurrentNode[2], 12);
        EXPECT_EQ(s->CurAxis[2]->Name, "U1");
        // Role is the place the axis holds in the plot. U1 now has place 2, and j, plotted there
        // before, must have given its place up.
        EXPECT_EQ(s->CurAxis[2]->Role, 2);
        EXPECT_EQ(Named(graph, "j")->Role, 0); // lost its place
    }
    // A time plot chosen with i and j plotted starts as t and U1 at the first stored node.
    {
        auto s = Plane();
        // The first block is moved away from (1, 1), so that finding node (4, 7) proves the start
        // comes from the stored interval and not from a default.
        s->IndexIntervalMin[1] = {0, 4, 7, 0};
        s->IndexIntervalMax[1] = {0, 8, 9, 0};
        graph.Regime = 2;
        // The edit of the previous block would still be installed. Clearing it leaves the arranged
        // entries untouched, and these must pass the checks by themselves.
        graph.Edit = nullptr;
        EXPECT_EQ(s->EditGraphParams(), 3);
        EXPECT_FALSE(graph.Fault.has_value());
        EXPECT_EQ(s->CurAxis[1]->Name, "t");
        EXPECT_EQ(s->CurAxis[2]->Name, "U1");
        EXPECT_EQ(s->FixedIndexCount, 2);
        EXPECT_EQ(s->CurrentNode[1], 4);
        EXPECT_EQ(s->CurrentNode[2], 7);
    }
    // Fixed pairs end in axis order; an interval left at 0 becomes node (1, 1).
    {
        auto s = Plane();
        graph.Regime = 2;
        graph.Edit = [&](TPDEGraphEntries& e) {
            // The pairs are entered in reverse, j = 5 first and i = 3 second. They must come back
            // sorted by index, each value still with its own index: (1, 3) and then (2, 5).
            e.IndexItem[1] = 1;
            e.IndexText[1] = "5";
            e.IndexItem[2] = 0;
            e.IndexText[2] = "3";
            // Only the i interval of block 2 is set to 0, while j still reads 26..30. The whole
            // block must nevertheless collapse to node (1, 1), j included.
            e.StoredMinText[2][1] = "0";
            e.StoredMaxText[2][1] = "0";
        };
        EXPECT_EQ(s->EditGraphParams(), 3);
        EXPECT_FALSE(graph.Fault.has_value());
        EXPECT_EQ(s->FixedIndex[1], 1);
        EXPECT_EQ(s->FixedIndexValue[1], 3);
        EXPECT_EQ(s->FixedIndex[2], 2);
        EXPECT_EQ(s->FixedIndexValue[2], 5);
        EXPECT_EQ(s->IndexIntervalMin[2][1], 1);
        EXPECT_EQ(s->IndexIntervalMax[2][1], 1);
        EXPECT_EQ(s->IndexIntervalMin[2][2], 1);
        EXPECT_EQ(s->IndexIntervalMax[2][2], 1);
    }
}

TEST_F(PDEDialogTest, CountingResults) {
    // Rows holds the texts in dialog order: interval, step, width, N, steps between paints. The
    // members from Result on are the state expected afterwards.
    struct TCase {
        const char* What;
        std::vector<std::string> Rows; // empty: as shown
        bool Drawings;
        bool Yes;
        std::int16_t Result;
        long double Interval, Step, Width;
        std::int32_t Nodes, Every;
    };
    // A width of 0 or 1e-11 is replaced by 1. The interval, width, N and paint count lose their
    // sign, but the step keeps it: -2 becomes 2 while -0.01 stays. The result is 2 only when N
    // really changes. After a No the grid keeps its 30 nodes, yet the new interval and step are
    // still applied.
    const TCase cases[] = {
        {"width 0", {"1", "0.01", "0", "30", "5"}, false, false, 1, 1, 0.01L, 1, 30, 5},
        {"width below 1e-10", {"1", "0.01", "1e-11", "30", "5"}, false, false, 1, 1, 0.01L, 1, 30, 5},
        {"negative interval and step",
         {"-2", "-0.01", "-3", "30", "-4"},
         false,
         false,
         1,
         2,
         -0.01L,
         3,
         30,
         4},
        {"new N, no drawings", {"1", "0.01", "1", "-40", "5"}, false, false, 2, 1, 0.01L, 1, 40, 5},
        {"new N answered No", {"2", "0.02", "1", "40", "5"}, true, false, 1, 2, 0.02L, 1, 30, 5},
        {"new N answered Yes", {"2", "0.02", "1", "40", "5"}, true, true, 2, 2, 0.02L, 1, 40, 5},
        {"N = 2", {"1", "0.01", "1", "2", "5"}, false, false, 2, 1, 0.01L, 1, 2, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto s = Plane();
        // The store outlives the system, and the case answered No deliberately leaves a drawing in
        // it, so it has to be emptied here.
        Store().Clear();
        if (c.Drawings) {
            // One stored drawing is enough to make a change of N ask its question. Without
            // drawings no question may appear.
            Store().AddStream(0);
            ui.AnswerYesNo(c.Yes);
        }
        ui.Questions.clear();
        count.Edit = [&](std::vector<std::string>& texts, std::int32_t&, bool&) { texts = c.Rows; };
        EXPECT_EQ(s->EditCountParams(), c.Result);
        EXPECT_FALSE(count.Fault.has_value());
        EXPECT_EQ(s->TimeInterval, c.Interval);
        EXPECT_EQ(s->TimeStep, c.Step);
        EXPECT_EQ(s->AreaWidth, c.Width);
        EXPECT_EQ(s->NodeCount, c.Nodes);
        // The spacing has to follow both the width and N: width 1 with 40 nodes gives 1/39, and N
        // = 2 leaves one gap as wide as the area.
        EXPECT_EQ(s->NodeSpacing, c.Width / (c.Nodes - 1));
        EXPECT_EQ(s->StepsBeforePaint, c.Every);
        EXPECT_EQ(ui.Questions.size(), c.Drawings ? 1u : 0u);
        // The drawing survives only a No. A Yes gives the grid its new size and empties the store.
        EXPECT_EQ(Store().Count(), c.Drawings && !c.Yes ? 1 : 0);
    }
}

// Values that would divide by zero, never end or not fit are refused in the dialog with the row named.
TEST_F(PDEDialogTest, CountingRefusals) {
    struct TCase {
        const char* What;
        std::vector<std::string> Rows;
        std::int32_t Row; // 0-based
    };
    // N = -1 is refused although -40 was accepted above: without its sign it is 1, and a single
    // node leaves no gap to divide the width by.
    const TCase cases[] = {
        {"step 0", {"1", "0", "1", "30", "5"}, 1},
        {"N 1", {"1", "0.01", "1", "1", "5"}, 3},
        {"N 0", {"1", "0.01", "1", "0", "5"}, 3},
        {"N -1", {"1", "0.01", "1", "-1", "5"}, 3},
        {"N beyond memory", {"1", "0.01", "1", "2000000000", "5"}, 3},
        {"N a fraction", {"1", "0.01", "1", "1.5", "5"}, 3},
        {"interval a letter", {"x", "0.01", "1", "30", "5"}, 0},
    };
    // Fixes the reported memory so that the outcome does not depend on the machine. A plane of
    // 2000000000 by 2000000000 nodes would need 4e18 values per variable, far beyond it.
    memory.Status = {1e9L, 1e9L};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        auto s = Plane();
        count.Edit = [&](std::vector<std::string>& texts, std::int32_t&, bool&) { texts = c.Rows; };
        EXPECT_EQ(s->EditCountParams(), 1);
        ASSERT_TRUE(count.Fault.has_value());
        EXPECT_EQ(count.Fault->Row, c.Row);
        // The grid and the step keep Plane's values whichever row was at fault.
        EXPECT_EQ(s->NodeCount, 30);
        EXPECT_EQ(s->TimeStep, 0.01L);
    }
}

TEST_F(PDEDialogTest, CountingMethodAndBoundary) {
    auto s = Plane();
    count.Edit = [](std::vector<std::string>&, std::int32_t& method, bool& periodic) {
        method = 0;
        periodic = true;
    };
    // Changing the method and the boundary leaves N alone, so the result is 1 even though both
    // changes are applied.
    EXPECT_EQ(s->EditCountParams(), 1);
    EXPECT_EQ(s->Method->Name, "Merson for PDE");
    EXPECT_TRUE(s->PeriodicalBoundCond);
    // A method that is not in the list is refused before the dialog shows.
    s->Method = PDE2DEulerM;
    // Cleared so that the comparison below sees only the refusal's own message.
    ui.Messages.clear();
    EXPECT_EQ(s->EditCountParams(), 1);
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{SCannotShowMethod}));
}

TEST_F(PDEDialogTest, InitialConditions) {
    // A constant 0.5 on U1 and 3 at node (4, 7).
    {
        auto s = Plane();
        // U2 gets a different value at every node, so a fill that strayed from U1 into U2 would
        // show up.
        Fill(*s, 2, [](int i, int j) { return i + 0.01L * j; });
        init.Edit = [](std::vector<std::string>& rows, std::vector<TDistribEntries>& pages) {
            pages[0].Constant = true;
            pages[0].ConstText = "0.5";
            // The node is (4, 7) and 3 is the value of U1 there. Row 3, the value of U2, is
            // deliberately left as shown, and row 4 is the time.
            rows[0] = "4";
            rows[1] = "7";
            rows[2] = "3";
            rows[4] = "2.5";
        };
        // With OK on a variable page, the preview of the constant 0.5 would replace the 3 in row
        // 2.
        init.OkOnVariablePage = false; // 3 typed on the Single node page after the preview
        EXPECT_EQ(s->EditInitialPoint(), 3);
        EXPECT_EQ(init.ShownRows[0].Name, "i");
        EXPECT_EQ(init.ShownRows[2].Name, "U1");
        EXPECT_EQ(init.ShownRows[4].Name, "t");
        for (int i = 1; i <= 30; ++i)
            for (int j = 1; j <= 30; ++j) {
                // The single node has to be written after the distribution, otherwise the constant
                // 0.5 would cover the 3.
                ASSERT_EQ(s->CurrentGrids.At(1, i, j), i == 4 && j == 7 ? 3.0L : 0.5L) << i << "," << j;
                // U2 at the node takes the value shown for it, that of the current node (1, 1).
                ASSERT_EQ(s->CurrentGrids.At(2, i, j), i == 4 && j == 7 ? 1.01L : i + 0.01L * j);
            }
        EXPECT_EQ(s->Time, 2.5L);
    }
    // A node outside the grid is refused on its row; nothing changes.
    for (const char* node : {"0", "31", "x"}) {
        SCOPED_TRACE(node);
        auto s = Plane();
        // Row 1 is the j coordinate, hence the 1-based row 2 expected below.
        init.Edit = [node](std::vector<std::string>& rows, std::vector<TDistribEntries>&) { rows[1] = node; };
        EXPECT_EQ(s->EditInitialPoint(), 1);
        EXPECT_EQ(init.BadRow, 2);
    }
    // Nothing edited: nothing to apply.
    {
        auto s = Plane();
        Fill(*s, 1, [](int i, int j) { return 0.1L * i - j / 3.0L; });
        // Position 0 is a filler, so the current node is (5, 6), where U1 is 0.5 - 2 = -1.5. The
        // texts are compared, which leaves out rounding in the last bits.
        s->IndexValues = {0, 5, 6};
        init.Edit = nullptr;
        EXPECT_EQ(s->EditInitialPoint(), 1);
        EXPECT_EQ(init.ShownRows[0].Text, "5");
        EXPECT_EQ(init.ShownRows[2].Text, DialogNumberText(0.5L - 2.0L));
    }
    // A current node beside the picture shows the nearest node.
    {
        auto s = Plane();
        Fill(*s, 1, [](int i, int j) { return 100.0L * i + j; });
        // Each coordinate is held to 1..30 by itself: 45 becomes 30 and -3 becomes 1. The value
        // shown is then that of node (30, 1), 100 * 30 + 1 = 3001.
        s->IndexValues = {0, 45, -3};
        init.Edit = nullptr;
        EXPECT_EQ(s->EditInitialPoint(), 1);
        EXPECT_EQ(init.ShownRows[0].Text, "30");
        EXPECT_EQ(init.ShownRows[1].Text, "1");
        EXPECT_EQ(init.ShownRows[2].Text, "3001");
    }
}

// The Turing start of Lengyel-Epstein: both fields uniform in their narrow ranges, drawn from different
// streams; a range given upside down fills between its ends all the same.
TEST_F(PDEDialogTest, RandomFills) {
    // The texts are the ends as typed, the numbers the same ends in ascending order. In the second
    // case both ranges are typed upside down.
    struct TCase {
        const char *Min1, *Max1, *Min2, *Max2;
        long double Lo1, Hi1, Lo2, Hi2;
    };
    for (const TCase& c : {TCase{"2.39", "2.41", "6.75", "6.77", 2.39L, 2.41L, 6.75L, 6.77L},
                           TCase{"2.41", "2.39", "7", "-7", 2.39L, 2.41L, -7, 7}}) {
        TDiffusionCimaSystem s;
        init.Edit = [&](std::vector<std::string>&, std::vector<TDistribEntries>& pages) {
            pages[0] = {false, "0", true, c.Min1, c.Max1};
            pages[1] = {false, "0", true, c.Min2, c.Max2};
        };
        EXPECT_EQ(s.EditInitialPoint(), 3);
        long double mean1 = 0;
        for (int k = 1; k <= 2; ++k)
            for (int i = 1; i <= s.NodeCount; ++i)
                for (int j = 1; j <= s.NodeCount; ++j) {
                    const long double v = s.CurrentGrids.At(k, i, j);
                    // Both ends are allowed, as the typed order decides which end the fill starts
                    // from.
                    ASSERT_GE(v, k == 1 ? c.Lo1 : c.Lo2);
                    ASSERT_LE(v, k == 1 ? c.Hi1 : c.Hi2);
                    if (k == 1)
                        mean1 += v;
                }
        mean1 /= s.NodeCount * s.NodeCount;
        // The mean of N^2 uniform values lies within a few standard errors of the middle.
        const long double sd = (c.Hi1 - c.Lo1) / std::sqrt(12.0L) / s.NodeCount;
        // A uniform range of width w has a standard deviation of w / sqrt(12), and averaging N^2
        // values divides it by N. For U1 that is 0.02 / 3.46 / N, about 0.0058 / N, and five times
        // this is tolerated.
        EXPECT_NEAR(static_cast<double>(mean1), static_cast<double>((c.Lo1 + c.Hi1) / 2),
                    5 * static_cast<double>(sd));
        // Not the same sequence scaled: U2's deviations are not a multiple of U1's.
        const long double a = (s.CurrentGrids.At(1, 1, 1) - c.Lo1) / (c.Hi1 - c.Lo1);
        // Both values are reduced to their position between 0 and 1 in their own range, so that a
        // shared random sequence would give equal positions. Reversing both ranges turns both
        // positions round alike and does not hide it.
        const long double b = (s.CurrentGrids.At(2, 1, 1) - c.Lo2) / (c.Hi2 - c.Lo2);
        const long double a2 = (s.CurrentGrids.At(1, 1, 2) - c.Lo1) / (c.Hi1 - c.Lo1);
        const long double b2 = (s.CurrentGrids.At(2, 1, 2) - c.Lo2) / (c.Hi2 - c.Lo2);
        // Two nodes are compared and both must agree for a failure, so one chance coincidence does
        // not count as a shared sequence.
        EXPECT_FALSE(a == b && a2 == b2);
    }
}

// The one-dimensional reseed multiplies the 32-bit seed by the variable number, modulo 2^32.
TEST_F(PDEDialogTest, OneDimensionalRandomFillOfTenVariables) {
    auto s = CreateUserSystem<TParabolic1DSystem>();
    // With ten variables the seed is multiplied by up to 10, which can pass 32 bits, so the later
    // variables exercise the wrapped seeds.
    s->SetDimension(10);
    init.Edit = [](std::vector<std::string>&, std::vector<TDistribEntries>& pages) {
        for (auto& p : pages)
            p = {false, "0", true, "-1", "1"};
    };
    EXPECT_EQ(s->EditInitialPoint(), 3);
    for (int k = 1; k <= 10; ++k)
        for (int i = 1; i <= s->NodeCount; ++i) {
            // The lower end may occur and the upper end may not. Checking all ten variables shows
            // that a wrapped seed still yields values inside the range.
            ASSERT_GE(s->CurrentGrids.At(k, i), -1);
            ASSERT_LT(s->CurrentGrids.At(k, i), 1);
        }
}

} // namespace
} // namespace tv::testing
