// The initial-point, parameter and counting dialogs: their grids, checks, results and sizes.
#include "DialogTestSupport.h"

#include "ui/CountParamForm.h"
#include "ui/GridEditor.h"
#include "ui/InitPointForm.h"
#include "ui/SystemParamForm.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace tv::test {
namespace {

// Texts that no dialog takes as a number.
const char* const kBadNumbers[] = {"inf", "-inf",   "nan", "0x1p3", "0x10",
                                   "1,5", "1e5000", "",    "1.2.3", "two"};

// Types `text` into the value cell of `row` as a user does: the first key opens the cell's editor.
void TypeIntoCell(TGridEditor* grid, int row, const QString& text) {
    // The text must not be empty, because its first character is sent to the grid to open the
    // editor; the rest goes to the editor that this creates. The edit is left open, so the caller
    // decides how it is committed.
    grid->SelectValueCell(row);
    QTest::keyClick(grid, text.front().toLatin1());
    auto* editor = grid->findChild<QLineEdit*>();
    // ASSERT returns from this helper alone, not from the test that called it, so a missing editor
    // is reported while the caller's script goes on.
    ASSERT_NE(editor, nullptr);
    // A one-character text was already typed in full by the key that opened the editor.
    if (text.size() > 1)
        QTest::keyClicks(editor, text.mid(1));
}

// ---- Initial point ----

class InitPointFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // Axes are numbered from 1, so slot 0 stays unused. Grid rows count from 0: row 1 shows
        // axis 2, the y of the tests below.
        for (int k = 1; k <= 3; ++k)
            form.Axes[std::size_t(k)] = axes[k];
    }
    bool Run(const std::function<void()>& script) {
        return RunModal(form, script, [&] { return form.Execute(); });
    }
    TestAxes axes;
    QtInitPointForm form;
};

TEST_F(InitPointFormTest, ShowsOneRowPerNamedAxisWithItsValue) {
    const bool changed = Run([&] {
        EXPECT_EQ(form.windowTitle(), "Initial Point");
        ASSERT_EQ(form.PointGrid->RowCount(), 3);
        EXPECT_EQ(form.PointGrid->item(1, 0)->text(), "y");
        EXPECT_EQ(form.PointGrid->ValueText(1), "-1.25");
        EXPECT_EQ(form.PointGrid->horizontalHeaderItem(1)->text(), "Values");
        EXPECT_EQ(form.PointGrid->currentRow(), 0);
        EXPECT_EQ(form.PointGrid->currentColumn(), 1);
        EXPECT_EQ(form.focusWidget(), form.PointGrid);
        form.OkBtn()->click();
    });
    EXPECT_FALSE(changed) << "confirming shown values changes nothing";
    // NRows is one more than the number of value rows: three axes give 4, and the longer list
    // below gives 12 for eleven.
    EXPECT_EQ(form.NRows, 4);
}

