// The multi-valued maps in the main window: a tree drawn and continued through the Draw command, a
// resize that replays it, the point cloud of "Julia 3D inverse" in the oblique view and the estimate of
// its dimension through the system's menu item. With TAVREL_SHOTS_DIR set, pictures of both systems and
// of the log after an estimate are written there for a person to look at.
#include "MainWindowTestSupport.h"

#include <QDir>

#include "core/TvLog.h"
#include "systems/Julia3dInv.h"
#include "systems/JuliaInv.h"
#include "ui/BuiltInSystems.h"
#include "ui/LogForm.h"

namespace tv::test {
namespace {

int DrawnPixels(const ImageCanvas& canvas) {
    int n = 0;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            n += canvas.GetPixel(x, y) == GraphSettings.DrawColor;
    return n;
}

class AmbigMapWindowTest : public MainWindowTest {
public:
    void SetUp() override {
        MainWindowTest::SetUp();
        DefaultLog().Lines.clear();
        main->resize(400, 360);
        Settle();
    }
    template <class T> T* AddAndSelect(const std::string& name) {
        auto system = std::make_unique<T>();
        T* raw = system.get();
        RegisterSystem(name + " (test)", "Map", "", std::move(system));
        SelectByDialog("Map", name + " (test)");
        EXPECT_EQ(CurrentSystem, raw);
        Settle();
        return raw;
    }
    // The oblique view, its axes painted by the repaint of a resize.
    void Oblique(TSystem& s) {
        s.WindowDim = 3;
        s.SetScale();
        main->resize(main->width() + 1, main->height());
        Settle();
    }
    void Draw() {
        main->Draw1->trigger();
        Settle();
    }
};

TEST(AmbigMapCatalogue, RowsFiveAndSixBuildTheInverseJuliaSystems) {
    const auto table = BuiltInSystemTable();
    ASSERT_GT(table.size(), 5u);
    struct Case {
        std::size_t index;
        const char* name;
        bool space;
    } cases[] = {{4, "Julia inverse", false}, {5, "Julia 3D inverse", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TBuiltInSystem& row = table[c.index];
        EXPECT_STREQ(row.Name, c.name);
        EXPECT_STREQ(row.Category, "Map");
        ASSERT_NE(row.Create, nullptr);
        const std::unique_ptr<TSystem> s = row.Create();
        EXPECT_EQ(dynamic_cast<TJulia3dInvSystem*>(s.get()) != nullptr, c.space);
        EXPECT_NE(dynamic_cast<TJuliaInvSystem*>(s.get()) != nullptr, c.space);
        EXPECT_EQ(s->Name, c.name);
    }
}

TEST_F(AmbigMapWindowTest, ATreeIsDrawnContinuedAndReplayedByAResize) {
    TJuliaInvSystem* s = AddAndSelect<TJuliaInvSystem>("Julia inverse");
    s->Iterations = 5;
    Draw();
    Draw();
    ASSERT_EQ(DrawingSaver->Count(), 2);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 29 + 20 * 62);
    EXPECT_EQ(DrawingSaver->StreamSize(1), 9 + 20 * 1984);
    EXPECT_TRUE(ui.Messages.empty());
    const int drawn = DrawnPixels(main->Picture());
    EXPECT_GT(drawn, 500);
    // No item of its own.
    for (QAction* item : main->MMEmpty)
        EXPECT_FALSE(item->isVisible());

    main->resize(440, 400);
    Settle();
    ASSERT_EQ(DrawingSaver->Count(), 2);
    EXPECT_GT(DrawnPixels(main->Picture()), 500);

    // Undo leaves the first tree; the next drawing is a new one.
    main->Undo1->trigger();
    Settle();
    EXPECT_EQ(DrawingSaver->Count(), 1);
    Draw();
    EXPECT_EQ(DrawingSaver->StreamMemory(1)[4], 'P');
}

TEST_F(AmbigMapWindowTest, TheCloudInTheObliqueViewAndItsDimensionInTheLog) {
    TJulia3dInvSystem* s = AddAndSelect<TJulia3dInvSystem>("Julia 3D inverse");
    Oblique(*s);
    s->Iterations = 5;
    Draw();
    Draw();
    ASSERT_EQ(DrawingSaver->Count(), 2);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_GT(DrawnPixels(main->Picture()), 300);

    QAction* item = main->MMEmpty[0];
    ASSERT_TRUE(item->isVisible());
    EXPECT_EQ(item->text().toStdString(), "Estimate Fractal Dimension");
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    Draw();
    EXPECT_EQ(DrawingSaver->Count(), 2);
    EXPECT_TRUE(ui.Messages.empty());
    const auto& log = DefaultLog().Lines;
    ASSERT_GE(log.size(), 10u);
    EXPECT_EQ(log[log.size() - 4], "  N = " + std::to_string(static_cast<long long>(s->Occupied)));
    EXPECT_EQ(log[log.size() - 3], "  всего точек: 2046 ");

    // Undo drops the cloud and unchecks the item.
    main->Undo1->trigger();
    Settle();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(s->PointsPrepared);
}

TEST_F(AmbigMapWindowTest, ShotsOfTheInverseJuliaSets) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    main->resize(640, 560);
    Settle();
    const auto shoot = [&](QWidget* w, const char* file) {
        Settle();
        EXPECT_TRUE(w->grab().save(QDir(dir).filePath(file))) << file;
    };
    TJuliaInvSystem* plane = AddAndSelect<TJuliaInvSystem>("Julia inverse");
    plane->Iterations = 5;
    for (int k = 0; k < 3; ++k)
        Draw();
    shoot(main, "julia_inverse.png");
    ui.AnswerYesNo(true); // the drawing shown may go
    TJulia3dInvSystem* space = AddAndSelect<TJulia3dInvSystem>("Julia 3D inverse");
    Oblique(*space);
    space->Iterations = 5;
    for (int k = 0; k < 3; ++k)
        Draw();
    shoot(main, "julia_3d_inverse_oblique.png");
    // The estimate writes into the log window, as in the program.
    LogSink* previous = SetLogSink(forms->LogForm.get());
    main->MMEmpty[0]->trigger();
    Draw();
    shoot(main, "julia_3d_inverse_after_estimate.png");
    forms->LogForm->resize(520, 300);
    shoot(forms->LogForm.get(), "log_after_estimate.png");
    SetLogSink(previous);
    EXPECT_TRUE(ui.Messages.empty());
}

} // namespace
} // namespace tv::test
