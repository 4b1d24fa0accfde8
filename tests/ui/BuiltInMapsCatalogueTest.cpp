// The catalogue rows of the built-in two-dimensional maps, the cylinder twist map, "Hamilton Torus" and
// the periodically forced equations: each row builds the class of its system, in the catalogue's order
// within its category.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/IntegrateMethod.h"
#include "core/System.h"
#include "systems/Cathala.h"
#include "systems/Chirikov.h"
#include "systems/Duffing.h"
#include "systems/Duffing1.h"
#include "systems/Duffing2.h"
#include "systems/Duffing3.h"
#include "systems/Duffing4.h"
#include "systems/Goodwin.h"
#include "systems/HamTorus.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"
#include "systems/Kepler.h"
#include "systems/Mira1.h"
#include "systems/Mira2.h"
#include "systems/Mira3.h"
#include "systems/MiraGum.h"
#include "systems/ModelHH.h"
#include "systems/Nonmonot.h"
#include "systems/Pend1.h"
#include "systems/Pend2.h"
#include "systems/Pend3.h"
#include "systems/Pendulum.h"
#include "systems/Quadr.h"
#include "systems/Rayleigh.h"
#include "systems/Zaslav.h"
#include "ui/BuiltInSystems.h"

namespace tv {
namespace {

// The pointer form of dynamic_cast yields null instead of throwing, so a mismatch is just false.
// Classes derived from T pass as well: a base class accepted here does not prove that the object
// is exactly that class.
template <class T> bool Is(const TSystem& s) {
    return dynamic_cast<const T*>(&s) != nullptr;
}

TEST(BuiltInSystems, MapTorusAndForcedRowsBuildTheirClassesInCatalogueOrder) {
    // Runs once before the first Create call below, so that the systems of the ODE rows are
    // constructed with the integration methods already set up.
    CreateIntegrateMethods();
    struct Row {
        int Index; // position in the table
        const char* Name;
        const char* Category;
        // Each row holds its own instantiation of Is, which lets one loop test for a different
        // class per row.
        std::function<bool(const TSystem&)> IsClass;
    };
    // Indexes count through the whole table, not within a category, and leave gaps where a row is
    // not tested here, such as 4 to 6 and 13 to 24. A row inserted into the table shifts every
    // later index: a new row at 5 would move Mira1 from 7 to 8.
    const Row rows[] = {
        {0, "Cathala", "Map", Is<TCathalaSystem>},
        {1, "Chirikov", "Map", Is<TChirikovSystem>},
        {2, "Henon1", "Map", Is<THenonSystem>},
        {3, "Henon2", "Map", Is<THenon2System>},
        {7, "Mira1", "Map", Is<TMira1System>},
        {8, "Mira2", "Map", Is<TMira2System>},
        {9, "Mira3", "Map", Is<TMira3System>},
        {10, "Mira & Gumowski", "Map", Is<TMiraGumowskiSystem>},
        {11, "Nonmonoton", "Map", Is<TNonmonotTwistMapSystem>},
        {12, "Zaslavsky", "Map", Is<TZaslavskySystem>},
        {25, "Duffing", "ODE", Is<TDuffingSystem>},
        {26, "DuffingParam", "ODE", Is<TDuffing4System>},
        {27, "DuffingPolyHarm", "ODE", Is<TDuffing3System>},
        {28, "DuffingType", "ODE", Is<TDuffing2System>},
        {29, "DuffingVanDerPole", "ODE", Is<TDuffing1System>},
        {30, "Goodwin", "ODE", Is<TGoodwinSystem>},
        {31, "Hamilton Torus", "ODE", Is<THamiltonTorusSystem>},
        {33, "Kepler", "ODE", Is<TKeplerSystem>},
        {37, "Model for Henon-Heiles", "ODE", Is<TModelHHSystem>},
        {38, "Pendulum", "ODE", Is<TPendulumSystem>},
        {39, "Pendulum Varnak", "ODE", Is<TPendulum2System>},
        {40, "PendulumParam", "ODE", Is<TPendulum1System>},
        {41, "PendulumPoly", "ODE", Is<TPendulum3System>},
        {42, "Quadratical", "ODE", Is<TQuadrSystem>},
        {43, "Rayleigh", "ODE", Is<TRayleighSystem>},
    };
    const auto table = BuiltInSystemTable();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Has to stop the test rather than just record a failure, because the next line indexes
        // the table with this value. The cast makes both sides unsigned.
        ASSERT_LT(static_cast<std::size_t>(r.Index), table.size());
        const TBuiltInSystem& row = table[static_cast<std::size_t>(r.Index)];
        EXPECT_STREQ(row.Name, r.Name);
        EXPECT_STREQ(row.Category, r.Category);
        // A table row may have no Create, and calling a null one would crash the whole test
        // program, so this ends the test first.
        ASSERT_NE(row.Create, nullptr);
        const std::unique_ptr<TSystem> s = row.Create();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(r.IsClass(*s));
        EXPECT_FALSE(s->IsUser);
    }
    // Rows of one class only: Mira2 and Cathala share a map but not a class.
    const std::unique_ptr<TSystem> cathala = table[0].Create();
    EXPECT_FALSE(Is<TMira2System>(*cathala));
    // The pendulum's children are pendulums, but the pendulum is none of them.
    const std::unique_ptr<TSystem> pendulum = table[38].Create();
    // The check of row 38 in the loop would also pass if that row built one of the three derived
    // classes. These negative checks close that gap.
    EXPECT_FALSE(Is<TPendulum1System>(*pendulum) || Is<TPendulum2System>(*pendulum) ||
                 Is<TPendulum3System>(*pendulum));
}

} // namespace
} // namespace tv
