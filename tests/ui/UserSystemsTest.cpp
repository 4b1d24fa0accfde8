// User-defined systems end to end, in the real main window: the editor makes them, the user-systems file
// keeps them across a restart, the chooser edits and deletes them, a slide brings one back.
#include "MainWindowTestSupport.h"

#include "core/DiffEqSystem.h"
#include "core/ForcedSystem.h"
#include "core/MapSystem.h"
#include "core/GraphSettings.h"
#include "core/System.h"
#include "pde/PDESys.h"
#include "ui/ChooseUserSysForm.h"
#include "ui/GridEditor.h"
#include "ui/NewSystemForm.h"
#include "ui/UserSysFile.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QTabWidget>

namespace tv::test {
namespace {

// What the test types into the editor for a new system.
struct NewSystem {
    std::string Name;
    std::string Type;
    std::string Dimension; // empty for a fixed one
    std::string Category;
    // One formula for each variable, without its left side; Type checks that the text grid has
    // exactly this many rows.
    std::vector<std::string> RightSides;
    // 0 leaves the frequency controls untouched.
    int FrequencyParameter = 0; // "Via parameter" p<k> for a forced equation
};

// Drives the real dialogs of the main window. Create and InChooser open a dialog through its menu
// item and run a script inside it; Type and Pick are the steps such scripts share, and
// EditInChooser nests the editor within the chooser. Restart is what proves that something was
// saved, because it builds the window anew and reads the user-systems file again.
class UserSystemsTest : public MainWindowTest {
protected:
    // The editor is a child of the current main window, so a reference to it ends with Restart and
    // has to be fetched again.
    TNewSystemForm& Editor() {
        auto* form = main->findChild<TNewSystemForm*>();
        EXPECT_NE(form, nullptr);
        return *form;
    }
    TChooseUserSysForm& Chooser() {
        auto* form = main->findChild<TChooseUserSysForm*>();
        EXPECT_NE(form, nullptr);
        return *form;
    }
    // A new main window, as at the next start of the program.
    void Restart() {
        // The old forms must go before the new ones are built. Assigning directly would construct
        // the second window while the first still lives and holds the user-systems lock.
        forms.reset();
        forms = std::make_unique<TProgramForms>(false);
        main = forms->MainForm.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        Settle();
    }
    static std::string FileText() {
        QFile f(QString::fromStdString(UserSystemsFileName));
        return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : "<none>";
    }
    // Replaces the whole content. A running window does not pick it up by this alone, so the tests
    // call Restart next.
    static void WriteFile(const std::string& content) {
        QFile f(QString::fromStdString(UserSystemsFileName));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content.data(), qint64(content.size()));
    }
    // The user systems of the catalogue, in catalogue order.
    static std::vector<std::string> UserSystems() {
        std::vector<std::string> names;
        for (std::int32_t i = 0; i < SystemList->Count(); ++i)
            if (SystemList->Objects(i)->IsUser)
                names.push_back(SystemList->Names(i));
        return names;
    }
    static TSystem* Find(const std::string& name) {
        const std::int32_t i = SystemList->IndexOf(name);
        // Null for an unknown name, which the tests use to see that a system has been deleted.
        return i >= 0 ? SystemList->Objects(i) : nullptr;
    }

