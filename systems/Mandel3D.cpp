/*
 * Scans parameter space instead of start points: the voxel variables are redirected to the
 * parameters, and each membership test runs the shared quadratic orbit from the origin with the
 * parameters as its constant.
 */
#include "systems/Mandel3D.h"

#include "systems/BuiltInData.h"
#include "systems/Julia3D.h"

namespace tv {

namespace {

const TBuiltInData Mandelbrot3DRow{
    .Name = "Mandelbrot 3D",
    .Dimension = 3,
    .Text = {" Xn+1 = Xn^2 - Yn^2 - Vn^2 + P1", " Yn+1 = 2*Xn*Yn + P2", " Vn+1 = 2*Xn*Vn + P3"},
    .Params = {0, 0, 0},
    .DrawType = DrawTypes::Fractal,
    .WindowDim = 3,
    .Axes = {{DrawTypes::Fractal, {{"P1", 1, -1.5L, 0.5L}, {"P2", 2, 0, 1.6L}, {"P3", 3, -1.1L, 1.1L}}},
             {DrawTypes::Map, {{"X", 1, -2, 2}, {"Y", 2, -2, 2}, {"V", 3, -2, 2}}}},
    .Plotted = {1, 2, 3},
    .X = {0, 0, 0},
    .Counting = TFractalCounting{.Iterations = 50, .EscapeRadius = 2},
};

} // namespace

TMandelbrot3DSystem::TMandelbrot3DSystem() {
    // Both arrays are used from index 1, so VoxelVars[1] points to P1.
    for (int i = 1; i <= MaxDimension; ++i)
        VoxelVars[static_cast<std::size_t>(i)] = &Params[static_cast<std::size_t>(i)];
    SetBuiltInData(*this, Mandelbrot3DRow);
    // The picture's axes show the parameters, not the state.
    for (int j = 1; j <= 3; ++j) {
        TAxis& axis = Axis(DrawTypes::Fractal, j);
        // The same cell that VoxelVars[j] points to, which keeps the axes in step with the scanned
        // voxel.
        axis.Value = &Params[static_cast<std::size_t>(j)];
        axis.PrevValue = nullptr;
    }
}

void TMandelbrot3DSystem::ApplyMap(std::span<const long double, MaxDimension> x,
                                   std::span<long double, MaxDimension> y) {
    QuadraticMap3D(x, y, Params);
}

std::uint8_t TMandelbrot3DSystem::PointInSet() {
    // QuadraticOrbitStays leaves the orbit's last point in X, so without this reset the next voxel
    // would start there. With radius 2, P = (-1, 0, 0) alternates between -1 and 0 and stays,
    // while (0.5, 0, 0) passes 2 at the fifth step.
    X[1] = X[2] = X[3] = 0;
    return QuadraticOrbitStays(X, Params, Iterations, EscapeRadius);
}

} // namespace tv
