// The gauge, the log window, the plot control, the colour dialog and the About window.
#include "DialogTestSupport.h"

#include "core/ProgressGauge.h"
#include "core/TvLog.h"
#include "ui/AboutForm.h"
#include "colourdialog/ColorDialogT.h"
#include "ui/LogForm.h"
#include "ui/PlotControl.h"
#include "ui/QGauge.h"

#include <QColorDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QToolButton>

namespace tv::test {
namespace {

// ---- Gauge ----

TEST(QGaugeTest, RepaintsOncePerChangeOfThePercentage) {
    // The tests below start from the gauge's defaults, the range 0..100 with progress 0. The
    // counter is read only after the new maximum is set, so the difference covers the loop alone.
    TQGauge gauge;
    gauge.SetMaxValue(1000);
    const int before = gauge.RepaintRequests();
    // There are 1001 values but only 101 percentages. The first ten values, 0 to 9, all show 0%,
    // which the gauge shows already, so they request nothing. The percentage then changes at 10,
    // 20 and so on up to 1000, which makes 100 requests.
    for (int v = 0; v <= 1000; ++v)
        gauge.SetProgress(v);
    EXPECT_EQ(gauge.RepaintRequests() - before, 100);
    EXPECT_EQ(gauge.PercentDone(), 100);
}

TEST(QGaugeTest, ProgressIsClampedToTheRange) {
    // The field stored is the progress after clamping to min..max. The field percent is the share
    // of the range cut to a whole number: 15 in 10..20 gives 5/10 = 50, 0 in -50..50 gives 50/100
    // = 50, and 2 in 0..3 gives 66, not 67.
    struct Case {
        int min, max, set, stored, percent;
    };
    const Case cases[] = {
        {0, 100, 150, 100, 100}, {0, 100, -5, 0, 0},  {0, 100, 37, 37, 37},
        {10, 20, 15, 15, 50},    {-50, 50, 0, 0, 50}, {0, 3, 2, 2, 66},
    };
    for (const Case& c : cases) {
        TQGauge gauge;
        // Each setter checks its value against the other limit, so every range passed on the way
        // must be valid too. The range 10..20 is reached through 0..20.
        gauge.SetMaxValue(c.max);
        gauge.SetMinValue(c.min);
        gauge.SetProgress(c.set);
        EXPECT_EQ(gauge.Progress(), c.stored) << c.set;
        EXPECT_EQ(gauge.PercentDone(), c.percent) << c.set;
    }
    // Equal limits are accepted. They leave a range of length zero, by which no share can be
    // divided, so the percentage has to be a fixed 0.
    TQGauge empty;
    empty.SetMaxValue(0);
    EXPECT_EQ(empty.PercentDone(), 0) << "an empty range shows 0%";
}

TEST(QGaugeTest, RangeOutOfOrderRaisesAndChangesNothing) {
    TQGauge gauge;
    // Progress 60 lies inside 0..100 but above the later maximum of 50, so the last part of the
    // test can see it being lowered.
    gauge.SetProgress(60);
    try {
        gauge.SetMinValue(101);
        // FAIL() records the failure and returns from the test. It throws nothing, so the catch
        // below cannot swallow it.
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        // The upper bound in the text is one below the current maximum of 100. In the second
        // message the lower bound is one above the current minimum of 0.
        EXPECT_STREQ(e.what(), "Value must be between -2147483647 and 99");
    }
    try {
        gauge.SetMaxValue(-1);
        FAIL() << "no error";
    } catch (const EInvalidOperation& e) {
        EXPECT_STREQ(e.what(), "Value must be between 1 and 2147483647");
    }
    EXPECT_EQ(gauge.MinValue(), 0);
    EXPECT_EQ(gauge.MaxValue(), 100);
    gauge.SetMaxValue(50);
    EXPECT_EQ(gauge.Progress(), 50) << "a lower maximum lowers the progress";
    gauge.SetMinValue(50);
    EXPECT_EQ(gauge.Progress(), 50);
}

TEST(QGaugeTest, FramedVerticalGaugeFillsItsInnerAreaAtTheEnds) {
    TQGauge gauge;
    gauge.resize(20, 50);
    gauge.SetKind(TQGaugeKind::qgkVerticalBar);
    // Digits drawn over the bar would alter the pixels counted below, so the text is switched off.
    gauge.SetShowText(false);
    gauge.SetForeColor(clBlue);
    gauge.SetBackColor(clWhite);
    // Counts the pixels of exactly one colour. QRect::bottom() and right() are the last row and
    // column inside the rectangle, hence the <= in both loops.
    auto count = [](const QImage& image, QRgb colour, const QRect& area) {
        int n = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                n += image.pixel(x, y) == colour;
        return n;
    };
    // A frame of one pixel on each side of 20 x 50 leaves 18 x 48 = 864 pixels, so 1000 - 864 =
    // 136 pixels belong to the frame.
    const QRect inner(1, 1, 18, 48);
    const int innerPixels = 18 * 48;
    gauge.SetProgress(100);
    QImage full = gauge.Render();
    EXPECT_EQ(count(full, qRgb(0, 0, 255), inner), innerPixels);
    EXPECT_EQ(count(full, qRgb(0, 0, 0), full.rect()), 20 * 50 - innerPixels) << "a one-pixel black frame";
    gauge.SetProgress(0);
    EXPECT_EQ(count(gauge.Render(), qRgb(255, 255, 255), inner), innerPixels);
    // Half of the 48 inner rows is 24. The bar takes rows 25 to 48 and the background keeps rows 1
    // to 24.
    gauge.SetProgress(50);
    const QImage half = gauge.Render();
    EXPECT_EQ(count(half, qRgb(0, 0, 255), QRect(1, 25, 18, 24)), 18 * 24) << "the bar grows from the bottom";
    EXPECT_EQ(count(half, qRgb(255, 255, 255), QRect(1, 1, 18, 24)), 18 * 24);
}

TEST(QGaugeTest, TextIsDrawnInvertedOverBarAndBackground) {
    TQGauge gauge;
    gauge.resize(100, 20);
    gauge.SetProgress(50);
    const QImage image = gauge.Render();
    int whiteOnBar = 0, blackOnBack = 0;
    for (int y = 1; y < 19; ++y)
        for (int x = 1; x < 99; ++x) {
            // The inner width is 98, and 50% of it is 49 columns, so the bar covers x = 1 to 49.
            // The loops leave out the frame, whose black pixels would otherwise be counted as
            // text.
            const bool onBar = x < 1 + 49;
            whiteOnBar += onBar && image.pixel(x, y) == qRgb(255, 255, 255);
            blackOnBack += !onBar && image.pixel(x, y) == qRgb(0, 0, 0);
        }
    EXPECT_GT(whiteOnBar + blackOnBack, 0) << "the percentage shows wherever it lies";
}

TEST(QGaugeTest, StandsBehindTheProgressGlobals) {
    TQGauge draw, load;
    // From here the two globals lead to these local gauges. The value 250 is clamped to 100 by the
    // gauge's own range.
    SetProgressGauges(&draw, &load, nullptr);
    DrawProgressGauge->SetProgress(250);
    LoadProgressGauge->SetProgress(7);
    EXPECT_EQ(draw.Progress(), 100);
    EXPECT_EQ(load.Progress(), 7);
    // The globals must let go of draw and load before these go out of scope. With null given,
    // DrawProgressGauge can still be used: it takes a progress and clamps -3 to 0.
    SetProgressGauges(nullptr, nullptr, nullptr);
    DrawProgressGauge->SetProgress(-3);
    EXPECT_EQ(DrawProgressGauge->Progress(), 0);
}

// ---- Log ----

class LogFormTest : public DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        // The sink in place before the test is kept so that TearDown can put it back. Until then
        // AddToLog writes to this fixture's own window.
        previous = SetLogSink(&log);
    }
    void TearDown() override {
        // The sink is put back while log still exists. The member is destroyed only after
        // TearDown, and the log must not be left pointing at it.
        SetLogSink(previous);
        DialogTest::TearDown();
    }
    TLogForm log;
    LogSink* previous = nullptr;
};

