// The plot-options dialog driven through its controls.
#include "DialogTestSupport.h"

#include "core/Saver.h"
#include "ui/GraphParamForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace tv::test {
namespace {

// The form works on the fixture's axes through pointers, so a test sees what OK stored by reading
// `axes` and `cur` after Run, and sees a refusal by finding them unchanged.
class GraphParamFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Row 0 (Traject) and row 1 (Map) hold the same three variables; z is not plotted.
        for (int d = 0; d < 2; ++d)
            for (int k = 1; k <= 3; ++k)
                form.Axes[std::size_t(d)][std::size_t(k)] = axes[k];
        // The third slot is null because the picture starts two-dimensional; a test that turns on
        // the 3D view expects the dialog to fill it.
        cur = {axes[1], axes[2], nullptr};
    }

    // Opens the dialog on the map picture (draw type 1 of the offered 0 and 1) and runs the script.
    bool Run(const std::function<void()>& script, std::uint8_t drawType = 1, std::int32_t dimension = 2,
             std::int32_t windowDim = 2) {
        // The array has a fixed size of four, and the count 2 passed to Execute says how many
        // entries are offered. The trailing zeros are padding, not two more offers of draw type 0.
        const std::array<std::uint8_t, 4> avail{0, 1, 0, 0};
        return RunModal(form, script, [&] {
            return form.Execute(drawType, avail, 2, dimension, cur, true, true, windowDim);
        });
    }
    // Rows are numbered from 1 here, as the axis roles are, while AxisRows starts at 0: Row(1) is
    // AxisRows[0].
    QtGraphParamForm::TAxisRowControls& Row(int r) { return form.AxisRows[std::size_t(r - 1)]; }
    void Ok() { form.OkBtn()->click(); }

    TestAxes axes;
    QtGraphParamForm form;
    std::array<TAxis*, 3> cur{};
};

TEST_F(GraphParamFormTest, ShowsRowsOfTheRolesAndOkWithoutChangeIsNoChange) {
    // Starts as the opposite of the expected value, so the check after Run fails if the script
    // never got as far as reading the check box.
    bool shown3D = true;
    const bool changed = Run([&] {
        EXPECT_EQ(form.windowTitle(), "Plot Options");
        EXPECT_EQ(form.DrawTypeCombo->currentText(), "Map");
        EXPECT_EQ(form.DrawTypeCombo->count(), 2);
        EXPECT_EQ(Row(1).Combo->currentText(), "x");
        EXPECT_EQ(Row(2).Combo->currentText(), "y");
        EXPECT_EQ(Row(1).Combo->count(), 3);
        EXPECT_EQ(Row(2).MinEdit->text(), "-2");
        EXPECT_EQ(Row(2).MarkCombo->currentText(), "Auto");
        EXPECT_EQ(Row(1).Label->text(), "Axis 1:");
        shown3D = !form.Draw3DCheckBox->isHidden();
        EXPECT_TRUE(Row(3).Combo->isHidden());
        Ok();
    });
    EXPECT_FALSE(changed);
    EXPECT_FALSE(shown3D) << "a two-dimensional map has no third variable";
    EXPECT_EQ(ui.Beeps, 0);
}

// Same system dimension as the test above, but draw type 0: the draw type decides whether the 3D
// box is offered. The flag again starts opposite to the expected result.
TEST_F(GraphParamFormTest, TrajectOfATwoDimensionalSystemOffersTheThreeDimensionalView) {
    bool shown3D = false;
    Run([&] { shown3D = !form.Draw3DCheckBox->isHidden(); }, 0, 2);
    EXPECT_TRUE(shown3D);
}

TEST_F(GraphParamFormTest, SameVariableInTwoRowsIsRefused) {
    const bool changed = Run([&] {
        // List positions follow the variables from 0, so index 0 is the x that row 1 already
        // holds. The focus is expected on row 2, the later of the two clashing rows.
        Row(2).Combo->setCurrentIndex(0); // x, as in row 1
        Ok();
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(form.focusWidget(), Row(2).Combo);
        form.CancelBtn()->click();
    });
    EXPECT_FALSE(changed);
    // The roles are written when OK is accepted, so the refused choice followed by Cancel leaves x
    // and y where they were.
    EXPECT_EQ(axes[1]->Role, 1);
    EXPECT_EQ(axes[2]->Role, 2);
}

