/*
 * Supplies first and second finite differences on a square grid of NodeCount by NodeCount nodes
 * and has the right-hand side evaluated over it. The difference methods take the grid from
 * EvaluatedGrids and the node from CurrentNode, so both must be set before a call. Interior nodes
 * read the grid directly; edge nodes go through BoundaryValue, which wraps around or returns
 * stored edge values. Those values sit in four strips, one per side, copied from CurrentGrids by
 * StoreBoundaryValues and returned by PutBackBoundaryValues.
 */
#include "core/GraphSettings.h"
#include "pde/PDESys.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tv {

TParabolic2DSystem::TParabolic2DSystem() {
    SetDefaults();
    DrawRegime = 0;
    CurrentVariable = 1;
    WindowDim = 2;
    CreateAxes();
    CurrentNode = {0, 1, 1};
    IndexValues = {0, 1, 1};
    CurAxis[1] = IndexAxes[1].get();
    CurAxis[2] = IndexAxes[2].get();
}

void TParabolic2DSystem::SetDimension(std::int32_t n) {
    AllocateVariables(n);
    // Each strip holds NodeCount values per variable, so a change of either count needs a new
    // shape.
    for (TGridList* edge : {&EdgeValuesI1, &EdgeValuesIN, &EdgeValuesJ1, &EdgeValuesJN})
        edge->SetShape(n, NodeCount, 1);
}

void TParabolic2DSystem::SetNodeCount(std::int32_t n) {
    if (n < 2)
        throw ERangeError();
    // The edge stores are made first, so that a refused grid leaves everything as it was.
    std::array<TGridList, 4> edges;
    for (TGridList& e : edges)
        e.SetShape(Dimension, n, 1);
    // Comes before the swaps because it may still refuse the size. The old edge values are not
    // carried over: they go with the local array when it leaves scope.
    ResizeGrids(n);
    EdgeValuesI1.Swap(edges[0]);
    EdgeValuesIN.Swap(edges[1]);
    EdgeValuesJ1.Swap(edges[2]);
    EdgeValuesJN.Swap(edges[3]);
}

std::int16_t TParabolic2DSystem::ClearExtraData() {
    TParabolicSystem::ClearExtraData();
    for (TGridList* edge : {&EdgeValuesI1, &EdgeValuesIN, &EdgeValuesJ1, &EdgeValuesJN})
        edge->Clear();
    return 1;
}

// ---- Boundary values and differences ----

long double TParabolic2DSystem::BoundaryValue(std::int32_t k, std::int32_t i, std::int32_t j) const {
    const std::int32_t n = NodeCount;
    const TGridList& u = *EvaluatedGrids;
    if (i >= 2 && i <= n - 1 && j >= 2 && j <= n - 1)
        return u.At(k, i, j);
    const bool iIn = i >= 1 && i <= n, jIn = j >= 1 && j <= n;
    // Periodic edges wrap by n along each index that is outside. With n = 50, (0, 7) reads (50,
    // 7), (51, 7) reads (1, 7) and the diagonal (51, 0) reads (1, 50).
    if (PeriodicalBoundCond) {
        if (iIn && jIn)
            return u.At(k, i, j);
        if (i == 0 && jIn)
            return u.At(k, n, j);
        if (i == n + 1 && jIn)
            return u.At(k, 1, j);
        if (j == 0 && iIn)
            return u.At(k, i, n);
        if (j == n + 1 && iIn)
            return u.At(k, i, 1);
        if (i < 1 && j < 1)
            return u.At(k, n + i, n + j);
        if (i < 1 && j > n)
            return u.At(k, n + i, j - n);
        if (i > n && j < 1)
            return u.At(k, i - n, n + j);
        if (i > n && j > n)
            return u.At(k, i - n, j - n);
        return 0;
    }
    // Fixed edges: the i sides are tested before the j sides, so a corner such as (1, 1) comes
    // from EdgeValuesI1. One step outside repeats the edge: (0, 7) and (1, 7) give the same value.
    if (i <= 1 && jIn)
        return EdgeValuesI1.At(k, j);
    if (i >= n && jIn)
        return EdgeValuesIN.At(k, j);
    if (j <= 1 && i >= 2 && i <= n - 1)
        return EdgeValuesJ1.At(k, i);
    if (j >= n && i >= 2 && i <= n - 1)
        return EdgeValuesJN.At(k, i);
    // Beyond a corner: the stencils never ask for these, the lists below only keep the indexes valid.
    if (i <= 1 && j <= 1)
        return j > i ? EdgeValuesI1.At(k, std::clamp(j, 1, n)) : EdgeValuesJ1.At(k, std::clamp(i, 1, n));
    // The diagonal through the corner picks the strip. With n = 50, (0, 51) takes EdgeValuesJN at
    // 1, while (-2, 51) takes EdgeValuesI1 at 50.
    if (i <= 1 && j >= n)
        return j <= n - i ? EdgeValuesI1.At(k, std::clamp(j, 1, n)) : EdgeValuesJN.At(k, std::clamp(i, 1, n));
    if (i >= n && j <= 1)
        return j <= n - i ? EdgeValuesJ1.At(k, std::clamp(i, 1, n)) : EdgeValuesIN.At(k, std::clamp(j, 1, n));
    if (i >= n && j >= n)
        return j <= i ? EdgeValuesIN.At(k, std::clamp(j, 1, n)) : EdgeValuesJN.At(k, std::clamp(i, 1, n));
    return 0;
}