TEST_F(InitPointFormTest, TypedValueIsReadOnOk) {
    const bool changed = Run([&] {
        TypeIntoCell(form.PointGrid, 2, "7.25");
        // A click made by the program does not move the focus, so nothing closes the editor
        // beforehand. OK has to commit the open cell itself before reading it, or the 7.25 would
        // be lost.
        form.OkBtn()->click(); // with the editor still open
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(form.Values[3], 7.25L);
    EXPECT_EQ(form.Values[1], 0.5L);
    EXPECT_EQ(axes.X[3], 3) << "the dialog leaves the system to copy the values";
}

// The open cell editor is committed and closed once, whichever way the dialog is confirmed; a second
// close of the same editor makes Qt warn, which fails the test. Enter in the editor ends the cell's edit
// only; the next Enter is the dialog's OK.
TEST_F(InitPointFormTest, AnOpenCellEditorIsCommittedOnceByEveryWayOfConfirming) {
    // The first key goes to the cell's editor and ends the edit. The second goes to the grid and
    // confirms the dialog.
    const auto enter = [](QtInitPointForm& f, Qt::Key key, Qt::KeyboardModifiers modifiers) {
        QTest::keyClick(f.PointGrid->findChild<QLineEdit*>(), key, modifiers);
        // Lets work queued by the first Enter finish before the next key, so that the visibility
        // check sees the settled state and the second Enter meets a grid with no open editor.
        QApplication::processEvents();
        EXPECT_TRUE(f.isVisible());
        QTest::keyClick(f.PointGrid, key, modifiers);
    };
    struct Case {
        const char* what;
        std::function<void(QtInitPointForm&)> confirm;
    };
    // The two Enter keys have different key codes, and the keypad one carries its own modifier, so
    // both are driven in case a handler knows just one of them.
    const std::vector<Case> cases = {
        {"OK clicked", [](QtInitPointForm& f) { QTest::mouseClick(f.OkBtn(), Qt::LeftButton); }},
        {"OK by the program", [](QtInitPointForm& f) { f.OkBtn()->click(); }},
        {"Enter twice", [&](QtInitPointForm& f) { enter(f, Qt::Key_Return, Qt::NoModifier); }},
        {"keypad Enter twice", [&](QtInitPointForm& f) { enter(f, Qt::Key_Enter, Qt::KeypadModifier); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const bool changed = Run([&] {
            TypeIntoCell(form.PointGrid, 1, "2.5");
            c.confirm(form);
        });
        // Runs events left over after the dialog closed, so that a late second close of the editor
        // would give its warning while this case's trace is still active.
        QApplication::processEvents();
        EXPECT_TRUE(changed);
        EXPECT_EQ(form.Values[2], 2.5L);
        EXPECT_FALSE(form.isVisible());
        // Puts the axis value back over the 2.5 just read; otherwise the check in the next case
        // could pass on the result of this one.
        form.Values[2] = axes.X[2];
    }
}

// A listener of the grid that reads the values while an edit is committed (as the user-system editor
// does) must not make the grid close the editor a second time.
TEST_F(DialogTest, AGridReadByItsListenerClosesTheCellEditorOnce) {
    TGridEditor grid;
    grid.SetRows({{"a", "1"}, {"b", "2"}});
    std::vector<std::vector<std::string>> seen;
    // Connected after SetRows, so filling the grid is not recorded. Each snapshot calls ValueTexts
    // from inside the change signal, which is the nested read under test.
    QObject::connect(&grid, &QTableWidget::itemChanged, [&] { seen.push_back(grid.ValueTexts()); });
    grid.show();
    grid.activateWindow();
    // Typed keys depend on the grid having the keyboard focus, which needs an active window;
    // without one the test stops here instead of failing misleadingly later.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid));
    TypeIntoCell(&grid, 1, "7");
    // The editor is still open at this point, so the read itself has to commit the 7. That fires
    // the change signal, whose listener reads the values again.
    EXPECT_EQ(grid.ValueTexts(), (std::vector<std::string>{"1", "7"}));
    QApplication::processEvents();
    // Exactly one snapshot, already holding the 7: the nested read neither committed a second time
    // nor saw the old value "2".
    EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"1", "7"}}));
}

TEST_F(InitPointFormTest, BadNumberBeepsSelectsTheCellAndKeepsTheDialogOpen) {
    for (const char* bad : kBadNumbers) {
        ui.Beeps = 0;
        const bool changed = Run([&] {
            form.PointGrid->SetValueText(1, bad);
            // Moves the selection away from the bad cell, so finding row 1 current afterwards
            // proves that the refusal selected it.
            form.PointGrid->SelectValueCell(0);
            form.OkBtn()->click();
            EXPECT_TRUE(form.isVisible()) << bad;
            EXPECT_EQ(ui.Beeps, 1) << bad;
            EXPECT_EQ(form.PointGrid->currentRow(), 1) << bad;
            EXPECT_EQ(form.focusWidget(), form.PointGrid) << bad;
            form.PointGrid->SetValueText(1, "4");
            form.OkBtn()->click();
        });
        // Holds on every pass because the dialog never writes to the system: the axis still has
        // its old value, from which 4 differs.
        EXPECT_TRUE(changed) << bad;
        EXPECT_EQ(form.Values[2], 4) << bad;
    }
}

