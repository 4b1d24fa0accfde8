/*
 * Classifies a box of grid points with a subclass's PointInSet and paints the inside ones, either
 * the boundary alone (DrawBoundary) or all of them (DrawSolid). Both first run CheckPlaneViewGrid
 * and PrepareGrid, which fix the axes, the common step and the cells that the loops write the
 * current grid point into. PointInSet and the painter take the voxel from those shared cells and
 * not from arguments, so a VoxelKeeper restores them after each classification. DrawBoundary also
 * stores what it paints, and RedrawFractal replays that store without classifying anything again.
 */
#include "systems/Fractal3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/ColorCycler.h"
#include "core/DrawingLoop.h"
#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/SystemDialogs.h"
#include "core/TvConsts.h"
#include "core/TvLog.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "systems/ByteRectMatrix.h"

namespace tv {

// Says that Min and Max of the third coordinate must be given. Thrown by CheckPlaneViewGrid and
// PrepareGrid when a plane view has no earlier grid to supply its depth range.
const char* const NoThirdRangeMessage = "Необходимо задать Min и Max по третьей координате";

namespace {

// What every voxel of a scan is followed by: the drawing loop's step (pending window messages, Esc),
// with "Stopped" in the log when Esc ends the scan, and the gauge at the share of the classifications
// done.
class ScanProgress {
public:
    // A total of zero or less, as an empty or reversed range gives, becomes 1 so that the share in
    // Step never divides by zero.
    explicit ScanProgress(long double total) : total_(total > 0 ? total : 1) {}

