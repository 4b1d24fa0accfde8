// Every system of the catalogue, in its order, taken through what a user does first with it in the main
// window: select, draw the default picture, undo, redraw, resize, save a slide with and without full data
// and open it again. Long drawings are stopped by Esc as the user would, after a bounded number of passes
// of the message pump.
#include "MainWindowTestSupport.h"

#include "platform/Pump.h"
#include "ui/BuiltInSystems.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>

#include <chrono>
#include <map>
#include <set>

namespace tv::test {
namespace {

// Pump passes a drawing may take before Esc is pressed (about 15 ms each).
constexpr std::uint64_t PassesBeforeEsc = 40;

// One user system of every type, as the editor writes them, so that the walk meets them in the catalogue.
const char* const UserSystemsText = R"(# Tavrel user-defined systems configuration file

[User-defined systems]
Count=8
S1=Lozi
S2=Standard
S3=Sprott B
S4=Forced Van der Pol
S5=Forced pendulum
S6=Torus flow
S7=Heat rod
S8=Heat plate

[Lozi]
Type=Map
Category=User maps
Dimension=2
Text1= 1-p1*abs(x1)+x2
Text2= p2*x1
NParam=2
P1=1.7
P2=0.5

[Standard]
Type=Map on cylinder(2Pi)
Category=User maps
Dimension=2
Text1= x1+x2+p1*sin(x1)
Text2= x2+p1*sin(x1)
NParam=1
P1=0.9

[Sprott B]
Type=Diff. eq.
Category=User flows
Dimension=3
Text1= p1*x2*x3
Text2= x1-x2
Text3= 1-x1*x2
NParam=1
P1=0.4

[Forced Van der Pol]
Type=Diff. eq. with 3/2 deg. of freedom
Category=User flows
Dimension=2
Text1= x2
Text2= p1*(1-x1*x1)*x2-x1+p2*cos(p3*t)
NParam=3
P1=1
P2=0.5
P3=1.1
Frequency=P3

[Forced pendulum]
Type=Diff. eq. with 3/2 deg. on cyl.(2Pi)
Category=User flows
Dimension=2
Text1= x2
Text2= -sin(x1)+p1*cos(p2*t)
NParam=2
P1=0.2
P2=1
Frequency=P2

[Torus flow]
Type=Diff. eq. with 3/2 deg. on torus (2Pi)
Category=User flows
Dimension=2
Text1= 1+p1*sin(x2)
Text2= p2+p1*cos(x1)
NParam=3
P1=0.3
P2=0.7
P3=1
Frequency=P3

[Heat rod]
Type=Diffusion 1D
Category=User PDE
Dimension=1
Text1= d2x(u1)

[Heat plate]
Type=Diffusion 2D
Category=User PDE
Dimension=1
Text1= d2x(u1)+d2y(u1)
)";

// Messages a system's defaults give on their own, with why. Everything else fails the walk.
const std::map<std::string, std::set<std::string>>& KnownMessages() {
    static const std::map<std::string, std::set<std::string>> known{
        // x'' = 0.1·sin t − x + x³ from (0.5, 0): the forcing drives the orbit over the saddle at |x| = 1,
        // after which it runs off to infinity and the step's error control fails.
        {"Duffing", {"Precision error"}},
    };
    return known;
}

class CatalogueWalkWindowTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        // The program reads the user systems at its start: a new main window takes them in.
        QFile file(QString::fromStdString(UserSystemsFileName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(UserSystemsText).replace("\n", "\r\n"));
        file.close();
        forms.reset();
        forms = std::make_unique<TProgramForms>(false);
        main = forms->MainForm.get();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        Settle();
        SetPumpClock([this] {
            const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count();
            if (armed_ && !escPosted_ && PumpPasses() >= escAt_) {
                escPosted_ = true;
                QCoreApplication::postEvent(main->PlotControl(),
                                            new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
            }
            return now;
        });
    }
    void TearDown() override {
        SetPumpClock({});
        MainWindowTest::TearDown();
    }

    // Runs a command with Esc armed: a drawing still going after PassesBeforeEsc pump passes is stopped.
    template <class F> void WithEsc(F&& command) {
        escAt_ = PumpPasses() + PassesBeforeEsc;
        escPosted_ = false;
        armed_ = true;
        command();
        Settle();
        armed_ = false;
        // An Esc that came after the drawing had ended is dropped here, not in the next command.
        QApplication::sendPostedEvents(main->PlotControl(), QEvent::KeyPress);
        EXPECT_FALSE(main->Busy());
        EXPECT_FALSE(StopDrawingFlag);
    }
    // The user agrees to lose the drawings kept so far, when the command asks.
    void AgreeToLoseDrawings() {
        if (DrawingSaver && DrawingSaver->Count() > 0)
            ui.AnswerYesNo(true);
    }
    bool Canceled() const {
        return std::count(ui.Messages.begin(), ui.Messages.end(), "Drawing canceled") != 0;
    }
    void Trigger(QAction* action) {
        WithEsc([action] { action->trigger(); });
    }

private:
    bool armed_ = false;
    bool escPosted_ = false;
    std::uint64_t escAt_ = 0;
};

TEST_F(CatalogueWalkWindowTest, EverySystemDrawsUndoesRedrawsResizesAndReopensItsSlides) {
    main->resize(520, 420);
    Settle();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    int walked = 0;
    std::vector<TSystem*> walkedSystems;
    for (std::int32_t k = 0; k < SystemList->CategoryCount(); ++k) {
        const std::string category = SystemList->CategoryName(k);
        for (TSystem* system : SystemList->CategorySystems(k)) {
            const std::string name = system->Name;
            SCOPED_TRACE(category + " / " + name);
            ui.Messages.clear();
            AgreeToLoseDrawings();
            WithEsc([&] { SelectByDialog(category, name); });
            EXPECT_EQ(CurrentSystem, system);
            if (CurrentSystem != system)
                continue;
            EXPECT_EQ(main->windowTitle().toStdString(), system->GetCaption());
            // The pointer's coordinates shown last were the previous system's.
            EXPECT_EQ(main->CurrentPointLabel->text().toStdString(), "");

            const QImage before = Picture();
            Trigger(main->Draw1);
            Trigger(main->Undo1);
            // An orbit or trajectory taken back leaves the plot as it was before it.
            const bool curves = category == "Map" || category == "ODE";
            if (curves && !Canceled()) {
                EXPECT_EQ(DifferentPixels(before, Picture()), 0) << "after Undo";
            }
            // Drawn again, so that the redraw and the slides have something to keep.
            Trigger(main->Draw1);
            const QImage drawn = Picture();
            Trigger(main->Refresh1);
            if (!Canceled()) {
                EXPECT_EQ(DifferentPixels(drawn, Picture()), 0) << "after Redraw";
            }
            const QSize size = main->size();
            WithEsc([&] { main->resize(size + (walked % 2 ? QSize(-40, -30) : QSize(40, 30))); });
            EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);

            for (const bool fullData : {false, true}) {
                if (fullData && !main->FullData1->isEnabled())
                    continue;
                SCOPED_TRACE(fullData ? "full data" : "no full data");
                main->FullData1->setChecked(fullData);
                const std::string file =
                    dir.filePath(QString("s%1%2.ini").arg(walked).arg(fullData ? "f" : "")).toStdString();
                ui.AnswerFileName(file);
                Trigger(main->Saveasslide1);
                ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(file)));
                ui.AnswerFileName(file);
                AgreeToLoseDrawings();
                Trigger(main->OpenSlide1);
                EXPECT_EQ(CurrentSystem, system);
                EXPECT_EQ(main->windowTitle().toStdString(), system->GetCaption());
                EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
            }

