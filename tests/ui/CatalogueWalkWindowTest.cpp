// Every system of the catalogue, in its order, taken through what a user does first with it in the main
// window: select, draw the default picture, undo, redraw, resize, save a slide with and without full data
// and open it again. Long drawings are stopped by Esc as the user would, after a bounded number of passes
// of the message pump.
#include "MainWindowTestSupport.h"

#include "platform/Pump.h"

#include <QFileInfo>

#include <chrono>
#include <map>
#include <set>

namespace tv::test {
namespace {

// Pump passes a drawing may take before Esc is pressed (about 15 ms each).
constexpr std::uint64_t PassesBeforeEsc = 40;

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

            const QImage before = Picture();
            Trigger(main->Draw1);
            Trigger(main->Undo1);
            // An orbit or trajectory taken back leaves the plot as it was before it.
            const bool curves = category == "Map" || category == "ODE";
            if (curves && !Canceled())
                EXPECT_EQ(DifferentPixels(before, Picture()), 0) << "after Undo";
            // Drawn again, so that the redraw and the slides have something to keep.
            Trigger(main->Draw1);
            const QImage drawn = Picture();
            Trigger(main->Refresh1);
            if (!Canceled())
                EXPECT_EQ(DifferentPixels(drawn, Picture()), 0) << "after Redraw";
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
            ++walked;
        }
    }
    EXPECT_GT(walked, 40);
}

} // namespace
} // namespace tv::test
