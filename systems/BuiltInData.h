// What the constructor of a built-in system sets, written as one table row, so that a built-in system is
// a row plus its equations:
//
//     const TBuiltInData Row{
//         .Dimension = 3,
//         .Text = {" x1' = - p1*(x1 - x2)", ...},
//         .Params = {10, 28, 2.6L},
//         .DrawType = DrawTypes::Traject,
//         .WindowDim = 3,
//         .Axes = {{DrawTypes::Traject, {{"t", 0, 0, 20}, {"x1", 1, -30, 30}, ...}}},
//         .Plotted = {2, 3, 4},
//         .X = {10, 0, 0},
//         .Counting = TOdeCounting{.TimeStep = 0.01L, .IntegrFault = 0.001L, .TimeInterval = 5},
//     };
//
//     TLorenzSystem::TLorenzSystem() { SetBuiltInData(*this, Row); }
//
// SetBuiltInData fills the fields in the order every built-in constructor follows (dimension, text,
// parameters and frequency, draw type, axes, plotted axes, state, counting values, basin settings) and
// calls SetDefaults last. The row's counting kind must be the one of the class's branch, and basin
// settings need a class with basins: a row that does not fit its class raises std::logic_error, which a
// construction test finds at once.
#pragma once

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "core/DiffEqSystem.h"
#include "core/ForcedSystem.h"
#include "core/MapSystem.h"
#include "core/PoincareSystem.h"
#include "systems/BuiltInAxes.h"

namespace tv {

class TFractalSystem;

// The axes of one draw type, in positions 1, 2, ... With the draw type Traject axis 1 is the time "t";
// the others show X[1], X[2], ... in order, or X[Shows] where an axis names its coordinate.
struct TAxesRow {
    std::uint8_t DrawType = DrawTypes::Map;
    std::vector<TAxisSpec> Axes{};
};

// Counting values by branch; the fields not named keep the branch's defaults.
struct TMapCounting {
    std::int32_t Iterations = 100;
};
struct TOdeCounting {
    long double TimeStep = 0.01L;
    long double IntegrFault = 0.001L;
    long double TimeInterval = 5;
};
struct TForcedCounting {
    long double TimeStep = 0.01L;
    long double IntegrFault = 0.001L;
    long double TimeInterval = 5;
    std::int32_t Iterations = 50;
    std::int32_t Division = 200;
};
struct TSectionCounting {
    long double TimeStep = 0.01L;
    long double IntegrFault = 0.001L;
    long double TimeInterval = 5;
    std::int32_t Iterations = 50;
    std::int32_t Division = 200;
    long double Energy = 0;
    long double EnergyTolerance = 1e-6L;
};
struct TFractalCounting {
    std::int32_t Iterations = 100;
    long double EscapeRadius = 0;
};

// The basin graph's settings of a class with basins; its other settings keep their defaults.
struct TBasinSettings {
    std::int32_t StepsForBoundaryCalc = 50;
    long double EscapeRadius = 10;
};

struct TBuiltInData {
    // The constructor's own name; the catalogue gives every built-in system its catalogue name anyway.
    std::string Name{};
    std::int32_t Dimension = 2;
    std::vector<std::string> Text{}; // replaces every line the parent set
    std::vector<long double> Params{};
    // A forced system's frequency ω is the parameter P<k>; 0 when the class sets it itself.
    std::int32_t FrequencyParam = 0;
    // The offered draw types, when not the branch's.
    std::vector<std::uint8_t> Offered{};
    std::uint8_t DrawType = DrawTypes::Map;
    std::int32_t WindowDim = 2;
    std::vector<TAxesRow> Axes{};
    std::vector<int> Plotted{}; // positions in the row of DrawType
    std::vector<long double> X{};
    std::variant<TMapCounting, TOdeCounting, TForcedCounting, TSectionCounting, TFractalCounting> Counting{};
    std::optional<TBasinSettings> Basin{};
};

struct TRange {
    long double Min = 0;
    long double Max = 0;
};

// The angle range of the built-in systems on the cylinder and the torus: the decimal ±3.14159, a little
// inside the seam at ±π.
inline constexpr TRange AngleRange{-3.14159L, 3.14159L};

// The axes of a planar forced equation x' = y, y' = f(x, y, t): Traject "t" (role 3, 0..20), "x" (role 1)
// and "y" (role 2); Map "x" (role 1) and "y" (role 2).
std::vector<TAxesRow> PlanarForcedAxes(TRange trajectX, TRange trajectY, TRange mapX, TRange mapY);

// The parts of a row that any system has: name, dimension, text, parameters, offered and current draw
// type, window, axes (the time axis on the given cells), plotted axes and state.
void SetBuiltInShape(TSystem& s, const TBuiltInData& row, long double* time, long double* timePrev);

// The counting values of the row, by the most derived branch of the class.
void SetBuiltInCounting(TMapSystem& s, const TBuiltInData& row);
void SetBuiltInCounting(TFractalSystem& s, const TBuiltInData& row);
void SetBuiltInCounting(TDiffEqSystem& s, const TBuiltInData& row);
void SetBuiltInCounting(TDiffEq3_2System& s, const TBuiltInData& row);
void SetBuiltInCounting(TDiffEqSpecMapSystem& s, const TBuiltInData& row);

// The basin settings of the row onto the class's basin graph; a row with basin settings for a class
// without basins raises.
template <class S> void SetBuiltInBasin(S& s, const TBuiltInData& row) {
    if constexpr (requires { s.Graph->StepsForBoundaryCalc; }) {
        if (row.Basin) {
            s.Graph->StepsForBoundaryCalc = row.Basin->StepsForBoundaryCalc;
            s.Graph->EscapeRadius = row.Basin->EscapeRadius;
        }
    } else if (row.Basin) {
        throw std::logic_error("basin settings for a system without basins");
    }
}

template <class S> void SetBuiltInData(S& s, const TBuiltInData& row) {
    if constexpr (std::derived_from<S, TDiffEqSystem>) {
        SetBuiltInShape(s, row, &s.T, &s.TPrev);
        s.T = 0;
    } else {
        SetBuiltInShape(s, row, nullptr, nullptr);
    }
    SetBuiltInCounting(s, row);
    SetBuiltInBasin(s, row);
    s.SetDefaults();
}

} // namespace tv
