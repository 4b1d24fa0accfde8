// State shared by the main window and the systems: the current system, the stop flags that Esc sets,
// the names of the draw types and the kinds of equations.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tv {

class TSystem;

// The system the main window shows and drives; it only refers to a system owned by the catalogue.
extern TSystem* CurrentSystem;

// Set by Esc while a drawing runs; a drawing loop that finds it set clears it and raises EStopDrawing.
extern bool StopDrawingFlag;
// Set by Esc while a slide is being saved; the writer of the slide data clears it and stops.
extern bool StopSavingFlag;

// The plot kinds, the values of TSystem::DrawType and the rows of its axis table.
namespace DrawTypes {
enum : std::uint8_t { Traject = 0, Map = 1, Fractal = 2, PDE = 3 };
inline constexpr int Count = 4;
} // namespace DrawTypes

// The kinds of equations, as the user-system editor and file tell them apart: a map, a periodically forced
// equation, another differential equation, a diffusion system, anything else.
enum class TUserFamily { Map, ForcedODE, ODE, Diffusion, Other };

// Window caption, graph-options dialog and the slide key DrawType.
inline constexpr std::array<std::string_view, DrawTypes::Count> DrawTypeNames = {"Traject", "Map", "Fractal",
                                                                                 "PDE"};
// The regimes of the parabolic systems (slide key DrawRegime).
inline constexpr std::array<std::string_view, 3> DrawRegimeNames = {"Color Plane", "Spatial Plot",
                                                                    "Time Plot"};

// Size in 16-bit words of a compiled formula, the count word included.
inline constexpr int MaxFormulaCode = 1000;
// Size in bytes of the formula text buffer of a user-defined system, its terminating zero included.
inline constexpr int FormulaTextCapacity = 1000;

} // namespace tv
