/*
 * Estimates a box-counting dimension from the points that the drawings of a three-dimensional
 * multi-valued map have left in DrawingSaver. BuildSortedPoints collects them through
 * T3DPointIterator and StoredPoint into a TBoxCountCloud, which EstimateFractalDimension uses
 * again until it is dropped. The operations that change the records therefore free the cloud
 * before they pass on to TAmbigMapSystem. The check mark of item 1 decides whether DrawMap
 * estimates or draws.
 */
#include "systems/AmbigMap3D.h"

#include <cmath>
#include <vector>

#include "core/DrawingLoop.h"
#include "core/Globals.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "core/TvLog.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/NumText.h"

namespace tv {

// ---- T3DPointIterator ----

const unsigned char* T3DPointIterator::Next() {
    if (!DrawingSaver)
        return nullptr;
    while (RecordIndex < DrawingSaver->Count()) {
        const std::int64_t size = DrawingSaver->StreamSize(RecordIndex);
        const unsigned char* p = DrawingSaver->StreamMemory(RecordIndex);
        // No point starts at byte 0, so 0 can mean that the header is still ahead. The first point
        // is at 9 + 30 = 39 in a 'P' record and at 9 in others.
        if (Offset == 0)
            Offset = size >= 5 && p[4] == 'P' ? 9 + StoredPointSize : 9;
        // In a 'P' record of 100 bytes the points at 39 and 69 fit; the next would end at 129, so
        // the walk moves on to the next record.
        if (size >= std::int64_t{Offset} + StoredPointSize) {
            const unsigned char* point = p + Offset;
            Offset += StoredPointSize;
            return point;
        }
        ++RecordIndex;
        Offset = 0;
    }
    return nullptr;
}

T3DPoint StoredPoint(const unsigned char* p) {
    return {GetExtended(p), GetExtended(p + ExtendedSize), GetExtended(p + 2 * ExtendedSize)};
}

// ---- TFractal3DAmbigMapSystem ----

TFractal3DAmbigMapSystem::TFractal3DAmbigMapSystem() = default;
TFractal3DAmbigMapSystem::~TFractal3DAmbigMapSystem() = default;

TSpareItemTable TFractal3DAmbigMapSystem::SpareItems() const {
    static const TSpareItem rows[] = {
        {.Slot = 1,
         .CaptionId = FractalDimensionCaptionId,
         .Sets = Command<&TFractal3DAmbigMapSystem::FractalDimensionClick>},
    };
    return {rows, TSeparators::Untouched};
}

void TFractal3DAmbigMapSystem::FractalDimensionClick() {
    ToggleSpareChecks(1);
}

bool TFractal3DAmbigMapSystem::FractalDimensionChecked() const {
    return SpareChecked(1);
}

void TFractal3DAmbigMapSystem::BuildSortedPoints() {
    T3DPointIterator iterator;
    std::vector<T3DPoint> points;
    // The values are taken as stored, without the WrapPoint that the pictures apply.
    while (const unsigned char* p = iterator.Next())
        points.push_back(StoredPoint(p));
    // Counted before the move below takes the contents of the vector.
    PointCount = static_cast<std::int32_t>(points.size());
    auto cloud = std::make_unique<TBoxCountCloud>(std::move(points));
    // Thrown before Cloud and PointsPrepared are set, so an empty store is never marked as
    // prepared.
    if (cloud->Size() == 0)
        throw EListError("List index out of bounds (0)");
    Cloud = std::move(cloud);
    PointsPrepared = true;
}

void TFractal3DAmbigMapSystem::FreeSortedPoints() {
    Cloud.reset();
    PointsPrepared = false;
}

std::int16_t TFractal3DAmbigMapSystem::EstimateFractalDimension() {
    AddToLog("\r\n" + Name, false);
    AddToLog(SFractalDimStart, true);
    // The cloud does not depend on BoxSize, so estimates with several box sizes share one build.
    if (!PointsPrepared)
        BuildSortedPoints();

    FpGuard guard;
    const long double total = BoxGridTotal(*Cloud, BoxSize);
    guard.Check();
    long double occupied = 0;
    try {
        occupied = OccupiedBoxes(*Cloud, BoxSize, [](std::int32_t percent) {
            DrawProgressGauge->SetProgress(percent);
            LongLoopCheckpoint();
        });
    } catch (const EStopDrawing&) {
        // Esc arrives through LongLoopCheckpoint. It is logged here and raised again, so that the
        // caller learns of it too.
        AddToLog(SStopped, true);
        throw;
    } catch (const EPrecisionError&) {
        AddToLog(SStopped, true);
        throw;
    }
    // With BoxSize = 0.01 and 1000 occupied boxes this is -ln 1000 / ln 0.01 = 1.5. A BoxSize of 1
    // makes the divisor 0, which the check below reports.
    const long double fdim = -std::log(occupied) / std::log(BoxSize);
    guard.Check();
    // Set only after the last check, so a failed estimate leaves the earlier results in place.
    Total = total;
    Occupied = occupied;
    FDim = fdim;
    AddToLog(Format("  %s\r\n  fdim = %g\r\n  eps = %g\r\n  N = %.0f\r\n  всего точек: %.0d \r\n"
                    "  всего поисков по окрестности: %.0n ",
                    "Estimated Fractal dimension is ", fdim, BoxSize, occupied, PointCount, total),
             false);
    AddToLog(SFractalDimEnd, true);
    return 1;
}

std::int16_t TFractal3DAmbigMapSystem::DrawMap(Canvas* canvas1, Canvas* canvas2) {
    if (FractalDimensionChecked()) {
        EstimateFractalDimension();
        return 1;
    }
    if (PointsPrepared)
        FreeSortedPoints();
    return TAmbigMapSystem::DrawMap(canvas1, canvas2);
}

std::int16_t TFractal3DAmbigMapSystem::DeleteLastMap() {
    if (PointsPrepared) {
        FreeSortedPoints();
        // Unchecked so that the next Draw computes points again. When no cloud was prepared, the
        // mark stays as it is.
        SetSpareChecks(1, false);
    }
    return TAmbigMapSystem::DeleteLastMap();
}

std::int16_t TFractal3DAmbigMapSystem::ClearData() {
    if (PointsPrepared) {
        FreeSortedPoints();
        SetSpareChecks(1, false);
    }
    return TAmbigMapSystem::ClearData();
}

std::int16_t TFractal3DAmbigMapSystem::LoadSlide(const std::string& fileName, Canvas* canvas1,
                                                 Canvas* canvas2) {
    FreeSortedPoints();
    // Done whether or not a cloud was prepared, unlike in ClearData: a mark left on would make
    // every line run the estimate.
    SetSpareChecks(1, false);
    return TAmbigMapSystem::LoadSlide(fileName, canvas1, canvas2);
}

std::int16_t TFractal3DAmbigMapSystem::EditCountParams() {
    if (DrawType != DrawTypes::Map)
        return 1;
    TCountParamForm& form = *Dialogs().CountParamForm;
    long double error = 0;
    if (form.Execute(false, {SNumberOfSteps, SCoverageElementSize}, {}, {}, error, {Iterations, BoxSize})) {
        TakeLevels(form.Values[1]);
        // A new box size needs no new cloud, so the prepared points are kept.
        BoxSize = std::abs(form.Values[2]);
    }
    CheckIterations();
    return 1;
}

} // namespace tv