TEST_F(InitPointFormTest, ValueWithMoreDigitsReadsBackChangedAndCancelIsNoChange) {
    // 1/3 does not survive the trip through fifteen shown digits, so a plain OK counts as a
    // change. The second run really edits a cell, which shows that Cancel alone decides its
    // result.
    axes.X[1] = 1.0L / 3;
    EXPECT_TRUE(Run([&] { form.OkBtn()->click(); }));
    EXPECT_EQ(form.Values[1], 0.333333333333333L);
    EXPECT_FALSE(Run([&] {
        form.PointGrid->SetValueText(0, "9");
        form.CancelBtn()->click();
    }));
}

TEST_F(InitPointFormTest, ElevenNamedAxesGiveElevenRowsAndAnUnnamedAxisEndsTheList) {
    // The form keeps pointers to these axes and values, so they must live through both runs below.
    // Slot 0 is unused, which leaves slots 1 to 11 for the eleven rows.
    std::array<TAxis, 12> many;
    std::array<long double, 12> values{};
    for (int k = 1; k <= 11; ++k) {
        many[std::size_t(k)].Name = "v" + std::to_string(k);
        many[std::size_t(k)].Value = &values[std::size_t(k)];
        form.Axes[std::size_t(k)] = &many[std::size_t(k)];
    }
    Run([&] { EXPECT_EQ(form.PointGrid->RowCount(), 11); });
    EXPECT_EQ(form.NRows, 12);
    // The list stops at the first empty name, not at the last filled one: with axis 5 unnamed, v1
    // to v4 remain, and v6 to v11 are left out although they still have names.
    many[5].Name.clear();
    Run([&] { EXPECT_EQ(form.PointGrid->RowCount(), 4); });
    EXPECT_EQ(form.NRows, 5);
}

TEST_F(InitPointFormTest, HelpAndF1) {
    Run([&] {
        form.HelpBtn()->click();
        QTest::keyClick(form.PointGrid, Qt::Key_F1);
    });
    EXPECT_EQ(ui.HelpContexts, (std::vector<int>{1005, 1005}));
}

// ---- System parameters ----

class SystemParamFormTest : public DialogTest {
protected:
    // `n` is the number of parameters in use. The array has room for 20, and just the first `n`
    // become rows.
    bool Run(const std::function<void()>& script, std::int32_t n = 3) {
        return RunModal(form, script, [&] { return form.Execute(name, text, params, n); });
    }
    std::string name = "Henon & Heiles";
    std::vector<std::string> text{"x' = y", "y' = -x - p1*y"};
    // The array counts from 0 and the form's Values from 1: the -2 in params[1] appears in grid
    // row 1, is labelled p2 and is read back as Values[2].
    std::array<long double, 20> params{1.5L, -2, 1e-20L};
    QtSystemParamForm form;
};

TEST_F(SystemParamFormTest, ShowsNameEquationsAndParameters) {
    const bool changed = Run([&] {
        EXPECT_EQ(form.windowTitle(), "System Parameters");
        EXPECT_EQ(form.NameLabel->text(), "Henon & Heiles");
        EXPECT_EQ(form.NameLabel->textFormat(), Qt::PlainText) << "the & is shown, not taken as a shortcut";
        EXPECT_EQ(form.SystemMemo->toPlainText(), "x' = y\ny' = -x - p1*y");
        ASSERT_EQ(form.ParamGrid->RowCount(), 3);
        EXPECT_EQ(form.ParamGrid->item(2, 0)->text(), "p3");
        EXPECT_EQ(form.ParamGrid->ValueText(2), "1E-20");
        EXPECT_FALSE(form.ParamGrid->isHidden());
        EXPECT_EQ(form.focusWidget(), form.ParamGrid);
        form.OkBtn()->click();
    });
    EXPECT_FALSE(changed);
}

