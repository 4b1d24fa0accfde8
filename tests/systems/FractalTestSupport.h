// The fixture of the escape-time tests: a 640 × 480 picture whose plot is the whole picture, a fresh
// drawing store and colour cycler (the built-in palette), the scripted dialogs and message service, two
// canvases, the spare menu items, and helpers that read the picture back as palette indexes.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ColorCycler.h"
#include "core/GraphSettings.h"
#include "core/MenuItem.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/SystemDialogsDouble.h"
#include "core/TvConsts.h"
#include "platform/ImageCanvas.h"
#include "platform/TestDoubles.h"
#include "systems/EscapeTimeRenderer.h"
#include "systems/Julia.h"

namespace tv::testing {

inline std::string ReadText(const std::string& fileName) {
    QFile f(QString::fromStdString(fileName));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = f.readAll();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

inline void WriteText(const std::string& fileName, const std::string& text) {
    QFile f(QString::fromStdString(fileName));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(text.data(), static_cast<qint64>(text.size()));
}

// A gauge that remembers every value it was given and can run a check at a chosen value.
class TRecordingGauge final : public TProgressGauge {
public:
    void SetProgress(std::int32_t value) override {
        Values.push_back(value);
        progress_ = value < 0 ? 0 : value > 100 ? 100 : value;
        if (OnProgress)
            OnProgress(value);
    }
    std::int32_t Progress() const override { return progress_; }

    std::vector<std::int32_t> Values;
    std::function<void(std::int32_t)> OnProgress;

private:
    std::int32_t progress_ = 0;
};

class FractalFixture : public ::testing::Test {
public:
    static constexpr int Width = 640;
    static constexpr int Height = 480;

    void SetUp() override {
        LoadEnglishTexts();
        savedSettings_ = GraphSettings;
        GraphSettings = TGraphSettings(clBlue, clWhite, clBlack, Width, Height, TRect{0, 0, Width, Height},
                                       FontSpec{}, FontSpec{});
        savedStore_ = std::move(DrawingSaver);
        DrawingSaver = std::make_unique<TSaver>();
        savedPaletteFile_ = DefaultPaletteFileName;
        DefaultPaletteFileName = "no-such-palette.plt"; // the built-in palette
        savedCycler_ = std::move(ColorCycler);
        ColorCycler = std::make_unique<TColorCycler>();
        savedLogical_ = LogicalPalette();
        SetProgressGauges(&gauge, nullptr, nullptr);
        StopDrawingFlag = false;
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override {
        SetProgressGauges(nullptr, nullptr, nullptr);
        LogicalPalette() = savedLogical_;
        ColorCycler = std::move(savedCycler_);
        DefaultPaletteFileName = savedPaletteFile_;
        DrawingSaver = std::move(savedStore_);
        GraphSettings = savedSettings_;
        StopDrawingFlag = false;
    }

    // Lends the spare items to the system as the main window does when it becomes current.
    void Install(TSystem& system) {
        std::array<TMenuItem*, 4> main{&mainItems[0], &mainItems[1], &mainItems[2], &mainItems[3]};
        std::array<TMenuItem*, 4> popup{&popupItems[0], &popupItems[1], &popupItems[2], &popupItems[3]};
        system.InstallMenuItems(main, popup, &mainSeparator, &popupSeparator);
    }

    std::string Path(const std::string& name) const { return (dir.path() + "/").toStdString() + name; }

    // The plot rectangle of the picture, without axes: the pixels of the plot are then known exactly.
    static void SetPlot(int left, int top, int right, int bottom) {
        GraphSettings.PlotRect = TRect{left, top, right, bottom};
    }

    // Draws as the main window does for a Fractal picture, on the bare plot rectangle set before.
    std::int16_t DrawBare(TSystem& system) {
        system.SetScale();
        return system.Draw(&screen, &picture);
    }

    // The palette entry of every pixel of [left, right) × [top, bottom) of the picture agrees with `expected`
    // (x, y -> entry); the first disagreement is reported.
    template <class Expected>
    ::testing::AssertionResult PictureMatches(const ImageCanvas& canvas, int left, int top, int right,
                                              int bottom, Expected expected) {
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) {
                const int want = expected(x, y);
                const int got = canvas.PaletteIndexAt(x, y);
                if (got != want)
                    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): palette entry "
                                                         << got << ", expected " << want;
            }
        return ::testing::AssertionSuccess();
    }

    // The fine-stage pixels of the bare plot coloured by the system's own count at the pixel's point.
    ::testing::AssertionResult MatchesCounts(TJuliaFamilySystem& system) {
        const TRect plot = GraphSettings.PlotRect;
        return PictureMatches(picture, plot.Left + 1, plot.Top, std::min(plot.Right + 1, Width),
                              std::min(plot.Bottom, Height), [&](int x, int y) {
                                  system.ScreenToPoint(x, y);
                                  return PaletteSlot(system.EscapeIndex(system.X[1], system.X[2], false));
                              });
    }

    TestUi ui;
    ScriptedDialogs dialogs;
    TRecordingGauge gauge;
    QTemporaryDir dir;
    ImageCanvas screen{Width, Height};
    ImageCanvas picture{Width, Height};
    std::array<TMemoryMenuItem, 4> mainItems;
    std::array<TMemoryMenuItem, 4> popupItems;
    TMemoryMenuItem mainSeparator, popupSeparator;

private:
    TGraphSettings savedSettings_;
    std::unique_ptr<TSaver> savedStore_;
    std::string savedPaletteFile_;
    std::unique_ptr<TColorCycler> savedCycler_;
    PaletteTable savedLogical_{};
};

} // namespace tv::testing