            const auto known = KnownMessages().find(name);
            for (const std::string& m : ui.Messages) {
                const bool expected = m == "Drawing canceled" ||
                                      (known != KnownMessages().end() && known->second.count(m) != 0);
                EXPECT_TRUE(expected) << "message: " << m;
            }
            for (const std::string& q : ui.Questions)
                EXPECT_EQ(q, "Unsaved drawing will be lost. Continue?");
            EXPECT_EQ(ui.Unscripted, 0);
            ui.Questions.clear();
            // The pointer crosses the plot, and its coordinates are shown.
            QTest::mouseMove(main->PlotControl(), QPoint(60, 60));
            ++walked;
            walkedSystems.push_back(system);
        }
    }
    // A slide of another system brings that system back, without the coordinates shown for the one before.
    ASSERT_GE(walkedSystems.size(), 2u);
    ui.Messages.clear();
    for (int k : {0, 1}) {
        QTest::mouseMove(main->PlotControl(), QPoint(60 + k, 60));
        ui.AnswerFileName(dir.filePath(QString("s%1.ini").arg(k)).toStdString());
        AgreeToLoseDrawings();
        Trigger(main->OpenSlide1);
        EXPECT_EQ(CurrentSystem, walkedSystems[std::size_t(k)]);
        EXPECT_EQ(main->CurrentPointLabel->text().toStdString(), "");
    }
    EXPECT_EQ(ui.Messages, std::vector<std::string>{});
    // Every built-in system whose class is in the program, and the eight of the user.
    const auto table = BuiltInSystemTable();
    EXPECT_EQ(walked, std::count_if(table.begin(), table.end(), [](const TBuiltInSystem& row) {
                          return row.Create != nullptr;
                      }) + 8);
    EXPECT_EQ(std::count_if(walkedSystems.begin(), walkedSystems.end(), [](TSystem* s) { return s->IsUser; }),
              8);
}

} // namespace
} // namespace tv::test
