// The kinds of user-defined systems: the eight type names a user system is saved under, the family each
// belongs to, and the default axes a freshly built or freshly read user system gets. The classes that
// stand behind the type names are chosen in ui/UserSystemTypes.h (some live above the core).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "core/Globals.h"

namespace tv {

class TSystem;

// The type names in the order the editor offers them; row k of the table is entry k - 1.
inline constexpr std::array<std::string_view, 8> UserSystemTypeNames = {
    "Map",
    "Map on cylinder(2Pi)",
    "Diff. eq.",
    "Diff. eq. with 3/2 deg. of freedom",
    "Diff. eq. with 3/2 deg. on cyl.(2Pi)",
    "Diff. eq. with 3/2 deg. on torus (2Pi)",
    "Diffusion 1D",
    "Diffusion 2D",
};

namespace UserTypeRows {
enum : int {
    None = 0,
    Map = 1,
    MapOnCylinder = 2,
    DiffEq = 3,
    Forced = 4,
    ForcedOnCylinder = 5,
    ForcedOnTorus = 6,
    Diffusion1D = 7,
    Diffusion2D = 8,
};
} // namespace UserTypeRows

// The row (1..8) whose type name equals `typeName` exactly (letter case counts), UserTypeRows::None else.
int UserSystemTypeRow(std::string_view typeName);

// The family of a system as it tells it (TSystem::Family); a system of a diffusion type by its type name.
TUserFamily UserSystemFamily(const TSystem& system);

// Rows 4 to 6 and 2 have their dimension fixed to 2; the others take any accepted dimension.
bool UserTypeHasFixedDimension(int row);

// Whether the editor accepts dimension d for a system of `family`: 2 to 10 always, 1 also for the
// differential equations and the diffusion systems.
bool UserDimensionAccepted(TUserFamily family, std::int32_t d);

// Replaces every axis setting of a user system (names, variables shown, ranges, which are plotted) by the
// defaults of its family; state, parameters and counting settings stay. The map and ODE families need a
// Dimension of 1 to 10 (ERangeError otherwise). A one-dimensional map shows its orbit on a line: x1
// across, and as height the free second state variable (unnamed, so no dialog offers it).
void SetUserDefaultAxes(TSystem& system);

} // namespace tv
