// The built-in parabolic systems through the real main window: each is chosen in the catalogue, drawn
// with Draw, stored as one run, undone, and its colour plane shows the grid.
#include "MainWindowTestSupport.h"

#include "core/GraphSettings.h"
#include "pde/PDESys.h"

namespace tv::test {
namespace {

TEST_F(MainWindowTest, EachBuiltInPdeSystemDrawsAndUndoesThroughTheWindow) {
    const std::pair<const char*, const char*> rows[] = {
        {"PDE (Diffusion)", "Brusselator PDE"}, {"PDE (Diffusion)", "Fitz Hugh - Nagumo"},
        {"PDE (Diffusion)", "Lengyel-Epstein"}, {"PDE (Diffusion)", "Thermal Conductivity 2D"},
        {"Semi-discrete", "Neuron Model 1"},    {"Semi-discrete", "Neuron Model 2"},
    };
    for (const auto& [category, name] : rows) {
        SCOPED_TRACE(name);
        if (DrawingSaver->Count() > 0)
            ui.AnswerYesNo(true); // the drawings of the previous system may go
        SelectByDialog(category, name);
        auto* system = dynamic_cast<TParabolicSystem*>(CurrentSystem);
        ASSERT_NE(system, nullptr);
        EXPECT_EQ(system->Name, name);
        Settle();
        // A short run: ten steps, from a grid with a value off the colour range's middle at one node.
        system->TimeInterval = 10 * system->TimeStep;
        system->CurrentGrids.At(1, 3, 3) = system->ColorAxes[0]->Max;
        const int drawnBefore = PixelsOfColor(Picture(), GraphSettings.DrawColor);
        main->Draw1->trigger();
        Settle();
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_NEAR(static_cast<double>(system->Time), static_cast<double>(system->TimeInterval), 1e-12);
        EXPECT_TRUE(ui.Messages.empty()) << (ui.Messages.empty() ? "" : ui.Messages.back());
        EXPECT_FALSE(main->Busy());
        if (system->Rank() == 1) {
            // The profile of U after the run, in the draw colour.
            EXPECT_GT(PixelsOfColor(Picture(), GraphSettings.DrawColor), drawnBefore + 50);
        } else {
            // The colour plane shows node (1, 1) in the colour its value has on the axis.
            const TColor colour = system->ColorAxes[0]->ColorOf(system->CurrentGrids.At(1, 1, 1));
            EXPECT_GT(PixelsOfColor(Picture(), colour), 50);
            EXPECT_EQ(DifferentPixels(Picture(), Screen()), 0);
        }
        main->Undo1->trigger();
        Settle();
        EXPECT_EQ(DrawingSaver->Count(), 0);
        EXPECT_EQ(system->Time, 0);
        EXPECT_EQ(system->CurrentGrids.At(1, 3, 3), system->ColorAxes[0]->Max);
    }
}

// The dialogs and slides of these systems are not there yet: the window says so and goes on.
TEST_F(MainWindowTest, PdeDialogCommandsCancelledLeaveTheSystemUsable) {
    SelectByDialog("PDE (Diffusion)", "Thermal Conductivity 2D");
    auto* system = dynamic_cast<TParabolicSystem*>(CurrentSystem);
    ASSERT_NE(system, nullptr);
    Settle();
    const std::int32_t nodes = system->NodeCount;
    for (QAction* command : {main->Count1, main->Graph1, main->InitialPoint1}) {
        SCOPED_TRACE(command->objectName().toStdString());
        ui.Messages.clear();
        command->trigger();
        Settle();
        EXPECT_TRUE(ui.Messages.empty());
        EXPECT_FALSE(main->Busy());
    }
    EXPECT_EQ(system->NodeCount, nodes);
    system->TimeInterval = 5 * system->TimeStep;
    ui.Messages.clear();
    main->Draw1->trigger();
    Settle();
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(DrawingSaver->Count(), 1);
}

} // namespace
} // namespace tv::test
