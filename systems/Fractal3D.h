// The base of the three-dimensional escape-time fractals. In the draw type Fractal a regular grid is laid
// over the ranges of the three plotted axes and every grid point (voxel) is classified by PointInSet
// (1 inside, 0 outside). The scan paints the inside voxels that touch the outside, coloured by depth,
// stores them, and estimates the box-counting dimension of that boundary from the voxels that have an
// outside face neighbour. Only four planes of the grid are held at a time.
//
// Grid: horizontal axis 1, depth axis 2, vertical axis 3, one common step s. Column i = 1..Nh lies at
// Min1 + (i − 1)·s, column k = 1..Nv at Min3 + (k − 1)·s, and plane p = 1..Nd at Max2 − (p − 1)·s: the
// planes come from the far side, so a later plane's pixels overwrite an earlier one's.
//
// Record: one per scan, without header; per boundary voxel the voxel variables 1..Dimension as 32-bit
// floats, the palette-relative colour painted (32 bits) and the face flag (1 byte): 17 bytes in 3D.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "systems/FractalSystem.h"

namespace tv {

// The message of a plane view that has no grid to take its depth range from (the same in both
// languages).
extern const char* const NoThirdRangeMessage;

class TFractal3DSystem : public TFractalSystem {
public:
    // The escape-time base, the voxel variables on X[1..10], 50 steps and an escape radius of 10.
    TFractal3DSystem();

    // 1 when the current voxel (the current values of the voxel variables) lies in the set, else 0. May
    // change the state X; the scans save and restore the voxel variables around it.
    virtual std::uint8_t PointInSet() = 0;
    // Paints every inside voxel of the grid, nothing stored or logged. No command calls it. Returns 1.
    virtual std::int16_t DrawSolid(Canvas* canvas1, Canvas* canvas2);
    // The boundary scan (see above). Returns 1 on completion; Esc logs "Stopped" and raises
    // EStopDrawing, the partial record staying in the store.
    virtual std::int16_t DrawBoundary(Canvas* canvas1, Canvas* canvas2);

    std::int16_t DrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    // Replays the stored voxels that have an outside face neighbour and lie strictly inside the plotted
    // ranges. 0 when the system is not three-dimensional. The voxel variables are as before.
    std::int16_t RedrawFractal(Canvas* canvas1, Canvas* canvas2) override;
    // "Number of steps" and "Radius of the circle", in every draw type; always 1.
    std::int16_t EditCountParams() override;
    // The plot options with the choice of the plotted variables: they span the grid.
    std::int16_t EditGraphParams() override;
    // The oblique box or plain axes over the whole picture, whatever the draw type. Always 1.
    std::int16_t DrawAxes(bool erase, Canvas* canvas1, Canvas* canvas2) override;

    // The grid of the current view. A 3D view copies the three plotted axes and takes the smallest
    // world-per-pixel step; a plane view spans its two axes and keeps the depth axis of the previous grid,
    // and raises NoThirdRangeMessage without one (ERangeError when the previous grid shows only the two
    // plotted variables).
    void PrepareGrid();
    // Nh, Nd, Nv of the prepared grid (axis a = 1, 2, 3). EIntOverflow when a count does not fit 32 bits.
    std::int32_t GridCount(int a) const;

    // The cells of the variables of one voxel; X[1..10] unless a subclass points them elsewhere.
    std::array<long double*, MaxDimension + 1> VoxelVars{};
    bool GridSet = false;
    std::array<std::unique_ptr<TAxis>, 4> GridAxis{}; // 1..3: horizontal, depth, vertical
    std::array<long double, 4> GridStep{};
    std::array<long double*, 4> GridValue{};

private:
    // The palette entry of a depth: 0 at the far side, 255 at the near one.
    int DepthIndex(long double depth) const;
    void PaintVoxel(Canvas* canvas1, Canvas* canvas2, TColor color);
    // Refuses a plane view before any grid exists, before anything else happens.
    void CheckPlaneViewGrid() const;
};

} // namespace tv