TEST_F(LogFormTest, LinesWithAndWithoutTimePrefix) {
    EXPECT_TRUE(log.isHidden());
    EXPECT_EQ(AddToLog("\r\nHenon map", false), 1);
    EXPECT_FALSE(log.isHidden()) << "the first line shows the log";
    EXPECT_EQ(AddToLog("a\r\nb", true), 3);
    EXPECT_EQ(AddToLog("c\rd\ne\n", false), 6);
    ASSERT_EQ(log.LineCount(), 7);
    EXPECT_EQ(log.Line(0), "");
    EXPECT_EQ(log.Line(1), "Henon map");
    // The stamp is a date text, a blank, hh:mm:ss and a colon. Both lines of the two-line text
    // must carry a stamp of their own.
    const QRegularExpression stamped("^\\S.* \\d\\d:\\d\\d:\\d\\d: (a|b)$");
    EXPECT_TRUE(stamped.match(QString::fromStdString(log.Line(2))).hasMatch()) << log.Line(2);
    EXPECT_TRUE(stamped.match(QString::fromStdString(log.Line(3))).hasMatch()) << log.Line(3);
    EXPECT_EQ(log.Line(4), "c");
    EXPECT_EQ(log.Line(6), "e");
}

TEST_F(LogFormTest, EmptyTextShowsTheLogAndReturnsZero) {
    // No line is added, so the 0 returned here is not the index of a line.
    EXPECT_EQ(AddToLog("", true), 0);
    EXPECT_FALSE(log.isHidden());
    EXPECT_EQ(log.LineCount(), 0);
    // A new line must also bring back a log that the user has minimized, not just one that is
    // hidden.
    log.showMinimized();
    AddToLog("x", false);
    EXPECT_FALSE(log.isMinimized());
}