    // Types the system into the open editor, up to the point where OK is due.
    static void Type(TNewSystemForm& f, const NewSystem& s) {
        f.SysNameEdit->setText(QString::fromStdString(s.Name));
        const int type = f.SystemTypeCombo->findText(QString::fromStdString(s.Type));
        ASSERT_GE(type, 0) << s.Type;
        // Setting the index from code does not emit activated, which Qt sends only for a choice by
        // the user, so the next line emits it by hand.
        f.SystemTypeCombo->setCurrentIndex(type);
        emit f.SystemTypeCombo->activated(type);
        if (!s.Dimension.empty())
            f.SysDimEdit->setText(QString::fromStdString(s.Dimension));
        f.CategoryCombo->setEditText(QString::fromStdString(s.Category));
        // The form can refuse to leave the General page, for instance for a dimension it does not
        // accept. The grid gets its rows from the dimension, so both are asserted before formulas
        // are typed.
        f.PageControl1->setCurrentIndex(TNewSystemForm::TextPage);
        ASSERT_EQ(f.PageControl1->currentIndex(), TNewSystemForm::TextPage);
        ASSERT_EQ(f.SysTextGrid->rowCount(), int(s.RightSides.size()));
        for (std::size_t i = 0; i < s.RightSides.size(); ++i)
            f.SysTextGrid->SetValueText(int(i), s.RightSides[i]);
        if (s.FrequencyParameter > 0) {
            // Compiling comes first because the choice of a parameter depends on the formulas:
            // only then are both ways of giving the frequency offered. Entry 1 is the one by
            // parameter, and p3 is entry 2 of the parameter list.
            f.CheckBtn->click();
            ASSERT_EQ(f.FreqCombo->count(), 2);
            f.FreqCombo->setCurrentIndex(1);
            emit f.FreqCombo->activated(1);
            f.FreqChooseCombo->setCurrentIndex(s.FrequencyParameter - 1);
        }
    }
    void Create(const NewSystem& s) {
        TNewSystemForm& f = Editor();
        // The first function runs while the dialog is open, the second opens it. The trigger
        // returns once the dialog has closed, so the result is read after that.
        const int result = RunModal(
            f,
            [&] {
                Type(f, s);
                f.OkBtn()->click();
            },
            [&] {
                main->New1->trigger();
                return f.result();
            });
        EXPECT_EQ(result, QDialog::Accepted) << s.Name;
    }
    // Opens the chooser and runs `script` in it; the chooser is closed afterwards.
    void InChooser(const std::function<void(TChooseUserSysForm&)>& script) {
        TChooseUserSysForm& c = Chooser();
        RunModal(
            c, [&] { script(c); },
            [&] {
                main->Usersystemproperties1->trigger();
                return 0;
            });
    }
    static void Pick(TChooseUserSysForm& c, const std::string& category, const std::string& name) {
        const auto categories = c.CategoryNames();
        // For an unknown category the search ends at the end of the list, so k equals the size and
        // the assertion stops before the row is used.
        const auto k = std::find(categories.begin(), categories.end(), category) - categories.begin();
        ASSERT_LT(k, static_cast<long>(categories.size())) << category;
        c.CategoryListBox->setCurrentRow(int(k));
        // The list of categories and the boxes of systems share one index.
        QListWidget* box = c.CategoryBoxes[std::size_t(k)];
        const auto items = box->findItems(QString::fromStdString(name), Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name;
        box->setCurrentItem(items.front());
    }
    // The editor on `name`, opened by the chooser's Edit button, with `script` run in it.
    void EditInChooser(const std::string& category, const std::string& name,
                       const std::function<void(TNewSystemForm&)>& script) {
        // Two modal dialogs are nested: the chooser's script picks the system and then runs the
        // editor on top of it. The click on the chooser's OK button, which is Edit here, returns
        // only when the editor has closed.
        InChooser([&](TChooseUserSysForm& c) {
            Pick(c, category, name);
            TNewSystemForm& f = Editor();
            RunModal(
                f, [&] { script(f); },
                [&] {
                    c.OkBtn()->click();
                    return 0;
                });
            EXPECT_TRUE(c.isVisible()); // Edit keeps the chooser open
        });
    }
    void Delete(const std::string& category, const std::string& name) {
        InChooser([&](TChooseUserSysForm& c) {
            Pick(c, category, name);
            c.DelBtn->click();
        });
    }
};

// The highest parameter is p2, which is why the file below says NParam=2 for it.
const NewSystem HenonMap{"Henon map", "Map", "2", "My maps", {"1-p1*x1*x1+x2", "p2*x1"}};
const NewSystem Lorenz3{
    "Lorenz 3", "Diff. eq.", "3", "My flows", {"p1*(x2-x1)", "x1*(p2-x3)-x2", "x1*x2-p3*x3"}};
// Its type fixes the dimension at 2, so none is typed. The 3 makes p3 the frequency, which the
// file keeps as Frequency=P3.
const NewSystem Driven{"Driven",   "Diff. eq. with 3/2 deg. of freedom", "",
                       "My flows", {"x2", "-p1*x2-x1+p2*cos(p3*t)"},     3};

// The exact bytes expected after creating the three systems above in this order, and the starting
// file of later tests. New parameters are saved as 0, formulas follow "=" and a blank, and only
// the forced equation has a Frequency line.
const char* const ThreeSystemsFile = "# Tavrel user-defined systems configuration file\r\n"
                                     "\r\n"
                                     "[User-defined systems]\r\n"
                                     "Count=3\r\n"
                                     "S1=Henon map\r\n"
                                     "S2=Lorenz 3\r\n"
                                     "S3=Driven\r\n"
                                     "\r\n"
                                     "[Henon map]\r\n"
                                     "Type=Map\r\n"
                                     "Category=My maps\r\n"
                                     "Dimension=2\r\n"
                                     "Text1= 1-p1*x1*x1+x2\r\n"
                                     "Text2= p2*x1\r\n"
                                     "NParam=2\r\n"
                                     "P1=0\r\n"
                                     "P2=0\r\n"
                                     "\r\n"
                                     "[Lorenz 3]\r\n"
                                     "Type=Diff. eq.\r\n"
                                     "Category=My flows\r\n"
                                     "Dimension=3\r\n"
                                     "Text1= p1*(x2-x1)\r\n"
                                     "Text2= x1*(p2-x3)-x2\r\n"
                                     "Text3= x1*x2-p3*x3\r\n"
                                     "NParam=3\r\n"
                                     "P1=0\r\n"
                                     "P2=0\r\n"
                                     "P3=0\r\n"
                                     "\r\n"
                                     "[Driven]\r\n"
                                     "Type=Diff. eq. with 3/2 deg. of freedom\r\n"
                                     "Category=My flows\r\n"
                                     "Dimension=2\r\n"
                                     "Text1= x2\r\n"
                                     "Text2= -p1*x2-x1+p2*cos(p3*t)\r\n"
                                     "NParam=3\r\n"
                                     "P1=0\r\n"
                                     "P2=0\r\n"
                                     "P3=0\r\n"
                                     "Frequency=P3\r\n";

TEST_F(UserSystemsTest, TheEditorMakesSystemsTheFileKeepsThemExactlyAndTheNextStartLoadsThem) {
    // Without user systems there is no file; the first successful OK creates it.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(UserSystemsFileName)));

    // A formula that does not compile: the compiler says why, and the editor stays open until it does.
    TNewSystemForm& f = Editor();
    RunModal(
        f,
        [&] {
            NewSystem broken = HenonMap;
            // The trailing plus has no right operand, so OK must fail to compile it. The script
            // then repairs the row in the same open window and presses OK again.
            broken.RightSides[1] = "p2*x1+";
            Type(f, broken);
            f.OkBtn()->click();
            EXPECT_TRUE(f.isVisible());
            ASSERT_EQ(ui.Messages.size(), 1u);
            EXPECT_EQ(ui.MessageCaptions[0], "Formula compiler");
            EXPECT_EQ(ui.Messages[0].rfind("Error", 0), 0u) << ui.Messages[0];
            EXPECT_EQ(f.PageControl1->currentIndex(), TNewSystemForm::TextPage);
            // A refused system must leave no trace on disk.
            EXPECT_FALSE(QFile::exists(QString::fromStdString(UserSystemsFileName)));
            f.SysTextGrid->SetValueText(1, "p2*x1");
            f.OkBtn()->click();
            EXPECT_FALSE(f.isVisible());
        },
        [&] {
            main->New1->trigger();
            return 0;
        });
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Drops the compiler message provoked above, so that the later checks for no messages see only
    // new ones.
    ui.Messages.clear();
    Create(Lorenz3);
    Create(Driven);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    // Compares the whole file, including the order of sections and the blank lines between them.
    EXPECT_EQ(FileText(), ThreeSystemsFile);

    TSystem* henon = Find("Henon map");
    ASSERT_NE(henon, nullptr);
    EXPECT_TRUE(henon->IsUser);
    // In memory the formulas carry their left sides, "y1 = " for a map and "x1' = " for an
    // equation; the file and the editor hold only the right sides.
    EXPECT_EQ(henon->Text, (std::vector<std::string>{"y1 = 1-p1*x1*x1+x2", "y2 = p2*x1"}));
    EXPECT_EQ(henon->DrawType, DrawTypes::Map);

    Restart();
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(UserSystems(), (std::vector<std::string>{"Henon map", "Lorenz 3", "Driven"}));
    // The systems are looked up again because the restart has built the catalogue anew from the
    // file.
    henon = Find("Henon map");
    TSystem* lorenz = Find("Lorenz 3");
    TSystem* driven = Find("Driven");
    ASSERT_TRUE(henon && lorenz && driven);
    EXPECT_EQ(lorenz->Category, "My flows");
    EXPECT_EQ(lorenz->Dimension, 3);
    EXPECT_EQ(lorenz->NParam, 3);
    // Asserted first, since the next line casts without a check.
    ASSERT_NE(dynamic_cast<TDiffEq3_2System*>(driven), nullptr);
    EXPECT_EQ(static_cast<TDiffEq3_2System&>(*driven).FrequencyParam, 3);
    EXPECT_EQ(driven->Text, (std::vector<std::string>{"x1' = x2", "x2' = -p1*x2-x1+p2*cos(p3*t)"}));

    // The loaded formulas compute the Hénon map and the Lorenz field.
    henon->Params[1] = 1.4L;
    henon->Params[2] = 0.3L;
    std::array<long double, TSystem::MaxDimension> x{0.5L, 0.2L}, y{};
    // Parameters are counted from 1 but this point from 0: x1 is x[0] = 0.5 and x2 is x[1] = 0.2.
    // That gives y1 = 1 - 1.4*0.25 + 0.2 = 0.85 and y2 = 0.3*0.5 = 0.15.
    static_cast<TGeneralMapSystem&>(*henon).ApplyMap(x, y);
    EXPECT_NEAR(double(y[0]), 1 - 1.4 * 0.25 + 0.2, 1e-15);
    EXPECT_NEAR(double(y[1]), 0.15, 1e-15);
    lorenz->Params[1] = 10;
    lorenz->Params[2] = 28;
    lorenz->Params[3] = 8.0L / 3;
    const long double p[3] = {1, 2, 3};
    long double dp[3] = {};
    // At the point (1, 2, 3) the field is 10*(2-1) = 10, 1*(28-3)-2 = 23 and 1*2-(8/3)*3 = -6.
    // Only the last needs a tolerance, because 8/3 has no exact binary value.
    static_cast<TDiffEqSystem&>(*lorenz).RightSide(p, 0, dp);
    EXPECT_EQ(dp[0], 10);
    EXPECT_EQ(dp[1], 23);
    EXPECT_NEAR(double(dp[2]), 2 - 8, 1e-15);
}

// Diffusion systems made in the editor compute their formulas with the grid's differences, are edited,
// come back at the next start and go when deleted.
TEST_F(UserSystemsTest, DiffusionSystemsAreMadeEditedReloadedAndDeleted) {
    Create({"Heat line", "Diffusion 1D", "1", "My PDE", {"d2x(u1)"}});
    Create({"Plane heat", "Diffusion 2D", "1", "My PDE", {"p1*delta(u1)"}});
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    EXPECT_NE(FileText().find("[Plane heat]\r\nType=Diffusion 2D\r\nCategory=My PDE\r\nDimension=1\r\n"
                              "Text1= p1*delta(u1)\r\n"),
              std::string::npos)
        << FileText();

    // Editing only the factor is enough to tell the versions apart: the stencil checked after the
    // restart has twice the plain values.
    EditInChooser("My PDE", "Heat line", [&](TNewSystemForm& f) {
        EXPECT_EQ(f.SysTextGrid->ValueText(0), "d2x(u1)");
        f.SysTextGrid->SetValueText(0, "2*d2x(u1)");
        f.OkBtn()->click();
    });

    Restart();
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    // Heat line was made first but comes last: saving an edited system moves it to the end of the
    // file, and the restart loads in file order.
    ASSERT_EQ(UserSystems(), (std::vector<std::string>{"Plane heat", "Heat line"}));
    auto* line = dynamic_cast<TParabolic1DSystem*>(Find("Heat line"));
    auto* plane = dynamic_cast<TParabolic2DSystem*>(Find("Plane heat"));
    ASSERT_TRUE(line && plane);

    // One hot node: the Laplacian's stencil, -4/h^2 there and 1/h^2 beside it; on the line twice the
    // second difference, -4/h^2 and 2/h^2.
    plane->Params[1] = 1;
    plane->CurrentGrids.At(1, 10, 12) = 1;
    TGridList d2(1, plane->NodeCount, 2);
    CurrentSystem = plane;
    plane->GridDerivatives(plane->CurrentGrids, d2, 0);
    // Multiplying by the squared spacing removes the grid size, so the expected values are the
    // bare stencil numbers. One neighbour is tested in each direction.
    const long double h2 = plane->NodeSpacingSquared;
    EXPECT_NEAR(double(d2.At(1, 10, 12) * h2), -4, 1e-12);
    EXPECT_NEAR(double(d2.At(1, 11, 12) * h2), 1, 1e-12);
    EXPECT_NEAR(double(d2.At(1, 10, 11) * h2), 1, 1e-12);
    line->CurrentGrids.At(1, 7) = 1;
    TGridList d1(1, line->NodeCount, 1);
    CurrentSystem = line;
    line->GridDerivatives(line->CurrentGrids, d1, 0);
    EXPECT_NEAR(double(d1.At(1, 7) * line->NodeSpacingSquared), -4, 1e-12);
    // The plain second difference would give 1 here and -2 at the hot node; 2 and -4 show that the
    // edited formula was saved and loaded.
    EXPECT_NEAR(double(d1.At(1, 8) * line->NodeSpacingSquared), 2, 1e-12);
    // The global was set only for the calculations above. Left as it is, it would make Heat line
    // the current system while it is being deleted.
    CurrentSystem = nullptr;

    Delete("My PDE", "Heat line");
    EXPECT_EQ(FileText().find("Heat line"), std::string::npos);
    Restart();
    EXPECT_EQ(UserSystems(), (std::vector<std::string>{"Plane heat"}));
}

TEST_F(UserSystemsTest, TheChooserEditsACategoryAndDeletesWithoutTouchingAnotherSystemsDrawings) {
    WriteFile(ThreeSystemsFile);
    Restart();
    ASSERT_EQ(UserSystems().size(), 3u);

    // Only the category: the system moves there (a new category), its default slide goes, and it moves
    // to the end of the file.
    Find("Henon map")->DefaultSlide = "henon.ini";
    EditInChooser("My maps", "Henon map", [&](TNewSystemForm& f) {
        // The name and the type of an existing system cannot be changed in the editor, while its
        // category and formulas can.
        EXPECT_EQ(f.SysNameEdit->text(), "Henon map");
        EXPECT_TRUE(f.SysNameEdit->isReadOnly());
        EXPECT_FALSE(f.SystemTypeCombo->isEnabled());
        EXPECT_EQ(f.SysTextGrid->ValueText(0), "1-p1*x1*x1+x2");
        f.CategoryCombo->setEditText("Plane maps");
        f.OkBtn()->click();
    });
    TSystem* henon = Find("Henon map");
    EXPECT_EQ(henon->Category, "Plane maps");
    // The slide name set above must be gone even though nothing but the category was edited.
    EXPECT_EQ(henon->DefaultSlide, "");
    // My maps held only this system, so the category disappears with the move.
    EXPECT_EQ(SystemList->IndexOfCategory("My maps"), -1);
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Lorenz 3", "Driven", "Henon map"}));
    EXPECT_NE(FileText().find("[Henon map]\r\nType=Map\r\nCategory=Plane maps\r\n"), std::string::npos);

    // Driven is shown with one drawing.
    SelectByDialog("My flows", "Driven");
    TSystem* driven = Find("Driven");
    ASSERT_EQ(CurrentSystem, driven);
    // Starts away from the origin. The parameters loaded from the file are 0, which leaves x1' =
    // x2 and x2' = -x1, and from (0, 0) that system never moves.
    driven->X[1] = 0.5L;
    main->Draw1->trigger();
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_TRUE(main->MMEmpty[0]->isVisible());  // Reverse Time
    EXPECT_FALSE(main->MMEmpty[1]->isVisible()); // separatrices: only for its Map

    // Its draw type changes in the editor: the trajectory no longer fits, the Map items come.
    EditInChooser("My flows", "Driven", [&](TNewSystemForm& f) {
        ASSERT_EQ(f.DefDrawTypeCombo->count(), 2);
        EXPECT_TRUE(f.DefDrawTypeCombo->isEnabled());
        f.DefDrawTypeCombo->setCurrentIndex(f.DefDrawTypeCombo->findText("Map"));
        f.OkBtn()->click();
    });
    // The edit changes the object in place: the pointer taken before it is still the current
    // system and is used to the end of this test.
    EXPECT_EQ(CurrentSystem, driven);
    EXPECT_EQ(driven->DrawType, DrawTypes::Map);
    // The trajectory was drawn for the old draw type and is dropped, in contrast to the change of
    // category further down, which keeps the drawing.
    EXPECT_EQ(DrawingSaver->Count(), 0);
    EXPECT_TRUE(main->MMEmpty[1]->isVisible());
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Driven - Map]");
    driven->Params[3] = 1; // the forcing frequency
    main->Draw1->trigger();
    EXPECT_EQ(DrawingSaver->Count(), 1);

