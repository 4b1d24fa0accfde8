// The escape-time base: dispatch by draw type, counting and plot options, menu items, the refusal of EPS
// before any file is made, and fractal slides ([Count] and [Palette], the picture computed again on
// loading, the palette of the moment of saving brought back while cycling).
#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <string>
#include <vector>

#include "FractalTestSupport.h"
#include "core/EPSFile.h"
#include "core/Slide.h"
#include "platform/Errors.h"
#include "systems/FractalSystem.h"

namespace tv::testing {
namespace {

// Logs which operation of the two branches each dispatching operation reaches.
class TProbeFractal : public TFractalSystem {
public:
    // Axis rows are filled for three draw types, including PDE, which the system does not offer,
    // so that UseRow can put the probe in a type without a branch.
    TProbeFractal() {
        Name = "Probe";
        for (std::uint8_t type : {DrawTypes::Map, DrawTypes::Fractal, DrawTypes::PDE})
            for (int j = 1; j <= 2; ++j) {
                TAxis& a = Axis(type, j);
                a.Name = j == 1 ? "x" : "y";
                a.Min = -2;
                a.Max = 2;
                a.Value = &X[j];
                a.PrevValue = &XPrev[j];
                a.Role = j;
            }
        // The row must be chosen first: SetDefaults dispatches by DrawType. With Fractal it
        // reaches the override below, which writes to Log.
        UseRow(DrawTypes::Fractal);
        SetDefaults();
        // Drops the entry made by SetDefaults, so that a test sees just the operations it calls
        // itself.
        Log.clear();
    }
    // Sets the draw type and both current axes together, since an axis left on another row would
    // not fit the type. It bypasses the plot options dialog, so nothing is asked or cleared.
    void UseRow(std::uint8_t type) {
        DrawType = type;
        CurAxis[1] = &Axis(type, 1);
        CurAxis[2] = &Axis(type, 2);
    }

    // These overrides replace the real work altogether: the canvases are neither read nor drawn
    // on.
    std::int16_t DrawFractal(Canvas*, Canvas*) override { return Note("DrawFractal"); }
    std::int16_t RedrawFractal(Canvas*, Canvas*) override { return Note("RedrawFractal"); }
    std::int16_t DeleteLastFractal() override { return Note("DeleteLastFractal"); }
    std::int16_t SetFractalDefaults() override { return Note("SetFractalDefaults"); }
    std::int16_t DrawMap(Canvas*, Canvas*) override { return Note("DrawMap"); }
    std::int16_t RedrawMap(Canvas*, Canvas*) override { return Note("RedrawMap"); }
    std::int16_t DeleteLastMap() override { return Note("DeleteLastMap"); }
    std::int16_t SetMapDefaults() override { return Note("SetMapDefaults"); }
    std::int16_t DrawAxes(bool, Canvas*, Canvas*) override { return Note("DrawAxes"); }
    // Unlike the other overrides this one logs and then runs the inherited code, whose result it
    // returns.
    std::int16_t RestoreLastDrawingState() override {
        Note("RestoreLastDrawingState");
        return TFractalSystem::RestoreLastDrawingState();
    }

