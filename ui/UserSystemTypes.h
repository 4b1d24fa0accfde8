// The factory of user-defined systems: the class behind each type name (UserSystemTypeNames,
// core/UserSystems.h). A type whose class is not part of a build is known by name but cannot be built:
// the editor does not offer it, and the user-systems file keeps its entries untouched.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSystem;

// Creates a new user system of the type named exactly `typeName` with its class's user constructor;
// fixedDimension and dimensionValue tell whether its dimension is fixed (to 2) or free (-1). Any other
// name, or a type that cannot be built here, raises an Exception whose text is "Error: System of unknown
// type" (in the interface's language), a blank and the name; nothing is created then.
std::unique_ptr<TSystem> NewUserSystemOfType(std::string_view typeName, bool& fixedDimension,
                                             std::int32_t& dimensionValue);

// Whether a system of this type can be built by this program.
bool UserSystemTypeAvailable(std::string_view typeName);

// The type names the editor offers: the available ones, in table order.
std::vector<std::string> AvailableUserSystemTypes();

} // namespace tv