    // A zoom and a checked spare item, which a new category must not take away.
    {
        const TRect plot = GraphSettings.PlotRect;
        // Drags a rectangle of 60 by 50 pixels from a corner 20 pixels inside the plot.
        const QPoint start(plot.Left + 20, plot.Top + 20);
        QWidget* box = main->PlotControl();
        main->activateWindow();
        Settle();
        QTest::mousePress(box, Qt::LeftButton, {}, start);
        QTest::mouseMove(box, start + QPoint(3, 3));
        QTest::mouseMove(box, start + QPoint(60, 50));
        QTest::mouseMove(box, start + QPoint(60, 50));
        QTest::mouseRelease(box, Qt::LeftButton, {}, start + QPoint(60, 50));
        Settle();
    }
    // The drag must have registered as a zoom; otherwise the later checks of the scale history and
    // the axis range would prove nothing.
    ASSERT_EQ(main->ScaleSaver().Count(), 2);
    const long double zoomedMin = driven->CurAxis[1]->Min;
    ASSERT_TRUE(main->MMEmpty[0]->isVisible());
    main->MMEmpty[0]->trigger(); // Reverse Time
    ASSERT_TRUE(main->MMEmpty[0]->isChecked());
    // Taken after the zoom and the item check, right before the edit, so that a later difference
    // can come only from the edit.
    const QImage before = Picture();