    // After a voxel; `classified` when it cost a classification.
    void Step(bool classified) {
        // With a total of 1000 the first voxel reports 0 percent and sets next_ to 10, the tenth
        // reports 1 percent and sets it to 20, so the gauge is called about once per percent and
        // not once per voxel. The cap at 100 matters for DrawSolid, whose total is computed from
        // the ranges and can be lower than the number of voxels visited.
        if (classified && ++done_ >= next_) {
            const long double percent = std::min<long double>(std::trunc(100 * done_ / total_), 100);
            loop_.Progress(static_cast<std::int32_t>(percent));
            // The gauge shows whole percents: the next report is due where the next one begins.
            next_ = std::ceil((percent + 1) * total_ / 100);
        }
        // Runs for unclassified voxels too, so that Esc keeps working in the last planes of a
        // boundary scan. The exception is passed on after the log line, which ends the caller's
        // loops.
        try {
            loop_.Step();
        } catch (const EStopDrawing&) {
            AddToLog(SStopped, true);
            throw;
        }
    }

private:
    TDrawingLoop loop_;
    long double total_;
    long double done_ = 0;
    // The value of done_ at which the next report is due; 0 makes the first classified voxel
    // report.
    long double next_ = 0;
};

// Keeps the voxel variables 1..n and puts them back when it goes.
class VoxelKeeper {
public:
    // Holds a reference to the pointer array, so the array must outlive the keeper. n must not
    // exceed MaxDimension, the size of saved_; callers clamp Dimension for this reason.
    VoxelKeeper(const std::array<long double*, TSystem::MaxDimension + 1>& vars, int n) : vars_(vars), n_(n) {
        for (int i = 1; i <= n_; ++i)
            saved_[i] = *vars_[i];
    }
    // Restoring in the destructor also covers the case that PointInSet throws.
    ~VoxelKeeper() { Restore(); }
    void Restore() const {
        for (int i = 1; i <= n_; ++i)
            *vars_[i] = saved_[i];
    }
    // A copy would write the saved values back a second time, possibly over a later voxel.
    VoxelKeeper(const VoxelKeeper&) = delete;
    VoxelKeeper& operator=(const VoxelKeeper&) = delete;

private:
    const std::array<long double*, TSystem::MaxDimension + 1>& vars_;
    int n_;
    std::array<long double, TSystem::MaxDimension + 1> saved_{};
};

// Number of grid values from min up to at most max, both ends counted: 0 to 1 with step 0.3 gives
// trunc(3.33) = 3, hence the 4 values 0, 0.3, 0.6 and 0.9. The test q != q catches the NaN of an
// empty range with a zero step, and the >= leaves room for the + 1 in 32 bits.
std::int32_t CountAlong(long double min, long double max, long double step) {
    const long double q = std::trunc((max - min) / step);
    if (q != q || q >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
        throw EIntOverflow();
    // A reversed range has no grid values.
    return q < 0 ? 0 : static_cast<std::int32_t>(q) + 1;
}

// The size of an entry of the voxel record in a three-dimensional system.
constexpr int VoxelVarsIn3D = 3;
// Three floats, the colour and the face flag: 12 + 4 + 1 = 17 bytes. Must agree with the entry
// that DrawBoundary builds for dimension 3, because RedrawFractal walks the store in steps of this
// size.
constexpr std::int32_t EntrySize3D = VoxelVarsIn3D * 4 + 4 + 1;

} // namespace

// Points the voxel variables at this object's own state cells. Index 0 stays null, as variables
// count from 1.
TFractal3DSystem::TFractal3DSystem() {
    for (int i = 1; i <= MaxDimension; ++i)
        VoxelVars[static_cast<std::size_t>(i)] = &X[static_cast<std::size_t>(i)];
    Iterations = 50;
    EscapeRadius = 10;
}

// ---- The grid ----

void TFractal3DSystem::PrepareGrid() {
    // The plane view below dereferences the previous grid's axes, so there must be one.
    if (WindowDim != 3 && !GridAxis[1])
        throw Exception(NoThirdRangeMessage);
    // The new grid is built aside and moved into GridAxis at the very end: the plane view still
    // reads the old axes while building, and an exception on the way leaves the old grid whole.
    std::array<std::unique_ptr<TAxis>, 4> grid;
    long double step = 0;
    if (WindowDim == 3) {
        for (int a = 1; a <= 3; ++a)
            grid[static_cast<std::size_t>(a)] = std::make_unique<TAxis>(PlottedAxis(a));
        const long double s1 = InvScale[1];
        // The depth axis has two scale components here, and its step is half the length of the
        // vector they form: 0.03 and 0.04 give 0.05 / 2 = 0.025. The smallest of the three steps
        // then serves all axes, which makes the voxels cubes.
        const long double s2 = std::sqrt(InvScale[2] * InvScale[2] + InvScale[4] * InvScale[4]) / 2;
        const long double s3 = InvScale[3];
        step = std::min({s1, s2, s3});
    } else {
        // Looks for the axis of the previous grid whose variable is not plotted now; it becomes
        // the depth axis with its old range. After a 3D view of x, y, z, a plane view of x and z
        // finds y. Axes are matched by the address of their variable, and the last match wins.
        const long double* h = PlottedAxis(1).Value;
        const long double* v = PlottedAxis(2).Value;
        int k = 0;
        for (int a = 1; a <= 3; ++a) {
            const TAxis& old = *GridAxis[static_cast<std::size_t>(a)];
            if (old.Value != h && old.Value != v)
                k = a;
        }
        // Each old axis shows one of the two plotted variables, so nothing is left to give a
        // depth.
        if (k == 0)
            throw ERangeError();
        grid[1] = std::make_unique<TAxis>(PlottedAxis(1));
        grid[2] = std::make_unique<TAxis>(*GridAxis[static_cast<std::size_t>(k)]);
        grid[3] = std::make_unique<TAxis>(PlottedAxis(2));
        step = std::min(InvScale[1], InvScale[2]);
    }
    // The scans write through these pointers, so an axis without a variable is refused before any
    // member changes.
    for (int a = 1; a <= 3; ++a)
        if (!grid[static_cast<std::size_t>(a)]->Value)
            throw Exception(SIllegalAxes);
    for (int a = 1; a <= 3; ++a) {
        GridStep[static_cast<std::size_t>(a)] = step;
        GridValue[static_cast<std::size_t>(a)] = grid[static_cast<std::size_t>(a)]->Value;
    }
    // The axes are copies, so a later change to the range of a plotted axis reaches the grid only
    // through another PrepareGrid.
    GridAxis = std::move(grid);
}

// Needs a prepared grid: GridAxis is dereferenced without a test.
std::int32_t TFractal3DSystem::GridCount(int a) const {
    const TAxis& axis = *GridAxis.at(static_cast<std::size_t>(a));
    return CountAlong(axis.Min, axis.Max, GridStep.at(static_cast<std::size_t>(a)));
}

// Maps Max to 0 and Min to 255. With a range from -5 to 5, depth 5 gives 0, depth 0 gives
// trunc(0.5 * 256) = 128, and depth -5 gives 256, which is cut to 255. An empty or reversed range
// gives 0 instead of a division by zero.
int TFractal3DSystem::DepthIndex(long double depth) const {
    const TAxis& d = *GridAxis[2];
    const long double range = d.Max - d.Min;
    if (!(range > 0))
        return 0;
    const long double index = std::trunc((d.Max - depth) / range * 256);
    // The nearest plane may lie exactly on Min: one past the palette's end.
    return index <= 0 ? 0 : index >= 255 ? 255 : static_cast<int>(index);
}

// Takes the position from the current state through GetScreenPoint, so the caller must have put
// the voxel into the variables first. Either canvas may be null; the palette is realized into
// canvas1 only.
void TFractal3DSystem::PaintVoxel(Canvas* canvas1, Canvas* canvas2, TColor color) {
    std::int32_t x = 0, y = 0;
    GetScreenPoint(x, y);
    if (ColorCycler)
        ColorCycler->RealizeInto(canvas1);
    for (Canvas* c : {canvas1, canvas2})
        if (c)
            c->SetPixel(x, y, color);
}

// Tests GridSet, which the two scans set after a successful PrepareGrid.
void TFractal3DSystem::CheckPlaneViewGrid() const {
    if (WindowDim != 3 && !GridSet)
        throw Exception(NoThirdRangeMessage);
}

// ---- The boundary scan ----

std::int16_t TFractal3DSystem::DrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // The virtual call lets a subclass replace the scan and keep this entry.
    return DrawBoundary(canvas1, canvas2);
}

// Slides a window of four planes through the grid from the far side to the near one. While plane p
// is examined, the plane two ahead is classified, so p - 1, p and p + 1 are complete whenever a
// voxel's 3 by 3 by 3 block is read. Each voxel is classified once.
std::int16_t TFractal3DSystem::DrawBoundary(Canvas* canvas1, Canvas* canvas2) {
    if (!DrawingSaver)
        throw Exception("No drawing store");
    CheckPlaneViewGrid();
    PrepareGrid();
    GridSet = true;

    // A grid too large to scan is refused before the picture in the store goes.
    const std::int32_t nh = GridCount(1);
    const std::int32_t nd = GridCount(2);
    const std::int32_t nv = GridCount(3);
    // The product is checked because it also bounds ndots and the progress count, both of which
    // have to fit 32 bits.
    std::int32_t plane = 0, total = 0;
    if (__builtin_mul_overflow(nh, nv, &plane) || __builtin_mul_overflow(plane, nd, &total))
        throw EIntOverflow();
    // Allocated before ClearData, so that running out of memory for the planes leaves the old
    // picture in the store.
    TByteRectMatrixList window;
    for (int m = 0; m < 4; ++m)
        window.Add(TByteRectMatrix::CreateSized(nh, nv));

    ClearData();
    AddToLog("\r\n" + Name, false);
    AddToLog(SBasinBoundaryStart, true);
    DrawingSaver->AddStream(0);
    GraphSettings.RepaintedWhileDrawing = false;

    // Bounds both the keeper's array and the entry buffer, which has room for MaxDimension floats.
    const int dim = std::clamp(Dimension, 1, static_cast<int>(MaxDimension));
    const long double s = GridStep[1];
    const long double min1 = GridAxis[1]->Min;
    const long double max2 = GridAxis[2]->Max;
    const long double min3 = GridAxis[3]->Min;
    // References to the variables themselves: assigning to them moves the current voxel.
    long double& horizontal = *GridValue[1];
    long double& depth = *GridValue[2];
    long double& vertical = *GridValue[3];
    const auto planeValue = [&](std::int32_t p) { return max2 - static_cast<long double>(p - 1) * s; };
    ScanProgress progress(static_cast<long double>(total));

    // Planes 1 and 2 first; the window then holds the plane before the first (all outside), planes 1
    // and 2, and a free matrix for the plane two ahead.
    for (std::int32_t p = 1; p <= std::min(nd, 2); ++p) {
        // Items counts from 1, so planes 1 and 2 land in the first two matrices; the exchanges
        // after the loop move them to places 2 and 3.
        TByteRectMatrix& m = *window.Items(p);
        depth = planeValue(p);
        for (std::int32_t i = 1; i <= nh; ++i) {
            horizontal = min1 + static_cast<long double>(i - 1) * s;
            for (std::int32_t k = 1; k <= nv; ++k) {
                vertical = min3 + static_cast<long double>(k - 1) * s;
                {
                    // PointInSet may iterate the very variables that hold the grid point. Without
                    // the restore, depth, which is set once per plane, would be wrong from the
                    // second voxel on.
                    VoxelKeeper keep(VoxelVars, dim);
                    m.SetByte(i, k, PointInSet());
                }
                progress.Step(true);
            }
        }
    }
    window.Exchange(3, 2);
    window.Exchange(2, 1); // [free, 1, 2, free]

    std::int32_t ndots = 0;
    unsigned char entry[MaxDimension * 4 + 5];
    const std::size_t entrySize = static_cast<std::size_t>(dim) * 4 + 5;
    for (std::int32_t p = 1; p <= nd; ++p) {
        // Planes p - 1, p and p + 1 in this order, so planes[dp + 1] is the plane at offset dp. At
        // the first and last plane one of them holds no valid neighbour; dpLow and dpHigh keep it
        // from being read.
        const std::uint8_t* planes[3] = {window.Items(1)->Data(), window.Items(2)->Data(),
                                         window.Items(3)->Data()};
        TByteRectMatrix& ahead = *window.Items(4);
        const long double pValue = planeValue(p);
        const long double aheadValue = planeValue(p + 2);
        const bool computeAhead = p + 2 <= nd;
        const int dpLow = p > 1 ? -1 : 0;
        const int dpHigh = p < nd ? 1 : 0;
        const TColor color = PaletteIndexColor(DepthIndex(pValue));
        // The ahead step below changes depth for its classification, and its keeper brings back
        // this value before the voxel is painted and stored.
        depth = pValue;
        for (std::int32_t i = 1; i <= nh; ++i) {
            horizontal = min1 + static_cast<long double>(i - 1) * s;
            const int diLow = i > 1 ? -1 : 0;
            const int diHigh = i < nh ? 1 : 0;
            for (std::int32_t k = 1; k <= nv; ++k) {
                vertical = min3 + static_cast<long double>(k - 1) * s;
                // Skipped for the last two planes, which were classified earlier. The inner scope
                // matters: the keeper has to go before the painting below reads the variables.
                if (computeAhead) {
                    VoxelKeeper keep(VoxelVars, dim);
                    depth = aheadValue;
                    ahead.SetByte(i, k, PointInSet());
                }
                // Matrices are laid out column after column with nv bytes each: with nv = 100, i =
                // 3 and k = 5 give 204. Hence a neighbour in i is nv bytes away and one in k a
                // single byte.
                const std::size_t at = static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(nv) +
                                       static_cast<std::size_t>(k - 1);
                if (planes[1][at] != 0) {
                    const int dkLow = k > 1 ? -1 : 0;
                    const int dkHigh = k < nv ? 1 : 0;
                    // Neighbours outside the grid are not looked at; the voxel itself is inside, so it
                    // adds nothing to the count of outside voxels of its block.
                    int outside = 0;
                    for (int dp = dpLow; dp <= dpHigh; ++dp)
                        for (int di = diLow; di <= diHigh; ++di) {
                            const std::uint8_t* row = planes[dp + 1] + static_cast<std::ptrdiff_t>(at) +
                                                      static_cast<std::ptrdiff_t>(di) * nv;
                            for (int dk = dkLow; dk <= dkHigh; ++dk)
                                outside += row[dk] == 0;
                        }
                    const std::uint8_t* here = planes[1] + at;
                    // Of up to 26 neighbours only the 6 sharing a face count here. Each limit is
                    // tested before the byte is read, so no access leaves the plane. A voxel at
                    // the edge of the grid is not boundary merely for lying there.
                    const int outsideFaces = (dpLow < 0 && planes[0][at] == 0) +
                                             (dpHigh > 0 && planes[2][at] == 0) +
                                             (diLow < 0 && here[-nv] == 0) + (diHigh > 0 && here[nv] == 0) +
                                             (dkLow < 0 && here[-1] == 0) + (dkHigh > 0 && here[1] == 0);
                    // A voxel that touches the outside only along an edge or at a corner is
                    // painted and stored with flag 0, but is not counted in ndots and is skipped
                    // by RedrawFractal.
                    if (outside > 0) {
                        const std::uint8_t face = outsideFaces > 0 ? 1 : 0;
                        ndots += face;
                        PaintVoxel(canvas1, canvas2, color);
                        for (int v = 1; v <= dim; ++v) {
                            const float f = static_cast<float>(*VoxelVars[static_cast<std::size_t>(v)]);
                            std::memcpy(entry + (v - 1) * 4, &f, 4);
                        }
                        const std::int32_t c = static_cast<std::int32_t>(color);
                        std::memcpy(entry + dim * 4, &c, 4);
                        entry[dim * 4 + 4] = face;
                        DrawingSaver->Write(entry, static_cast<std::int32_t>(entrySize));
                    }
                }
                // Counts only voxels that cost a classification: two planes before the loop and nd
                // - 2 within it add up to the total.
                progress.Step(computeAhead);
            }
        }
        // Rotates the window one plane on: [p-1, p, p+1, p+2] becomes [p, p+1, p+2, p-1]. The
        // oldest matrix ends in place 4, to be overwritten by the next plane ahead.
        window.Exchange(1, 2);
        window.Exchange(2, 3);
        window.Exchange(3, 4);
    }

    const long double r = GridStep[1];
    // Both logarithms need the guard: log(0) is infinite and log(1) = 0 would be the divisor. As
    // an example, r = 0.01 with 10000 dots gives -log(10000) / log(0.01) = 2.
    if (ndots > 0 && r != 1) {
        const long double fdim = -std::log(static_cast<long double>(ndots)) / std::log(r);
        AddToLog(Format("  %s\r\n  fdim = %g\r\n  r = %g\r\n  ndots = %d", "Estimated Fractal dimension is ",
                        fdim, r, ndots),
                 false);
    } else {
        // No dimension to estimate from: the figures it would come from.
        AddToLog(Format("  r = %g\r\n  ndots = %d", r, ndots), false);
    }
    AddToLog(SBasinBoundaryEnd, true);
    return 1;
}

// ---- Replay ----

std::int16_t TFractal3DSystem::RedrawFractal(Canvas* canvas1, Canvas* canvas2) {
    // The entry size is fixed for three variables, so entries of another dimension would be read
    // at wrong offsets.
    if (Dimension != VoxelVarsIn3D)
        return 0;
    if (!DrawingSaver)
        return 1;
    // A repaint may come while a scan runs: the scan's voxel must be there again afterwards.
    VoxelKeeper keep(VoxelVars, VoxelVarsIn3D);
    // A plane view tests only its two plotted axes; the depth does not restrict what is shown.
    const int plotted = WindowDim == 3 ? 3 : 2;
    for (std::int32_t index = 0; index < DrawingSaver->Count(); ++index) {
        const std::int32_t size = DrawingSaver->StreamSize(index);
        // The condition leaves out an incomplete entry at the end of a stream. Entries are
        // replayed in stored order, far planes first, so near voxels again cover distant ones.
        for (std::int32_t at = 0; at + EntrySize3D <= size; at += EntrySize3D) {
            const unsigned char* e = DrawingSaver->StreamMemory(index) + at;
            for (int v = 0; v < VoxelVarsIn3D; ++v) {
                float f = 0;
                std::memcpy(&f, e + v * 4, 4);
                *VoxelVars[static_cast<std::size_t>(v + 1)] = f;
            }
            if (e[EntrySize3D - 1] == 0)
                continue;
            bool inside = true;
            for (int a = 1; a <= plotted && inside; ++a) {
                const TAxis& axis = PlottedAxis(a);
                // An axis without a variable is tested as 0.
                const long double value = axis.Value ? *axis.Value : 0;
                inside = axis.Min < value && value < axis.Max;
            }
            if (!inside)
                continue;
            std::int32_t c = 0;
            std::memcpy(&c, e + VoxelVarsIn3D * 4, 4);
            PaintVoxel(canvas1, canvas2, static_cast<TColor>(c));
        }
    }
    return 1;
}

// ---- Every inside voxel ----

std::int16_t TFractal3DSystem::DrawSolid(Canvas* canvas1, Canvas* canvas2) {
    // The same preparation as in DrawBoundary, but the loops run on the variables themselves.
    CheckPlaneViewGrid();
    PrepareGrid();
    GridSet = true;
    // Refuses a grid that has no step or too many values, before the loops below could run for ever.
    for (int a = 1; a <= 3; ++a)
        GridCount(a);
    ClearData();
    const TAxis& a1 = *GridAxis[1];
    const TAxis& a2 = *GridAxis[2];
    const TAxis& a3 = *GridAxis[3];
    const long double s = GridStep[1];
    const long double total = ((a2.Max - a2.Min) / s) * ((a1.Max - a1.Min) / s) * ((a3.Max - a3.Min) / s);
    const int dim = std::clamp(Dimension, 1, static_cast<int>(MaxDimension));
    long double& horizontal = *GridValue[1];
    long double& depth = *GridValue[2];
    long double& vertical = *GridValue[3];
    ScanProgress progress(total);
    // The loop counters are the voxel variables, so the keeper inside is what lets the loops
    // advance evenly: a value left behind by PointInSet would make them skip or repeat voxels.
    // Depth falls from Max, so near planes are painted last.
    for (depth = a2.Max; depth >= a2.Min; depth -= s) {
        const TColor color = PaletteIndexColor(DepthIndex(depth));
        for (horizontal = a1.Min; horizontal <= a1.Max; horizontal += s)
            for (vertical = a3.Min; vertical <= a3.Max; vertical += s) {
                std::uint8_t in = 0;
                {
                    VoxelKeeper keep(VoxelVars, dim);
                    in = PointInSet();
                }
                if (in)
                    PaintVoxel(canvas1, canvas2, color);
                progress.Step(true);
            }
    }
    return 1;
}

// ---- Dialogs and axes ----

std::int16_t TFractal3DSystem::EditCountParams() {
    return EditStepsAndRadius();
}

// Calls the TSystem version directly, passing over the one in TFractalSystem, so the spare menu
// items have to be refreshed here when the draw type changes.
std::int16_t TFractal3DSystem::EditGraphParams() {
    const std::uint8_t before = DrawType;
    const std::int16_t result = TSystem::EditGraphParams();
    if (DrawType != before)
        ShowSpareItems();
    return result;
}

std::int16_t TFractal3DSystem::DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) {
    // The core's painter gives the draw type Fractal the edges of a plane picture; a voxel picture has
    // the axes of any other view, so the painter is asked as for the orbits of the map.
    struct DrawTypeKeeper {
        // A reference to the member beside a copy of its value; the destructor puts the type back
        // even when the painter throws.
        std::uint8_t& type;
        std::uint8_t saved;
        ~DrawTypeKeeper() { type = saved; }
    } keep{DrawType, DrawType};
    DrawType = DrawTypes::Map;
    return TSystem::DrawAxes(erase, canvas1, canvas2);
}

} // namespace tv