TEST_F(LogFormTest, ClearEmptiesAndCaptionsFollowTheLanguage) {
    AddToLog("a\nb", false);
    log.tbtnClear->click();
    EXPECT_EQ(log.LineCount(), 0);
    EXPECT_EQ(log.LogMemo->toPlainText(), "");
    // Numbering starts again after clearing, so the next line has index 0.
    EXPECT_EQ(AddToLog("c", false), 0);
    EXPECT_EQ(log.windowTitle(), "Tavrel Log");
    EXPECT_EQ(log.tbtnClear->text(), "Clear");
    LoadRussianTexts();
    // The window is asked to set its captions again after the language changes. They are compared
    // with the shared strings, not with literals.
    log.SetCaptions();
    EXPECT_EQ(log.windowTitle().toStdString(), STavrelLog);
    EXPECT_EQ(log.tbtnClear->text().toStdString(), SClear);
}

TEST(LogPlacementTest, BesideTheMainWindowWhenTheScreenAllows) {
    const QRect screen(0, 0, 1280, 1024);
    const QSize own(280, 293);
    // The x value starts from main.x + main.width: 100 + 600 = 700, or 1200 - 280 = 920 when 1200
    // + 280 passes 1280. The y value starts at the middle: 100 + 200 = 300, or 900 - 293 = 607
    // when 900 + 293 passes 1024. In the last case both limits apply: 1280 - 280 = 1000 and 912 -
    // 293 = 619.
    struct Case {
        QRect main;
        QPoint expected;
    };
    const Case cases[] = {
        {QRect(100, 100, 600, 400), QPoint(700, 300)},   // right of it, top at its middle
        {QRect(600, 100, 600, 400), QPoint(920, 300)},   // no room on the right: right edges together
        {QRect(100, 700, 600, 400), QPoint(700, 607)},   // no room below the middle: bottom at the middle
        {QRect(1000, 800, 280, 224), QPoint(1000, 619)}, // both
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLogForm::PlaceBeside(c.main, screen, own), c.expected) << c.main.x() << "," << c.main.y();
}

