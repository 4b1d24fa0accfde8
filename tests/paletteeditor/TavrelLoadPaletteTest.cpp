// A palette made and saved in the palette editor's window loads in Tavrel's window through Load Palette
// with the same colours.
#include "ui/MainWindowTestSupport.h"

#include "core/ColorCycler.h"
#include "paletteeditor/MainForm.h"

#include <QLineEdit>

namespace tv::test {
namespace {

class TintorToTavrel : public MainWindowTest {};

TEST_F(TintorToTavrel, APaletteSavedByTintorLoadsInTavrelWithTheSameColours) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    editor::TMainForm tintor;
    tintor.show();
    Settle();

    struct Case {
        const char* name;
        TColor min, max;
        const char* count;
    };
    const Case cases[] = {
        {"hue ramp over the whole palette", RGBColor(255, 0, 0), RGBColor(255, 0, 255), "256"},
        {"grey ramp of 16 colours", clBlack, clWhite, "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.AnswerColor(c.min);
        tintor.MinBtnClick();
        ui.AnswerColor(c.max);
        tintor.MaxBtnClick();
        tintor.NumEdit->setText(QString::fromUtf8(c.count));
        tintor.ShowBtnClick();
        const std::string file = dir.filePath(QStringLiteral("made.plt")).toStdString();
        ui.AnswerFileName(file);
        tintor.Saveas1Click();
        ASSERT_TRUE(ui.Messages.empty());

        ColorCycler->CycleStep();
        ui.AnswerFileName(file);
        main->LoadPalette1->trigger();
        Settle();
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(ColorCycler->CycleIndex, TColorCycler::FirstCycled);
        // Tintor saves all 256 colours; Tavrel's entries 0..255 take them in order.
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ(TColorCycler::ColorOfEntry(ColorCycler->Entries[std::size_t(i)]),
                      tintor.Colors[std::size_t(i)])
                << i;
    }
}

} // namespace
} // namespace tv::test
