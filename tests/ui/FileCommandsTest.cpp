// The file commands end to end with systems of the real branches: slides saved and opened again in a fresh
// window, slides that are refused, pictures as bitmaps and EPS, and saves that fail.
#include "FileTestSystems.h"
#include "MainWindowTestSupport.h"
#include "common/FileSizeLimit.h"

#include "core/ColorCycler.h"
#include "core/IniFile.h"
#include "core/SysList.h"
#include "pde/CIMA.h"
#include "systems/Julia.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace tv::test {
namespace {

// Runs the file commands through the window's menu actions and checks the pixels, the messages and
// the bytes on disk. An action asks for its file name or consent while it runs, so the answers are
// queued in ui before the trigger. The reopening tests draw, keep a copy of the picture, save,
// replace the window, make the system available again and only then open the slide, so that what
// appears can come only from the file. The failing cases check that the older file and the
// window's state survive.
std::string ReadAll(const std::string& file) {
    QFile f(QString::fromStdString(file));
    // A file that cannot be opened reads as empty text, so a comparison with expected contents
    // fails instead of passing unnoticed.
    return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}

// The function returns void because ASSERT_TRUE needs that; a failed open ends this helper but not
// the test that called it. The file is opened without text mode, so line ends reach the disk
// exactly as given.
void WriteAll(const std::string& file, const std::string& text) {
    QFile f(QString::fromStdString(file));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.data(), qint64(text.size()));
}

class FileCommandsTest : public MainWindowTest {
protected:
    // Ownership goes to the registry with the move, after which the unique_ptr is empty; the raw
    // pointer and the name are therefore taken first. The tests do not use such a pointer again
    // after FreshWindow but add the system anew.
    template <class T> T* Add(const std::string& category) {
        auto system = std::make_unique<T>();
        T* raw = system.get();
        const std::string name = raw->Name;
        RegisterSystem(name, category, "", std::move(system));
        return raw;
    }
    template <class T> T* AddAndSelect(const std::string& category) {
        T* system = Add<T>(category);
        SelectByDialog(category, system->Name);
        // EXPECT rather than ASSERT, because a function that returns a value cannot use the ASSERT
        // macros.
        EXPECT_EQ(CurrentSystem, system);
        Settle();
        return system;
    }

    // The program ends and starts again: new windows, new objects, the same user.
    void FreshWindow() {
        // The old forms are destroyed before the new ones are built; a plain assignment would have
        // both alive for a while. The raw pointer main refers into forms, so it has to be set
        // again before it is used.
        forms.reset();
        forms = std::make_unique<TProgramForms>(false);
        main = forms->MainForm.get();
        main->show();
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main));
        Settle();
    }

    // Queues only the file name. When drawings would be lost the command also asks for consent, so
    // a caller in that state queues AnswerYesNo first.
    void OpenSlide(const std::string& file) {
        ui.AnswerFileName(file);
        main->OpenSlide1->trigger();
        Settle();
    }
    void SaveSlide(const std::string& file) {
        ui.AnswerFileName(file);
        main->Saveasslide1->trigger();
    }
    // The filter counts from 1 in the order of the dialog's list: 1 is the bitmap, 2 is EPS.
    void SavePicture(const std::string& file, int filter) {
        ui.AnswerFileName(file, filter);
        main->Savepicture1->trigger();
    }

    QTemporaryDir dir;
    std::string Path(const char* name) { return dir.filePath(QString::fromLatin1(name)).toStdString(); }
};

