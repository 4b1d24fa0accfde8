// The real main window with all its forms, offscreen, for end-to-end tests: message boxes and file dialogs
// answered by TestUi, the system dialogs by the scripted forms, the user's data in a temporary folder.
#pragma once

#include "DialogTestSupport.h"
#include "HenonTestSystem.h"

#include "core/Saver.h"
#include "core/SysList.h"
#include "core/SystemDialogsDouble.h"
#include "platform/ImageCanvas.h"
#include "ui/ChooseSystemForm.h"
#include "ui/MainForm.h"
#include "ui/PlotControl.h"
#include "ui/ProgramForms.h"

#include <QAction>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace tv::test {

// The pixels in which two pictures differ.
inline int DifferentPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += (a.pixel(x, y) & 0xFFFFFF) != (b.pixel(x, y) & 0xFFFFFF);
    return n;
}

inline int PixelsOfColor(const QImage& image, TColor color) {
    const QRgb rgb = qRgb(RedOf(color), GreenOf(color), BlueOf(color)) & 0xFFFFFF;
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xFFFFFF) == rgb;
    return n;
}

// Runs pending events (posted redraws, paints) until none is left.
inline void Settle() {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dataDir_.isValid());
        qputenv("TAVREL_DATA_DIR", dataDir_.path().toLocal8Bit());
        LoadEnglishTexts();
        MouseSelectionArmed = true;
        // Closing the last window must not end the test program's later windows.
        QApplication::setQuitOnLastWindowClosed(false);
        forms = std::make_unique<TProgramForms>(false);
        main = forms->MainForm.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        Settle();
    }
    void TearDown() override {
        QApplication::processEvents();
        EXPECT_EQ(warnings_.Texts(), std::vector<std::string>{});
        forms.reset();
        qunsetenv("TAVREL_DATA_DIR");
        LoadEnglishTexts();
    }

    // Registers a Hénon test system under `name` in `category` and returns it.
    THenonTestSystem* AddHenon(const std::string& name = "Henon test", const std::string& category = "Map") {
        auto system = std::make_unique<THenonTestSystem>();
        THenonTestSystem* raw = system.get();
        RegisterSystem(name, category, "", std::move(system));
        return raw;
    }

    // The Select command, picking `name` in `category` in the dialog with OK.
    void SelectByDialog(const std::string& category, const std::string& name) {
        TChooseSystemForm& dialog = *forms->ChooseSystemForm;
        RunModal(
            dialog,
            [&] {
                const auto categories = dialog.CategoryNames();
                const auto k = std::find(categories.begin(), categories.end(), category) - categories.begin();
                ASSERT_LT(k, static_cast<long>(categories.size()));
                dialog.CategoryListBox->setCurrentRow(static_cast<int>(k));
                QListWidget* box = dialog.CategoryBoxes[std::size_t(k)];
                const auto items = box->findItems(QString::fromStdString(name), Qt::MatchExactly);
                ASSERT_FALSE(items.isEmpty());
                box->setCurrentItem(items.front());
                dialog.OkBtn()->click();
            },
            [&] {
                main->Choose1->trigger();
                return 0;
            });
    }

    THenonTestSystem* SelectHenon() {
        THenonTestSystem* system = AddHenon();
        SelectByDialog("Map", "Henon test");
        EXPECT_EQ(CurrentSystem, system);
        Settle();
        return system;
    }

    QImage Picture() { return main->Picture().Image().copy(); }
    QImage Screen() { return main->PlotControl()->BackBuffer().Image().copy(); }
    // Where a world point lies on the plot now.
    TPoint PixelOf(TSystem& system, long double x, long double y) {
        const auto keep = system.X;
        system.X[1] = x;
        system.X[2] = y;
        const TPoint p = system.GetScreenPos();
        system.X = keep;
        return p;
    }

    TestUi ui; // answers message boxes; outlives the forms
    ScriptedDialogs dialogs;
    std::unique_ptr<TProgramForms> forms;
    TTvMainForm* main = nullptr;

private:
    QtWarnings warnings_; // Qt's warnings fail the test, the main window's dialogs included
    QTemporaryDir dataDir_;
};

} // namespace tv::test
