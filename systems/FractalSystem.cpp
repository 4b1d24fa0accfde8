/*
 * Splits the operations of a system by draw type: Map goes to the inherited map branch, Fractal to
 * the virtual fractal operations, which do nothing here until a subclass overrides them.
 * Iterations and EscapeRadius are the shared settings, edited through the dialogs and kept in the
 * [Count] section of a slide. A fractal slide holds settings and palette but no picture, so
 * loading one restores these and then draws again. The slide writers need an open SlideFile and
 * therefore run inside SaveSlideFile.
 */
#include "systems/FractalSystem.h"

#include <cmath>
#include <limits>

#include "core/ColorCycler.h"
#include "core/IniFile.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "core/Slide.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

namespace tv {

namespace {

// One colour component of a [Palette] value: false when it is no integer (the component keeps its
// colour); ERangeError when it is one outside 0..255.
bool ReadComponent(std::string_view text, std::uint8_t& component) {
    // The component is assigned only after both tests, so a refused text leaves it untouched.
    std::int32_t value = 0;
    if (!TryStrToInt(text, value))
        return false;
    if (value < 0 || value > 255)
        throw ERangeError();
    component = static_cast<std::uint8_t>(value);
    return true;
}

// Reads "R,G,B" into entry: red and green each end at the next comma, blue is the rest. The first
// component that cannot be read keeps its value and so do the ones after it.
void ReadPaletteValue(const std::string& value, TPaletteEntry& entry) {
    // "10,20,30" sets all three components, "10,x,30" only red, and "10" nothing, since red needs
    // its comma. "10,20" also sets only red, because green is read only when a second comma ends
    // it.
    const std::size_t comma1 = value.find(',');
    if (comma1 == std::string::npos)
        return;
    if (!ReadComponent(std::string_view(value).substr(0, comma1), entry.Red))
        return;
    const std::size_t comma2 = value.find(',', comma1 + 1);
    if (comma2 == std::string::npos)
        return;
    if (!ReadComponent(std::string_view(value).substr(comma1 + 1, comma2 - comma1 - 1), entry.Green))
        return;
    ReadComponent(std::string_view(value).substr(comma2 + 1), entry.Blue);
}

} // namespace

// Returns b when the comparison fails, so a NaN in a is dropped while a NaN in b is returned.
long double MinExtended(long double a, long double b) {
    return a < b ? a : b;
}

// Turns a dialog number into a count: -12.7 gives 12 and 3e9 gives 2147483647. The limit is tested
// before the cast because converting a value outside the 32-bit range is undefined.
std::int32_t TFractalSystem::DialogCount(long double value) {
    const long double v = std::abs(std::trunc(value));
    return v >= std::numeric_limits<std::int32_t>::max() ? std::numeric_limits<std::int32_t>::max()
                                                         : static_cast<std::int32_t>(v);
}

// A new system starts in the draw type Fractal; Map is the other choice offered in the plot
// options.
TFractalSystem::TFractalSystem() {
    AvailDrawTypes[0] = DrawTypes::Map;
    AvailDrawTypes[1] = DrawTypes::Fractal;
    NAvailDrawTypes = 2;
    DrawType = DrawTypes::Fractal;
}

// ---- Operations of the escape-time pictures ----

std::int16_t TFractalSystem::DrawFractal(Canvas*, Canvas*) {
    // Does nothing but report success, so a subclass that never overrides it still passes through
    // Draw.
    return 1;
}

std::int16_t TFractalSystem::RedrawFractal(Canvas*, Canvas*) {
    return 1;
}

// Returns 1 even without a store: there is then nothing to delete.
std::int16_t TFractalSystem::DeleteLastFractal() {
    if (DrawingSaver)
        DrawingSaver->DeleteLast();
    return 1;
}

std::int16_t TFractalSystem::SetFractalDefaults() {
    return 1;
}

// Takes the keys pe<k> for the cycled part of the palette; a missing key leaves its colour alone.
// An ERangeError from a component leaves before the copy is assigned, so the palette in use stays
// as it was.
void TFractalSystem::ReadPalette(const std::string& fileName) {
    if (!ColorCycler)
        return;
    TColorCycler& cycler = *ColorCycler;
    // Read into a copy: a refused component must not leave half a palette behind.
    auto entries = cycler.CycleEntries;
    for (int k = TColorCycler::FirstCycled; k < TColorCycler::PaletteSize; ++k) {
        std::string value;
        if (ReadIniString(fileName, "[Palette]", "pe" + std::to_string(k), value) != 1)
            continue;
        TPaletteEntry entry = entries[k];
        ReadPaletteValue(value, entry);
        entries[k] = entry;
        // The cycled colours are held twice, CycledCount entries apart. WritePalette reads
        // CycledCount entries on from CycleIndex without wrapping, so both copies have to agree.
        entries[k + TColorCycler::CycledCount] = entry;
    }
    cycler.CycleEntries = entries;
    // After the new entries are in place, so that cycling starts afresh with them.
    cycler.ResetCycle();
}

void TFractalSystem::WritePalette() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    if (!ColorCycler)
        return;
    const TColorCycler& cycler = *ColorCycler;
    SlideFile->WriteLine("[Palette]");
    for (int i = 0; i < TColorCycler::CycledCount; ++i) {
        // Starts at CycleIndex, so the colours are saved in their present rotation. The keys still
        // count from FirstCycled, which is where ReadPalette expects them.
        const TPaletteEntry& e = cycler.CycleEntries[static_cast<std::size_t>(cycler.CycleIndex + i)];
        SlideFile->WriteLine("pe" + std::to_string(i + TColorCycler::FirstCycled) + "=" +
                             std::to_string(e.Red) + "," + std::to_string(e.Green) + "," +
                             std::to_string(e.Blue));
    }
    // The empty line separates this section from whatever follows.
    SlideFile->WriteLine();
}