TEST_F(FileCommandsTest, ASlideOfAMapRebuildsTheSamePictureInAFreshWindow) {
    THenonMapSystem* henon = AddAndSelect<THenonMapSystem>("Map");
    // Two orbits in two colours, each from a point that the slide's text holds exactly.
    henon->X[1] = 0.1L;
    henon->X[2] = 0.1L;
    main->Draw1->trigger();
    // The colour changes between the two orbits, so the slide has to keep a colour for each
    // drawing; a single colour for the whole picture would fail the pixel comparison at the end.
    ui.AnswerColor(clRed);
    main->Foreground1->trigger();
    EXPECT_EQ(ui.ColorTitles, std::vector<std::string>{"Foreground color"});
    henon->X[1] = -0.3L;
    henon->X[2] = 0.05L;
    main->Draw1->trigger();
    Settle();
    ASSERT_EQ(DrawingSaver->Count(), 2);
    const QImage drawn = Picture();
    EXPECT_GT(PixelsOfColor(drawn, clRed), 500);
    EXPECT_GT(PixelsOfColor(drawn, clBlack), 500);
    EXPECT_FALSE(main->FullData1->isEnabled()); // full data is for Poincaré maps of equations

    // The name has no extension. The request offers ini as the default, yet the scripted name is
    // used unchanged: the file is read back, shown in the status bar and reopened as plain
    // "henon".
    const std::string slide = Path("henon");
    SaveSlide(slide);
    // The streamed front() is evaluated only when the check fails, which means that there is a
    // message to show; it is never called on an empty list.
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(ui.FileRequests.back().Options.DefaultExt, "ini");
    EXPECT_EQ(main->StatusText(2), slide);
    const std::string text = ReadAll(slide);
    EXPECT_NE(text.find("[Drawing]"), std::string::npos);
    EXPECT_EQ(text.find("[Data]"), std::string::npos);

    FreshWindow();
    // The system must be in the list before the slide is opened, since the slide refers to it. It
    // is not selected by hand: the CurrentSystem check below shows that the slide does that.
    THenonMapSystem* fresh = Add<THenonMapSystem>("Map");
    OpenSlide(slide);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    EXPECT_EQ(CurrentSystem, fresh);
    EXPECT_EQ(DrawingSaver->Count(), 2);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Henon map - Map]");
    EXPECT_EQ(main->StatusText(2), slide);
    ASSERT_EQ(Picture().size(), drawn.size());
    EXPECT_EQ(DifferentPixels(Picture(), drawn), 0);
    EXPECT_EQ(DifferentPixels(Screen(), drawn), 0);
    EXPECT_TRUE(main->Draw1->isEnabled());
}

TEST_F(FileCommandsTest, ASlideOfAPoincareMapWithOrWithoutFullDataRebuildsTheSamePicture) {
    for (const bool fullData : {false, true}) {
        SCOPED_TRACE(fullData ? "with full data" : "without full data");
        auto* oscillator = AddAndSelect<TForcedOscillatorSystem>("ODE");
        ASSERT_EQ(oscillator->DrawType, DrawTypes::Map);
        EXPECT_TRUE(main->FullData1->isEnabled());
        // Holds in the second pass too, because the window is replaced at the end of the first.
        // The trigger below toggles the option, so it has to start unchecked.
        EXPECT_FALSE(main->FullData1->isChecked());
        if (fullData)
            main->FullData1->trigger();
        EXPECT_EQ(main->FullData1->isChecked(), fullData);
        main->Draw1->trigger();
        // The first drawing starts from the system's own point, the second from (0.5, 0.25), which
        // binary and short decimal text both hold exactly.
        oscillator->X[1] = 0.5L;
        oscillator->X[2] = 0.25L;
        main->Draw1->trigger();
        Settle();
        ASSERT_EQ(DrawingSaver->Count(), 2);
        const QImage drawn = Picture();
        EXPECT_GT(PixelsOfColor(drawn, clBlack), 60);

        const std::string slide = Path(fullData ? "full.ini" : "short.ini");
        SaveSlide(slide);
        EXPECT_TRUE(ui.Messages.empty());
        // The [Data] section must be there exactly when full data was chosen, so a slide that
        // always or never writes it fails one of the two passes.
        EXPECT_EQ(ReadAll(slide).find("[Data]") != std::string::npos, fullData);

        FreshWindow();
        Add<TForcedOscillatorSystem>("ODE");
        OpenSlide(slide);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_EQ(DrawingSaver->Count(), 2);
        // The option belongs to saving: opening a slide that carries full data leaves it
        // unchecked.
        EXPECT_FALSE(main->FullData1->isChecked());
        EXPECT_TRUE(main->FullData1->isEnabled());
        EXPECT_EQ(DifferentPixels(Picture(), drawn), 0);
        // Gives the next pass a window without drawings and without the oscillator just added, so
        // that AddAndSelect starts from the same state as in the first pass.
        FreshWindow();
    }
}