    // The current system moves to another category and stays shown as it was, with its drawing, its
    // scale history and its item checks; a new frequency alone is saved too.
    EditInChooser("My flows", "Driven", [&](TNewSystemForm& f) {
        EXPECT_EQ(f.FreqCombo->currentIndex(), 1);
        EXPECT_EQ(f.FreqChooseCombo->currentText(), "p3");
        // Entry 1 is p2, so the frequency moves from p3 to p2 in the same edit as the category.
        f.FreqChooseCombo->setCurrentIndex(1);
        f.CategoryCombo->setEditText("Forced");
        f.OkBtn()->click();
    });
    EXPECT_EQ(CurrentSystem, driven);
    EXPECT_EQ(driven->Category, "Forced");
    EXPECT_TRUE(main->Draw1->isEnabled());
    EXPECT_TRUE(main->MMEmpty[1]->isVisible());
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(main->ScaleSaver().Count(), 2);
    EXPECT_EQ(driven->CurAxis[1]->Min, zoomedMin);
    EXPECT_TRUE(main->MMEmpty[0]->isChecked());
    // Pending repaints must finish before the second picture is compared, pixel by pixel, with the
    // first.
    Settle();
    EXPECT_EQ(DifferentPixels(Picture(), before), 0);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Driven - Map]");
    main->MMEmpty[0]->trigger();
    EXPECT_FALSE(main->MMEmpty[0]->isChecked());
    EXPECT_EQ(static_cast<TDiffEq3_2System&>(*driven).FrequencyParam, 2);
    // P3=1 is the value set for drawing above: the edit saves the system's present parameters, not
    // those last read from the file. Frequency=P2 is the new choice.
    EXPECT_NE(
        FileText().find("Category=Forced\r\nDimension=2\r\nText1= x2\r\nText2= -p1*x2-x1+p2*cos(p3*t)\r\n"
                        "NParam=3\r\nP1=0\r\nP2=0\r\nP3=1\r\nFrequency=P2\r\n"),
        std::string::npos)
        << FileText();
    // The frequency now comes from p2, which is still 0 from the file, so it gets a value before
    // the next drawing.
    driven->Params[2] = 1;
    main->Draw1->trigger();
    // The second drawing joins the first, which has survived the edit.
    EXPECT_EQ(DrawingSaver->Count(), 2);

