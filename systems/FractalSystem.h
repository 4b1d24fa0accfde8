// The base of the escape-time systems: two-dimensional maps shown either as orbits (draw type Map, the
// map branch does everything) or as escape-time pictures (draw type Fractal, computed by the subclass
// through the 256-entry palette of the colour cycler). Every drawing, undo and slide operation is
// dispatched by draw type; a fractal slide keeps [Count] and the palette in force, never the picture,
// which is computed again when the slide is loaded.
#pragma once

#include <cstdint>
#include <string>

#include "core/MapSystem.h"

namespace tv {

// The smaller of a and b; b when they are equal.
long double MinExtended(long double a, long double b);

class TFractalSystem : public TMapSystem {
public:
    // The map branch's settings, then the draw types Map and Fractal, starting in Fractal.
    TFractalSystem();

    // ---- Operations of the escape-time pictures (subclasses override them) ----

    // Computes and paints the picture (axes drawn, scale set); here nothing. Returns 1.
    virtual std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2);
    // Replays the picture after the axes were drawn anew; here nothing. Returns 1.
    virtual std::int16_t RedrawFractal(Canvas* canvas1, Canvas* canvas2);
    // Drops the last record of the drawing store. Returns 1.
    virtual std::int16_t DeleteLastFractal();
    // Defaults of the draw type Fractal; here none. Returns 1.
    virtual std::int16_t SetFractalDefaults();
    // The slide's [Palette] into the colour cycler (entries 2..255), then the rotation starts again. A
    // missing key or an unreadable component keeps the current colour; a component outside 0..255 raises
    // ERangeError and leaves the palette as it was.
    virtual void ReadPalette(const std::string& fileName);
    // The [Palette] section of the colours shown now, rotation included, into SlideFile.
    virtual void WritePalette();

    // ---- Overridden operations ----

    std::int16_t ReadCountParams(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    std::int16_t EditCountParams() override;
    // The plot options without the choice of the plotted variables.
    std::int16_t EditGraphParams() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SetDefaults() override;
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // The map branch's separatrix item, with both separators hidden.
    TSpareItemTable SpareItems() const override;
    // The escape-time pictures paint through the palette.
    bool UsesPalette() const override;
    // Escape-time systems have no EPS export. SaveEPS refuses before any file is created, so an existing
    // picture of that name is never touched; DrawEPS and ReplayMapEPS refuse as well for other callers.
    std::int16_t SaveEPS(const std::string& fileName, Canvas& canvas, std::int32_t width,
                         std::int32_t height) override;
    std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas) override;
    std::int16_t ReplayMapEPS(TEPSFile& eps, Canvas& canvas) override;

    // ---- Fields ----

    // Escape bound of the subclasses that read it (compared with the squared modulus); [Count] key
    // "EscapeRadius".
    long double EscapeRadius = 0;

protected:
    // A count typed into the counting dialog, taken as its absolute value (at most the 32-bit maximum).
    static std::int32_t DialogCount(long double value);
    // The counting dialog of "Number of steps" (Iterations) and "Radius of the circle" (EscapeRadius,
    // taken as its absolute value). Always 1.
    std::int16_t EditStepsAndRadius();
};

} // namespace tv
