// The built-in systems of the catalogue: one table row per system, in catalogue order.
#pragma once

#include <memory>
#include <span>

namespace tv {

class TSystem;

struct TBuiltInSystem {
    const char* Name;     // catalogue name: replaces the name the constructor gives, shown and saved
    const char* Category; // the choose dialog's category
    // Constructs the system; null for a row whose class is not part of the program yet.
    std::unique_ptr<TSystem> (*Create)();
};

// Every built-in system, in the order of the catalogue.
std::span<const TBuiltInSystem> BuiltInSystemTable();

// Constructs and registers every built-in system of the table, in its order, with an empty default
// slide. The first exception ends the registration and reaches the caller; the systems registered
// before it stay.
void RegisterBuiltInSystems();

} // namespace tv