    // Deleting another system leaves the picture alone.
    Delete("Plane maps", "Henon map");
    EXPECT_EQ(Find("Henon map"), nullptr);
    EXPECT_EQ(CurrentSystem, driven);
    // Henon map is not the current system, so both drawings of Driven must stay.
    EXPECT_EQ(DrawingSaver->Count(), 2);

    // Deleting the current one: nothing is current, no drawing and none of its menu items is left.
    Delete("Forced", "Driven");
    EXPECT_EQ(Find("Driven"), nullptr);
    EXPECT_EQ(CurrentSystem, nullptr);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    for (QAction* item : main->MMEmpty)
        EXPECT_FALSE(item->isVisible());
    EXPECT_FALSE(main->Draw1->isEnabled());
    EXPECT_EQ(main->windowTitle(), "Tavrel");
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Lorenz 3"}));
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();

    Restart();
    EXPECT_EQ(UserSystems(), std::vector<std::string>{"Lorenz 3"});
}

TEST_F(UserSystemsTest, ANameIsFreeOnlyInEveryLetterCase) {
    WriteFile(ThreeSystemsFile);
    Restart();
    TNewSystemForm& f = Editor();
    RunModal(
        f,
        [&] {
            NewSystem copy = Lorenz3;
            // Surrounding blanks are cut and letter case is ignored when names are compared. The
            // message shows the name trimmed but in the case typed, "LORENZ 3".
            copy.Name = "  LORENZ 3 ";
            Type(f, copy);
            f.OkBtn()->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(ui.Messages, std::vector<std::string>{"System name is not unique!: LORENZ 3"});
            // The refusal keeps the editor open with its formulas, so a new name is enough for the
            // second OK.
            f.SysNameEdit->setText("Lorenz 4");
            f.OkBtn()->click();
            EXPECT_FALSE(f.isVisible());
        },
        [&] {
            main->New1->trigger();
            return 0;
        });
    EXPECT_NE(Find("Lorenz 4"), nullptr);
    // The saved system comes back at the next start.
    Restart();
    // The new system is added behind the three that were already in the file.
    EXPECT_EQ(UserSystems(), (std::vector<std::string>{"Henon map", "Lorenz 3", "Driven", "Lorenz 4"}));
}

