// TBasinBoundaryGraph: the basin picture and the uncertainty exponent of a two-dimensional map, for the
// systems that own one (TFrBoundMapSystem and TDiffEq3_2FrBoundSystem, FrBound.h).
//
// A basin picture takes every pixel of the plot rectangle as an initial point, advances it
// StepsForBoundaryCalc steps and paints the pixel when the end point lies farther than EscapeRadius from
// the reference point (the current point when the picture started): the unpainted region is the basin of
// the attractor the reference point lies on. The uncertainty exponent perturbs random initial points by
// ±eps along the first plotted axis, counts the points whose fate changes, and fits the slope of
// log10(fraction) over log10(eps) as eps shrinks; the results go to the log.
//
// The graph never calls its owner's class: the owner hands it five events (one step of its map, pixel to
// point, point to pixel, write and read the record marker) and it otherwise uses only TSystem's fields.
//
// Basin record (little-endian, floats as 10-byte extended, one record of the drawing store):
//   colour (int32) | marker (the owner's: 'B' for maps, time step then 'B' for forced equations)
//   | steps (int32) | radius | cell sizes | reference point (Dimension values) | entries of 9 bytes
// The cell sizes are, for each state variable i = 1..Dimension and each plotted axis k = 1..WindowDim
// showing X[i], the world extent InvScale[k] of one pixel: in the plane picture of X[1] against X[2] the
// extent along X[1], then along X[2]. An entry is x and y (32-bit floats: X[1] and X[2] of the pixel's
// point) and a byte, 1 when the pixel was painted; one per pixel of the plot rectangle, rows from the
// top, each row from the left.
//
// Menu items (the owner's spare items, numbered 1 to 4): 2 "Draw &Separatrices", 3 "Draw &Basins of
// Attraction", 4 "Compute Uncertainity Exponent". The owner's Draw computes the exponent when item 4 is
// checked, else a basin picture when item 3 is, else separatrices or orbits. Item 4 is checked only
// together with item 3: every change of item 3 goes through SetBasinChecks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/DrawingReplay.h"
#include "core/System.h"

namespace tv {

class TMenuItem;

class TBasinBoundaryGraph {
public:
    // One step of the owner's map from its current point (the result is not used).
    using TStepEvent = std::function<std::int16_t()>;
    // Sets the owner's plotted coordinates from a pixel.
    using TPixelToPointEvent = std::function<void(std::int32_t x, std::int32_t y)>;
    // The pixel of the owner's current point.
    using TPointToPixelEvent = std::function<void(std::int32_t& x, std::int32_t& y)>;
    // Appends the owner's marker to the current record of the drawing store.
    using TWriteMarkerEvent = std::function<void()>;
    // Reads the marker of record `index` at its read position (just behind the colour), leaving the
    // position behind the marker; returns the kind character.
    using TReadMarkerEvent = std::function<char(std::int32_t index)>;

    static constexpr std::int32_t EntrySize = 9;

    // Stores the owner and its events and sets the default settings; the menu items come later.
    TBasinBoundaryGraph(TSystem& owner, TStepEvent onStep, TPixelToPointEvent onPixelToPoint,
                        TPointToPixelEvent onPointToPixel, TWriteMarkerEvent onWriteMarker,
                        TReadMarkerEvent onReadMarker);
    virtual ~TBasinBoundaryGraph();
    TBasinBoundaryGraph(const TBasinBoundaryGraph&) = delete;
    TBasinBoundaryGraph& operator=(const TBasinBoundaryGraph&) = delete;

    // ---- Menu items ----

    // Takes items 1..4 of both lists (entry k - 1 is item k); items 3 and 4 get their captions, no check
    // mark and their click handlers, and are visible for a two-dimensional map picture only. 1.
    virtual std::int16_t InstallMenuItems(std::array<TMenuItem*, 4>& mainItems,
                                          std::array<TMenuItem*, 4>& popupItems, TMenuItem* mainSeparator,
                                          TMenuItem* popupSeparator);
    virtual std::int16_t SetRussianCaptions();
    virtual std::int16_t SetEnglishCaptions();
    // Hides items 3 and 4 of both menus, unbinds them and gives them back. 1.
    virtual std::int16_t RemoveMenuItems();
    // The click of item 2: its check mark is inverted, basins and uncertainty are unchecked.
    virtual void SeparatricesClick();
    // The click of item 3: inverted; separatrices unchecked; unchecking it unchecks item 4.
    virtual void BasinsClick();
    // The click of item 4: inverted; separatrices unchecked; item 3 checked.
    virtual void UncertaintyClick();
    // After a change of the owner's draw type: items 3 and 4 shown for "Map", hidden otherwise. 1.
    std::int16_t UpdateMenuVisibility();

