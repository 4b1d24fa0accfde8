// Discrete maps x(n+1) = F(x(n)): orbits drawn point by point, and separatrices of two-dimensional maps
// drawn as the images of a short segment under the map or one of its powers. Every drawing is one
// record of the drawing store, which drives redraw, undo, EPS pictures and slides.
//
// Records (little-endian; floats are 10-byte extended values; they are also the slide's [Data] layout):
//   'P' orbit:                colour(4) 'P' start point(10·Dimension) iterates(10·Dimension each)
//   'S' new separatrix:       colour(4) 'S' D(4) m(4) P0(20) P1(20) segment pairs(40 each)
//   'C' continued separatrix: colour(4) 'C' D(4) m(4) segment pairs(40 each)
// D is the number of division points, m the sub-harmonic order; each separatrix iteration appends D·m
// pairs (start x, start y, end x, end y), ordered by division point and then by sub-step.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/System.h"

namespace tv {

struct TIteratePixels;

class TGeneralMapSystem : public TSystem {
public:
    // Draw type Map only, the plane view, dimension 2 and the counting defaults. Concrete constructors
    // name the axes and call SetDefaults.
    TGeneralMapSystem();
    ~TGeneralMapSystem() override;

    void CreateUser() override;

    // ---- Operations of the map branch ----

    // Computes, paints and stores one drawing: an orbit, or with the separatrix item checked a new or
    // continued separatrix. 1 when it ended normally; 0 after a division by zero, an overflow or a
    // failed formula evaluation (the point goes back to the previous one and the record keeps what it
    // holds).
    virtual std::int16_t DrawMap(Canvas* canvas1, Canvas* canvas2) = 0;
    // Replays every record.
    virtual std::int16_t RedrawMap(Canvas* canvas1, Canvas* canvas2) = 0;
    // Drops the last record.
    virtual std::int16_t DeleteLastMap() = 0;
    virtual std::int16_t SetMapDefaults();
    // The click of the separatrix menu item: inverts both check marks.
    virtual void SeparatricesClick();
    // The segment from the previous to the current point (maps on the cylinder split it at the seam).
    virtual void DrawSegment(Canvas* canvas1, Canvas* canvas2);
    virtual std::int16_t ReplayMapEPS(TEPSFile& eps, Canvas& canvas) = 0;
    virtual void DrawSegmentEPS(TEPSFile& eps);
    // The map: y[0..] receives components 1..Dimension of the image of x[0..]. A user-defined map runs
    // its formula (raising EFormulaRuntime after a failed run, which the library has reported); the base
    // does nothing for other systems.
    virtual void ApplyMap(std::span<const long double, MaxDimension> x,
                          std::span<long double, MaxDimension> y);

    // ---- Overridden operations of TSystem ----

    std::int16_t RestoreLastDrawingState() override;
    std::int16_t ReadCountParams(const std::string& fileName) override;
    std::int16_t WriteCountParams() override;
    std::int16_t DrawEPS(TEPSFile& eps, Canvas& canvas) override;
    std::int16_t EditCountParams() override;
    std::int16_t Draw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Redraw(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t Undo(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SetDefaults() override;
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t SaveSlide(const std::string& fileName, bool fullData) override;
    // Item 2 "Draw &Separatrices" for a plane map in the draw type Map, the separators with it.
    TSpareItemTable SpareItems() const override;
    TUserFamily Family() const override;
    bool CheckSlideRecord(std::int32_t index) const override;

    // ---- Helpers shared with the bases of the systems library ----

    // The pixel of the current point as GetScreenPoint gives it (from GetScreenPointF, rounded with halves
    // to even), without the general checks: for points inside the plotted ranges. EInvalidOp for a
    // position that is not a finite number.
    void PointPixel(std::int32_t& x, std::int32_t& y);
    // The check mark of the separatrix item chooses separatrix mode.
    bool SeparatrixChecked() const;
    void SetSeparatrixChecks(bool checked);
    // Whether record `index` is a complete 'S' or 'C' record (all its pairs, whole iterations), which a
    // continuation can take its division points and image cells from.
    bool IsCompleteSeparatrixRecord(std::int32_t index) const;
    // The [Drawing] line of record `index` (without "D<k>="), or empty for a record that gives none.
    std::string DrawingLineOf(std::int32_t index) const;
    // Writes the slide: [System], [Graph], [Count], then [Drawing] with "D<k>=" and lineOf(index) for
    // every record whose line is not empty.
    std::int16_t SaveSlideWithLines(const std::string& fileName, bool fullData,
                                    const std::function<std::string(std::int32_t)>& lineOf);
    // The kind of a [Drawing] line: the first character of its second field, 0 when there is none.
    static char DrawingLineKind(const std::string& value);
    // Applies one [Drawing] line to the settings and the check marks; true when the drawing is then to be
    // computed, false when the line is skipped. Raises for a bad field, the fields set before it keeping
    // their new values.
    virtual bool ApplyDrawingLine(const std::string& value, char previousKind);

    // ---- Fields ----

    std::int32_t Iterations = 100;        // iterates per orbit drawing
    std::int32_t Division = 20;           // points of the divided separatrix segment (at least 1)
    std::int32_t SeparIterations = 1;     // times the divided segment is mapped on per drawing
    std::int32_t SubHarmonic = 1;         // one separatrix step applies the map this many times (at least 1)
    std::vector<long double> SeparatrixX; // the current separatrix points, Division of them
    std::vector<long double> SeparatrixY;
    // Set when the last drawing ended on a failed formula run: the failure would come back with every
    // further drawing of a slide, so the replay of its lines ends there.
    bool FormulaFailed = false;
};

class TMapSystem : public TGeneralMapSystem {
public:
    // Steps per batch of an orbit drawing (TOrbitBatch): the drawing is the same for every size, 1
    // draws step by step.
    std::int32_t PointsBatch = 256;

    std::int16_t DrawMap(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t RedrawMap(Canvas* canvas1, Canvas* canvas2) override;
    std::int16_t DeleteLastMap() override;
    std::int16_t ReplayMapEPS(TEPSFile& eps, Canvas& canvas) override;

protected:
    // The iterates of a batch of an orbit drawing: up to `size` steps from the current point, written to
    // `bytes` as a record stores them (Dimension extended numbers each) without the fault check, `done`
    // counting them; X and XPrev are the last iterate after it. Through the virtual ApplyMap and WrapPoint
    // here, the pixels left to a pass of their own; TInlineMapSteps (core/MapIterates.h) calls a built-in
    // map's own directly and takes the pixels (`pixels`, may be null) as the iterates come.
    virtual void MapIterates(unsigned char* bytes, std::int64_t size, std::int64_t& done,
                             TIteratePixels* pixels);

private:
    std::int16_t DrawPoints(Canvas* canvas1, Canvas* canvas2, std::int32_t record);
    std::int16_t DrawSeparatrix(Canvas* canvas1, Canvas* canvas2, std::int32_t record);
};

} // namespace tv
