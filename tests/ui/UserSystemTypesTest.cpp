// The kinds of user-defined systems: which class stands behind each type name, and the default axes a
// user system gets.
#include "DialogTestSupport.h"

#include "core/DiffEqSystem.h"
#include "core/ForcedSystem.h"
#include "core/MapSystem.h"
#include "core/UserSystems.h"
#include "pde/PDESys.h"
#include "platform/Errors.h"
#include "systems/Cyl2Pi.h"
#include "systems/FrBound.h"
#include "ui/UserSystemTypes.h"

#include <numbers>

namespace tv::test {
namespace {

// Checks three things about the user system types: what the factory makes of a type name, which
// dimensions the editor accepts, and what SetUserDefaultAxes writes. The axis tests create a class
// directly, set its dimension, type name, draw type and window dimension, and then read the axis
// table back. They put one object through several such rounds, so a later expectation also shows
// that leftovers of an earlier round were replaced. Axes and the elements of X are counted from 1,
// draw types from 0.
constexpr long double Pi = std::numbers::pi_v<long double>;

using UserSystemTypesTest = DialogTest;

TEST_F(UserSystemTypesTest, EachTypeNameBuildsItsClassWithItsDimensionRule) {
    struct Row {
        const char* name;
        bool available;
        bool fixed;
        TUserFamily family;
        std::uint8_t drawTypes; // number offered
    };
    const Row rows[] = {
        {"Map", true, false, TUserFamily::Map, 1},
        {"Map on cylinder(2Pi)", true, true, TUserFamily::Map, 1},
        {"Diff. eq.", true, false, TUserFamily::ODE, 1},
        {"Diff. eq. with 3/2 deg. of freedom", true, true, TUserFamily::ForcedODE, 2},
        {"Diff. eq. with 3/2 deg. on cyl.(2Pi)", true, true, TUserFamily::ForcedODE, 2},
        {"Diff. eq. with 3/2 deg. on torus (2Pi)", true, true, TUserFamily::ForcedODE, 2},
        {"Diffusion 1D", true, false, TUserFamily::Diffusion, 1},
        {"Diffusion 2D", true, false, TUserFamily::Diffusion, 1},
    };
    // The sizes must agree before the loop, which indexes UserSystemTypeNames with the row number
    // of this table.
    ASSERT_EQ(std::size(rows), UserSystemTypeNames.size());
    std::vector<std::string> offered;
    for (std::size_t k = 0; k < std::size(rows); ++k) {
        const Row& row = rows[k];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UserSystemTypeNames[k], row.name);
        // Type numbers start at 1, so "Map" at k = 0 is type 1 and "Diffusion 2D" at k = 7 is type
        // 8.
        EXPECT_EQ(UserSystemTypeRow(row.name), int(k) + 1);
        EXPECT_EQ(UserTypeHasFixedDimension(int(k) + 1), row.fixed);
        EXPECT_EQ(UserSystemTypeAvailable(row.name), row.available);
        if (!row.available) {
            bool fixed = true;
            std::int32_t value = 0;
            EXPECT_THROW(NewUserSystemOfType(row.name, fixed, value), Exception);
            continue;
        }
        offered.emplace_back(row.name);
        // Starts as the opposite of the expected answer, so the later comparison can hold only if
        // the call has written it.
        bool fixed = !row.fixed;
        std::int32_t value = 0;
        std::unique_ptr<TSystem> system = NewUserSystemOfType(row.name, fixed, value);
        ASSERT_TRUE(system);
        EXPECT_TRUE(system->IsUser);
        EXPECT_FALSE(system->Compiled);
        EXPECT_EQ(system->TypeName, row.name);
        EXPECT_EQ(fixed, row.fixed);
        // A fixed type reports its dimension, 2, and a free one reports -1. The starting value 0
        // is neither, so an untouched argument would show.
        EXPECT_EQ(value, row.fixed ? 2 : -1);
        if (row.fixed) {
            EXPECT_EQ(system->Dimension, 2);
        }
        EXPECT_EQ(UserSystemFamily(*system), row.family);
        EXPECT_EQ(system->NAvailDrawTypes, row.drawTypes);
        EXPECT_EQ(system->DrawType, system->AvailDrawTypes[0]);
    }
    // The order counts too: the names must come in table order.
    EXPECT_EQ(AvailableUserSystemTypes(), offered);

