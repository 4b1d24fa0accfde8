// Slides of a parabolic system through the main window's commands: saved, opened in a fresh window with
// the same picture; refused with one message; and a save that fails keeps the old file and says why.
#include "MainWindowTestSupport.h"
#include "common/FileSizeLimit.h"

#include "core/IniFile.h"
#include "core/SysList.h"
#include "pde/CIMA.h"
#include "pde/PDESys.h"

#include <QFile>

#include <cerrno>
#include <cstring>

namespace tv::test {
namespace {

// Gives an empty string for a file that can't be opened as well as for an empty one, so a missing
// slide shows up as a failed comparison or search in the caller.
std::string ReadAll(const std::string& file) {
    QFile f(QString::fromStdString(file));
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
// WriteOnly truncates what was there, and the QFile destructor closes the file, so the text is on
// disk when the helper returns. The ASSERT leaves only this helper; the calling test goes on.
void WriteAll(const std::string& file, const std::string& text) {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

class PdeSlideWindowTest : public MainWindowTest {
protected:
    // The catalogue's Lengyel-Epstein on a 16 x 16 grid from a dyadic pattern, one short run per Draw.
    TDiffusionCimaSystem* LengyelEpstein() {
        // The system is set up in place in the list, so choosing it later in the dialog yields
        // this same object as CurrentSystem.
        const std::int32_t k = SystemList->IndexOf("Lengyel-Epstein");
        EXPECT_GE(k, 0);
        auto* system = dynamic_cast<TDiffusionCimaSystem*>(SystemList->Objects(k));
        EXPECT_NE(system, nullptr);
        // The node count comes first because the loops below address nodes 1 to 16.
        system->SetNodeCount(16);
        system->TimeInterval = 0.03L;
        for (std::int32_t i = 1; i <= 16; ++i)
            for (std::int32_t j = 1; j <= 16; ++j) {
                // Sixty-fourths are exact in binary. Node (1, 1) gets 2 + 10/64 = 2.15625, and the
                // values stay within 2 and 2 + 15/64.
                system->CurrentGrids.At(1, i, j) = 2 + ((i * 7 + j * 3) % 16) / 64.0L;
                // Node (1, 1) gets 6.5 + 6/32 = 6.6875.
                system->CurrentGrids.At(2, i, j) = 6.5L + ((i + j * 5) % 8) / 32.0L;
            }
        return system;
    }
    void FreshWindow() {
        // The old forms must be gone before new ones are built; assigning directly would construct
        // the second set while the first still lived. main points into the old set until it is
        // reassigned below.
        forms.reset();
        forms = std::make_unique<TProgramForms>(false);
        main = forms->MainForm.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        Settle();
    }
    void OpenSlide(const std::string& file) {
        // The answer is queued before the trigger because the command asks for the name while it
        // runs.
        ui.AnswerFileName(file);
        main->OpenSlide1->trigger();
        Settle();
    }
    void SaveSlide(const std::string& file) {
        ui.AnswerFileName(file);
        main->Saveasslide1->trigger();
    }
    QTemporaryDir dir;
    std::string Path(const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

TEST_F(PdeSlideWindowTest, ASlideOpensInAFreshWindowWithTheSamePicture) {
    TDiffusionCimaSystem* system = LengyelEpstein();
    SelectByDialog("PDE (Diffusion)", "Lengyel-Epstein");
    ASSERT_EQ(CurrentSystem, system);
    Settle();
    main->Draw1->trigger();
    Settle();
    ASSERT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const QImage drawn = Picture();
    // Taken after the run, so it holds the computed state rather than the starting pattern, and
    // kept as its own object because the window is replaced before the comparison.
    const TGridList grid = system->CurrentGrids;

    const std::string slide = Path("turing.ini");
    SaveSlide(slide);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    const std::string text = ReadAll(slide);
    EXPECT_NE(text.find("\r\n[Drawing]\r\nD1="), std::string::npos);

    FreshWindow();
    TDiffusionCimaSystem* fresh = LengyelEpstein();
    // LengyelEpstein() leaves 16 nodes, the same count as the slide; with 30 here, finding 16
    // after opening proves that the slide set it.
    fresh->SetNodeCount(30); // the slide brings its own grid
    OpenSlide(slide);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(CurrentSystem, fresh);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Lengyel-Epstein - PDE]");
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(fresh->NodeCount, 16);
    // Values must match exactly, without tolerance, so the slide text may not round them. ASSERT
    // stops at the first difference instead of reporting every node.
    for (std::size_t v = 0; v < grid.Length(); ++v)
        ASSERT_EQ(fresh->CurrentGrids.Data()[v], grid.Data()[v]) << v;
    EXPECT_EQ(DifferentPixels(Picture(), drawn), 0);

    // A slide the system refuses: one message, and the system keeps what it had.
    std::string broken = text;
    // 22 is the length of the searched text. If it were absent, find would give npos and replace
    // would throw out_of_range, failing the test rather than opening an intact slide.
    broken.replace(broken.find("DrawRegime=Color Plane"), 22, "DrawRegime=Colour Plane");
    const std::string bad = Path("broken.ini");
    WriteAll(bad, broken);
    ui.AnswerYesNo(true); // the replayed drawing may be lost
    OpenSlide(bad);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{SInvalidSlideFile});
    EXPECT_EQ(fresh->DrawRegime, 0);
    EXPECT_EQ(fresh->NodeCount, 16);
}

TEST_F(PdeSlideWindowTest, AFailedSaveKeepsTheOldFileAndSaysWhy) {
    LengyelEpstein();
    SelectByDialog("PDE (Diffusion)", "Lengyel-Epstein");
    Settle();
    main->Draw1->trigger();
    Settle();
    const std::string old = Path("old.ini");
    WriteAll(old, "an older slide");
    // Cleared so that the exact comparison below sees only what the save reports.
    ui.Messages.clear();
    {
        // The limit object lives only in this block, so the old file is checked after it is gone.
        FileSizeLimit limit(1000);
        SaveSlide(old);
    }
    EXPECT_EQ(ui.Messages,
              std::vector<std::string>{"Can not save slide: " + std::string(std::strerror(EFBIG))});
    EXPECT_EQ(ReadAll(old), "an older slide");
}

} // namespace
} // namespace tv::test
