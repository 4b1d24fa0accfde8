// Multi-valued maps: every point has Branches images. A drawing computes the whole tree of images of a
// start point level by level (level L holds Branches^L points) and plots every point of every level; the
// next drawing may continue the same tree with further levels. Concrete systems supply only ApplyMap.
//
// Record of one drawing (little-endian; points are Dimension 10-byte extended values):
//   colour(4) kind(1) levels(4) [start point, 'P' only] images...
// 'P' starts a new tree from the start point, 'C' continues the tree of the records before it. The
// images follow level by level; within a level parent by parent in the order of the level before, and
// for each parent its Branches images in branch order. The header is 9 bytes, 9 + 10·Dimension for 'P'.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/MapSystem.h"

namespace tv {

// The most levels one drawing computes, from the dialog and from slide lines.
inline constexpr std::int32_t MaxAmbigSteps = 5;
// The last level of a tree holds fewer points than this.
inline constexpr std::int32_t MaxAmbigPoints = 500000;
// Room for the images of one point: Branches · Dimension values at most.
inline constexpr int MaxAmbigValues = 50;

class TAmbigMapSystem : public TMapSystem {
public:
    TAmbigMapSystem();
    ~TAmbigMapSystem() override;

    // The images of x: coordinate c (0-based) of image b (0-based) goes to y[b · Dimension + c].
    using TGeneralMapSystem::ApplyMap;
    virtual void ApplyMap(std::span<const long double, MaxDimension> x,
                          std::span<long double, MaxAmbigValues> y);

    // Paints the current point in `colour` on both canvases when it lies strictly inside the plotted
    // ranges (two axes in the plane view, three in the oblique one).
    virtual void PlotPoint(TColor colour, Canvas* canvas1, Canvas* canvas2);
    virtual void PlotPointEPS(TEPSFile& eps);

    // ---- Operations of the map branch ----

    // One drawing of Iterations levels: a new tree ('P') from X when StartNewSeparatrix is set, else
    // the continuation ('C') of the tree. Every fault (arithmetic, Esc, too many points) is shown in a
    // message box and ends the drawing with 0: X goes back to the start of the drawing and the next
    // drawing starts a new tree.
    std::int16_t DrawMap(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RedrawMap(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DeleteLastMap() override;
    std::int16_t ReplayMapEPS(TEPSFile& eps, Canvas& canvas) override;

    // ---- Overridden operations of TSystem ----

    // The colour of the last drawing becomes the drawing colour; nothing else.
    std::int16_t RestoreLastDrawingState() override;
    std::int16_t ReadCountParams(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    // "Number of steps" (levels per drawing); a value of 0 or above MaxAmbigSteps beeps and gives 1.
    std::int16_t EditCountParams() override;
    std::int16_t ClearData() override;
    // Recomputes the drawings of the [Drawing] lines; [Data] is never read.
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    // [System], [Graph], [Count] and one [Drawing] line per record; never [Data].
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // No menu item; the separators hidden.
    TSpareItemTable SpareItems() const override;

    // The [Drawing] line of record `index` (without "D<k>="); empty for a record of another kind.
    std::string AmbigMapDrawingLine(std::int32_t index) const;
    // The size of the header of a record of this kind.
    std::int32_t HeaderSize(char kind) const;

    // ---- Fields ----

    std::uint8_t Branches = 2;
    std::int32_t Depth = 0; // levels of the current tree; its last level holds Branches^Depth points
    // The level being read during a level step, and the one receiving its images, which holds the last
    // finished level between drawings; Dimension values per point.
    std::vector<long double> CurrentLevel;
    std::vector<long double> NextLevel;

protected:
    // Whether the current point lies strictly inside the plotted ranges.
    bool InsideWindow() const;
    // Iterations := Trunc(|value|) of the dialog's row, held above MaxAmbigSteps when larger.
    void TakeLevels(long double value);
    // Applies the range rule of the levels per drawing: outside 1..MaxAmbigSteps beeps and gives 1.
    void CheckIterations();

private:
    // Calls onColour(colour) per record and onPoint() with X set to every whole image point.
    template <class OnColour, class OnPoint> void WalkRecords(OnColour onColour, OnPoint onPoint);
    // Whether NextLevel holds the Branches^Depth points a continuation reads.
    bool HoldsLastLevel() const;
    // Computes the levels of one drawing into the record; raises what ends it.
    void ComputeLevels(Canvas* canvas1, Canvas* canvas2, std::int32_t record);
    // Applies one [Drawing] line to the colour, the levels and the start point; raises for a bad number.
    void ApplyAmbigDrawingLine(const std::string& value);

    bool Stopped_ = false; // the last drawing was ended by Esc
};

} // namespace tv
