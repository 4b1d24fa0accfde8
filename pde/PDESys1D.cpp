/*
 * Evaluates the right-hand side of a one-dimensional parabolic system node by node and supplies
 * the finite differences taken at a node. GridDerivatives publishes the grid in EvaluatedGrids and
 * the node in CurrentNode[1]; Delta and DX read both, so these must be set before either is
 * called. With fixed ends, the values outside the interior come from two stores that
 * StoreBoundaryValues fills from CurrentGrids and PutBackBoundaryValues writes back.
 */
#include "pde/PDESys.h"
#include "platform/Errors.h"

#include <algorithm>

namespace tv {

TParabolic1DSystem::TParabolic1DSystem() {
    SetDefaults();
    DrawRegime = 1;
    WindowDim = 2;
    StepsBeforePaint = 1;
    CreateAxes();
    CurrentNode = {0, 1, 1};
    IndexValues = {0, 1, 0};
}

void TParabolic1DSystem::SetDimension(std::int32_t n) {
    AllocateVariables(n);
    EndValuesLeft.assign(static_cast<std::size_t>(n), 0.0L);
    EndValuesRight.assign(static_cast<std::size_t>(n), 0.0L);
    CurAxis[1] = IndexAxes[1].get();
    // Without a colour axis the second axis pointer is null.
    CurAxis[2] = ColorAxes.empty() ? nullptr : ColorAxes.front().get();
}

void TParabolic1DSystem::SetNodeCount(std::int32_t n) {
    // The end values belong to the variables, not to the nodes: they are kept.
    ResizeGrids(n);
}

std::int16_t TParabolic1DSystem::ClearExtraData() {
    TParabolicSystem::ClearExtraData();
    std::fill(EndValuesLeft.begin(), EndValuesLeft.end(), 0.0L);
    std::fill(EndValuesRight.begin(), EndValuesRight.end(), 0.0L);
    return 1;
}

// Nodes count from 1, and i may lie one step outside the grid. Periodic ends wrap: with 100 nodes,
// i = 0 reads node 100 and i = 101 reads node 1. Fixed ends repeat: i = 0 and i = 1 both give the
// stored left value.
long double TParabolic1DSystem::BoundaryValue(std::int32_t k, std::int32_t i) const {
    const std::int32_t n = NodeCount;
    const TGridList& u = *EvaluatedGrids;
    if (i >= 2 && i <= n - 1)
        return u.At(k, i);
    if (PeriodicalBoundCond) {
        if (i >= 1 && i <= n)
            return u.At(k, i);
        if (i == 0)
            return u.At(k, n);
        if (i == n + 1)
            return u.At(k, 1);
        return 0;
    }
    return i <= 1 ? EndValuesLeft[static_cast<std::size_t>(k - 1)]
                  : EndValuesRight[static_cast<std::size_t>(k - 1)];
}

// Three-point second difference: values 1, 4, 9 at spacing 1 give 9 + 1 - 8 = 2. The centre is
// read from the grid itself, so CurrentNode[1] must lie in 1..NodeCount.
long double TParabolic1DSystem::Delta(std::int32_t k) {
    const std::int32_t i = CurrentNode[1];
    const TGridList& u = *EvaluatedGrids;
    if (i >= 2 && i <= NodeCount - 1)
        return (u.At(k, i + 1) + u.At(k, i - 1) - 2 * u.At(k, i)) / NodeSpacingSquared;
    return (BoundaryValue(k, i + 1) + BoundaryValue(k, i - 1) - 2 * u.At(k, i)) / NodeSpacingSquared;
}

long double TParabolic1DSystem::DX(std::int32_t k) {
    const std::int32_t i = CurrentNode[1];
    const TGridList& u = *EvaluatedGrids;
    if (i >= 2 && i <= NodeCount - 1)
        return (u.At(k, i + 1) - u.At(k, i - 1)) / NodeSpacing / 2;
    return (BoundaryValue(k, i + 1) - BoundaryValue(k, i - 1)) / NodeSpacing / 2;
}

void TParabolic1DSystem::StoreBoundaryValues(std::int32_t k) {
    if (PeriodicalBoundCond) {
        // Periodic ends have nothing to hold, so the stores of all variables are zeroed, not just
        // those of k.
        std::fill(EndValuesLeft.begin(), EndValuesLeft.end(), 0.0L);
        std::fill(EndValuesRight.begin(), EndValuesRight.end(), 0.0L);
        return;
    }
    EndValuesLeft[static_cast<std::size_t>(k - 1)] = CurrentGrids.At(k, 1);
    EndValuesRight[static_cast<std::size_t>(k - 1)] = CurrentGrids.At(k, NodeCount);
}

// Overwrites both end nodes whatever the boundary condition, so the stores must be filled first.
void TParabolic1DSystem::PutBackBoundaryValues() {
    for (std::int32_t k = 1; k <= Dimension; ++k) {
        CurrentGrids.At(k, 1) = EndValuesLeft[static_cast<std::size_t>(k - 1)];
        CurrentGrids.At(k, NodeCount) = EndValuesRight[static_cast<std::size_t>(k - 1)];
    }
}

void TParabolic1DSystem::GridDerivatives(const TGridList& grid, TGridList& derivs, long double t) {
    EvaluatedGrids = &grid;
    const std::int32_t n = NodeCount, dim = Dimension;
    const bool fixed = !PeriodicalBoundCond;
    std::array<long double, MaxDimension> x{}, dx{};
    for (std::int32_t i = 1; i <= n; ++i) {
        if (fixed && (i == 1 || i == n)) {
            // Fixed ends do not move, inside a step either.
            for (std::int32_t k = 1; k <= dim; ++k)
                derivs.At(k, i) = 0;
            continue;
        }
        // Must come before NodeRightHandSide, whose differences take their node from here.
        CurrentNode[1] = i;
        for (std::int32_t k = 1; k <= dim; ++k)
            x[static_cast<std::size_t>(k - 1)] = grid.At(k, i);
        NodeRightHandSide(x.data(), t, dx.data());
        for (std::int32_t k = 1; k <= dim; ++k)
            derivs.At(k, i) = dx[static_cast<std::size_t>(k - 1)];
    }
}

TGridDerivatives TParabolic1DSystem::DerivativesCallback() {
    return TGridDerivatives::Of<&TParabolic1DSystem::GridDerivatives>(*this);
}

} // namespace tv
