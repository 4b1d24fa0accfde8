// The three dialogs of the parabolic systems as windows, driven as a user drives them, through the
// systems' own operations.
#include "DialogTestSupport.h"

#include "core/Globals.h"
#include "core/Saver.h"
#include "pde/CIMA.h"
#include "pde/PDEDialogs.h"
#include "pde/PDEInteg.h"
#include "pde/PDESys.h"
#include "platform/MemoryStatus.h"
#include "platform/NumText.h"
#include "ui/CountParamPDEForm.h"
#include "ui/GridEditor.h"
#include "ui/InitPointPDEForm.h"
#include "ui/PDEGraphParamForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace tv::test {
namespace {

// Drives the plot, initial-condition and computation dialogs of parabolic systems through real
// widgets and checks what they write back to the system. The fixture installs its own three forms
// as the program's dialogs, so a system's Edit... call opens one of them. RunModal takes the form,
// a script that acts as the user while it is open, and the call that opens it, whose result it
// returns. Checks on the system follow once the form has closed. The drawing saver, dialog set and
// memory service are program-wide, so each test borrows them and gives them back.
class PDEDialogsWindowTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        CreatePDEIntegrateMethods();
        // Fixed, very large figures, so the outcome does not depend on the memory of the machine
        // that runs the tests.
        memory.Status = {1e12L, 1e12L};
        SetMemoryStatusService(&memory);
        // The current saver is parked in the fixture and an empty one takes its place, so drawings
        // made here never mix with it.
        saver = std::move(DrawingSaver);
        DrawingSaver = std::make_unique<TSaver>();
        // The forms are members of the fixture, and the program holds just their addresses. The
        // set returned here must be kept for TearDown.
        previous = InstallPDEDialogs({&graph, &init, &count});
    }
    // Undoes SetUp in reverse before the members die. Without it the program would keep pointers
    // to destroyed forms and to a destroyed memory service. The base class comes last, as it was
    // set up first.
    void TearDown() override {
        InstallPDEDialogs(previous);
        DrawingSaver = std::move(saver);
        SetMemoryStatusService(nullptr);
        DialogTest::TearDown();
    }
    // A new user system with `dim` variables. The tests count on its starting values, among them
    // 30 nodes along each side and a time step of 0.01.
    std::unique_ptr<TParabolic2DSystem> Plane(std::int32_t dim = 2) {
        auto s = CreateUserSystem<TParabolic2DSystem>();
        s->SetDimension(dim);
        return s;
    }
    FakeMemoryStatus memory;
    QtPDEGraphParamForm graph;
    QtInitPointPDEForm init;
    QtCountParamPDEForm count;
    PDEDialogs previous;
    std::unique_ptr<TSaver> saver;
};

// Euler has no error bound to enter, so its field goes blank and disabled. The bound itself must
// survive: back on the first method the field shows 0.0025 again, and OK stores that rather than a
// value read from the blank field.
TEST_F(PDEDialogsWindowTest, CountingKeepsTheErrorBoundThroughEuler) {
    auto s = Plane();
    s->Method = PDE2DMethodNames.Objects(0); // Merson
    s->IntegrFault = 0.0025L;
    const std::int16_t result = RunModal(
        count,
        [&] {
            EXPECT_EQ(count.windowTitle(), "Computation Options");
            EXPECT_EQ(count.MethodCombo->count(), 3);
            EXPECT_EQ(count.ErrorEdit->text(), "0.0025");
            count.MethodCombo->setCurrentIndex(PDE2DMethodNames.IndexOf("R-K 1st order (Euler) for PDE"));
            EXPECT_EQ(count.ErrorEdit->text(), "");
            EXPECT_FALSE(count.ErrorEdit->isEnabled());
            count.MethodCombo->setCurrentIndex(0);
            EXPECT_EQ(count.ErrorEdit->text(), "0.0025");
            EXPECT_TRUE(count.ErrorEdit->isEnabled());
            count.PeriodicCheckBox->setChecked(true);
            count.OkBtn()->click();
        },
        [&] { return s->EditCountParams(); });
    // 1 is the result of this dialog when OK changes the periodic boundary setting; accepted
    // initial conditions in the tests below give 3.
    EXPECT_EQ(result, 1);
    EXPECT_TRUE(s->PeriodicalBoundCond);
    EXPECT_EQ(s->IntegrFault, 0.0025L);
}

