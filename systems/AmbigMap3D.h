// Multi-valued maps of three-space whose drawings form a point cloud, with a box-counting estimate of the
// cloud's fractal dimension. While the item "Estimate Fractal Dimension" is checked, Draw runs the estimate
// over everything drawn so far instead of computing more points; the result goes to the log.
#pragma once

#include <cstdint>
#include <memory>

#include "systems/AmbigMap.h"
#include "systems/BoxCounting.h"
#include "systems/Point3D.h"

namespace tv {

// Walks the points of the records of the drawing store: the images of every record in order, each one
// 30 bytes (x, y, z). The start point of a 'P' record is not part of the cloud, and a point cut short by
// the end of a record is passed over.
class T3DPointIterator {
public:
    T3DPointIterator() { Reset(); }
    void Reset() {
        RecordIndex = 0;
        Offset = 0;
    }
    // The bytes of the next point, or null after the last record.
    const unsigned char* Next();

    std::int32_t RecordIndex = 0; // the record being walked
    std::int32_t Offset = 0;      // the next point in it; 0 before its header was passed
};

// The point of StoredPointSize bytes at p.
T3DPoint StoredPoint(const unsigned char* p);

class TFractal3DAmbigMapSystem : public TAmbigMapSystem {
public:
    TFractal3DAmbigMapSystem();
    ~TFractal3DAmbigMapSystem() override;

    // With the item checked: the estimate, 1. Otherwise a drawing of the tree (the prepared points
    // dropped first, since the records change).
    std::int16_t DrawMap(Canvas* canvas1, Canvas* canvas2) override;
    // Undo and Clear drop prepared points and uncheck the item.
    std::int16_t DeleteLastMap() override;
    std::int16_t ClearData() override;
    // The lines of a slide are drawings: the item is unchecked first, so that Draw computes them.
    std::int16_t LoadSlide(const std::string& fileName, Canvas* canvas1, Canvas* canvas2) override;
    // "Number of steps" and "Size of coverage element" (BoxSize := |value|).
    std::int16_t EditCountParams() override;
    TSpareItemTable SpareItems() const override;

    // The click of the item: inverts its check mark in each menu.
    void FractalDimensionClick();
    bool FractalDimensionChecked() const;

    // Decodes the stored points once per state of the records; EListError when there is none.
    void BuildSortedPoints();
    void FreeSortedPoints();
    // Counts the cubes of edge BoxSize over the stored cloud and writes the result to the log. Esc logs
    // "Stopped" and raises EStopDrawing; a grid that stops growing logs "Stopped" and raises
    // EPrecisionError; BoxSize 0 or 1 raise their floating-point fault.
    std::int16_t EstimateFractalDimension();

    // ---- Fields ----

    long double BoxSize = 0.01L;
    std::int32_t PointCount = 0; // the stored points
    bool PointsPrepared = false;
    std::unique_ptr<TBoxCountCloud> Cloud; // the stored points, sorted along each axis
    // The results of the last estimate.
    long double Total = 0;
    long double Occupied = 0;
    long double FDim = 0;
};

} // namespace tv