// ---- Counting and plot options ----

std::int16_t TFractalSystem::ReadCountParams(const std::string& fileName) {
    // Each value is parsed into a local first: a missing or unreadable key keeps the current
    // setting, and one bad key does not affect the other.
    std::string text;
    std::int32_t iterations = 0;
    if (ReadIniString(fileName, "[Count]", "Iterations", text) == 1 && TryStrToInt(text, iterations))
        Iterations = iterations;
    long double radius = 0;
    if (ReadIniString(fileName, "[Count]", "EscapeRadius", text) == 1 && TryStrToFloat(text, radius))
        EscapeRadius = radius;
    return 1;
}

// Writes the keys that ReadCountParams looks up; the two must change together.
std::int16_t TFractalSystem::WriteCountParams() {
    if (!SlideFile)
        throw Exception("No slide file is open for writing");
    SlideFile->WriteLine("[Count]");
    SlideFile->WriteLine("Iterations=" + std::to_string(Iterations));
    SlideFile->WriteLine("EscapeRadius=" + FormatG(EscapeRadius));
    SlideFile->WriteLine();
    return 1;
}

std::int16_t TFractalSystem::EditCountParams() {
    if (DrawType == DrawTypes::Map)
        return TGeneralMapSystem::EditCountParams();
    if (DrawType != DrawTypes::Fractal)
        return 1;
    // The dialog's values count from 1 in the order of the labels. When Execute returns false,
    // Iterations keeps its value.
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    if (form.Execute(false, {SNumberOfSteps}, {}, {}, error, {Iterations}))
        Iterations = DialogCount(form.Values[1]);
    return 1;
}

// Like the fractal case of EditCountParams, with the radius as a second row and no test of the
// draw type. The magnitude is taken, so an entry of -10 becomes a radius of 10.
std::int16_t TFractalSystem::EditStepsAndRadius() {
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    if (form.Execute(false, {SNumberOfSteps, SCircleRadius}, {}, {}, error,
                     {TCountValue{Iterations}, TCountValue{EscapeRadius}})) {
        Iterations = DialogCount(form.Values[1]);
        EscapeRadius = std::abs(form.Values[2]);
    }
    return 1;
}

std::int16_t TFractalSystem::EditGraphParams() {
    TGraphParamForm& form = *Dialogs().GraphParamForm;
    // Hands the dialog pointers to this system's own axes for every draw type, so it works on them
    // directly and not on copies.
    for (int d = 0; d < DrawTypes::Count; ++d)
        for (int j = 1; j <= AxesPerRow; ++j)
            form.Axes[d][j] = &Axis(d, j);
    // Covers CurAxis[1] to CurAxis[3], the plotted axes; the dialog can replace these pointers.
    const std::span<TAxis*, 3> plotted(&CurAxis[1], 3);
    if (!form.Execute(DrawType, AvailDrawTypes, NAvailDrawTypes, Dimension, plotted, false, true, WindowDim))
        return 1;
    // The stored drawings belong to the draw type they were computed in.
    const bool newType = form.DrawType != DrawType;
    if (newType)
        ClearData();
    DrawType = form.DrawType;
    WindowDim = form.WindowDim;
    // Comes after the new draw type and window dimension, on which the scale has to be based.
    SetScale();
    // The separatrix item belongs to orbits of a plane map: shown only in the draw type Map.
    if (newType)
        ShowSpareItems();
    return 2;
}

// ---- Menu items ----