TEST_F(UserSystemsTest, PageGeneralChecksTypeAndDimension) {
    TNewSystemForm& f = Editor();
    RunModal(
        f,
        [&] {
            // No type yet.
            f.PageControl1->setCurrentIndex(TNewSystemForm::TextPage);
            EXPECT_EQ(f.PageControl1->currentIndex(), TNewSystemForm::GeneralPage);
            struct Case {
                const char* type;
                const char* dimension;
                bool accepted;
            };
            // The limits for both kinds: a map needs at least 2, an equation takes 1, 11 is too
            // large and "x" is not a number.
            const Case cases[] = {{"Map", "1", false},       {"Map", "11", false},
                                  {"Map", "2", true},        {"Diff. eq.", "1", true},
                                  {"Diff. eq.", "x", false}, {"Diff. eq.", "10", true}};
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.type) + " " + c.dimension);
                // The counter runs on through the cases, so each compares it with its own starting
                // value.
                const int beeps = ui.Beeps;
                const int type = f.SystemTypeCombo->findText(c.type);
                f.SystemTypeCombo->setCurrentIndex(type);
                emit f.SystemTypeCombo->activated(type);
                f.SysDimEdit->setText(c.dimension);
                f.PageControl1->setCurrentIndex(TNewSystemForm::TextPage);
                EXPECT_EQ(f.PageControl1->currentIndex() == TNewSystemForm::TextPage, c.accepted);
                // A refusal must be heard as well as leave the page unchanged, and an accepted
                // dimension must be silent.
                EXPECT_EQ(ui.Beeps > beeps, !c.accepted);
                if (c.accepted) {
                    EXPECT_EQ(f.SysTextGrid->rowCount(), std::stoi(c.dimension));
                }
                // Goes back so that the next case has to pass the check on leaving the General
                // page again.
                f.PageControl1->setCurrentIndex(TNewSystemForm::GeneralPage);
            }
            // A forced equation: dimension 2 in a disabled field, the frequency panel on page Text.
            const int type = f.SystemTypeCombo->findText("Diff. eq. with 3/2 deg. of freedom");
            f.SystemTypeCombo->setCurrentIndex(type);
            emit f.SystemTypeCombo->activated(type);
            EXPECT_EQ(f.SysDimEdit->text(), "2");
            EXPECT_FALSE(f.SysDimEdit->isEnabled());
            f.PageControl1->setCurrentIndex(TNewSystemForm::TextPage);
            EXPECT_TRUE(f.FreqPanel->isVisible());
            // Compiling: nothing for an empty row; the highest parameter counts.
            f.CheckBtn->click();
            EXPECT_TRUE(ui.Messages.empty());
            f.SysTextGrid->SetValueText(0, "x2");
            f.SysTextGrid->SetValueText(1, "p3*x1+p1");
            f.CheckBtn->click();
            EXPECT_EQ(f.EditedSystem->NParam, 3);
            // While the frequency is a typed number the box offers no parameters and can be
            // edited; Type gets the parameter list by choosing the other entry of FreqCombo.
            EXPECT_EQ(f.FreqChooseCombo->count(), 0);
            EXPECT_TRUE(f.FreqChooseCombo->isEditable());
            // Typed frequencies must be numbers.
            f.FreqChooseCombo->setEditText("fast");
            const int beeps = ui.Beeps;
            f.OkBtn()->click();
            EXPECT_TRUE(f.isVisible());
            EXPECT_GT(ui.Beeps, beeps);
            // Ends the dialog without saving. The check after it shows that the half-made system
            // has not stayed in the catalogue.
            f.reject();
        },
        [&] {
            main->New1->trigger();
            return 0;
        });
    EXPECT_TRUE(UserSystems().empty()); // a cancelled system goes
}