namespace {

// True when all four direct neighbours are on the grid, so a difference can index it without
// BoundaryValue.
bool Interior(std::int32_t i, std::int32_t j, std::int32_t n) {
    return i >= 2 && i <= n - 1 && j >= 2 && j <= n - 1;
}

} // namespace

// Five-point Laplacian: neighbours 1, 2, 3, 4 around a centre of 2 at spacing 1 give 10 - 8 = 2.
// Only the neighbours may lie outside; the centre must be a grid node.
long double TParabolic2DSystem::EdgeDelta(std::int32_t k) const {
    const std::int32_t i = CurrentNode[1], j = CurrentNode[2];
    return (BoundaryValue(k, i - 1, j) + BoundaryValue(k, i + 1, j) + BoundaryValue(k, i, j + 1) +
            BoundaryValue(k, i, j - 1) - 4 * EvaluatedGrids->At(k, i, j)) /
           NodeSpacingSquared;
}

// The first index runs along x. The neighbours are two spacings apart, hence the extra division by
// 2.
long double TParabolic2DSystem::DX(std::int32_t k) {
    const std::int32_t i = CurrentNode[1], j = CurrentNode[2];
    const TGridList& u = *EvaluatedGrids;
    if (Interior(i, j, NodeCount))
        return (u.At(k, i + 1, j) - u.At(k, i - 1, j)) / NodeSpacing / 2;
    return (BoundaryValue(k, i + 1, j) - BoundaryValue(k, i - 1, j)) / NodeSpacing / 2;
}

// The second index runs along y. A node with i = 1 takes the BoundaryValue path even when both y
// neighbours are on the grid, so with fixed edges they come from EdgeValuesI1.
long double TParabolic2DSystem::DY(std::int32_t k) {
    const std::int32_t i = CurrentNode[1], j = CurrentNode[2];
    const TGridList& u = *EvaluatedGrids;
    if (Interior(i, j, NodeCount))
        return (u.At(k, i, j + 1) - u.At(k, i, j - 1)) / NodeSpacing / 2;
    return (BoundaryValue(k, i, j + 1) - BoundaryValue(k, i, j - 1)) / NodeSpacing / 2;
}

long double TParabolic2DSystem::D2X(std::int32_t k) {
    const std::int32_t i = CurrentNode[1], j = CurrentNode[2];
    const TGridList& u = *EvaluatedGrids;
    if (Interior(i, j, NodeCount))
        return (u.At(k, i + 1, j) + u.At(k, i - 1, j) - 2 * u.At(k, i, j)) / NodeSpacingSquared;
    return (BoundaryValue(k, i + 1, j) + BoundaryValue(k, i - 1, j) - 2 * u.At(k, i, j)) / NodeSpacingSquared;
}

// Added to D2X, this gives the same five-point sum as EdgeDelta.
long double TParabolic2DSystem::D2Y(std::int32_t k) {
    const std::int32_t i = CurrentNode[1], j = CurrentNode[2];
    const TGridList& u = *EvaluatedGrids;
    if (Interior(i, j, NodeCount))
        return (u.At(k, i, j + 1) + u.At(k, i, j - 1) - 2 * u.At(k, i, j)) / NodeSpacingSquared;
    return (BoundaryValue(k, i, j + 1) + BoundaryValue(k, i, j - 1) - 2 * u.At(k, i, j)) / NodeSpacingSquared;
}

void TParabolic2DSystem::StoreBoundaryValues(std::int32_t k) {
    if (PeriodicalBoundCond) {
        for (TGridList* edge : {&EdgeValuesI1, &EdgeValuesIN, &EdgeValuesJ1, &EdgeValuesJN})
            std::fill_n(edge->Field(k), NodeCount, 0.0L);
        return;
    }
    const std::int32_t n = NodeCount;
    // Each corner is kept in two strips: (1, 1) goes to EdgeValuesI1 and EdgeValuesJ1, both at 1,
    // and the copies agree.
    for (std::int32_t m = 1; m <= n; ++m) {
        EdgeValuesI1.At(k, m) = CurrentGrids.At(k, 1, m);
        EdgeValuesIN.At(k, m) = CurrentGrids.At(k, n, m);
        EdgeValuesJ1.At(k, m) = CurrentGrids.At(k, m, 1);
        EdgeValuesJN.At(k, m) = CurrentGrids.At(k, m, n);
    }
}

// Corners are written twice, once from each strip that holds them. The result does not depend on
// the order as long as both copies are equal, so code that changes one strip must change the
// other.
void TParabolic2DSystem::PutBackBoundaryValues() {
    const std::int32_t n = NodeCount;
    for (std::int32_t k = 1; k <= Dimension; ++k)
        for (std::int32_t m = 1; m <= n; ++m) {
            CurrentGrids.At(k, 1, m) = EdgeValuesI1.At(k, m);
            CurrentGrids.At(k, n, m) = EdgeValuesIN.At(k, m);
            CurrentGrids.At(k, m, 1) = EdgeValuesJ1.At(k, m);
            CurrentGrids.At(k, m, n) = EdgeValuesJN.At(k, m);
        }
}

void TParabolic2DSystem::GridDerivatives(const TGridList& grid, TGridList& derivs, long double t) {
    // SweepNodes walks the grid; the lambda supplies only the work for one node.
    SweepNodes(grid, derivs, t, [this](const long double* x, long double tt, long double* dx) {
        NodeRightHandSide(x, tt, dx);
    });
}

TGridDerivatives TParabolic2DSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic2DSystem::GridDerivatives>(*this);
}

} // namespace tv
