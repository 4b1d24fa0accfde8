// The catalogue rows of the fractals: each builds its class, in the catalogue's order, with the row's
// name and category.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "core/System.h"
#include "systems/Julia.h"
#include "systems/Julia3D.h"
#include "systems/Mandel.h"
#include "systems/Mandel3D.h"
#include "systems/Mira1_fr.h"
#include "systems/MiraJulia.h"
#include "systems/Newton.h"
#include "ui/BuiltInSystems.h"

namespace tv {
namespace {

// The cast also succeeds for a class derived from T. Each instantiation has the same plain
// signature, which lets the rows below hold checks for different classes in one std::function
// field.
template <class T> bool Is(const TSystem& s) {
    return dynamic_cast<const T*>(&s) != nullptr;
}

TEST(BuiltInSystems, FractalRowsBuildTheirClassesInCatalogueOrder) {
    struct Row {
        // Index is the position in the whole built-in table, so inserting or moving a row ahead of
        // the fractals shifts these numbers and fails the name check.
        int Index;
        const char* Name;
        std::function<bool(const TSystem&)> IsClass;
        int Dimension;
    };
    const Row rows[] = {
        {13, "Julia", Is<TJuliaSystem>, 2},
        {14, "Julia 3D", Is<TJulia3DSystem>, 3},
        {15, "Julia2", Is<TJulia2System>, 2},
        {16, "Julia3", Is<TJulia_XSystem>, 2},
        {17, "Julia4", Is<TJulia4System>, 2},
        {18, "Mandelbrot", Is<TMandelbrotSystem>, 2},
        {19, "Mandelbrot 3D", Is<TMandelbrot3DSystem>, 3},
        {20, "Mira1 fractal", Is<TMira1_frSystem>, 2},
        {21, "Mira3 fractal", Is<TMiraJuliaSystem>, 2},
        {22, "Newton", Is<TNewtonSystem>, 2},
    };
    const auto table = BuiltInSystemTable();
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // The bound is checked before the subscript. A failed ASSERT leaves the test at once, so
        // the rows after it go unchecked, while a failed EXPECT lets the loop go on.
        ASSERT_LT(static_cast<std::size_t>(r.Index), table.size());
        const TBuiltInSystem& row = table[static_cast<std::size_t>(r.Index)];
        EXPECT_STREQ(row.Name, r.Name);
        EXPECT_STREQ(row.Category, "Fractal");
        ASSERT_NE(row.Create, nullptr);
        const std::unique_ptr<TSystem> s = row.Create();
        ASSERT_NE(s, nullptr);
        EXPECT_TRUE(r.IsClass(*s));
        EXPECT_FALSE(s->IsUser);
        EXPECT_EQ(s->Dimension, r.Dimension);
        // The plotted dimension starts equal to the system's own: 3 for the two 3D rows, 2 for the
        // rest.
        EXPECT_EQ(s->WindowDim, r.Dimension);
        EXPECT_EQ(s->DrawType, DrawTypes::Fractal);
        EXPECT_TRUE(s->UsesPalette());
    }
}

} // namespace
} // namespace tv