TEST_F(UserSystemsTest, ASlideBringsItsSystemBackAsTheCurrentOne) {
    WriteFile(ThreeSystemsFile);
    Restart();
    const QString dir = QFileInfo(QString::fromStdString(UserSystemsFileName)).absolutePath();
    const std::string slide = QDir(dir).filePath("lorenz.ini").toStdString();
    SelectByDialog("My flows", "Lorenz 3");
    TSystem* lorenz = Find("Lorenz 3");
    // The user-systems file has 0 here, so finding 10 again at the end proves that the value came
    // from the slide. It has to be set before the slide is saved.
    lorenz->Params[1] = 10;
    ui.AnswerFileName(slide);
    main->Saveasslide1->trigger();
    Delete("My flows", "Lorenz 3");
    ASSERT_EQ(Find("Lorenz 3"), nullptr);
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Henon map", "Driven"}));

    // No: nothing changes.
    ui.AnswerFileName(slide);
    // The answers are queued before the trigger, because the dialogs ask for them while it runs.
    ui.AnswerYesNo(false);
    main->OpenSlide1->trigger();
    EXPECT_EQ(ui.Questions,
              std::vector<std::string>{"Do you want to add system 'Lorenz 3'\nof the category 'My flows'?"});
    EXPECT_EQ(Find("Lorenz 3"), nullptr);
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Henon map", "Driven"}));

    // Yes: the system read from the slide is added, saved, and shown.
    ui.AnswerFileName(slide);
    ui.AnswerYesNo(true);
    main->OpenSlide1->trigger();
    // The earlier system was deleted, so the pointer has to be fetched anew from the catalogue.
    TSystem* back = Find("Lorenz 3");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CurrentSystem, back);
    EXPECT_TRUE(back->IsUser);
    EXPECT_EQ(back->Params[1], 10);
    // A system brought back goes to the end of the file, not to its former place between the other
    // two.
    EXPECT_EQ(ListedUserSystems(), (std::vector<std::string>{"Henon map", "Driven", "Lorenz 3"}));

    // A slide of "lorenz" is not the system "Lorenz 3", nor may it be added beside it.
    const std::string other = QDir(dir).filePath("other.ini").toStdString();
    {
        // The block closes the file, and so writes it out, before the program opens it as a slide.
        QFile f(QString::fromStdString(other));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(
            "\r\n[System]\r\nName=lorenz 3\r\nType=Diff. eq.\r\nCategory=ODE\r\nDimension=1\r\nText1=-x1\r\n"
            "\r\n[Graph]\r\nDrawType=Traject\r\nWindowDim=2\r\n");
    }
    ui.Messages.clear();
    // The questions of the two rounds above are removed, so that an empty list shows that none was
    // asked this time.
    ui.Questions.clear();
    ui.AnswerFileName(other);
    main->OpenSlide1->trigger();
    // The first message refuses the name, which differs from "Lorenz 3" only in case. As nothing
    // was added, the slide's system remains unknown, which gives the second.
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"System name is not unique!: lorenz 3",
                                                     "Error: Unknown system name"}));
    EXPECT_TRUE(ui.Questions.empty());
    // A slide that fails to open leaves the system that was shown before it in place.
    EXPECT_EQ(CurrentSystem, back);
    EXPECT_EQ(UserSystems().size(), 3u);
}