TEST(TvLogTest, SplitsAtEveryKindOfLineBreak) {
    // "\r\n" counts as one break, while "\n\r" and "\r\r" are two. A break ends a line, so one at
    // the end of the text adds no empty line, and empty text has no lines at all.
    struct Case {
        const char* text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb\r\n", {"a", "", "b"}},
        {"\r\n", {""}},
        {"\n\r", {"", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitLogLines(c.text), c.lines) << c.text;
}

// ---- Plot control ----

TEST(PlotControlTest, ShowsWhatIsPaintedOnItsCanvasAndFollowsItsSize) {
    TRixPaintBox box;
    EXPECT_EQ(box.size(), QSize(105, 105));
    EXPECT_EQ(box.focusPolicy(), Qt::StrongFocus);
    // Qt holds back the resize event of a hidden widget until it is shown. Showing the box first
    // makes the event arrive at once.
    box.show();
    box.resize(60, 40);
    EXPECT_EQ(box.BackBuffer().Width(), 60);
    EXPECT_EQ(box.BackBuffer().Height(), 40);
    int paints = 0;
    // The handler only counts and draws nothing, so the red square found later must come from the
    // canvas contents.
    box.OnPaint = [&] { ++paints; };
    box.Canvas().SetBrushColor(clRed);
    box.Canvas().FillRect({10, 10, 20, 20});
    EXPECT_GT(box.Canvas().Requested().Width(), 0) << "painting asks for a repaint";
    // grab() renders the widget directly, so the test need not wait for the event loop to deliver
    // a paint event.
    const QImage shown = box.grab().toImage();
    EXPECT_GT(paints, 0);
    EXPECT_EQ(shown.pixelColor(15, 15), QColor(255, 0, 0));
    EXPECT_EQ(shown.pixelColor(5, 5), QColor(255, 255, 255));
}

TEST(PlotControlTest, PassesMouseAndKeysToTheHandlers) {
    TRixPaintBox box;
    box.resize(100, 100);
    box.show();
    std::vector<std::string> events;
    box.OnMouseDown = [&](QMouseEvent& e) {
        events.push_back("down " + std::to_string(e.position().toPoint().x()) + "," +
                         std::to_string(e.position().toPoint().y()));
    };
    box.OnMouseUp = [&](QMouseEvent&) { events.push_back("up"); };
    box.OnClick = [&] { events.push_back("click"); };
    box.OnDblClick = [&] { events.push_back("dblclick"); };
    box.OnKeyDown = [&](QKeyEvent& e) { events.push_back("key " + std::to_string(e.key())); };
    box.OnKeyPress = [&](QChar c) { events.push_back(std::string("char ") + char(c.toLatin1())); };
    QTest::mouseClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(30, 40));
    QTest::mouseDClick(&box, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    QTest::keyClick(&box, Qt::Key_Escape);
    QTest::keyClick(&box, Qt::Key_Space);
    // The first three entries are read by index, so the list must be long enough. The later events
    // are searched for instead, because other events may lie between them.
    ASSERT_GE(events.size(), 5u);
    EXPECT_EQ(events[0], "down 30,40");
    EXPECT_EQ(events[1], "up");
    EXPECT_EQ(events[2], "click");
    EXPECT_NE(std::find(events.begin(), events.end(), "dblclick"), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "key " + std::to_string(Qt::Key_Escape)), events.end());
    EXPECT_NE(std::find(events.begin(), events.end(), "char  "), events.end());
}

// ---- Colour dialog ----

TEST(ColorDialogTTest, AbsentCustomColourIsMinusOneAndOkWritesAllSixteen) {
    TColorDialogT dialog;
    EXPECT_EQ(dialog.Title, "Color");
    // The letter gives the slot: ColorA is index 0 and ColorP index 15. The hexadecimal number has
    // blue in the high byte and red in the low one.
    dialog.SetCustomColors({"ColorA=0000ff", "ColorB=00ff00", "ColorD=zz"});
    const std::array<std::int32_t, 16> values = dialog.CustomColorValues();
    EXPECT_EQ(values[0], 0x0000ff);
    EXPECT_EQ(values[1], 0x00ff00);
    EXPECT_EQ(values[2], -1) << "ColorC is absent";
    EXPECT_EQ(values[3], -1) << "ColorD is not hexadecimal";
    dialog.Color = clGreen;
    dialog.Title = "Axes color";

    QString title;
    QColor startColour, slotA, slotC;
    // Execute() blocks in the dialog's own event loop. The timer is started beforehand and fires
    // inside that loop, where its handler plays the user's part.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QColorDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(open, nullptr);
        title = open->windowTitle();
        startColour = open->currentColor();
        // Qt keeps the custom colours for the whole process, not per dialog, so they are read and
        // changed through static functions while the dialog is open.
        slotA = QColorDialog::customColor(0);
        slotC = QColorDialog::customColor(2);
        QColorDialog::setCustomColor(5, QColor(1, 2, 3));
        open->setCurrentColor(QColor(255, 128, 0));
        open->accept();
    });
    timer.start(0);
    ASSERT_TRUE(dialog.Execute());
    EXPECT_EQ(title, "Axes color");
    EXPECT_EQ(startColour, QColor(0, 128, 0));
    EXPECT_EQ(slotA, QColor(255, 0, 0)) << "0x0000ff is red in the colour layout";
    // An absent slot, -1, is shown as white. After OK the white slot must turn back into -1 and
    // not into a stored white.
    EXPECT_EQ(slotC, QColor(255, 255, 255));
    EXPECT_EQ(dialog.Color, RGBColor(255, 128, 0));
    ASSERT_EQ(dialog.CustomColors().size(), 16u);
    EXPECT_EQ(dialog.CustomColors()[0], "ColorA=0000ff");
    const std::array<std::int32_t, 16> after = dialog.CustomColorValues();
    EXPECT_EQ(after[2], -1) << "an empty slot stays empty";
    EXPECT_EQ(after[5], RGBColor(1, 2, 3));
    // Slot 5 is letter F. Red 1, green 2 and blue 3 are written with blue first, which gives
    // 030201.
    EXPECT_NE(std::find(dialog.CustomColors().begin(), dialog.CustomColors().end(), "ColorF=030201"),
              dialog.CustomColors().end());
}

