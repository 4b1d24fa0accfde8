// The voxel fractals in the main window: a scan through the Draw command, a resize that replays only the
// face voxels instead of scanning again, a new Draw that paints them all, a plane view after an oblique
// one and a plane view without a grid. With TAVREL_SHOTS_DIR set, pictures of the fractals of the
// catalogue are written there for a person to look at.
#include "MainWindowTestSupport.h"

#include <QDir>

#include "core/TvLog.h"
#include "systems/Julia3D.h"
#include "systems/Mandel.h"
#include "systems/Mandel3D.h"
#include "systems/Mira1_fr.h"
#include "systems/MiraJulia.h"
#include "systems/Newton.h"

namespace tv::test {
namespace {

int PalettePixels(const ImageCanvas& canvas) {
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            n += canvas.PaletteIndexAt(x, y) >= 0;
    return n;
}

bool LogHas(const std::string& text) {
    for (const std::string& line : DefaultLog().Lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

class VoxelFractalWindowTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        DefaultLog().Lines.clear();
        main->resize(300, 260);
        Settle();
    }
    template <class T> T* AddAndSelect(const std::string& name) {
        auto system = std::make_unique<T>();
        T* raw = system.get();
        // A name of its own: the catalogue may hold the built-in system already.
        RegisterSystem(name + " (test)", "Fractal", "", std::move(system));
        SelectByDialog("Fractal", name + " (test)");
        EXPECT_EQ(CurrentSystem, raw);
        Settle();
        return raw;
    }
};

TEST_F(VoxelFractalWindowTest, AResizeReplaysTheFaceVoxelsAndANewDrawPaintsAll) {
    TJulia3DSystem* s = AddAndSelect<TJulia3DSystem>("Julia 3D");
    s->Iterations = 5; // a quick scan
    main->Draw1->trigger();
    Settle();
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const std::int32_t size = DrawingSaver->StreamSize(0);
    ASSERT_GT(size, 0);
    EXPECT_EQ(size % 17, 0);
    EXPECT_TRUE(LogHas(SBasinBoundaryEnd));
    EXPECT_TRUE(LogHas("  fdim = "));
    const int scanned = PalettePixels(main->Picture());
    EXPECT_GT(scanned, 100);
    EXPECT_TRUE(ui.Messages.empty());

    // A resize repaints from the record: no new scan, only the voxels with an outside face neighbour.
    DefaultLog().Lines.clear();
    main->resize(320, 280);
    Settle();
    EXPECT_FALSE(LogHas(SBasinBoundaryStart));
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DrawingSaver->StreamSize(0), size);
    const int replayed = PalettePixels(main->Picture());
    EXPECT_GT(replayed, 0);

    main->Draw1->trigger();
    Settle();
    EXPECT_TRUE(LogHas(SBasinBoundaryStart));
    EXPECT_GT(PalettePixels(main->Picture()), replayed);
}

TEST_F(VoxelFractalWindowTest, APlaneViewNeedsAnEarlierGridAndKeepsItsDepthRange) {
    TMandelbrot3DSystem* s = AddAndSelect<TMandelbrot3DSystem>("Mandelbrot 3D");
    s->Iterations = 5;
    s->WindowDim = 2;
    s->CurAxis[2] = &s->Axis(DrawTypes::Fractal, 3); // P1 across, P3 up
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 5);
    main->Draw1->trigger();
    Settle();
    EXPECT_EQ(ui.Messages, std::vector<std::string>{NoThirdRangeMessage});
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
    ui.Messages.clear();

    s->WindowDim = 3;
    s->CurAxis[2] = &s->Axis(DrawTypes::Fractal, 2);
    main->Draw1->trigger();
    Settle();
    s->WindowDim = 2;
    s->CurAxis[2] = &s->Axis(DrawTypes::Fractal, 3);
    s->Axis(DrawTypes::Fractal, 2).Min = -7; // no longer plotted: the grid keeps what it had
    main->Draw1->trigger();
    Settle();
    EXPECT_TRUE(ui.Messages.empty());
    ASSERT_NE(s->GridAxis[2], nullptr);
    EXPECT_EQ(s->GridAxis[2]->Name, "P2");
    EXPECT_EQ(s->GridAxis[2]->Min, 0);
    EXPECT_EQ(s->GridAxis[2]->Max, 1.6L);
    EXPECT_GT(DrawingSaver->StreamSize(0), 0);
    EXPECT_GT(PalettePixels(main->Picture()), 100);
}

TEST_F(VoxelFractalWindowTest, ShotsOfTheFractalsOfTheCatalogue) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    main->resize(640, 560);
    Settle();
    const auto shoot = [&](const char* file) {
        Settle();
        EXPECT_TRUE(main->grab().save(QDir(dir).filePath(file))) << file;
    };
    AddAndSelect<TMandelbrotSystem>("Mandelbrot");
    main->Draw1->trigger();
    shoot("mandelbrot.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    AddAndSelect<TNewtonSystem>("Newton");
    main->Draw1->trigger();
    shoot("newton.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    AddAndSelect<TMira1_frSystem>("Mira1 fractal");
    main->Draw1->trigger();
    shoot("mira1_fractal.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    AddAndSelect<TMiraJuliaSystem>("Mira3 fractal");
    main->Draw1->trigger();
    shoot("mira3_fractal.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    AddAndSelect<TJulia3DSystem>("Julia 3D");
    main->Draw1->trigger();
    shoot("julia_3d.png");
    main->resize(700, 600);
    shoot("julia_3d_resized.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    AddAndSelect<TMandelbrot3DSystem>("Mandelbrot 3D");
    main->Draw1->trigger();
    shoot("mandelbrot_3d.png");
    main->resize(640, 560);
    shoot("mandelbrot_3d_resized.png");
}

} // namespace
} // namespace tv::test
