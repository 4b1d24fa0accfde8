// The file commands of the main window as far as they are wired: slides through the system's own
// operations, the picture as a bitmap, and the refusal of a close request while a slide is written.
#include "MainWindowTestSupport.h"

#include <QFile>
#include <QTextStream>

namespace tv::test {
namespace {

// The OnSaveSlide hook runs inside the trigger of the command, so it sees the window in the middle
// of a save. What it learns goes into locals that are checked once the trigger has returned.
TEST_F(MainWindowTest, SaveSlideHandsTheFileToTheSystemAndACloseDuringTheSaveStopsIt) {
    THenonTestSystem* system = SelectHenon();
    QTemporaryDir dir;
    const std::string file = dir.filePath("orbit.ini").toStdString();
    std::string savedTo;
    bool closed = true;
    bool stopAsked = false;
    system->OnSaveSlide = [&](const std::string& name, bool fullData) -> std::int16_t {
        savedTo = name;
        EXPECT_FALSE(fullData);
        EXPECT_TRUE(main->Saving());
        EXPECT_EQ(main->StatusText(0), "Saving...");
        closed = main->close();
        stopAsked = StopSavingFlag;
        // The request is copied to stopAsked before the flag is lowered, so the check below still
        // sees it while the later steps of the test start without it.
        StopSavingFlag = false;
        return 1;
    };
    ui.AnswerFileName(file);
    main->Saveasslide1->trigger();
    EXPECT_EQ(savedTo, file);
    EXPECT_FALSE(closed);
    EXPECT_TRUE(stopAsked);
    EXPECT_FALSE(main->Saving());
    EXPECT_EQ(main->StatusText(2), file);
    ASSERT_EQ(ui.FileRequests.size(), 1u);
    EXPECT_EQ(ui.FileRequests[0].Options.DefaultExt, "ini");
    EXPECT_TRUE(ui.FileRequests[0].Save);

    // The close request left the drawing flag set as well; the next drawing is not stopped by it.
    main->Draw1->trigger();
    EXPECT_TRUE(ui.Messages.empty());
    // The stream holds 5 plus 20 for each iteration, so the full size proves that no step of the
    // drawing was cut off.
    EXPECT_EQ(DrawingSaver->StreamSize(0), 5 + 20 * system->Iterations);

    // A failure of the system is reported with the command's own words.
    system->OnSaveSlide = [](const std::string&, bool) -> std::int16_t { throw Exception("disk full"); };
    ui.AnswerFileName(file);
    main->Saveasslide1->trigger();
    // The list is compared whole: the first save and the drawing must have added no message to it.
    // The words after the colon come from the exception.
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Can not save slide: disk full"});
}

TEST_F(MainWindowTest, SavePictureWritesThePictureAsABitmapWithTheExtensionAdded) {
    SelectHenon();
    main->Draw1->trigger();
    QTemporaryDir dir;
    // The name is answered without an extension, and the picture is then looked for under
    // orbit.bmp.
    ui.AnswerFileName(dir.filePath("orbit").toStdString(), 1);
    main->Savepicture1->trigger();
    const QImage saved(dir.filePath("orbit.bmp"));
    ASSERT_FALSE(saved.isNull());
    // The file may load in another pixel format, so it is converted before the pixels are
    // compared.
    EXPECT_EQ(DifferentPixels(saved.convertToFormat(QImage::Format_RGB32), Picture()), 0);
    EXPECT_TRUE(ui.Messages.empty());
}

TEST_F(MainWindowTest, OpenSlideFindsTheSystemByNameAndChecksTheDrawType) {
    THenonTestSystem* system = AddHenon();
    QTemporaryDir dir;
    // The file object closes when the lambda returns, so the whole body is on disk before the
    // command reads it. The open is checked with EXPECT because ASSERT can't be used in a function
    // that returns a value.
    auto slide = [&](const char* name, const char* body) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        return path.toStdString();
    };
    std::string loaded;
    // A slide refused for its name or its draw type must not get as far as this hook, so loaded
    // then stays empty.
    system->OnLoadSlide = [&](const std::string& name) -> std::int16_t {
        loaded = name;
        EXPECT_TRUE(main->Drawing());
        EXPECT_EQ(main->StatusText(0), "Loading...");
        return 1;
    };

    struct Case {
        const char* body;
        std::vector<std::string> messages;
        bool loads;
    };
    const std::vector<Case> cases{
        {"[System]\r\nName=Henon test\r\n\r\n[Graph]\r\nDrawType=Map\r\n", {}, true},
        {"[System]\r\nName=Nobody\r\n\r\n[Graph]\r\nDrawType=Map\r\n", {"Error: Unknown system name"}, false},
        {"[System]\r\nName=Henon test\r\n\r\n[Graph]\r\nDrawType=Picture\r\n",
         {"Error: Invalid slide file"},
         false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ui.Messages.clear();
        loaded.clear();
        const std::string file = slide(("s" + std::to_string(++n) + ".ini").c_str(), c.body);
        ui.AnswerFileName(file);
        main->OpenSlide1->trigger();
        EXPECT_EQ(ui.Messages, c.messages);
        EXPECT_EQ(loaded, c.loads ? file : "");
        EXPECT_FALSE(main->Busy());
    }
    // A missing file.
    ui.Messages.clear();
    ui.AnswerFileName(dir.filePath("none.ini").toStdString());
    main->OpenSlide1->trigger();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Error: Slide file not found"});
    // The system chosen by the first slide stays current through the three refusals after it.
    EXPECT_EQ(CurrentSystem, system);
    EXPECT_EQ(main->windowTitle().toStdString(), "Tavrel - [Henon test - Map]");
    EXPECT_TRUE(main->Draw1->isEnabled());
}

} // namespace
} // namespace tv::test