TEST_F(FileCommandsTest, InvalidSlidesAreReportedAndARefusedSlideLeavesTheSystemAsItWas) {
    auto* oscillator = AddAndSelect<TForcedOscillatorSystem>("ODE");
    main->Draw1->trigger();
    const std::string good = Path("good.ini");
    SaveSlide(good);
    const std::string text = ReadAll(good);
    // These two checks guard the edits below: replace() throws when find() returns npos, so both
    // texts have to be in the saved slide.
    ASSERT_NE(text.find("DrawType=Map"), std::string::npos);
    ASSERT_NE(text.find("P1=1.2345"), std::string::npos);
    // Writes a copy of the good slide with the first occurrence of each "from" replaced. Every
    // call starts from the untouched text, so the cases do not build on each other.
    auto edited = [&](const char* name, std::vector<std::pair<std::string, std::string>> changes) {
        std::string t = text;
        for (const auto& [from, to] : changes)
            t.replace(t.find(from), from.size(), to);
        const std::string file = Path(name);
        WriteAll(file, t);
        return file;
    };
    struct Case {
        std::string file;
    };
    const Case cases[] = {
        // The window itself refuses a plot kind it does not know.
        {edited("kind.ini", {{"DrawType=Map", "DrawType=Picture"}})},
        // The system refuses a slide with a parameter that is no number: the slide's plot kind is not
        // taken either.
        {edited("values.ini", {{"DrawType=Map", "DrawType=Traject"}, {"P1=1.2345", "P1=one"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each pass needs a drawing of its own to lose: the pass before it ended with none, and
        // without one the question would not be asked.
        main->Draw1->trigger();
        ui.Messages.clear();
        ui.Questions.clear();
        ui.AnswerYesNo(true);
        OpenSlide(c.file);
        EXPECT_EQ(ui.Questions, std::vector<std::string>{"Unsaved drawing will be lost. Continue?"});
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Error: Invalid slide file"});
        EXPECT_EQ(CurrentSystem, oscillator);
        // In the second case the slide says Traject before its bad parameter is refused, so a Map
        // here shows that nothing of a half-read slide was kept.
        EXPECT_EQ(oscillator->DrawType, DrawTypes::Map);
        EXPECT_EQ(oscillator->Params[1], 1.2345L);
        EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Forced oscillator - Map]");
        EXPECT_TRUE(main->FullData1->isEnabled());
        // The user agreed to lose the drawings, and they are gone even though the slide was then
        // refused. A name that is no regular file is turned down earlier and costs no drawing, as
        // the next test shows.
        EXPECT_EQ(DrawingSaver->Count(), 0);
        EXPECT_FALSE(main->Busy());
        EXPECT_TRUE(main->Draw1->isEnabled());
        EXPECT_EQ(main->StatusText(0), "");
    }
    // The good slide still opens after them.
    ui.AnswerYesNo(true);
    ui.Messages.clear();
    OpenSlide(good);
    EXPECT_TRUE(ui.Messages.empty());
    // The count was 0 after the loop, so this one drawing comes from the slide.
    EXPECT_EQ(DrawingSaver->Count(), 1);
}

TEST_F(FileCommandsTest, ASlideNameThatIsNoRegularFileIsRefusedLikeAMissingSlide) {
    auto* oscillator = AddAndSelect<TForcedOscillatorSystem>("ODE");
    main->Draw1->trigger();
    const std::string fifo = Path("fifo.ini");
    // Opening a pipe for reading normally blocks until a writer comes, and here none does, so the
    // program has to look at the kind of file before it opens it. Mode 0600 lets the owner read
    // it, so permissions are not what refuses it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = Path("huge.ini");
    // Begins like a slide of the selected system, then grows to a single byte over the limit, so
    // the boundary itself is tested.
    WriteAll(huge, "[System]\r\nName=Forced oscillator\r\n");
    std::filesystem::resize_file(huge, MaxSlideFileBytes + 1); // sparse: no disk space is taken
    // A device that never ends, a pipe, a folder and a file that is too large all give the message
    // of a missing slide, not that of an invalid one.
    for (const std::string& file : {std::string("/dev/zero"), fifo, dir.path().toStdString(), huge}) {
        SCOPED_TRACE(file);
        ui.Messages.clear();
        ui.AnswerYesNo(true);
        OpenSlide(file);
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Error: Slide file not found"});
        EXPECT_EQ(CurrentSystem, oscillator);
        // Stays at 1 through all four passes although the answer queued would allow the loss.
        EXPECT_EQ(DrawingSaver->Count(), 1); // the drawing stays
        EXPECT_FALSE(main->Busy());
    }
}

TEST_F(FileCommandsTest, PicturesAsBitmapAndAsEpsTakeTheExtensionOfTheirKind) {
    THenonMapSystem* henon = AddAndSelect<THenonMapSystem>("Map");
    henon->X[1] = 0.1L;
    main->Draw1->trigger();
    Settle();
    const QImage drawn = Picture();

    struct Case {
        const char* chosen;
        int filter;
        const char* written;
    };
    // An ending is added unless the name already has the one of the chosen kind, and case counts:
    // "pic.BMP" becomes "pic.BMP.bmp". An ending of the other kind is kept as part of the name, so
    // "pic.bmp" saved as EPS becomes "pic.bmp.eps".
    const Case cases[] = {
        {"pic", 1, "pic.bmp"},
        {"pic.BMP", 1, "pic.BMP.bmp"},
        {"pic2", 2, "pic2.eps"},
        {"pic.bmp", 2, "pic.bmp.eps"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        SavePicture(Path(c.chosen), c.filter);
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(Path(c.written))));
    }
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("pic"))));
    EXPECT_EQ(ui.FileRequests.back().Options.Title, "Save Picture");
    EXPECT_EQ(ui.FileRequests.back().Options.Filter, "Bitmap files (*.bmp)|*.bmp|EPS files (*.eps)|*.eps");

    // The bitmap: 24 bits per pixel, the picture pixel for pixel.
    const std::string bmp = ReadAll(Path("pic.bmp"));
    ASSERT_GT(bmp.size(), 30u);
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    // The bits per pixel are at offset 28: 14 bytes of file header, then 14 into the info header.
    // The value is little-endian, so its low byte comes first; the size check above covers both
    // bytes.
    EXPECT_EQ(static_cast<unsigned char>(bmp[28]), 24);
    const QImage saved(QString::fromStdString(Path("pic.bmp")));
    EXPECT_EQ(DifferentPixels(saved.convertToFormat(QImage::Format_RGB32), drawn), 0);

    // The EPS file is one that Ghostscript reads, and its marks lie inside its bounding box.
    const std::string eps = ReadAll(Path("pic2.eps"));
    EXPECT_EQ(eps.substr(0, 10), "%!PS-Adobe");
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    // Comes after all the checks that need no outside tool, so those have run even where the test
    // is then skipped.
    if (gs.isEmpty())
        GTEST_SKIP() << "Ghostscript is not installed";
    QProcess process;
    // The bbox device draws nothing; it prints the box around the marks on the page, normally to
    // standard error, which is why both streams are joined below.
    process.start(gs, {QStringLiteral("-dNOPAUSE"), QStringLiteral("-dBATCH"), QStringLiteral("-dSAFER"),
                       QStringLiteral("-sDEVICE=bbox"), QString::fromStdString(Path("pic2.eps"))});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString output =
        QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("Error"))) << output.toStdString();
    // One pattern reads both the box declared in the EPS header and the one Ghostscript measured.
    // The groups are left, bottom, right and top, in points.
    const QRegularExpression boxLine(QStringLiteral("%%BoundingBox: (-?\\d+) (-?\\d+) (-?\\d+) (-?\\d+)"));
    const QRegularExpressionMatch declared = boxLine.match(QString::fromStdString(eps));
    const QRegularExpressionMatch inked = boxLine.match(output);
    ASSERT_TRUE(declared.hasMatch());
    ASSERT_TRUE(inked.hasMatch()) << output.toStdString();
    auto at = [](const QRegularExpressionMatch& m, int k) { return m.captured(k).toInt(); };
    // A page without marks would have an empty box, and the comparisons with the declared box
    // could then pass without proving anything.
    EXPECT_LT(at(inked, 1), at(inked, 3));
    EXPECT_LT(at(inked, 2), at(inked, 4));
    // The marks stay inside the declared box; a glyph may reach a point beyond its edge.
    EXPECT_GE(at(inked, 1), at(declared, 1) - 1);
    EXPECT_GE(at(inked, 2), at(declared, 2) - 1);
    EXPECT_LE(at(inked, 3), at(declared, 3) + 1);
    EXPECT_LE(at(inked, 4), at(declared, 4) + 1);
}

