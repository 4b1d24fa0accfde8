/*
 * Gives a user system its starting plot axes and answers questions about user system types.
 * SetUserDefaultAxes clears all axes, finds the family, and lets one helper per family name the
 * axes, bind them to the system's state and choose the plotted pair. The type name then refines
 * the result: cylinder and torus types get ranges of -Pi to Pi for their angles. Axes hold
 * pointers into the system, so they show its current state and must not outlive it.
 */
#include "core/UserSystems.h"

#include "core/DiffEqSystem.h"
#include "core/ForcedSystem.h"
#include "core/MapSystem.h"
#include "core/System.h"
#include "platform/Errors.h"

#include <numbers>
#include <string>

namespace tv {

namespace {

constexpr long double Pi = std::numbers::pi_v<long double>;

void SetAxis(TAxis& axis, const std::string& name, long double* value, long double* prev, long double min,
             long double max, std::int32_t role) {
    axis.Name = name;
    axis.Value = value;
    axis.PrevValue = prev;
    axis.Min = min;
    axis.Max = max;
    axis.Role = role;
}

// Clears the axes of every draw type, so none beyond the new dimension keeps an old name or
// pointer.
void ResetAxes(TSystem& system) {
    for (auto& row : system.Axes)
        for (auto& axis : row) {
            axis->Value = nullptr;
            axis->PrevValue = nullptr;
            axis->Min = 0;
            axis->Max = 0;
            axis->Name.clear();
            axis->Role = 0;
        }
}

// Must run before the axis loops, because they use Dimension to index the state arrays.
void RequireStateDimension(const TSystem& system) {
    if (system.Dimension < 1 || system.Dimension > TSystem::MaxDimension)
        throw ERangeError();
}

void MapDefaults(TSystem& system) {
    RequireStateDimension(system);
    // Only the first two variables get a plot role: with Dimension 3, x1 has role 1, x2 role 2 and
    // x3 role 0.
    for (std::int32_t i = 1; i <= system.Dimension; ++i)
        SetAxis(system.Axis(DrawTypes::Map, i), "x" + std::to_string(i), &system.X[std::size_t(i)],
                &system.XPrev[std::size_t(i)], -1, 1, i <= 2 ? i : 0);
    // CurAxis[2] points at axis 2 even for one variable, so that axis needs variables again after
    // ResetAxes nulled them.
    if (system.Dimension == 1)
        SetAxis(system.Axis(DrawTypes::Map, 2), "", &system.X[2], &system.XPrev[2], -1, 1, 2);
    system.CurAxis[1] = &system.Axis(DrawTypes::Map, 1);
    system.CurAxis[2] = &system.Axis(DrawTypes::Map, 2);
    // Has to follow the loop, which gave x1 the range -1 to 1; x2 keeps that range.
    if (UserSystemTypeRow(system.TypeName) == UserTypeRows::MapOnCylinder) {
        system.Axis(DrawTypes::Map, 1).Min = -Pi;
        system.Axis(DrawTypes::Map, 1).Max = Pi;
    }
}

void ForcedDefaults(TDiffEq3_2System& system) {
    using DrawTypes::Map;
    using DrawTypes::Traject;
    SetAxis(system.Axis(Traject, 1), "t", &system.T, &system.TPrev, 0, 20, 3);
    SetAxis(system.Axis(Traject, 2), "x1", &system.X[1], &system.XPrev[1], -1, 1, 1);
    SetAxis(system.Axis(Traject, 3), "x2", &system.X[2], &system.XPrev[2], -1, 1, 2);
    SetAxis(system.Axis(Map, 1), "x1", &system.X[1], &system.XPrev[1], -1, 1, 1);
    SetAxis(system.Axis(Map, 2), "x2", &system.X[2], &system.XPrev[2], -1, 1, 2);
    // Both axis sets are filled whatever the draw type; DrawType only decides which pair is
    // plotted first.
    if (system.DrawType == Map) {
        system.CurAxis[1] = &system.Axis(Map, 1);
        system.CurAxis[2] = &system.Axis(Map, 2);
    } else {
        system.WindowDim = 2;
        system.CurAxis[1] = &system.Axis(Traject, 2);
        system.CurAxis[2] = &system.Axis(Traject, 3);
    }
    const int row = UserSystemTypeRow(system.TypeName);
    auto periodic = [](TAxis& axis) {
        axis.Min = -Pi;
        axis.Max = Pi;
    };
    // A torus passes both tests and gets x1 and x2 periodic, a cylinder only x1. Trajectory and
    // map axes change together so both views show the same range.
    if (row == UserTypeRows::ForcedOnCylinder || row == UserTypeRows::ForcedOnTorus) {
        periodic(system.Axis(Traject, 2));
        periodic(system.Axis(Map, 1));
    }
    if (row == UserTypeRows::ForcedOnTorus) {
        periodic(system.Axis(Traject, 3));
        periodic(system.Axis(Map, 2));
    }
}

void OdeDefaults(TDiffEqSystem& system) {
    using DrawTypes::Traject;
    RequireStateDimension(system);
    SetAxis(system.Axis(Traject, 1), "t", &system.T, &system.TPrev, 0, 20, 3);
    // Axis 1 is time, so variable i sits on axis i + 1: Dimension 3 fills axes 2 to 4.
    for (std::int32_t i = 1; i <= system.Dimension; ++i)
        SetAxis(system.Axis(Traject, i + 1), "x" + std::to_string(i), &system.X[std::size_t(i)],
                &system.XPrev[std::size_t(i)], -1, 1, i <= 2 ? i : 0);
    system.WindowDim = 2;
    if (system.Dimension >= 2) {
        system.CurAxis[1] = &system.Axis(Traject, 2);
        system.CurAxis[2] = &system.Axis(Traject, 3);
    } else {
        // One variable: its solution against time.
        system.CurAxis[1] = &system.Axis(Traject, 1);
        // Time was given role 3 and x1 role 1 above; here they become 1 and 2 to match their
        // places in CurAxis.
        system.CurAxis[1]->Role = 1;
        system.CurAxis[2] = &system.Axis(Traject, 2);
        system.CurAxis[2]->Role = 2;
    }
}

} // namespace

int UserSystemTypeRow(std::string_view typeName) {
    for (std::size_t k = 0; k < UserSystemTypeNames.size(); ++k)
        if (UserSystemTypeNames[k] == typeName)
            return static_cast<int>(k) + 1;
    return UserTypeRows::None;
}

TUserFamily UserSystemFamily(const TSystem& system) {
    if (const TUserFamily family = system.Family(); family != TUserFamily::Other)
        return family;
    // The parabolic systems are told by their type name until their classes answer for themselves.
    const int row = UserSystemTypeRow(system.TypeName);
    if (row == UserTypeRows::Diffusion1D || row == UserTypeRows::Diffusion2D)
        return TUserFamily::Diffusion;
    // Other type names are not consulted: a system named "Map" whose Family() is Other stays Other
    // and gets no default axes.
    return TUserFamily::Other;
}

bool UserTypeHasFixedDimension(int row) {
    return row == UserTypeRows::MapOnCylinder || row == UserTypeRows::Forced ||
           row == UserTypeRows::ForcedOnCylinder || row == UserTypeRows::ForcedOnTorus;
}

bool UserDimensionAccepted(TUserFamily family, std::int32_t d) {
    if (d >= 2 && d <= TSystem::MaxDimension)
        return true;
    // Stricter than MapDefaults, which can also set up a map of dimension 1.
    return d == 1 && family != TUserFamily::Map && family != TUserFamily::Other;
}

void SetUserDefaultAxes(TSystem& system) {
    // Happens before the dimension check, so a system rejected with ERangeError is left with
    // cleared axes.
    ResetAxes(system);
    switch (UserSystemFamily(system)) {
    case TUserFamily::Map:
        MapDefaults(system);
        break;
    case TUserFamily::ForcedODE:
        // The cast is unchecked and relies on Family() giving ForcedODE only for objects of this
        // class; the ODE case below depends on the same rule.
        ForcedDefaults(static_cast<TDiffEq3_2System&>(system));
        break;
    case TUserFamily::ODE:
        OdeDefaults(static_cast<TDiffEqSystem&>(system));
        break;
    case TUserFamily::Diffusion:
    case TUserFamily::Other:
        // Diffusion systems plot with their own index, time and colour axes.
        break;
    }
}

} // namespace tv
