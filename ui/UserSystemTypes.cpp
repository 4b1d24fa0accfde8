#include "ui/UserSystemTypes.h"

#include "core/DiffEqSystem.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "core/UserSystems.h"
#include "pde/PDESys.h"
#include "platform/Errors.h"
#include "systems/Cyl2Pi.h"
#include "systems/FrBound.h"

#include <array>

namespace tv {

namespace {

template <class T> std::unique_ptr<TSystem> MakeUser() {
    return CreateUserSystem<T>();
}

// One factory per row of UserSystemTypeNames; null while the row's class is not part of the program.
// Each class's user constructor names its own type. Maps and forced equations are the classes with
// basins of attraction (on the torus without).
// clang-format off
const std::array<std::unique_ptr<TSystem> (*)(), 8> Factories{{
    &MakeUser<TFrBoundMapSystem>,
    &MakeUser<TMapOnCylinder2PiSystem>,
    &MakeUser<TDiffEqSystem>,
    &MakeUser<TDiffEq3_2FrBoundSystem>,
    &MakeUser<TDiffEq3_2OnCyl2PiSystem>,
    &MakeUser<TDiffEq3_2OnTorus2PiSystem>,
    &MakeUser<TParabolic1DSystem>,
    &MakeUser<TParabolic2DSystem>,
}};
// clang-format on

} // namespace

bool UserSystemTypeAvailable(std::string_view typeName) {
    const int row = UserSystemTypeRow(typeName);
    return row != UserTypeRows::None && Factories[std::size_t(row - 1)] != nullptr;
}

std::vector<std::string> AvailableUserSystemTypes() {
    std::vector<std::string> names;
    for (std::string_view name : UserSystemTypeNames)
        if (UserSystemTypeAvailable(name))
            names.emplace_back(name);
    return names;
}

std::unique_ptr<TSystem> NewUserSystemOfType(std::string_view typeName, bool& fixedDimension,
                                             std::int32_t& dimensionValue) {
    if (!UserSystemTypeAvailable(typeName))
        throw Exception(SUnknownSystemType + " " + std::string(typeName));
    const int row = UserSystemTypeRow(typeName);
    std::unique_ptr<TSystem> system = Factories[std::size_t(row - 1)]();
    fixedDimension = UserTypeHasFixedDimension(row);
    dimensionValue = fixedDimension ? 2 : -1;
    if (fixedDimension)
        system->SetDimension(2);
    return system;
}

} // namespace tv