TEST_F(SystemParamFormTest, ChangedParameterIsReadAndBadOneRefused) {
    const bool changed = Run([&] {
        form.ParamGrid->SetValueText(1, "1e5000");
        form.OkBtn()->click();
        EXPECT_EQ(ui.Beeps, 1);
        EXPECT_EQ(form.ParamGrid->currentRow(), 1);
        // Typing replaces the rejected "1e5000" rather than adding to it, since the value read
        // afterwards is -3.5. The dialog stayed open after the refusal, so no second run is
        // needed.
        TypeIntoCell(form.ParamGrid, 1, "-3.5");
        form.OkBtn()->click();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(form.NParam, 3);
    EXPECT_EQ(form.Values[2], -3.5L);
    EXPECT_EQ(form.Values[1], 1.5L);
}

TEST_F(SystemParamFormTest, WithoutParametersOnlyTheEquationsShowAndOkChangesNothing) {
    const bool changed = Run(
        [&] {
            EXPECT_TRUE(form.ParamGrid->isHidden());
            // With the grid hidden, the focus has to go to another control, here the equations.
            EXPECT_EQ(form.focusWidget(), form.SystemMemo);
            form.OkBtn()->click();
        },
        0);
    EXPECT_FALSE(changed);
}

TEST_F(SystemParamFormTest, EscapeInTheEquationsCancels) {
    const bool changed = Run([&] {
        // The edit makes the false result meaningful: an OK would have reported a change, so it is
        // the Escape that discards the 8. The key is sent to the equations because a text control
        // could keep it from the dialog.
        form.ParamGrid->SetValueText(0, "8");
        QTest::keyClick(form.SystemMemo, Qt::Key_Escape);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(form.result(), QDialog::Rejected);
}

TEST_F(SystemParamFormTest, HelpAndRussianCaptions) {
    Run([&] { form.HelpBtn()->click(); });
    EXPECT_EQ(ui.HelpContexts, (std::vector<int>{1004}));
    LoadRussianTexts();
    form.SetCaptions();
    EXPECT_EQ(form.windowTitle(), QString::fromUtf8("Параметры системы"));
    EXPECT_EQ(form.HelpBtn()->text(), QString::fromUtf8("Справка"));
    EXPECT_EQ(form.ParamGrid->horizontalHeaderItem(1)->text(), QString::fromUtf8("Значения"));
}

// ---- Counting options ----

class CountParamFormTest : public DialogTest {
protected:
    // Each call passes the fixture's members, so a test sets its inputs by assigning to them
    // before Run. An accepted error bound comes back in `error`, while the chosen method and the
    // counts are read from the form.
    bool Run(const std::function<void()>& script) {
        return RunModal(form, script,
                        [&] { return form.Execute(showMethod, names, methods, method, error, values); });
    }
    bool showMethod = true;
    std::vector<std::string> names{"Time interval", "Number of dots"};
    // The flag tells whether the method uses the error bound. It is false for Euler, and choosing
    // that entry disables the bound's edit.
    std::vector<TMethodChoice> methods{
        {"R-K 4th order", true}, {"Merson", true}, {"R-K 1st order (Euler)", false}};
    std::string method = "Merson";
    long double error = 1e-6L;
    // The type given to TCountValue sets how its row is checked: the long double row takes
    // fractions, the int32 row does not.
    std::vector<TCountValue> values{TCountValue(100.0L), TCountValue(std::int32_t(500))};
    QtCountParamForm form;
};

TEST_F(CountParamFormTest, ShowsRowsMethodAndErrorAndOkWithoutChangeIsNoChange) {
    const bool changed = Run([&] {
        EXPECT_EQ(form.windowTitle(), "Computation Options");
        EXPECT_FALSE(form.MethodPanel->isHidden());
        EXPECT_EQ(form.MethodCombo->currentText(), "Merson");
        EXPECT_EQ(form.ErrorEdit->text(), "1E-6");
        ASSERT_EQ(form.CountParamGrid->RowCount(), 2);
        EXPECT_EQ(form.CountParamGrid->ValueText(0), "100");
        EXPECT_EQ(form.CountParamGrid->ValueText(1), "500");
        EXPECT_TRUE(form.CountParamGrid->horizontalHeader()->isHidden());
        EXPECT_EQ(form.CountParamGrid->currentRow(), 0);
        form.OkBtn()->click();
    });
    EXPECT_FALSE(changed);
    EXPECT_EQ(form.MethodName, "Merson");
    // MethodIndex is the position in `methods`, counted from 0, whereas ValueTypes and Values
    // count from 1.
    EXPECT_EQ(form.MethodIndex, 1);
    EXPECT_EQ(form.ValueTypes[1], TCountParamForm::FloatValue);
    EXPECT_EQ(form.ValueTypes[2], TCountParamForm::IntegerValue);
}

TEST_F(CountParamFormTest, IntegerRowRefusesFractionsAndOverflowFloatRowTakesThem) {
    // 2147483648 and -2147483649 lie one step outside the 32-bit range on either side. "1e3" is a
    // whole number but is still refused, because an integer row takes no exponent.
    const char* badIntegers[] = {"2.5", "2147483648", "-2147483649", "1e3", "0x10", "inf", ""};
    for (const char* bad : badIntegers) {
        ui.Beeps = 0;
        const bool changed = Run([&] {
            form.CountParamGrid->SetValueText(1, bad);
            form.OkBtn()->click();
            EXPECT_TRUE(form.isVisible()) << bad;
            EXPECT_EQ(ui.Beeps, 1) << bad;
            EXPECT_EQ(form.CountParamGrid->currentRow(), 1) << bad;
            EXPECT_EQ(form.focusWidget(), form.CountParamGrid) << bad;
            // The lowest 32-bit value must still be accepted, so the range check has to include
            // its end. It is stored in Values as a long double, which holds it exactly.
            form.CountParamGrid->SetValueText(1, "-2147483648");
            form.CountParamGrid->SetValueText(0, "2.5");
            form.OkBtn()->click();
        });
        EXPECT_TRUE(changed) << bad;
        EXPECT_EQ(form.Values[1], 2.5L);
        EXPECT_EQ(form.Values[2], -2147483648.0L);
    }
}

TEST_F(CountParamFormTest, BadErrorBoundIsRefusedFirst) {
    for (const char* bad : kBadNumbers) {
        ui.Beeps = 0;
        Run([&] {
            form.ErrorEdit->setText(bad);
            // Both the bound and a count are bad. One beep and the focus on the bound show that
            // checking stops at the first error and that the bound comes before the grid.
            form.CountParamGrid->SetValueText(0, "x");
            form.OkBtn()->click();
            EXPECT_EQ(ui.Beeps, 1) << bad;
            EXPECT_EQ(form.focusWidget(), form.ErrorEdit) << bad;
        });
    }
}

TEST_F(CountParamFormTest, EulerPutsTheErrorBoundAsideAndAnotherMethodBringsItBack) {
    const bool changed = Run([&] {
        form.ErrorEdit->setText("0.001");
        // Index 2 is Euler. The typed "0.001" is remembered while the field is blank, and going
        // back to a method with a bound restores that text, not the "1E-6" the dialog opened with.
        form.MethodCombo->setCurrentIndex(2);
        EXPECT_EQ(form.ErrorEdit->text(), "");
        EXPECT_FALSE(form.ErrorEdit->isEnabled());
        EXPECT_FALSE(form.ErrorLabel->isEnabled());
        form.MethodCombo->setCurrentIndex(0);
        EXPECT_EQ(form.ErrorEdit->text(), "0.001");
        EXPECT_TRUE(form.ErrorEdit->isEnabled());
        form.OkBtn()->click();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(error, 0.001L);
    EXPECT_EQ(form.MethodName, "R-K 4th order");
}

TEST_F(CountParamFormTest, ChoosingEulerIsAChangeAndLeavesTheBoundAlone) {
    const bool changed = Run([&] {
        form.MethodCombo->setCurrentIndex(2);
        // The empty, disabled bound must not be parsed here, as an empty text would otherwise be
        // refused. The caller's 1e-6 stays as it was.
        form.OkBtn()->click();
    });
    EXPECT_TRUE(changed);
    EXPECT_EQ(error, 1e-6L);
    EXPECT_EQ(form.MethodIndex, 2);
}

TEST_F(CountParamFormTest, StartingOnEulerShowsTheBoundDisabled) {
    method = "R-K 1st order (Euler)";
    Run([&] {
        EXPECT_FALSE(form.ErrorEdit->isEnabled());
        EXPECT_EQ(form.ErrorEdit->text(), "");
        form.MethodCombo->setCurrentIndex(1);
        // Nothing has been typed in this run, so the text brought back is the caller's own bound.
        EXPECT_EQ(form.ErrorEdit->text(), "1E-6");
    });
}

TEST_F(CountParamFormTest, CallerErrorsShowAMessageAndNoDialog) {
    // Adams is not among the offered methods. Execute is called directly, without RunModal,
    // because it has to return before any dialog opens.
    method = "Adams";
    EXPECT_FALSE(form.Execute(showMethod, names, methods, method, error, values));
    // Three names now stand against two values. The method is made valid again before the second
    // call, so that this mismatch is what causes its failure.
    names.push_back("Third");
    method = "Merson";
    EXPECT_FALSE(form.Execute(showMethod, names, methods, method, error, values));
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"Error: Can not display integration method",
                                                     "Error: Can not display computation parameters"}));
    EXPECT_FALSE(form.isVisible());
}

TEST_F(CountParamFormTest, WithoutMethodTheErrorEditIsIgnoredAndTheGridIsAtLeastFiveRowsHigh) {
    showMethod = false;
    const bool changed = Run([&] {
        EXPECT_TRUE(form.MethodPanel->isHidden());
        // Two rows still get the height of five; above that the height follows the count, as the
        // seven rows below show.
        EXPECT_EQ(form.CountParamGrid->height(), form.CountParamGrid->HeightForRows(5));
        form.OkBtn()->click();
    });
    EXPECT_FALSE(changed);
    // With the method panel hidden no method is chosen, and -1 says so.
    EXPECT_EQ(form.MethodIndex, -1);

    names.assign(7, "Number of partition subintervals");
    values.assign(7, TCountValue(std::int32_t(1)));
    Run([&] {
        EXPECT_EQ(form.CountParamGrid->height(), form.CountParamGrid->HeightForRows(7));
        // The name column has to widen to its longest text in the grid's own font, or the caption
        // would be cut off.
        EXPECT_GE(form.CountParamGrid->columnWidth(0),
                  form.CountParamGrid->fontMetrics().horizontalAdvance("Number of partition subintervals"));
    });
}

TEST_F(CountParamFormTest, HelpAndRussianCaptions) {
    Run([&] { QTest::keyClick(form.CountParamGrid, Qt::Key_F1); });
    EXPECT_EQ(ui.HelpContexts, (std::vector<int>{1006}));
    LoadRussianTexts();
    form.SetCaptions();
    EXPECT_EQ(form.MethodLabel->text(), QString::fromUtf8("Метод интегрирования:"));
    EXPECT_EQ(form.CountParamLabel->text().toStdString(), SComputationParameters);
}

} // namespace
} // namespace tv::test