TSpareItemTable TFractalSystem::SpareItems() const {
    // Keeps the rows of the map branch and changes only the separators.
    return {TGeneralMapSystem::SpareItems().Rows, TSeparators::Hidden};
}

bool TFractalSystem::UsesPalette() const {
    return true;
}

// ---- Dispatch by draw type ----

std::int16_t TFractalSystem::Draw(Canvas* canvas1, Canvas* canvas2) {
    // The result of the drawing operation is dropped: 1 means that the draw type is known here,
    // not that something was painted.
    switch (DrawType) {
    case DrawTypes::Map:
        DrawMap(canvas1, canvas2);
        return 1;
    case DrawTypes::Fractal:
        DrawFractal(canvas1, canvas2);
        return 1;
    default:
        return 0;
    }
}

std::int16_t TFractalSystem::Redraw(Canvas* canvas1, Canvas* canvas2) {
    // The axes are drawn first with erasing, so the stored picture goes on top of them. This
    // happens for an unknown draw type too, although the result is then 0.
    DrawAxes(true, canvas1, canvas2);
    switch (DrawType) {
    case DrawTypes::Map:
        RedrawMap(canvas1, canvas2);
        return 1;
    case DrawTypes::Fractal:
        RedrawFractal(canvas1, canvas2);
        return 1;
    default:
        return 0;
    }
}

// Deletes the last drawing from the store and repaints what is left. RestoreLastDrawingState comes
// last because it has to see the store after the deletion; it also runs when the draw type is
// neither of the two.
std::int16_t TFractalSystem::Undo(Canvas* canvas1, Canvas* canvas2) {
    std::int16_t result = 0;
    if (DrawType == DrawTypes::Map) {
        DeleteLastMap();
        Redraw(canvas1, canvas2);
        result = 1;
    } else if (DrawType == DrawTypes::Fractal) {
        DeleteLastFractal();
        Redraw(canvas1, canvas2);
        result = 1;
    }
    RestoreLastDrawingState();
    return result;
}

// Dispatches like Draw, so the defaults set are those of the current draw type only.
std::int16_t TFractalSystem::SetDefaults() {
    switch (DrawType) {
    case DrawTypes::Map:
        SetMapDefaults();
        return 1;
    case DrawTypes::Fractal:
        SetFractalDefaults();
        return 1;
    default:
        return 0;
    }
}

// ---- Slides ----

std::int16_t TFractalSystem::LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) {
    // An empty name stands for the default slide. When that is empty as well there is nothing to
    // load, which counts as success.
    const std::string file = fileName.empty() ? DefaultSlide : fileName;
    if (file.empty())
        return 1;
    // Must come before the tests of DrawType below, since the slide decides which draw type is
    // loaded.
    if (ReadSystemAndGraph(file) != 1) {
        Messages().ShowMessage(SInvalidSlideFile);
        return 0;
    }
    // The map branch gets the resolved name, not the argument, which may be empty.
    if (DrawType == DrawTypes::Map)
        return TGeneralMapSystem::LoadSlide(file, canvas1, canvas2);
    if (DrawType != DrawTypes::Fractal)
        return 0;
    ReadCountParams(file);
    ReadPalette(file);
    // The axes come from the slide, so the scale is renewed before anything is drawn with it.
    SetScale();
    DrawAxes(true, canvas1, canvas2);
    // The picture itself is not in the slide: it is computed again.
    Draw(canvas1, canvas2);
    return 1;
}

std::int16_t TFractalSystem::SaveSlide(const std::string& fileName, bool fullData) {
    if (fileName.empty())
        return 0;
    // Only the map branch makes use of fullData; a fractal slide is the same with or without it.
    if (DrawType == DrawTypes::Map)
        return TGeneralMapSystem::SaveSlide(fileName, fullData);
    if (DrawType != DrawTypes::Fractal)
        return 0;
    // A fractal slide has no [Drawing] and no [Data]: the settings and the palette rebuild the picture.
    return SaveSlideFile(fileName, false, [this] {
        WriteSystemAndGraph();
        WriteCountParams();
        WritePalette();
    });
}

// ---- EPS ----

std::int16_t TFractalSystem::SaveEPS(const std::string&, Canvas&, std::int32_t, std::int32_t) {
    // EPS output is refused for both draw types: this and the two methods below throw instead of
    // falling back on the map branch.
    throw Exception(SNotImplemented);
}

std::int16_t TFractalSystem::DrawEPS(TEPSFile&, Canvas&) {
    throw Exception(SNotImplemented);
}

std::int16_t TFractalSystem::ReplayMapEPS(TEPSFile&, Canvas&) {
    throw Exception(SNotImplemented);
}

} // namespace tv