TEST_F(GraphParamFormTest, BadRangesAreRefusedAtTheControlConcerned) {
    struct Case {
        const char* min;
        const char* max;
        bool focusMin; // else the Max edit
    };
    // An empty or reversed range is blamed on Min even though both texts are numbers: "2" and "1"
    // each parse, but 2 is not below 1. Max gets the focus when its own text is the bad one, as in
    // "0" and "abc". "1e5000" has valid syntax but is too large even for an 80-bit long double.
    const Case cases[] = {
        {"1", "1", true},     {"2", "1", true},     {"inf", "1", true},    {"nan", "1", true},
        {"0x10", "20", true}, {"0,5", "1", true},   {"1e5000", "1", true}, {"", "1", true},
        {"0", "abc", false},  {"0", "-inf", false}, {"0", "1.5.", false},
    };
    for (const Case& c : cases) {
        // The beep counter lives through the whole test, so it is cleared to let each case expect
        // exactly one.
        ui.Beeps = 0;
        Run([&] {
            Row(1).MinEdit->setText(c.min);
            Row(1).MaxEdit->setText(c.max);
            Ok();
            EXPECT_TRUE(form.isVisible()) << c.min << " " << c.max;
            EXPECT_EQ(ui.Beeps, 1) << c.min << " " << c.max;
            EXPECT_EQ(form.focusWidget(), c.focusMin ? Row(1).MinEdit : Row(1).MaxEdit)
                << c.min << " " << c.max;
        });
        EXPECT_EQ(axes[1]->Min, -1) << "nothing is stored after a refusal";
        EXPECT_EQ(axes[1]->Max, 1);
    }
}