TEST_F(FileCommandsTest, FailedSavesAreReportedAndLeaveTheOldFileWhole) {
    THenonMapSystem* henon = AddAndSelect<THenonMapSystem>("Map");
    main->Draw1->trigger();
    const std::string missingFolder = Path("no such folder/x.ini");

    SaveSlide(missingFolder);
    ASSERT_EQ(ui.Messages.size(), 1u);
    // rfind with position 0 can match only at the start, so this is a test for the prefix. The
    // check after it asks that some reason follows, without fixing its wording.
    EXPECT_EQ(ui.Messages[0].rfind("Can not save slide: ", 0), 0u) << ui.Messages[0];
    EXPECT_GT(ui.Messages[0].size(), std::string("Can not save slide: ").size());

    const std::string old = Path("old.ini");
    WriteAll(old, "an older slide");
    // Makes the system's own slide writing fail, so the save breaks off after it has begun, unlike
    // the missing folder above.
    henon->FailSlideWrites = true;
    ui.Messages.clear();
    SaveSlide(old);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Can not save slide: No space left on device"});
    EXPECT_EQ(ReadAll(old), "an older slide");
    henon->FailSlideWrites = false;

    ui.Messages.clear();
    SavePicture(Path("no such folder/pic"), 1);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0].rfind("Can not save picture: ", 0), 0u) << ui.Messages[0];
    EXPECT_FALSE(main->Busy());
    EXPECT_EQ(main->StatusText(0), "");
}