TEST(ColorDialogTTest, PlacedAtTheHorizontalCentreAndAThirdOfTheFreeHeight) {
    // Across: (1280 - 500) / 2 = 390. Down: (1024 - 400) / 3 = 208. The second case has no free
    // space, so the result is the area's own corner, including its left edge of 100.
    EXPECT_EQ(TColorDialogT::Placement(QRect(0, 0, 1280, 1024), QSize(500, 400)), QPoint(390, 208));
    EXPECT_EQ(TColorDialogT::Placement(QRect(100, 0, 800, 600), QSize(800, 600)), QPoint(100, 0));
}

TEST(ColorDialogTTest, CancelKeepsColourAndList) {
    TColorDialogT dialog;
    dialog.Color = clRed;
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] {
        if (QWidget* open = QApplication::activeModalWidget())
            qobject_cast<QDialog*>(open)->reject();
    });
    timer.start(0);
    // After a cancel nothing is copied back, so the list stays empty and is not filled with the
    // sixteen slots.
    EXPECT_FALSE(dialog.Execute());
    EXPECT_EQ(dialog.Color, clRed);
    EXPECT_TRUE(dialog.CustomColors().empty());
}

// ---- About ----

TEST(AboutFormTest, VersionAndBuildFromTheVersionText) {
    struct Case {
        const char* full;
        const char* version;
        const char* build;
    };
    const Case cases[] = {
        {"1.2.0.345", "1.2", "345"},
        {"10.2.0.1", "10", "1"},
        {"1.0.0", "1.0", "0"},
        {"", "", ""},
        {"7", "7", ""},
    };
    for (const Case& c : cases) {
        std::string version, build;
        TAboutForm::SplitVersion(c.full, version, build);
        EXPECT_EQ(version, c.version) << c.full;
        EXPECT_EQ(build, c.build) << c.full;
    }
}

TEST_F(DialogTest, AboutShowsNameVersionAndIsThirtyThreeLettersWide) {
    TAboutForm about;
    about.show();
    EXPECT_EQ(about.windowTitle(), "About Tavrel");
    EXPECT_TRUE(about.Label1->text().startsWith("Tavrel\nVersion "));
    EXPECT_FALSE(about.VersionText.empty()) << "the build gives the version";
    // The width is measured in the window's own font, so the test holds for whatever font the
    // machine has.
    EXPECT_EQ(about.width(), 33 * about.fontMetrics().horizontalAdvance(QLatin1Char('M')));
    // The key is sent to the button, and the window must still close.
    QTest::keyClick(about.OkBtn, Qt::Key_Escape);
    EXPECT_FALSE(about.isVisible());
    LoadRussianTexts();
    about.SetCaptions();
    EXPECT_EQ(about.windowTitle(), QString::fromUtf8("О программе Tavrel"));
    EXPECT_TRUE(about.Label1->text().startsWith(QString::fromUtf8("Tavrel\nВерсия ")));
    EXPECT_TRUE(about.Label1->text().contains(QString::fromUtf8("\nСборка ")));
    // The label has to be rebuilt as a whole, with no English word left from the first time.
    EXPECT_FALSE(about.Label1->text().contains(QStringLiteral("Version")));
}

} // namespace
} // namespace tv::test