TEST_F(PDEDialogsWindowTest, CountingRefusesRowsThatCannotRun) {
    struct TCase {
        int Row;
        const char* Text;
    };
    // Row and text of one bad entry at a time. Each case gets a new system, so a refusal cannot
    // lean on an earlier one.
    for (const TCase c : {TCase{3, "1"}, TCase{3, "1.5"}, TCase{1, "0"}, TCase{0, "x"}}) {
        SCOPED_TRACE(c.Text);
        auto s = Plane();
        // The counter runs on through the whole test, so it is cleared to expect exactly one beep
        // per case.
        ui.Beeps = 0;
        RunModal(
            count,
            [&] {
                count.CountParamGrid->SetValueText(c.Row, c.Text);
                count.OkBtn()->click();
                EXPECT_TRUE(count.isVisible());
                EXPECT_EQ(ui.Beeps, 1);
                // The refusal leads the user to the bad row. The form is still open then, so the
                // script has to cancel it to let RunModal return.
                EXPECT_EQ(count.CountParamGrid->currentRow(), c.Row);
                count.CancelBtn()->click();
            },
            [&] { return s->EditCountParams(); });
        // Neither the refused OK nor the Cancel may have changed the system.
        EXPECT_EQ(s->NodeCount, 30);
        EXPECT_EQ(s->TimeStep, 0.01L);
    }
}

TEST_F(PDEDialogsWindowTest, InitialConditionsPagesFollowTheVariables) {
    auto three = Plane(3);
    RunModal(
        init,
        [&] {
            EXPECT_EQ(init.windowTitle(), "Initial Conditions");
            // One tab for the single node plus one for each variable: 1 + 3 = 4.
            ASSERT_EQ(init.PageControl1->count(), 4);
            EXPECT_EQ(init.PageControl1->tabText(0), "Single node");
            EXPECT_EQ(init.PageControl1->tabText(1), "U1");
            EXPECT_EQ(init.PageControl1->tabText(3), "U3");
            EXPECT_EQ(init.PointGrid->RowCount(), 6);
            // One fill at a time; an unchecked fill's edits are disabled.
            init.PageControl1->setCurrentIndex(2);
            // Pages has no entry for the single-node tab, so tab 2, U2, is Pages[1].
            init.Pages[1].ConstCheckBox->setChecked(true);
            EXPECT_TRUE(init.Pages[1].ConstEdit->isEnabled());
            init.Pages[1].RandomCheckBox->setChecked(true);
            EXPECT_FALSE(init.Pages[1].ConstCheckBox->isChecked());
            EXPECT_FALSE(init.Pages[1].ConstEdit->isEnabled());
            EXPECT_TRUE(init.Pages[1].MinEdit->isEnabled());
            // A bad number keeps its page.
            init.Pages[1].MinEdit->setText("low");
            init.PageControl1->setCurrentIndex(0);
            // The move to tab 0 is undone, and tab 2 stays in front with the bad text.
            EXPECT_EQ(init.PageControl1->currentIndex(), 2);
            EXPECT_EQ(ui.Beeps, 2);
            init.CancelBtn()->click();
        },
        [&] { return three->EditInitialPoint(); });
    auto one = Plane(1);
    RunModal(
        init,
        [&] {
            // The same form object opens again for a smaller system, so the tabs left from three
            // variables must go: 1 + 1 = 2.
            ASSERT_EQ(init.PageControl1->count(), 2);
            EXPECT_EQ(init.PageControl1->tabText(1), "U1");
            EXPECT_FALSE(init.Pages[0].ConstCheckBox->isChecked());
            init.CancelBtn()->click();
        },
        [&] { return one->EditInitialPoint(); });
}