// A disk that fills up under a picture (here the file-size limit, which fails the same way) is reported
// with the system's reason, and the older picture stays whole.
TEST_F(FileCommandsTest, PicturesThatDoNotFitReportTheSystemsReason) {
    AddAndSelect<THenonMapSystem>("Map");
    main->Draw1->trigger();
    Settle();
    struct Case {
        const char* file;
        int filter;
    };
    for (const Case& c : {Case{"pic.bmp", 1}, Case{"pic.eps", 2}}) {
        SCOPED_TRACE(c.file);
        const std::string old = Path(c.file);
        WriteAll(old, "an older picture");
        ui.Messages.clear();
        {
            // The block keeps the limit to the save alone, so the files the test writes itself are
            // not subject to it.
            FileSizeLimit limit(200);
            SavePicture(old, c.filter);
        }
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Can not save picture: " + std::string(strerror(EFBIG))});
        EXPECT_EQ(ReadAll(old), "an older picture");
    }
    // The exact list shows two things: no partly written file is left beside the old ones, and a
    // name that already has the right ending does not get it twice.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"pic.bmp", "pic.eps"}));
}

TEST_F(FileCommandsTest, EscapeTimeSystemsRefuseEpsInBothPlotKindsBeforeAnyFileIsTouched) {
    auto* julia = Add<TJuliaSystem>("Fractal");
    for (const std::uint8_t kind : {DrawTypes::Fractal, DrawTypes::Map}) {
        SCOPED_TRACE(int(kind));
        julia->DrawType = kind;
        main->SelectSystem(julia);
        Settle();
        ASSERT_EQ(CurrentSystem, julia);
        const std::string old = Path("julia.eps");
        WriteAll(old, "%!PS-Adobe-3.0 EPSF-3.0 an older picture");
        ui.Messages.clear();
        // Two names for two situations: "julia" would become julia.eps, which exists and must keep
        // its text, while "new" would become new.eps, which must not appear. Each gives the same
        // message, hence the vector of two.
        SavePicture(Path("julia"), 2);
        SavePicture(Path("new"), 2);
        EXPECT_EQ(ui.Messages,
                  std::vector<std::string>(2, "Can not save picture: Sorry, not implemented yet"));
        EXPECT_EQ(ReadAll(old), "%!PS-Adobe-3.0 EPSF-3.0 an older picture");
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("new.eps"))));
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("julia.eps")});
    }
}

