// Pictures of every dialog in both languages, for a person to look at: written only when the environment
// variable TAVREL_SHOTS_DIR names a folder.
#include "DialogTestSupport.h"

#include "core/TvLog.h"
#include "ui/AboutForm.h"
#include "ui/CountParamForm.h"
#include "ui/GraphParamForm.h"
#include "ui/GridEditor.h"
#include "ui/InitPointForm.h"
#include "ui/LogForm.h"
#include "ui/QGauge.h"
#include "ui/SystemParamForm.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>

namespace tv::test {
namespace {

// Pending events are handled first so that layout and text changes reach the picture. Saving fails
// if the folder does not exist, so the test creates it beforehand.
void Save(QWidget& widget, const QString& dir, const QString& name) {
    QApplication::processEvents();
    const QString path = QDir(dir).filePath(name + ".png");
    EXPECT_TRUE(widget.grab().save(path)) << path.toStdString();
}

TEST_F(DialogTest, ScreenshotsOfEveryDialogInBothLanguages) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);

    // Texts are loaded at the top of each pass and every form is built anew after that, so no
    // widget is carried over from the other language.
    for (const bool russian : {false, true}) {
        if (russian)
            LoadRussianTexts();
        else
            LoadEnglishTexts();
        const QString lang = russian ? "ru" : "en";
        // Fresh axes for each language, declared outside the form blocks because the forms hold
        // pointers to them and must go first.
        TestAxes axes;
        axes.Axis[3].Role = 3;

        {
            QtGraphParamForm form;
            // Slots 1 to 3 are filled, and both lists share the same axis objects.
            for (int k = 1; k <= 3; ++k)
                form.Axes[0][std::size_t(k)] = form.Axes[1][std::size_t(k)] = axes[k];
            // Zero-based, unlike the axes: cur[0] is axis 1 and cur[2] is axis 3.
            std::array<TAxis*, 3> cur{axes[1], axes[2], axes[3]};
            const std::array<std::uint8_t, 4> avail{0, 1, 0, 0};
            // The first lambda takes the picture while the second keeps the dialog open in
            // Execute. The two runs differ in the first argument, 1 then 0, and in the last, 2
            // then 3.
            RunModal(
                form, [&] { Save(form, dir, "plot_options_2d_" + lang); },
                [&] { return form.Execute(1, avail, 2, 3, cur, true, true, 2); });
            RunModal(
                form, [&] { Save(form, dir, "plot_options_3d_" + lang); },
                [&] { return form.Execute(0, avail, 2, 3, cur, true, true, 3); });
        }
        {
            QtInitPointForm form;
            for (int k = 1; k <= 3; ++k)
                form.Axes[std::size_t(k)] = axes[k];
            RunModal(
                form, [&] { Save(form, dir, "initial_point_" + lang); }, [&] { return form.Execute(); });
        }
        {
            QtSystemParamForm form;
            // The values include a negative and a very small number, so the picture shows how the
            // fields present both. The 4 passed to Execute is the length of this array.
            const std::array<long double, 4> params{1.4L, 0.3L, -2.5L, 1e-9L};
            const std::vector<std::string> text{"x' = 1 - p1*x^2 + y", "y' = p2*x", "", "p3 and p4 unused"};
            // Qt reads an ampersand in label and button texts as a shortcut mark, so the name
            // shows whether it survives on the form.
            RunModal(
                form, [&] { Save(form, dir, "system_parameters_" + lang); },
                [&] { return form.Execute("Henon & Heiles", text, params, 4); });
        }
        {
            QtCountParamForm form;
            long double error = 1e-6L;
            const std::vector<TMethodChoice> methods{
                {"R-K 4th order", true}, {"Merson", true}, {"R-K 1st order (Euler)", false}};
            RunModal(
                form, [&] { Save(form, dir, "computation_options_method_" + lang); },
                [&] {
                    // Labels and values pair up by position: the time interval gets 100 and the
                    // initial step 0.01. "Merson" is the name of the second method in the list.
                    return form.Execute(true, {STimeInterval, SInitialTimeStep}, methods, "Merson", error,
                                        {TCountValue(100.0L), TCountValue(0.01L)});
                });
            RunModal(
                form, [&] { Save(form, dir, "computation_options_" + lang); },
                [&] {
                    // The method list and method name are empty here, and the casts to int32 make
                    // these values integers where the run above passes long doubles.
                    return form.Execute(false,
                                        {SPartitionSubintervals, SIntervalIterations, SSubharmonicOrder}, {},
                                        "", error,
                                        {TCountValue(std::int32_t(100)), TCountValue(std::int32_t(3)),
                                         TCountValue(std::int32_t(1))});
                });
        }
        {
            TLogForm log;
            // The previous sink is kept and put back before the block ends; otherwise the log
            // would go on writing to a destroyed form. The lines are added after the switch so
            // that they land in this one.
            LogSink* previous = SetLogSink(&log);
            AddToLog("\r\nHenon map", false);
            AddToLog("Compute Fractal Dim: Start...", true);
            AddToLog("Dimension = 1.26", true);
            Save(log, dir, "log_" + lang);
            SetLogSink(previous);
        }
        {
            // Shown without a modal loop, so the picture is taken directly and the form goes away
            // with the block.
            TAboutForm about;
            about.show();
            Save(about, dir, "about_" + lang);
        }
        {
            // The strip is the parent of the layout and the gauges and deletes them at the end of
            // the block, so the plain news need no delete.
            QWidget strip;
            auto* layout = new QHBoxLayout(&strip);
            const TQGaugeKind kinds[] = {TQGaugeKind::qgkHorizontalBar, TQGaugeKind::qgkVerticalBar,
                                         TQGaugeKind::qgkText};
            // Goes up by 30 per gauge: the horizontal bar shows 30, the vertical bar 60 and the
            // text 90.
            int percent = 30;
            for (TQGaugeKind kind : kinds) {
                auto* gauge = new TQGauge(&strip);
                // A fixed size keeps the layout from stretching the gauges; the vertical one is
                // tall and narrow, the other two wide and low.
                gauge->setFixedSize(kind == TQGaugeKind::qgkVerticalBar ? QSize(24, 100) : QSize(120, 24));
                gauge->SetKind(kind);
                gauge->SetForeColor(clBlue);
                gauge->SetProgress(percent);
                percent += 30;
                layout->addWidget(gauge);
            }
            strip.show();
            Save(strip, dir, "gauges_" + lang);
        }
    }
}

} // namespace
} // namespace tv::test