TEST_F(GraphParamFormTest, TypedRangeIsStoredAndMarksAreNormalised) {
    const bool changed = Run([&] {
        // The field shows "-1" with the cursor at its end, so typing 5 extends the text rather
        // than replacing it, and -15 is stored.
        QTest::keyClicks(Row(1).MinEdit, "5", Qt::NoModifier); // "-15"
        Row(1).MaxEdit->setText("2.5e1");
        // Mark holds a positive step, 0 for Auto or -1 for None. The sign of a typed step is
        // therefore dropped, -0.5 becoming 0.5, and a typed 0 turns into Auto.
        Row(1).MarkCombo->setEditText("-0.5");
        Row(2).MarkCombo->setEditText("0");
        Ok();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(Row(1).MarkCombo->currentText(), "0.5") << "a negative step is shown as its size";
    EXPECT_EQ(Row(2).MarkCombo->currentText(), "Auto");
    EXPECT_EQ(axes[1]->Min, -15);
    EXPECT_EQ(axes[1]->Max, 25);
    EXPECT_EQ(axes[1]->Mark, 0.5L);
    EXPECT_EQ(axes[2]->Mark, 0);
    EXPECT_EQ(cur[0], axes[1]);
    EXPECT_EQ(cur[1], axes[2]);
    EXPECT_EQ(cur[2], nullptr);
}

TEST_F(GraphParamFormTest, NoneStoresMinusOneAndABadMarkIsRefused) {
    Run([&] {
        Row(2).MarkCombo->setEditText("1,5");
        Ok();
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(form.focusWidget(), Row(2).MarkCombo);
        // The same open dialog accepts the corrected choice, so a refusal must leave it usable for
        // another OK.
        Row(2).MarkCombo->setCurrentIndex(1); // "None"
        Ok();
    });
    EXPECT_EQ(axes[2]->Mark, -1);
}

TEST_F(GraphParamFormTest, RangeWithMoreThanFifteenDigitsIsStoredRounded) {
    // The field shows fifteen digits, -0.333333333333333, and OK reads that text back. The result
    // differs from the long double -1/3, so the call reports a change although nothing was edited.
    axes[1]->Min = -1.0L / 3; // as a zoom may leave it
    const bool changed = Run([&] { Ok(); });
    EXPECT_TRUE(changed);
    EXPECT_EQ(axes[1]->Min, -0.333333333333333L);
}

TEST_F(GraphParamFormTest, NewVariableTakesTheRoleFromTheAxisThatHadIt) {
    const bool changed = Run([&] {
        // Role 1 moves from x to z, leaving x with role 0, which means not plotted; y keeps role
        // 2. Two axes must not end up sharing one role.
        Row(1).Combo->setCurrentIndex(2); // z
        EXPECT_EQ(Row(1).MinEdit->text(), "-3") << "choosing a variable shows its range";
        Ok();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(axes[3]->Role, 1);
    EXPECT_EQ(axes[1]->Role, 0);
    EXPECT_EQ(axes[2]->Role, 2);
    EXPECT_EQ(cur[0], axes[3]);
}

TEST_F(GraphParamFormTest, ThreeDimensionalViewWithoutAThirdVariableIsRefused) {
    const bool changed = Run(
        [&] {
            form.Draw3DCheckBox->setChecked(true);
            EXPECT_FALSE(Row(3).Combo->isHidden());
            // No variable holds role 3 yet, so the new row opens with nothing chosen (-1), and OK
            // is refused until one is picked.
            EXPECT_EQ(Row(3).Combo->currentIndex(), -1);
            Ok();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(ui.Beeps, 1);
            EXPECT_EQ(form.focusWidget(), Row(3).Combo);
            Row(3).Combo->setCurrentIndex(2);
            Ok();
        },
        0, 3);
    EXPECT_TRUE(changed);
    EXPECT_EQ(form.WindowDim, 3);
    EXPECT_EQ(cur[2], axes[3]);
    EXPECT_EQ(axes[3]->Role, 3);
}

TEST_F(GraphParamFormTest, DrawTypeChangeWithDrawingsAsksAndNoKeepsEverything) {
    DrawingSaver = std::make_unique<TSaver>();
    // One recorded stream is enough to count as an existing drawing, which is what makes the
    // change of draw type ask first.
    DrawingSaver->AddStream(0);
    ui.AnswerYesNo(false);
    const bool changed = Run([&] {
        form.DrawTypeCombo->setCurrentIndex(0); // Traject
        Row(1).MinEdit->setText("-7");
        Ok();
    });
    EXPECT_FALSE(changed);
    ASSERT_EQ(ui.Questions.size(), 1u);
    EXPECT_EQ(ui.Questions[0], "Are you sure to clear the plot?");
    // Answering No also discards the -7 typed in the same session, not just the new draw type.
    EXPECT_EQ(axes[1]->Min, -1);

    ui.AnswerYesNo(true);
    const bool changedYes = Run([&] {
        form.DrawTypeCombo->setCurrentIndex(0);
        Ok();
    });
    EXPECT_TRUE(changedYes);
    EXPECT_EQ(form.DrawType, 0);
    // DrawingSaver is a global that outlives the fixture, so it is emptied here to keep later
    // tests from finding a drawing and being asked.
    DrawingSaver.reset();
}

TEST_F(GraphParamFormTest, DisabledListsAndRangesFollowTheArguments) {
    // The offered types need not be in numeric order: type 1 is the second entry here, so a type
    // is not the same as its position in the list.
    const std::array<std::uint8_t, 4> avail{2, 1, 0, 0};
    RunModal(
        form,
        [&] {
            // The false argument locks the choice of variable while the range stays editable.
            EXPECT_FALSE(Row(1).Combo->isEnabled());
            EXPECT_TRUE(Row(1).MinEdit->isEnabled());
        },
        [&] { return form.Execute(1, avail, 2, 2, cur, false, true, 2); });
}

TEST_F(GraphParamFormTest, HelpButtonAndF1OpenTheDialogsHelp) {
    Run([&] {
        form.HelpBtn()->click();
        // The key goes to an edit inside the dialog, so F1 has to reach the dialog's help from a
        // child control and give the same context as the button.
        QTest::keyClick(Row(1).MinEdit, Qt::Key_F1);
        EXPECT_TRUE(form.isVisible());
    });
    EXPECT_EQ(ui.HelpContexts, (std::vector<int>{1007, 1007}));
}

TEST_F(GraphParamFormTest, CaptionsFollowTheLanguage) {
    LoadRussianTexts();
    form.SetCaptions();
    EXPECT_EQ(form.windowTitle().toStdString(), SPlotOptions);
    EXPECT_EQ(form.CancelBtn()->text().toStdString(), SCancel);
    EXPECT_EQ(form.Draw3DCheckBox->text().toStdString(), S3DGraphics);
    // The comparisons with the text variables would also hold if loading had changed nothing; the
    // literal proves that the language was really switched.
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Настройки графика"));
}

} // namespace
} // namespace tv::test
