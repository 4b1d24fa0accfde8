// Load palette and colour cycling end to end: a picture painted through the palette takes the colours of
// a loaded palette file, and each tick of the cycling timer moves them one entry on while the axes and
// every other plain pixel stay as they are.
#include "FileTestSystems.h"
#include "MainWindowTestSupport.h"

#include "core/ColorCycler.h"

#include <QFile>
#include <QTimer>

namespace tv::test {
namespace {

// Entry i of the test palette: every entry its own colour.
TColor TestEntry(int i) {
    return RGBColor(i, 255 - i, (i * 37) % 256);
}

class PaletteCyclingTest : public MainWindowTest {
protected:
    std::string WritePalette(const char* name) {
        const QString path = dir_.filePath(QString::fromLatin1(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        for (int i = 0; i < 256; ++i) {
            const TColor c = TestEntry(i);
            f.write(QStringLiteral("%1 %2 %3\r\n").arg(RedOf(c)).arg(GreenOf(c)).arg(BlueOf(c)).toLatin1());
        }
        return path.toStdString();
    }

    void LoadPalette(const std::string& file) {
        ui.AnswerFileName(file);
        main->LoadPalette1->trigger();
        Settle();
    }

    // One tick of the cycling timer, as its timeout runs it.
    void Tick() {
        ASSERT_TRUE(QMetaObject::invokeMethod(main->ColorCyclingTimer, "timeout", Qt::DirectConnection));
        Settle();
    }

    // Pixels of the band that do not show the entry of their column after `steps` rotations.
    int WrongBandPixels(const QImage& image, const TRect& band, int steps) {
        int wrong = 0;
        for (int y = band.Top; y < band.Bottom; ++y)
            for (int x = band.Left; x < band.Right; ++x) {
                const int entry = TPaletteTestSystem::EntryOfColumn(x);
                const int shown = 2 + (entry - 2 + steps) % 254;
                const TColor c = TestEntry(shown);
                wrong += (image.pixel(x, y) & 0xFFFFFF) != (qRgb(RedOf(c), GreenOf(c), BlueOf(c)) & 0xFFFFFF);
            }
        return wrong;
    }

    // The plain pixels of the picture (not painted through the palette) with their colours.
    std::vector<std::pair<QPoint, QRgb>> PlainPixels() {
        std::vector<std::pair<QPoint, QRgb>> pixels;
        const QImage image = Picture();
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (main->Picture().PaletteIndexAt(x, y) < 0)
                    pixels.emplace_back(QPoint(x, y), image.pixel(x, y) & 0xFFFFFF);
        return pixels;
    }

    int ChangedPixels(const std::vector<std::pair<QPoint, QRgb>>& plain, const QImage& image) {
        int changed = 0;
        for (const auto& [p, rgb] : plain)
            changed += (image.pixel(p) & 0xFFFFFF) != rgb;
        return changed;
    }

    QTemporaryDir dir_;
};

TEST_F(PaletteCyclingTest, ALoadedPaletteColoursThePictureAndCyclingMovesOnlyItsColours) {
    auto system = std::make_unique<TPaletteTestSystem>();
    TPaletteTestSystem* raw = system.get();
    RegisterSystem("Palette test", "Fractal", "", std::move(system));
    SelectByDialog("Fractal", "Palette test");
    ASSERT_EQ(CurrentSystem, raw);
    main->Draw1->trigger();
    Settle();
    const TRect band = raw->Band();
    ASSERT_GT(band.Width(), 100);

    LoadPalette(WritePalette("test.plt"));
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(ui.FileRequests.back().Options.Title, "Load fractal palette from file");
    EXPECT_EQ(ui.FileRequests.back().Options.DefaultExt, "plt");
    EXPECT_EQ(WrongBandPixels(Picture(), band, 0), 0);
    EXPECT_EQ(WrongBandPixels(Screen(), band, 0), 0);
    const auto plain = PlainPixels();
    ASSERT_GT(PixelsOfColor(Picture(), GraphSettings.AxesColor), 50); // the axes are there

    // Cycling runs on its 50 ms timer; here the ticks are counted out one by one.
    EXPECT_TRUE(main->Colorcycling1->isEnabled());
    EXPECT_EQ(main->ColorCyclingTimer->interval(), 50);
    main->ColorCyclingTimer->setInterval(24 * 3600 * 1000);
    main->Colorcycling1->trigger();
    EXPECT_TRUE(main->Colorcycling1->isChecked());
    EXPECT_TRUE(main->ColorCyclingTimer->isActive());
    for (int steps = 1; steps <= 3; ++steps) {
        SCOPED_TRACE(steps);
        Tick();
        EXPECT_EQ(WrongBandPixels(Picture(), band, steps), 0);
        EXPECT_EQ(WrongBandPixels(Screen(), band, steps), 0);
        EXPECT_EQ(ChangedPixels(plain, Picture()), 0);
        EXPECT_EQ(ChangedPixels(plain, Screen()), 0);
    }
    // A whole turn brings every colour back.
    for (int k = 3; k < 254; ++k)
        Tick();
    EXPECT_EQ(WrongBandPixels(Picture(), band, 0), 0);
    Tick();

    // Space on the plot switches it off and keeps the rotation reached.
    QTest::keyClick(main->PlotControl(), Qt::Key_Space);
    EXPECT_FALSE(main->Colorcycling1->isChecked());
    EXPECT_FALSE(main->ColorCyclingTimer->isActive());
    EXPECT_EQ(WrongBandPixels(Picture(), band, 1), 0);

    // A stop request that no drawing takes stops the cycling at its next tick.
    main->Colorcycling1->trigger();
    ASSERT_TRUE(main->ColorCyclingTimer->isActive());
    StopDrawingFlag = true;
    Tick();
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_FALSE(main->ColorCyclingTimer->isActive());
    EXPECT_FALSE(main->Colorcycling1->isChecked());
    EXPECT_EQ(WrongBandPixels(Picture(), band, 2), 0);

    // Loading a palette starts the rotation again.
    LoadPalette(WritePalette("again.plt"));
    EXPECT_EQ(WrongBandPixels(Picture(), band, 0), 0);
    EXPECT_EQ(WrongBandPixels(Screen(), band, 0), 0);
    EXPECT_EQ(ChangedPixels(plain, Picture()), 0);
}

TEST_F(PaletteCyclingTest, PalettesLoadWithoutASystemAndAnUnreadableFileGivesTheBuiltInPalette) {
    ASSERT_EQ(CurrentSystem, nullptr);
    EXPECT_TRUE(main->LoadPalette1->isEnabled());
    EXPECT_FALSE(main->Colorcycling1->isEnabled());
    ColorCycler->CycleStep();
    LoadPalette(WritePalette("test.plt"));
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(ColorCycler->CycleIndex, TColorCycler::FirstCycled);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(TColorCycler::ColorOfEntry(ColorCycler->Entries[std::size_t(i)]), TestEntry(i)) << i;

    const QString bad = dir_.filePath(QStringLiteral("bad.plt"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("red green blue\n");
    f.close();
    LoadPalette(bad.toStdString());
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Can not read palette file. Built-in palette is used"});
    const TRGBBytes first = BuiltinPalette()[0];
    EXPECT_EQ(TColorCycler::ColorOfEntry(ColorCycler->Entries[2]), RGBColor(first.R, first.G, first.B));

    // Cancelling the dialog changes nothing.
    ui.Messages.clear();
    main->LoadPalette1->trigger();
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace tv::test
