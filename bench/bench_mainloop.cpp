// The cost of keeping the window responsive during a drawing, in the real main window (offscreen):
// - a 10 million step drawing loop (a Hénon orbit painted on the plot and on the picture) with the message
//   pump at every step, against the same loop without it; the "pump_cost" counter is their ratio - 1;
// - the time from an Esc key press to the end of a drawing, through the main window's Draw command.
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/SysList.h"
#include "platform/Pump.h"
#include "platform/TestDoubles.h"
#include "tests/ui/HenonTestSystem.h"
#include "ui/MainForm.h"
#include "ui/PlotControl.h"
#include "ui/ProgramForms.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <chrono>
#include <clocale>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

tv::TTvMainForm* Main = nullptr;
tv::test::THenonTestSystem* Henon = nullptr;

constexpr std::int64_t Steps = 10'000'000;

// The body of a point-drawing loop: one map step in extended precision, the point on both canvases, the
// stop flag; with the pump, events are offered at every step as the systems do.
template <bool WithPump> long double DrawingLoop(tv::Canvas* plot, tv::Canvas* picture) {
    const int w = picture->Width();
    const int h = picture->Height();
    const long double sx = w / 3.0L;
    const long double sy = h / 1.0L;
    long double x = 0, y = 0;
    for (std::int64_t i = 0; i < Steps; ++i) {
        const long double nx = 1 - 1.4L * x * x + y;
        y = 0.3L * x;
        x = nx;
        // Rounded to the nearest pixel as the systems do (lrint keeps the x87 control word alone).
        const int px = static_cast<int>(std::lrint((x + 1.5L) * sx));
        const int py = static_cast<int>(std::lrint((0.5L - y) * sy));
        plot->SetPixel(px, py, tv::clBlack);
        picture->SetPixel(px, py, tv::clBlack);
        if constexpr (WithPump)
            tv::ProcessMessages();
        if (tv::StopDrawingFlag)
            break;
    }
    return x + y;
}

template <bool WithPump> double TimedLoop() {
    const auto t0 = Clock::now();
    benchmark::DoNotOptimize(DrawingLoop<WithPump>(Main->PlotCanvas(), Main->PictureCanvas()));
    const double seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    QApplication::processEvents(); // show what was drawn, outside the timing of either loop
    return seconds;
}

// The loops in turn, the order rotating, so that a busy machine or a warming processor weighs on each
// alike; the fastest run of each is compared. The iteration time is the loop with the pump. A third run
// with the window hidden separates the pump's own cost from that of showing the picture as it grows.
void BM_DrawingLoopPumpAgainstNone(benchmark::State& state) {
    double bestPump = 1e30;
    double bestNone = 1e30;
    double bestHidden = 1e30;
    std::uint64_t passes = 0;
    int turn = 0;
    for (auto _ : state) {
        double pump = 0;
        for (int k = 0; k < 3; ++k) {
            switch ((turn + k) % 3) {
            case 0: {
                const std::uint64_t before = tv::PumpPasses();
                pump = TimedLoop<true>();
                passes = tv::PumpPasses() - before;
                bestPump = std::min(bestPump, pump);
                break;
            }
            case 1:
                bestNone = std::min(bestNone, TimedLoop<false>());
                break;
            default:
                Main->hide();
                bestHidden = std::min(bestHidden, TimedLoop<true>());
                Main->show();
                break;
            }
        }
        ++turn;
        state.SetIterationTime(pump);
    }
    state.counters["steps"] = double(Steps);
    state.counters["ns_per_step_pump"] = bestPump * 1e9 / Steps;
    state.counters["ns_per_step_none"] = bestNone * 1e9 / Steps;
    state.counters["event_passes"] = double(passes);
    state.counters["pump_cost"] = bestPump / bestNone - 1; // goal: below 0.05
    // The pump alone, nothing to repaint.
    state.counters["pump_cost_hidden"] = bestHidden / bestNone - 1;
}

// Esc is pressed (its key event queued) after a drawing has run a while; the time runs until the Draw
// command has ended, the "Drawing canceled" message included.
void BM_EscToEndOfDrawing(benchmark::State& state) {
    tv::TestUi ui;
    double worst = 0;
    for (auto _ : state) {
        Clock::time_point pressed;
        const std::int32_t pressAt = 200'000 + static_cast<std::int32_t>(state.iterations() % 7) * 37'000;
        Henon->Iterations = 2'000'000'000;
        Henon->OnStep = [&](std::int32_t step) {
            if (step != pressAt)
                return;
            pressed = Clock::now();
            QCoreApplication::postEvent(Main->PlotControl(),
                                        new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        };
        Main->Draw1Click();
        const double seconds = std::chrono::duration<double>(Clock::now() - pressed).count();
        state.SetIterationTime(seconds);
        worst = std::max(worst, seconds);
        Henon->OnStep = nullptr;
        tv::DrawingSaver->Clear();
    }
    state.counters["worst_ms"] = worst * 1e3; // goal: below 50
    state.counters["canceled"] = double(ui.Messages.size());
}

BENCHMARK(BM_DrawingLoopPumpAgainstNone)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(12);
BENCHMARK(BM_EscToEndOfDrawing)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir data;
    qputenv("TAVREL_DATA_DIR", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");

    tv::TestUi ui;
    tv::TProgramForms forms(false);
    Main = forms.MainForm.get();
    Main->resize(800, 700);
    Main->show();
    QApplication::processEvents();
    auto henon = std::make_unique<tv::test::THenonTestSystem>();
    Henon = henon.get();
    tv::RegisterSystem("Henon test", "Map", "", std::move(henon));
    Main->SelectSystem(Henon);
    QApplication::processEvents();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