TEST_F(PDEDialogsWindowTest, ConstantAndSingleNodeByDialog) {
    auto s = Plane(1);
    const std::int16_t result = RunModal(
        init,
        [&] {
            init.PageControl1->setCurrentIndex(1);
            init.Pages[0].ConstCheckBox->setChecked(true);
            init.Pages[0].ConstEdit->setText("0.5");
            // Leaving the page carries its constant into the value row of the single node, which
            // the next check reads.
            init.PageControl1->setCurrentIndex(0);
            EXPECT_EQ(init.PointGrid->ValueText(2), "0.5"); // the preview
            // Rows 0 and 1 are the node's two indices and row 2 is the value of U1, typed over the
            // preview.
            init.PointGrid->SetValueText(0, "4");
            init.PointGrid->SetValueText(1, "7");
            init.PointGrid->SetValueText(2, "3");
            init.OkBtn()->click();
        },
        [&] { return s->EditInitialPoint(); });
    EXPECT_EQ(result, 3);
    // Indices start at 1. The fill reaches all 900 nodes, and the single node is applied over it:
    // (4, 7) holds 3, the others 0.5.
    for (int i = 1; i <= 30; ++i)
        for (int j = 1; j <= 30; ++j)
            ASSERT_EQ(s->CurrentGrids.At(1, i, j), i == 4 && j == 7 ? 3.0L : 0.5L);
}

TEST_F(PDEDialogsWindowTest, NodeOutsideTheGridIsRefusedOnItsRow) {
    auto s = Plane(1);
    RunModal(
        init,
        [&] {
            // One past the last of 30 nodes. Row 0 is left valid, so the cursor has to land on row
            // 1.
            init.PointGrid->SetValueText(1, "31");
            init.OkBtn()->click();
            EXPECT_TRUE(init.isVisible());
            EXPECT_EQ(ui.Beeps, 1);
            EXPECT_EQ(init.PointGrid->currentRow(), 1);
            init.CancelBtn()->click();
        },
        [&] { return s->EditInitialPoint(); });
}

// The Turing start of Lengyel-Epstein: U1 random in 2.39..2.41, U2 in 6.75..6.77.
TEST_F(PDEDialogsWindowTest, TuringStartByDialog) {
    TDiffusionCimaSystem s;
    const std::int16_t result = RunModal(
        init,
        [&] {
            // One row per variable, minimum then maximum; variable k is on tab k + 1 and in
            // Pages[k].
            const char* ranges[2][2] = {{"2.39", "2.41"}, {"6.75", "6.77"}};
            for (int k = 0; k < 2; ++k) {
                init.PageControl1->setCurrentIndex(k + 1);
                init.Pages[std::size_t(k)].RandomCheckBox->setChecked(true);
                init.Pages[std::size_t(k)].MinEdit->setText(ranges[k][0]);
                init.Pages[std::size_t(k)].MaxEdit->setText(ranges[k][1]);
            }
            init.OkBtn()->click();
        },
        [&] { return s.EditInitialPoint(); });
    EXPECT_EQ(result, 3);
    for (int i = 1; i <= s.NodeCount; ++i)
        for (int j = 1; j <= s.NodeCount; ++j) {
            // Random values differ from run to run, so the test checks the range, ends included,
            // and not exact numbers.
            ASSERT_GE(s.CurrentGrids.At(1, i, j), 2.39L);
            ASSERT_LE(s.CurrentGrids.At(1, i, j), 2.41L);
            ASSERT_GE(s.CurrentGrids.At(2, i, j), 6.75L);
            ASSERT_LE(s.CurrentGrids.At(2, i, j), 6.77L);
        }
}

