// The catalogue rows of the built-in two-dimensional maps, the cylinder twist map and "Hamilton Torus":
// each row builds the class of its system, in the catalogue's order within its category.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/IntegrateMethod.h"
#include "core/System.h"
#include "systems/Cathala.h"
#include "systems/Chirikov.h"
#include "systems/HamTorus.h"
#include "systems/Henon.h"
#include "systems/Henon2.h"
#include "systems/Mira1.h"
#include "systems/Mira2.h"
#include "systems/Mira3.h"
#include "systems/MiraGum.h"
#include "systems/Nonmonot.h"
#include "systems/Zaslav.h"
#include "ui/BuiltInSystems.h"

namespace tv {
namespace {

template <class T> bool Is(const TSystem& s) {
    return dynamic_cast<const T*>(&s) != nullptr;
}

TEST(BuiltInSystems, MapAndTorusRowsBuildTheirClassesInCatalogueOrder) {
    CreateIntegrateMethods();
    struct Row {
        int Index; // position in the table
        const char* Name;
        const char* Category;
        std::function<bool(const TSystem&)> IsClass;
    };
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
        {31, "Hamilton Torus", "ODE", Is<THamiltonTorusSystem>},
    };
    const auto table = BuiltInSystemTable();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        ASSERT_LT(static_cast<std::size_t>(r.Index), table.size());
        const TBuiltInSystem& row = table[static_cast<std::size_t>(r.Index)];
        EXPECT_STREQ(row.Name, r.Name);
        EXPECT_STREQ(row.Category, r.Category);
        ASSERT_NE(row.Create, nullptr);
        const std::unique_ptr<TSystem> s = row.Create();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(r.IsClass(*s));
        EXPECT_FALSE(s->IsUser);
    }
    // Rows of one class only: Mira2 and Cathala share a map but not a class.
    const std::unique_ptr<TSystem> cathala = table[0].Create();
    EXPECT_FALSE(Is<TMira2System>(*cathala));
}

} // namespace
} // namespace tv