    bool SeparatricesChecked() const;
    bool BasinsChecked() const;
    bool UncertaintyChecked() const;
    // Item 2 of both menus.
    void SetSeparatrixChecks(bool checked);
    // Item 3 of both menus; unchecking it unchecks item 4 as well.
    void SetBasinChecks(bool checked);
    // The rest of a basin line of [Drawing] after its kind: basins checked (not the exponent, not
    // separatrices), then the steps, the radius and the reference point x1, x2. Raises for a bad field,
    // the fields read before it keeping their new values.
    void ApplyBasinLine(TSlideFields& fields);
    // Item 4 of both menus; checking it checks item 3 as well.
    void SetUncertaintyChecks(bool checked);

    // ---- The analyses ----

    // Computes and paints the basin picture of the plot rectangle and appends its record; the current
    // point is the reference point and is the current point again afterwards. Esc or a change of the
    // scale removes the unfinished record, redraws the owner's pictures, logs "Stopped" and raises
    // EStopDrawing. A step failing with "Precision error" is logged and ends the picture, keeping the
    // entries computed so far. Other failures of a point (arithmetic faults, a formula run-time error, of
    // which one message is shown per picture) make it escaping. A plot rectangle of one row draws nothing.
    virtual void DrawBasins(Canvas* canvas1, Canvas* canvas2);
    // Paints record `index` as cells of their stored world size, clamped to the plotted ranges; its steps
    // and radius become the current settings. A record that does not fit the layout above paints nothing.
    virtual void RedrawBasins(std::int32_t index, Canvas* canvas1, Canvas* canvas2);
    // The uncertainty computation with the six settings; results and progress go to the log, each tested
    // point is marked on the canvases, nothing is stored. The reference point is the one of the last basin
    // picture. A level that counts nothing, or a decrease factor that cannot shrink eps (0, 1, negative),
    // ends the estimate with a log line.
    virtual void ComputeUncertaintyExponent(Canvas* canvas1, Canvas* canvas2);
    // The six keys of [Count]: a missing or unreadable value keeps the setting. 1.
    virtual std::int16_t ReadCountParams(const std::string& fileName);
    // The six keys into SlideFile, then an empty line. 1.
    virtual std::int16_t WriteCountParams();

    // ---- Basin records ----

    // What the header of a basin record holds.
    struct TBasinHeader {
        TColor Colour = 0;
        std::int32_t Steps = 0;
        long double Radius = 0;
        long double CellX = 0; // world extent of a cell along X[1] and X[2]
        long double CellY = 0;
        std::array<long double, TSystem::MaxDimension + 1> Reference{}; // [1..Dimension]
        std::size_t EntriesOffset = 0;
        std::int64_t Entries = 0;
    };
    // The number of cell sizes that a basin record written now holds.
    std::int32_t CellSizeCount() const;
    // Reads the header of record `index` as a basin record written with the owner's present dimension and
    // plotted axes. False when its marker is not 'B', or when its size is not the header and whole entries
    // or X[1] or X[2] has no cell size: such a record cannot be placed and is not replayed.
    bool ReadBasinHeader(std::int32_t index, TBasinHeader& header);
    // ReadBasinHeader, and every number of the record is finite: a record that a slide may bring back.
    bool BasinRecordSound(std::int32_t index);

    // ---- Fields ----

    TSystem& Owner;
    std::array<TMenuItem*, 5> MainItems{};  // [1..4], borrowed from the main window
    std::array<TMenuItem*, 5> PopupItems{}; // [1..4]
    TStepEvent OnStep;
    TPixelToPointEvent OnPixelToPoint;
    TPointToPixelEvent OnPointToPixel;
    TWriteMarkerEvent OnWriteMarker;
    TReadMarkerEvent OnReadMarker;
    // The point the escape test measures against; set by DrawBasins only.
    std::array<long double, TSystem::MaxDimension + 1> ReferencePoint{};
    std::int32_t StepsForBoundaryCalc = 50;
    long double EscapeRadius = 10;
    std::array<long double, 5> SavedInvScale{}; // [1..4] when the running basin picture started
    long double InitCondError = 0.01L;          // the first eps of the uncertainty exponent
    std::int32_t NumOfInitCond = 5000;          // random points per eps
    long double ErrorDecrFactor = 10;           // eps is divided by it from one level to the next
    std::int32_t NumOfDecreases = 3;            // levels: NumOfDecreases + 1
    // The seed of the random points of each level of the uncertainty computation; when empty, the clock.
    // Tests fix it to repeat a computation exactly.
    std::function<std::uint64_t()> SeedSource;

private:
    class TEscapeTest;
};

} // namespace tv