TEST_F(PDEDialogsWindowTest, PlotOptionsRefuseAndExplain) {
    auto s = Plane();
    RunModal(
        graph,
        [&] {
            EXPECT_EQ(graph.windowTitle(), "Plot Options");
            EXPECT_EQ(graph.DrawRegimeCombo->count(), 3);
            EXPECT_FALSE(graph.DrawTypeCombo->isEnabled());
            // Two axes on one quantity: a beep, no message.
            graph.AxisCombos[2]->setCurrentIndex(graph.AxisCombos[1]->currentIndex());
            graph.OkBtn()->click();
            EXPECT_TRUE(graph.isVisible());
            EXPECT_EQ(ui.Beeps, 1);
            EXPECT_TRUE(ui.Messages.empty());
            // Gives the third axis a quantity of its own again, so the next OK gets past the axis
            // check and reaches the stored nodes.
            graph.AxisCombos[2]->setCurrentIndex(1);
            // 10 x 11 stored nodes: the History tab, the focus and the message.
            for (int a = 1; a <= 2; ++a)
                graph.StoredMinEdits[1][std::size_t(a)]->setText("1");
            graph.StoredMaxEdits[1][1]->setText("10");
            // 10 x 11 = 110 nodes is over the limit of 100 named in the message, while the 10 x 10
            // = 100 set afterwards is just allowed.
            graph.StoredMaxEdits[1][2]->setText("11");
            graph.OkBtn()->click();
            EXPECT_EQ(graph.PageControl1->currentWidget(), graph.StoredTab);
            EXPECT_EQ(ui.Messages, (std::vector<std::string>{Format(STooManyNodes, 1, 100)}));
            graph.StoredMaxEdits[1][2]->setText("10");
            // The colour plane is a plane picture.
            graph.DrawRegimeCombo->setCurrentIndex(1);
            // The box is ticked under another regime first, so that the return to regime 0 has
            // something to clear.
            graph.Draw3DCheckBox->setChecked(true);
            graph.DrawRegimeCombo->setCurrentIndex(0);
            EXPECT_FALSE(graph.Draw3DCheckBox->isChecked());
            graph.ColorCountEdit->setText("2");
            graph.OkBtn()->click();
            EXPECT_TRUE(graph.isVisible());
            // focusWidget() gives the form's own focus child, so the check holds even if the
            // window is not the active one.
            EXPECT_EQ(graph.focusWidget(), graph.ColorCountEdit);
            graph.ColorCountEdit->setText("50");
            graph.OkBtn()->click();
        },
        [&] { return s->EditGraphParams(); });
    // The values come from the last OK; the refused ones before it left the form open for
    // correction.
    EXPECT_EQ(s->ColorAxes[0]->Hues, 50);
    EXPECT_EQ(s->IndexIntervalMax[1][2], 10);
}

// Makes pictures for a person to look at and compares nothing, so it runs only when a target
// folder is given.
TEST_F(PDEDialogsWindowTest, Screenshots) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    const auto save = [&](QWidget& w, const QString& name) {
        // Lets pending layout and paint events run first, so the picture shows the finished form.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name + ".png")));
    };
    for (const bool russian : {false, true}) {
        if (russian)
            LoadRussianTexts();
        else
            LoadEnglishTexts();
        // The language goes into the file name, so the second pass does not overwrite the pictures
        // of the first.
        const QString lang = russian ? "ru" : "en";
        TDiffusionCimaSystem s;
        RunModal(
            graph, [&] { save(graph, "pde_plot_options_" + lang); }, [&] { return s.EditGraphParams(); });
        RunModal(
            graph,
            [&] {
                graph.PageControl1->setCurrentIndex(1);
                save(graph, "pde_plot_options_history_" + lang);
            },
            [&] { return s.EditGraphParams(); });
        RunModal(
            init, [&] { save(init, "pde_initial_conditions_" + lang); },
            [&] { return s.EditInitialPoint(); });
        RunModal(
            count, [&] { save(count, "pde_computation_options_" + lang); },
            [&] { return s.EditCountParams(); });
    }
}

} // namespace
} // namespace tv::test