    // Maps and forced equations are the classes with basins of attraction.
    bool fixed = false;
    std::int32_t value = 0;
    // The temporary pointer owns the system until the end of this statement, so the cast and the
    // comparison have to stay in one expression.
    EXPECT_NE(dynamic_cast<TFrBoundMapSystem*>(NewUserSystemOfType("Map", fixed, value).get()), nullptr);
    EXPECT_NE(dynamic_cast<TDiffEq3_2FrBoundSystem*>(
                  NewUserSystemOfType("Diff. eq. with 3/2 deg. of freedom", fixed, value).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TMapOnCylinder2PiSystem*>(
                  NewUserSystemOfType("Map on cylinder(2Pi)", fixed, value).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TDiffEq3_2OnCyl2PiSystem*>(
                  NewUserSystemOfType("Diff. eq. with 3/2 deg. on cyl.(2Pi)", fixed, value).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TDiffEq3_2OnTorus2PiSystem*>(
                  NewUserSystemOfType("Diff. eq. with 3/2 deg. on torus (2Pi)", fixed, value).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TParabolic1DSystem*>(NewUserSystemOfType("Diffusion 1D", fixed, value).get()),
              nullptr);
    EXPECT_NE(dynamic_cast<TParabolic2DSystem*>(NewUserSystemOfType("Diffusion 2D", fixed, value).get()),
              nullptr);
    // Kept in a variable because two checks read it. A new forced system has the plain number 1 as
    // its frequency, not one taken from a parameter.
    auto forced = NewUserSystemOfType("Diff. eq. with 3/2 deg. of freedom", fixed, value);
    EXPECT_EQ(static_cast<TDiffEq3_2System&>(*forced).GetFrequency(), 1.0L);
    EXPECT_FALSE(static_cast<TDiffEq3_2System&>(*forced).FrequencyByParam);
}

TEST_F(UserSystemTypesTest, AnotherNameIsRefusedWithItsText) {
    // Near misses: another letter case, a trailing blank, no name at all and a type that does not
    // exist. The match is exact, and the refused name is repeated unchanged in the message.
    for (const char* name : {"map", "Map ", "", "Diffusion 3D", "diffusion 1D"}) {
        SCOPED_TRACE(name);
        bool fixed = false;
        std::int32_t value = 0;
        try {
            NewUserSystemOfType(name, fixed, value);
            ADD_FAILURE() << "no error";
        } catch (const Exception& e) {
            EXPECT_EQ(std::string(e.what()), "Error: System of unknown type " + std::string(name));
        }
    }
}

TEST_F(UserSystemTypesTest, DimensionsTheEditorAccepts) {
    for (std::int32_t d : {0, 1, 2, 10, 11, -3}) {
        SCOPED_TRACE(d);
        // The range 2 to 10 holds for the four families, ends included. Dimension 1 is the one
        // difference: plain is false for it, so a map refuses it and the other families take it,
        // while 0, 11 and -3 fail everywhere.
        const bool plain = d >= 2 && d <= 10;
        EXPECT_EQ(UserDimensionAccepted(TUserFamily::Map, d), plain);
        EXPECT_EQ(UserDimensionAccepted(TUserFamily::ODE, d), plain || d == 1);
        EXPECT_EQ(UserDimensionAccepted(TUserFamily::ForcedODE, d), plain || d == 1);
        EXPECT_EQ(UserDimensionAccepted(TUserFamily::Diffusion, d), plain || d == 1);
    }
}

// Name, variable, range and role of an axis.
void ExpectAxis(const TAxis& axis, const std::string& name, const long double* value, long double min,
                long double max, std::int32_t role) {
    EXPECT_EQ(axis.Name, name);
    // Compares addresses, not numbers: the axis must point at the variable inside the system
    // itself.
    EXPECT_EQ(axis.Value, value);
    EXPECT_EQ(axis.Min, min);
    EXPECT_EQ(axis.Max, max);
    // In the tests below roles 1 and 2 belong to the axes CurAxis[1] and CurAxis[2] show, 3 to a
    // time axis that is not plotted, and 0 to a further variable or an empty entry.
    EXPECT_EQ(axis.Role, role);
}

TEST_F(UserSystemTypesTest, AMapPlotsItsFirstTwoVariables) {
    auto map = CreateUserSystem<TFrBoundMapSystem>();
    // Whatever was there before goes, the marks stay.
    map->Axis(DrawTypes::Traject, 5).Name = "old";
    map->Axis(DrawTypes::Map, 7).Min = 3;
    map->Axis(DrawTypes::Map, 1).Mark = 0.25L;
    map->WindowDim = 3;
    map->SetDimension(3);
    SetUserDefaultAxes(*map);
    ExpectAxis(map->Axis(DrawTypes::Map, 1), "x1", &map->X[1], -1, 1, 1);
    ExpectAxis(map->Axis(DrawTypes::Map, 2), "x2", &map->X[2], -1, 1, 2);
    // The third variable gets an entry to choose from but no role, since the plot takes the first
    // two.
    ExpectAxis(map->Axis(DrawTypes::Map, 3), "x3", &map->X[3], -1, 1, 0);
    EXPECT_EQ(map->Axis(DrawTypes::Map, 3).PrevValue, &map->XPrev[3]);
    EXPECT_EQ(map->Axis(DrawTypes::Map, 1).Mark, 0.25L);
    EXPECT_EQ(map->CurAxis[1], &map->Axis(DrawTypes::Map, 1));
    EXPECT_EQ(map->CurAxis[2], &map->Axis(DrawTypes::Map, 2));
    EXPECT_EQ(map->WindowDim, 3);
    // Entries beyond the three variables must be blank, which includes the two spoiled above:
    // Traject 5 and Map 7.
    for (int d = 0; d < DrawTypes::Count; ++d)
        for (int j = 1; j <= TSystem::AxesPerRow; ++j)
            if (d != DrawTypes::Map || j > 3)
                ExpectAxis(map->Axis(d, j), "", nullptr, 0, 0, 0);

    // On the cylinder the angle runs over one turn.
    map->TypeName = "Map on cylinder(2Pi)";
    // The object is still a TFrBoundMapSystem; changing the type name alone is enough to change
    // the range of x1.
    SetUserDefaultAxes(*map);
    ExpectAxis(map->Axis(DrawTypes::Map, 1), "x1", &map->X[1], -Pi, Pi, 1);
    ExpectAxis(map->Axis(DrawTypes::Map, 2), "x2", &map->X[2], -1, 1, 2);

    // One variable: the orbit on a line whose height no dialog offers.
    map->TypeName = "Map";
    map->SetDimension(1);
    SetUserDefaultAxes(*map);
    ExpectAxis(map->Axis(DrawTypes::Map, 1), "x1", &map->X[1], -1, 1, 1);
    // X[2] lies beyond dimension 1 but still serves as the second axis, so CurAxis[2] has
    // something to point at. The empty name sets it apart from a real variable.
    ExpectAxis(map->Axis(DrawTypes::Map, 2), "", &map->X[2], -1, 1, 2);
    EXPECT_EQ(map->CurAxis[2], &map->Axis(DrawTypes::Map, 2));

    // One above the largest accepted dimension, 10.
    map->SetDimension(11);
    EXPECT_THROW(SetUserDefaultAxes(*map), ERangeError);
}

TEST_F(UserSystemTypesTest, AnEquationPlotsItsVariablesOrOneAgainstTime) {
    auto ode = CreateUserSystem<TDiffEqSystem>();
    ode->SetDimension(3);
    ode->WindowDim = 3;
    SetUserDefaultAxes(*ode);
    using DrawTypes::Traject;
    // Time takes entry 1, so variable k sits at entry k + 1. It has role 3 here because x1 and x2
    // fill the plot.
    ExpectAxis(ode->Axis(Traject, 1), "t", &ode->T, 0, 20, 3);
    EXPECT_EQ(ode->Axis(Traject, 1).PrevValue, &ode->TPrev);
    ExpectAxis(ode->Axis(Traject, 2), "x1", &ode->X[1], -1, 1, 1);
    ExpectAxis(ode->Axis(Traject, 3), "x2", &ode->X[2], -1, 1, 2);
    ExpectAxis(ode->Axis(Traject, 4), "x3", &ode->X[3], -1, 1, 0);
    // The window dimension of 3 set above is cut to 2, whereas the map kept its 3.
    EXPECT_EQ(ode->WindowDim, 2);
    EXPECT_EQ(ode->CurAxis[1], &ode->Axis(Traject, 2));
    EXPECT_EQ(ode->CurAxis[2], &ode->Axis(Traject, 3));

    ode->SetDimension(1);
    SetUserDefaultAxes(*ode);
    // A single variable is plotted against time: t moves to role 1 and x1 to role 2.
    ExpectAxis(ode->Axis(Traject, 1), "t", &ode->T, 0, 20, 1);
    ExpectAxis(ode->Axis(Traject, 2), "x1", &ode->X[1], -1, 1, 2);
    // This entry held x2 in the previous round and must be cleared, not left over.
    ExpectAxis(ode->Axis(Traject, 3), "", nullptr, 0, 0, 0);
    EXPECT_EQ(ode->CurAxis[1], &ode->Axis(Traject, 1));
    EXPECT_EQ(ode->CurAxis[2], &ode->Axis(Traject, 2));
}

TEST_F(UserSystemTypesTest, AForcedEquationPlotsItsDrawType) {
    using DrawTypes::Map;
    using DrawTypes::Traject;
    auto forced = CreateUserSystem<TDiffEq3_2FrBoundSystem>();
    forced->SetDimension(2);
    forced->WindowDim = 3;
    SetUserDefaultAxes(*forced);
    ExpectAxis(forced->Axis(Traject, 1), "t", &forced->T, 0, 20, 3);
    ExpectAxis(forced->Axis(Traject, 2), "x1", &forced->X[1], -1, 1, 1);
    ExpectAxis(forced->Axis(Traject, 3), "x2", &forced->X[2], -1, 1, 2);
    // The Map row is filled even while trajectories are drawn. It has no time entry, so x1 is
    // entry 1 here but entry 2 in the Traject row.
    ExpectAxis(forced->Axis(Map, 1), "x1", &forced->X[1], -1, 1, 1);
    ExpectAxis(forced->Axis(Map, 2), "x2", &forced->X[2], -1, 1, 2);
    EXPECT_EQ(forced->WindowDim, 2);
    EXPECT_EQ(forced->CurAxis[1], &forced->Axis(Traject, 2));
    EXPECT_EQ(forced->CurAxis[2], &forced->Axis(Traject, 3));

    forced->DrawType = Map;
    forced->WindowDim = 3;
    SetUserDefaultAxes(*forced);
    // With the Map draw type the window dimension stays 3; with Traject it was cut to 2 above.
    EXPECT_EQ(forced->WindowDim, 3);
    EXPECT_EQ(forced->CurAxis[1], &forced->Axis(Map, 1));
    EXPECT_EQ(forced->CurAxis[2], &forced->Axis(Map, 2));

    forced->TypeName = "Diff. eq. with 3/2 deg. on cyl.(2Pi)";
    SetUserDefaultAxes(*forced);
    // Only x1 is an angle on the cylinder, in both rows: Traject 2 and Map 1. The range of x2
    // stays -1 to 1.
    EXPECT_EQ(forced->Axis(Traject, 2).Min, -Pi);
    EXPECT_EQ(forced->Axis(Map, 1).Max, Pi);
    EXPECT_EQ(forced->Axis(Traject, 3).Min, -1);
    EXPECT_EQ(forced->Axis(Map, 2).Max, 1);
    forced->TypeName = "Diff. eq. with 3/2 deg. on torus (2Pi)";
    SetUserDefaultAxes(*forced);
    // On the torus both variables are angles, so the four entries that show them span -Pi to Pi.
    for (TAxis* axis : {&forced->Axis(Traject, 2), &forced->Axis(Traject, 3), &forced->Axis(Map, 1),
                        &forced->Axis(Map, 2)}) {
        EXPECT_EQ(axis->Min, -Pi);
        EXPECT_EQ(axis->Max, Pi);
    }
}

} // namespace
} // namespace tv::test