    // Names of the operations reached, in the order of the calls. Tests compare the whole list, so
    // an extra, missing or swapped call fails.
    std::vector<std::string> Log;

private:
    // Every operation of a branch reports failure: the dispatcher's results must not depend on it.
    std::int16_t Note(const char* what) {
        Log.emplace_back(what);
        return 0;
    }
};

using FractalSystemTest = FractalFixture;

TEST_F(FractalSystemTest, StartsAsFractalOfferingMapAndFractal) {
    TProbeFractal s;
    EXPECT_EQ(s.NAvailDrawTypes, 2);
    EXPECT_EQ(s.AvailDrawTypes[0], DrawTypes::Map);
    EXPECT_EQ(s.AvailDrawTypes[1], DrawTypes::Fractal);
    EXPECT_EQ(s.DrawType, DrawTypes::Fractal);
    // This zero is the radius of a system that sets none of its own. TJuliaSystem writes the same
    // value to its slides as EscapeRadius=0, while TJulia_XSystem starts with 100.
    EXPECT_EQ(s.EscapeRadius, 0);
    EXPECT_EQ(s.Dimension, 2);
}

// Each case gives a draw type, an operation, the exact sequence of calls expected and the result
// of the dispatcher.
TEST_F(FractalSystemTest, OperationsGoToTheBranchOfTheDrawType) {
    using Log = std::vector<std::string>;
    struct Case {
        std::uint8_t type;
        const char* operation;
        Log expected;
        std::int16_t result;
    };
    // The result is 1 when the draw type has a branch, although every logged drawing operation
    // returns 0. Undo deletes first, then redraws axes and picture, and restores the drawing state
    // last. PDE has no branch: Redraw still draws the axes but gives 0, and Undo is left with the
    // restoring step alone.
    const std::vector<Case> cases = {
        {DrawTypes::Map, "Draw", {"DrawMap"}, 1},
        {DrawTypes::Fractal, "Draw", {"DrawFractal"}, 1},
        {DrawTypes::PDE, "Draw", {}, 0},
        {DrawTypes::Map, "Redraw", {"DrawAxes", "RedrawMap"}, 1},
        {DrawTypes::Fractal, "Redraw", {"DrawAxes", "RedrawFractal"}, 1},
        {DrawTypes::PDE, "Redraw", {"DrawAxes"}, 0},
        {DrawTypes::Map, "Undo", {"DeleteLastMap", "DrawAxes", "RedrawMap", "RestoreLastDrawingState"}, 1},
        {DrawTypes::Fractal,
         "Undo",
         {"DeleteLastFractal", "DrawAxes", "RedrawFractal", "RestoreLastDrawingState"},
         1},
        {DrawTypes::PDE, "Undo", {"RestoreLastDrawingState"}, 0},
        {DrawTypes::Map, "SetDefaults", {"SetMapDefaults"}, 1},
        {DrawTypes::Fractal, "SetDefaults", {"SetFractalDefaults"}, 1},
        {DrawTypes::PDE, "SetDefaults", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.operation) + " in " + std::string(DrawTypeNames[c.type]));
        // A fresh probe for each case starts with an empty log.
        TProbeFractal s;
        s.UseRow(c.type);
        const std::string op = c.operation;
        // The last arm takes any name not matched before it, so a new operation in the table needs
        // an arm of its own or it would run SetDefaults.
        const std::int16_t result = op == "Draw"     ? s.Draw(&screen, &picture)
                                    : op == "Redraw" ? s.Redraw(&screen, &picture)
                                    : op == "Undo"   ? s.Undo(&screen, &picture)
                                                     : s.SetDefaults();
        EXPECT_EQ(s.Log, c.expected);
        EXPECT_EQ(result, c.result);
    }
}

// The first argument is returned just when it is strictly less than the second; in all other cases
// the second is.
TEST_F(FractalSystemTest, MinExtendedGivesTheSecondWhenEqual) {
    EXPECT_EQ(MinExtended(1, 2), 1);
    EXPECT_EQ(MinExtended(2, 1), 1);
    EXPECT_EQ(MinExtended(-3.5L, -3.25L), -3.5L);
    // +0 and -0 are equal: the second one comes back.
    EXPECT_TRUE(std::signbit(MinExtended(0.0L, -0.0L)));
    // The sign bit is tested because EXPECT_EQ could not tell the two zeros apart: they compare
    // equal.
    EXPECT_FALSE(std::signbit(MinExtended(-0.0L, 0.0L)));
}

// ---- Counting and plot options, menu items ----

TEST_F(FractalSystemTest, CountingDialogByDrawType) {
    TJuliaSystem julia;
    // Fractal: one integer row, taken as its absolute value.
    dialogs.CountParam.AnswerOk({{0, "-12"}});
    // The scripted answer puts "-12" in row 0, and the system stores 12.
    EXPECT_EQ(julia.EditCountParams(), 1);
    ASSERT_EQ(dialogs.CountParam.Shown.size(), 1u);
    EXPECT_EQ(dialogs.CountParam.Shown[0].Name, SNumberOfSteps);
    // Shown keeps the rows as they were offered, so this is the count before the answer, not the
    // 12 that replaces it.
    EXPECT_EQ(dialogs.CountParam.Shown[0].Text, "56");
    EXPECT_EQ(julia.Iterations, 12);
    dialogs.CountParam.AnswerCancel();
    // Cancel also returns 1, so the result does not tell whether anything was changed; the count
    // of 12 must stay.
    EXPECT_EQ(julia.EditCountParams(), 1);
    EXPECT_EQ(julia.Iterations, 12);

    // Map: the map branch's dialog.
    julia.DrawType = DrawTypes::Map;
    dialogs.CountParam.AnswerOk({{0, "300"}});
    EXPECT_EQ(julia.EditCountParams(), 1);
    EXPECT_EQ(dialogs.CountParam.Shown[0].Name, SNumberOfDots);
    EXPECT_EQ(julia.Iterations, 300);

    // Any other draw type: no dialog.
    julia.DrawType = DrawTypes::PDE;
    // The number of calls adds up over the test, so it is compared with its value just before, not
    // with zero.
    const int calls = dialogs.CountParam.Calls;
    EXPECT_EQ(julia.EditCountParams(), 1);
    EXPECT_EQ(dialogs.CountParam.Calls, calls);

    // "Julia3" also edits its radius, as an absolute value.
    TJulia_XSystem julia3;
    // Rows are answered by index: row 0 turns -250 into 250 steps, row 1 turns -30.5 into a radius
    // of 30.5. The latter is exact in binary, so plain equality is enough.
    dialogs.CountParam.AnswerOk({{0, "-250"}, {1, "-30.5"}});
    EXPECT_EQ(julia3.EditCountParams(), 1);
    ASSERT_EQ(dialogs.CountParam.Shown.size(), 2u);
    EXPECT_EQ(dialogs.CountParam.Shown[0].Name, SNumberOfSteps);
    EXPECT_EQ(dialogs.CountParam.Shown[1].Name, SCircleRadius);
    EXPECT_EQ(dialogs.CountParam.Shown[1].Text, "100");
    EXPECT_EQ(julia3.Iterations, 250);
    EXPECT_EQ(julia3.EscapeRadius, 30.5L);
}

TEST_F(FractalSystemTest, PlotOptionsKeepTheVariablesAndClearOnANewDrawType) {
    TJuliaSystem s;
    Install(s);
    EXPECT_FALSE(mainItems[1].Visible()) << "no separatrices in a Fractal picture";
    EXPECT_FALSE(mainSeparator.Visible());
    // One stored drawing makes it visible whether the plot was cleared: the count stays 1 after
    // Cancel and drops to 0 after a change of type.
    DrawingSaver->AddStream(0);

    dialogs.GraphParam.AnswerCancel();
    // The result is 1 when nothing changes and 2, below, when a new draw type has cleared the
    // plot.
    EXPECT_EQ(s.EditGraphParams(), 1);
    EXPECT_FALSE(dialogs.GraphParam.SelectAxes);
    EXPECT_TRUE(dialogs.GraphParam.EditRanges);
    EXPECT_EQ(s.DrawType, DrawTypes::Fractal);
    EXPECT_EQ(DrawingSaver->Count(), 1);

    ui.AnswerYesNo(true); // "Are you sure to clear the plot?"
    dialogs.GraphParam.Script({.DrawType = DrawTypes::Map});
    EXPECT_EQ(s.EditGraphParams(), 2);
    EXPECT_EQ(s.DrawType, DrawTypes::Map);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    // Addresses are compared: the current axis has to move to the Map row together with DrawType,
    // not merely hold equal values.
    EXPECT_EQ(s.CurAxis[1], &s.Axis(DrawTypes::Map, 1));
    EXPECT_TRUE(mainItems[1].Visible());
    EXPECT_TRUE(popupItems[1].Visible());
    EXPECT_FALSE(mainSeparator.Visible());
    EXPECT_FALSE(popupSeparator.Visible());
}

// ---- EPS ----

TEST_F(FractalSystemTest, EpsIsRefusedBeforeAnyFileIsMade) {
    TJuliaSystem s;
    const std::string old = Path("old.eps");
    WriteText(old, "an earlier picture");
    for (std::uint8_t type : {DrawTypes::Fractal, DrawTypes::Map}) {
        s.DrawType = type;
        // Two names are tried for each type: a new one, which must not appear on disk, and an
        // existing one, whose contents must survive.
        for (const std::string& file : {Path("new.eps"), old}) {
            try {
                s.SaveEPS(file, picture, Width, Height);
                // Reached only if SaveEPS does not throw. Without this line a silent return would
                // pass the test.
                ADD_FAILURE() << "SaveEPS returned";
            } catch (const Exception& e) {
                EXPECT_EQ(std::string(e.what()), SNotImplemented);
                EXPECT_EQ(SNotImplemented, "Sorry, not implemented yet");
            }
        }
    }
    // The whole directory is compared, hidden files included, so a temporary file left behind
    // would fail the test too.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"old.eps"});
    EXPECT_EQ(ReadText(old), "an earlier picture");

    // Other callers of DrawEPS are refused before the axes are written.
    {
        TEPSFile eps(Path("direct.eps"), Width, Height, 96);
        // The count is taken after the file object is built, so commands written by its
        // construction do not matter; only those added by DrawEPS would show.
        const std::int32_t commands = eps.CommandCount;
        EXPECT_THROW(s.DrawEPS(eps, picture), Exception);
        EXPECT_EQ(eps.CommandCount, commands);
    }
}

// ---- Slides ----

class FractalSlideTest : public FractalFixture {
public:
    void SetUp() override {
        FractalFixture::SetUp();
        // A small picture keeps the recomputation on loading quick.
        SetPlot(0, 0, 64, 48);
    }
};

// A Fractal slide carries no drawing, because loading computes the picture from the settings. The
// sections are checked for presence, order and exact text.
TEST_F(FractalSlideTest, FractalSlideHoldsCountAndPaletteOnly) {
    TJulia_XSystem s;
    Install(s);
    s.Iterations = 40;
    // 0.1 has no exact binary form; the slide must still show the short text 0.1 and not a tail of
    // digits.
    s.EscapeRadius = 0.1L;
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const std::string file = Path("julia3.ini");
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    const std::string text = ReadText(file);

    const std::size_t system = text.find("[System]\r\nName=Julia3\r\n");
    const std::size_t graph = text.find("[Graph]\r\nDrawType=Fractal\r\n");
    const std::size_t count = text.find("[Count]\r\nIterations=40\r\nEscapeRadius=0.1\r\n\r\n");
    const std::size_t palette = text.find("[Palette]\r\npe2=");
    // These have to be assertions: npos is the largest value of its type, so a missing section
    // could pass the order checks that follow.
    ASSERT_NE(system, std::string::npos) << text;
    ASSERT_NE(graph, std::string::npos) << text;
    ASSERT_NE(count, std::string::npos) << text;
    ASSERT_NE(palette, std::string::npos) << text;
    EXPECT_LT(system, graph);
    EXPECT_LT(graph, count);
    EXPECT_LT(count, palette);
    EXPECT_EQ(text.find("[Drawing]"), std::string::npos);
    EXPECT_EQ(text.find("[Data]"), std::string::npos);
    // The equals sign matters, since "pe1" alone would also match pe10 to pe199. Entries 1 and 256
    // are just outside the stored range 2 to 255.
    EXPECT_EQ(text.find("pe1="), std::string::npos);
    EXPECT_EQ(text.find("pe256="), std::string::npos);
    // 254 lines pe2..pe255 and one empty line end the file.
    const std::string section = text.substr(palette);
    // The section runs from its heading to the end of the text, so 1 heading, 254 entries and 1
    // empty line make 256 line ends, and anything written after them would be counted as well.
    EXPECT_EQ(std::count(section.begin(), section.end(), '\n'), 1 + 254 + 1);
    EXPECT_TRUE(section.ends_with("\r\n\r\n"));

    // An empty name saves nothing and gives 0, whereas LoadSlide with an empty name gives 1.
    EXPECT_EQ(s.SaveSlide("", false), 0);
}

TEST_F(FractalSlideTest, CountKeysReadBackAndBadOnesKeepTheSettings) {
    struct Case {
        const char* count;
        std::int32_t iterations;
        long double radius;
    };
    // A key that is missing or does not parse leaves its setting at the starting value, 56 or 100:
    // 7.5 is no integer and 1,5 has a comma for the decimal point. A negative count is taken as it
    // stands, so -3 stays -3, unlike in the dialog, which takes the absolute value.
    const Case cases[] = {
        {"Iterations=77\r\nEscapeRadius=2.5\r\n", 77, 2.5L},
        {"Iterations=-3\r\nEscapeRadius=1E20\r\n", -3, 1e20L},
        {"Iterations=7.5\r\nEscapeRadius=1,5\r\n", 56, 100},
        {"Iterations=\r\n", 56, 100},
        {"", 56, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A new system for each case brings back the starting values on which the fallback cases
        // depend.
        TJulia_XSystem s;
        const std::string file = Path("count.ini");
        WriteText(file, std::string("[Count]\r\n") + c.count + "\r\n");
        // The result is 1 even when no key could be used, so it does not report bad keys.
        EXPECT_EQ(s.ReadCountParams(file), 1);
        EXPECT_EQ(s.Iterations, c.iterations);
        EXPECT_EQ(s.EscapeRadius, c.radius);
    }
    TJulia_XSystem s;
    s.EscapeRadius = 1e20L;
    TSlideWriter slide;
    // WriteCountParams takes no argument and writes through this shared pointer, which must be set
    // before the call. It is reset afterwards so that it does not outlive the local writer.
    SlideFile = &slide;
    s.WriteCountParams();
    SlideFile = nullptr;
    // The radius is written in the form 1E20, which the second case above reads back to the same
    // value.
    EXPECT_EQ(slide.Text(), "[Count]\r\nIterations=56\r\nEscapeRadius=1E20\r\n\r\n");
}

TEST_F(FractalSlideTest, PaletteSavedWhileCyclingComesBackAndCyclesOnFromIt) {
    TJuliaSystem s;
    Install(s);
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Steps the rotation well away from its start, so that the palette on screen differs from the
    // unrotated one.
    for (int k = 0; k < 37; ++k)
        ColorCycler->CycleStep();
    // A copy, since later steps and loading change the cycler's own palette.
    const PaletteTable shown = ColorCycler->Palette();
    const std::string file = Path("julia.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    // The slide stores colours in the order shown, not in the order of the table: pe2 is the entry
    // the rotation currently points at. The rotation itself is thus not needed in the file.
    const TPaletteEntry& second = ColorCycler->CycleEntries[ColorCycler->CycleIndex];
    EXPECT_NE(ReadText(file).find("[Palette]\r\npe2=" + std::to_string(second.Red) + "," +
                                  std::to_string(second.Green) + "," + std::to_string(second.Blue) + "\r\n"),
              std::string::npos);

    // Another palette and another rotation in the meantime; then the slide is opened in a fresh system.
    ColorCycler->RestoreDefaultPalette();
    for (int k = 0; k < 5; ++k)
        ColorCycler->CycleStep();
    // Empties the store, so that the single drawing counted after loading must come from the
    // loading itself.
    DrawingSaver->Clear();
    TJuliaSystem loaded;
    Install(loaded);
    ASSERT_EQ(loaded.LoadSlide(file, &screen, &picture), 1);
    // The file already holds the rotated colours, so the index goes back to its start; keeping the
    // old rotation would shift them twice.
    EXPECT_EQ(ColorCycler->CycleIndex, TColorCycler::FirstCycled);
    // Slots 0 and 1 are left out because they neither cycle nor are stored in the slide.
    for (int k = 2; k < 256; ++k) {
        EXPECT_EQ(ColorCycler->Palette()[k], shown[k]) << k;
        EXPECT_EQ(LogicalPalette()[k], shown[k]) << k;
    }
    // The picture was computed again, in the colours of the moment of saving.
    EXPECT_EQ(DrawingSaver->Count(), 1);
    const TRect plot = GraphSettings.PlotRect;
    const int slot = picture.PaletteIndexAt(plot.Left + 1, plot.Top);
    // A negative index must stop the test here, as it would be used to index the palette on the
    // next line.
    ASSERT_GE(slot, 0);
    EXPECT_EQ(picture.GetPixel(plot.Left + 1, plot.Top), shown[slot]);
    EXPECT_TRUE(MatchesCounts(loaded));

    // Cycling goes on from the palette read.
    ColorCycler->CycleStep();
    // One step moves every cycled colour down one slot: slot 2 takes the colour of slot 3, and
    // slot 255 takes the one that was in slot 2. The wrap stays within 2 to 255.
    EXPECT_EQ(ColorCycler->Palette()[2], shown[3]);
    EXPECT_EQ(ColorCycler->Palette()[255], shown[2]);
}

TEST_F(FractalSlideTest, PaletteLinesAreReadComponentByComponent) {
    TJuliaSystem s;
    // A copy of the table before reading, to compare the entries that must keep their colours.
    const auto before = ColorCycler->CycleEntries;
    const std::string file = Path("palette.ini");
    WriteText(file, "[Palette]\r\n"
                    "pe5=1,2,3\r\n"
                    "pe7=10,20\r\n"
                    "pe8=abc,20,30\r\n"
                    "pe9=1,x,3\r\n"
                    "pe10= 4 , 5 , 6 \r\n"
                    "pe11=1,2,3,4\r\n"
                    "pe12=\r\n"
                    "pe255=255,0,255\r\n"
                    "\r\n[Other]\r\npe6=9,9,9\r\n");
    // Moves the index off its start, so that the check at the end proves a reset.
    for (int k = 0; k < 3; ++k)
        ColorCycler->CycleStep();
    s.ReadPalette(file);

    struct Expect {
        int entry;
        int r, g, b; // -1: the colour the entry had
    };
    // Reading stops at the first component that fails, and the later ones keep their colours:
    // "1,x,3" changes red alone. Red and green each need a comma after them, so "10,20" sets just
    // red, and blue is all the rest, so in "1,2,3,4" the remainder "3,4" is refused. Spaces around
    // numbers are accepted. Entry 6 stands in another section and is not read.
    const Expect expects[] = {{5, 1, 2, 3},       {6, -1, -1, -1}, {7, 10, -1, -1}, {8, -1, -1, -1},
                              {9, 1, -1, -1},     {10, 4, 5, 6},   {11, 1, 2, -1},  {12, -1, -1, -1},
                              {255, 255, 0, 255}, {2, -1, -1, -1}};
    for (const Expect& e : expects) {
        SCOPED_TRACE(e.entry);
        // The table repeats the cycled entries CycledCount places further on, and both copies must
        // get the new colour, or it would change as the rotation moves along.
        for (int copy : {e.entry, e.entry + TColorCycler::CycledCount}) {
            // The repeated part may end before the copy of a high entry, so positions past the end
            // are skipped.
            if (copy >= static_cast<int>(before.size()))
                continue;
            const TPaletteEntry& got = ColorCycler->CycleEntries[copy];
            const TPaletteEntry& old = before[e.entry];
            EXPECT_EQ(got.Red, e.r < 0 ? old.Red : e.r);
            EXPECT_EQ(got.Green, e.g < 0 ? old.Green : e.g);
            EXPECT_EQ(got.Blue, e.b < 0 ? old.Blue : e.b);
        }
    }
    // The rotation starts again from the colours read.
    EXPECT_EQ(ColorCycler->CycleIndex, TColorCycler::FirstCycled);
    EXPECT_EQ(ColorCycler->Palette()[5], RGBColor(1, 2, 3));
}

TEST_F(FractalSlideTest, APaletteComponentOutOfRangeEndsLoadingAndChangesNothing) {
    // Each component is bad once, just outside or well outside 0 to 255, on either side of the
    // range.
    for (const char* bad : {"pe12=300,0,0", "pe12=0,-1,0", "pe12=0,0,256"}) {
        SCOPED_TRACE(bad);
        TJuliaSystem s;
        const auto entries = ColorCycler->CycleEntries;
        const PaletteTable palette = ColorCycler->Palette();
        const std::string file = Path("bad.ini");
        // The valid pe5 comes before the bad line. That it too is left unchanged shows that
        // nothing is applied until the whole section has been read.
        WriteText(file, std::string("[Palette]\r\npe5=1,2,3\r\n") + bad + "\r\n");
        EXPECT_THROW(s.ReadPalette(file), ERangeError);
        EXPECT_EQ(ColorCycler->CycleEntries, entries);
        EXPECT_EQ(ColorCycler->Palette(), palette);
    }
}

TEST_F(FractalSlideTest, RefusedSlidesAndEmptyNames) {
    TJuliaSystem s;
    // An empty name counts as success: nothing is loaded and no message appears.
    EXPECT_EQ(s.LoadSlide("", &screen, &picture), 1);
    EXPECT_TRUE(ui.NothingShown());

    const std::string other = Path("other.ini");
    WriteText(other, "[System]\r\nName=Julia2\r\n\r\n[Graph]\r\nDrawType=Fractal\r\nWindowDim=2\r\n");
    // The slide names another system, so it is refused with a message and a result of 0, and no
    // drawing is stored.
    EXPECT_EQ(s.LoadSlide(other, &screen, &picture), 0);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{SInvalidSlideFile});
    EXPECT_EQ(DrawingSaver->Count(), 0);
}

TEST_F(FractalSlideTest, MapSlidesOfJuliaGoThroughTheMapBranch) {
    TJuliaSystem s;
    Install(s);
    ui.AnswerYesNo(true);
    dialogs.GraphParam.Script({.DrawType = DrawTypes::Map});
    // The type is changed through the dialog and not by assignment, so the current axes move to
    // the Map row too.
    ASSERT_EQ(s.EditGraphParams(), 2);
    // Replaces the small plot set up for this class; a map slide stores its drawing, so loading
    // does not recompute a Fractal picture.
    SetPlot(0, 0, 639, 479);
    s.SetScale();
    s.Iterations = 30;
    s.X[1] = 0.1L;
    s.X[2] = 0.2L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The bytes are copied out because the store is cleared before the comparison.
    const std::vector<unsigned char> record(DrawingSaver->StreamMemory(0),
                                            DrawingSaver->StreamMemory(0) + DrawingSaver->StreamSize(0));
    const std::string file = Path("juliamap.ini");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("[Count]\r\nIterations=30\r\nEscapeRadius=0\r\n\r\n"), std::string::npos) << text;
    // A map slide is the reverse of a Fractal one: it has the recorded drawing and no palette.
    EXPECT_NE(text.find("[Drawing]\r\nD1="), std::string::npos) << text;
    EXPECT_EQ(text.find("[Palette]"), std::string::npos);

    DrawingSaver->Clear();
    TJuliaSystem loaded;
    Install(loaded);
    ASSERT_EQ(loaded.LoadSlide(file, &screen, &picture), 1);
    // A new TJuliaSystem starts as Fractal, so Map can only come from the slide.
    EXPECT_EQ(loaded.DrawType, DrawTypes::Map);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    // The drawing must survive the way through the text file byte for byte.
    EXPECT_EQ(std::vector<unsigned char>(DrawingSaver->StreamMemory(0),
                                         DrawingSaver->StreamMemory(0) + DrawingSaver->StreamSize(0)),
              record);
}

} // namespace
} // namespace tv::testing