// Pictures of the editor's two pages and of the chooser for a person to look at: written only when
// TAVREL_SHOTS_DIR names a folder.
TEST_F(UserSystemsTest, Screenshots) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    WriteFile(ThreeSystemsFile);
    Restart();
    auto save = [&](QWidget& w, const QString& name) {
        // Lets pending layout and paint events run before the window is grabbed.
        QApplication::processEvents();
        EXPECT_TRUE(w.grab().save(QDir(dir).filePath(name + ".png")));
    };
    for (const bool russian : {false, true}) {
        if (russian)
            LoadRussianTexts();
        else
            LoadEnglishTexts();
        const QString lang = russian ? "ru" : "en";
        TNewSystemForm& f = Editor();
        RunModal(
            f,
            [&] {
                // A copy of Driven keeps its type and the frequency by p3, so Type also fills the
                // frequency panel for the picture.
                NewSystem s = Driven;
                s.Name = "Forced pendulum";
                s.RightSides = {"x2", "-p1*x2-sin(x1)+p2*cos(p3*t)"};
                f.SysNameEdit->setText("Forced pendulum");
                const int type = f.SystemTypeCombo->findText(QString::fromStdString(s.Type));
                f.SystemTypeCombo->setCurrentIndex(type);
                emit f.SystemTypeCombo->activated(type);
                f.CategoryCombo->setEditText("My flows");
                // Must come before Type, which switches to the Text page.
                save(f, "user_system_general_" + lang);
                Type(f, s);
                save(f, "user_system_text_" + lang);
                // Nothing is saved, so the round in the second language starts from the same three
                // systems.
                f.reject();
            },
            [&] {
                main->New1->trigger();
                return 0;
            });
        InChooser([&](TChooseUserSysForm& c) {
            Pick(c, "My flows", "Driven");
            save(c, "user_system_chooser_" + lang);
        });
    }
    // The loaded texts are shared by the whole program, so English is restored for the tests that
    // follow.
    LoadEnglishTexts();
}

} // namespace
} // namespace tv::test