// The catalogue's Lengyel-Epstein on a 16 x 16 grid from a dyadic pattern, one short run per Draw.
TDiffusionCimaSystem* LengyelEpstein() {
    const std::int32_t k = SystemList->IndexOf("Lengyel-Epstein");
    EXPECT_GE(k, 0);
    auto* system = dynamic_cast<TDiffusionCimaSystem*>(SystemList->Objects(k));
    EXPECT_NE(system, nullptr);
    // The size is set before the values, since the loops below fill nodes 1 to 16 in both
    // directions.
    system->SetNodeCount(16);
    system->TimeInterval = 0.03L;
    for (std::int32_t i = 1; i <= 16; ++i)
        for (std::int32_t j = 1; j <= 16; ++j) {
            // At node (1, 1) the first variable is 2 + 10/64 = 2.15625 and the second 6.5 + 6/32 =
            // 6.6875. Sums of such fractions are exact in binary and end after at most six
            // decimals, so no rounding enters with the starting pattern.
            system->CurrentGrids.At(1, i, j) = 2 + ((i * 7 + j * 3) % 16) / 64.0L;
            system->CurrentGrids.At(2, i, j) = 6.5L + ((i + j * 5) % 8) / 32.0L;
        }
    return system;
}

TEST_F(FileCommandsTest, AParabolicSlideOpensInAFreshWindowWithTheSamePicture) {
    TDiffusionCimaSystem* system = LengyelEpstein();
    SelectByDialog("PDE (Diffusion)", "Lengyel-Epstein");
    ASSERT_EQ(CurrentSystem, system);
    Settle();
    main->Draw1->trigger();
    Settle();
    ASSERT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const QImage drawn = Picture();
    // Taken after the Draw and held in a variable of its own, because the system it comes from is
    // not used once the window is replaced.
    const TGridList grid = system->CurrentGrids;

    const std::string slide = Path("turing.ini");
    SaveSlide(slide);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    const std::string text = ReadAll(slide);
    // Checks the bytes, CRLF line ends included: the first drawing must follow its section header
    // directly.
    EXPECT_NE(text.find("\r\n[Drawing]\r\nD1="), std::string::npos);

    FreshWindow();
    TDiffusionCimaSystem* fresh = LengyelEpstein();
    // A size other than the saved 16, so that the NodeCount check below cannot pass by the
    // helper's own setting.
    fresh->SetNodeCount(30); // the slide brings its own grid
    OpenSlide(slide);
    EXPECT_TRUE(ui.Messages.empty()) << ui.Messages.front();
    ASSERT_EQ(CurrentSystem, fresh);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Lengyel-Epstein - PDE]");
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(fresh->NodeCount, 16);
    // The values are compared exactly, with no tolerance; ASSERT stops at the first difference
    // instead of reporting every node.
    for (std::size_t v = 0; v < grid.Length(); ++v)
        ASSERT_EQ(fresh->CurrentGrids.Data()[v], grid.Data()[v]) << v;
    EXPECT_EQ(DifferentPixels(Picture(), drawn), 0);

    // A slide the system refuses: one message, and the system keeps what it had.
    std::string broken = text;
    // 22 is the length of "DrawRegime=Color Plane". The added letter makes it a name the system
    // does not know, while the rest of the slide stays valid.
    broken.replace(broken.find("DrawRegime=Color Plane"), 22, "DrawRegime=Colour Plane");
    const std::string bad = Path("broken.ini");
    WriteAll(bad, broken);
    ui.AnswerYesNo(true); // the replayed drawing may be lost
    OpenSlide(bad);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{SInvalidSlideFile});
    EXPECT_EQ(fresh->DrawRegime, 0);
    EXPECT_EQ(fresh->NodeCount, 16);
}

TEST_F(FileCommandsTest, AFailedParabolicSaveKeepsTheOldFileAndSaysWhy) {
    LengyelEpstein();
    SelectByDialog("PDE (Diffusion)", "Lengyel-Epstein");
    Settle();
    main->Draw1->trigger();
    Settle();
    const std::string old = Path("old.ini");
    WriteAll(old, "an older slide");
    ui.Messages.clear();
    {
        // The grid has 2 x 16 x 16 = 512 values, so the slide outgrows 1000 bytes and the write
        // fails partway. The limit acts on the real write here, where the Henon test uses a switch
        // in the system.
        FileSizeLimit limit(1000);
        SaveSlide(old);
    }
    EXPECT_EQ(ui.Messages,
              std::vector<std::string>{"Can not save slide: " + std::string(std::strerror(EFBIG))});
    EXPECT_EQ(ReadAll(old), "an older slide");
}

} // namespace
} // namespace tv::test
