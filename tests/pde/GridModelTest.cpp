// The grid model of the parabolic systems: construction, node count and spacing, the stored-node blocks,
// the difference stencils with both boundary kinds, and the stored boundary values.
#include "PdeTestSupport.h"

#include "platform/Errors.h"

#include <string>

namespace tv::testing {
namespace {

// Exercises the grid model on bare systems, mostly without equations. The setters size the grid
// lists and derive the spacing, boundary values are copied out of the current grid, and the
// difference operators read their neighbours from the evaluated grid or from those copies. The
// operators take no position: they work on CurrentNode and EvaluatedGrids, which a test has to set
// first. Boundary values have to be stored after the grid is filled and the boundary kind chosen.
class GridModelTest : public PdeTest {};

TEST_F(GridModelTest, NewSystemsHaveTheDefaultsAndDimensionAllocatesZeroGrids) {
    // Before SetDimension the system has no variables, yet its node count and step settings are
    // already in place.
    TParabolic2DSystem s;
    EXPECT_EQ(s.Dimension, 0);
    EXPECT_EQ(s.NodeCount, 30);
    EXPECT_EQ(s.AreaWidth, 1);
    EXPECT_EQ(s.DrawRegime, 0);
    EXPECT_EQ(s.StepsBeforePaint, 5);
    EXPECT_FALSE(s.PeriodicalBoundCond);
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_EQ(s.IntegrFault, 0.001L);
    EXPECT_EQ(s.TimeInterval, 1);
    EXPECT_EQ(s.DrawType, DrawTypes::PDE);
    EXPECT_EQ(s.Method, PDE2DRungeKutta1);

    s.SetDimension(2);
    for (const TGridList* g : {&s.CurrentGrids, &s.NextGrids}) {
        EXPECT_EQ(g->Dim(), 2);
        EXPECT_EQ(g->Nodes(), 30);
        // Variables times nodes in i times nodes in j, 1800 elements in one block.
        EXPECT_EQ(g->Length(), 2u * 30 * 30);
        for (std::size_t i = 0; i < g->Length(); ++i)
            ASSERT_EQ(g->Data()[i], 0);
    }
    // Stops before the axes are indexed if SetDimension made the wrong number of them.
    ASSERT_EQ(s.ColorAxes.size(), 2u);
    EXPECT_EQ(s.ColorAxes[0]->Name, "U1");
    EXPECT_EQ(s.ColorAxes[1]->Name, "U2");
    EXPECT_EQ(s.ColorAxes[1]->Min, -1);
    EXPECT_EQ(s.ColorAxes[1]->Max, 1);
    EXPECT_EQ(s.CurAxis[1]->Name, "i");
    EXPECT_EQ(s.CurAxis[2]->Name, "j");
    EXPECT_EQ(s.CurAxis[1]->Max, 30);

    // A line differs from a plane in its drawing regime, its steps before painting and its method.
    TParabolic1DSystem line;
    EXPECT_EQ(line.DrawRegime, 1);
    EXPECT_EQ(line.StepsBeforePaint, 1);
    EXPECT_EQ(line.Method, PDE1DRungeKutta1);
}

TEST_F(GridModelTest, SpacingFollowsWidthAndNodeCountAndResizingZeroesEverything) {
    TParabolic2DSystem s;
    s.SetDimension(1);
    s.SetNodeCount(60);
    s.SetAreaWidth(10);
    // 60 nodes have 59 gaps.
    EXPECT_EQ(s.NodeSpacing, 10.0L / 59);
    EXPECT_EQ(s.NodeSpacingSquared, s.NodeSpacing * s.NodeSpacing);
    // Puts values other than 0 into the grid, and through StoreBoundaryValues into the edge lists,
    // so that the zeros found after resizing were really written by it.
    Fill(s, 1, [](int i, int j) { return i + j; });
    s.EvaluatedGrids = &s.CurrentGrids;
    s.StoreBoundaryValues(1);
    // Ten gaps over the unchanged width 10 give a spacing of 1.
    s.SetNodeCount(11);
    EXPECT_EQ(s.NodeSpacing, 1);
    EXPECT_EQ(s.AreaWidth, 10);
    for (std::size_t i = 0; i < s.CurrentGrids.Length(); ++i)
        ASSERT_EQ(s.CurrentGrids.Data()[i], 0);
    // The four edge lists must follow the new node count as well; at the old size they would no
    // longer match the grid.
    for (const TGridList* e : {&s.EdgeValuesI1, &s.EdgeValuesIN, &s.EdgeValuesJ1, &s.EdgeValuesJN}) {
        EXPECT_EQ(e->Nodes(), 11);
        for (std::size_t i = 0; i < e->Length(); ++i)
            ASSERT_EQ(e->Data()[i], 0);
    }
}

TEST_F(GridModelTest, BadNodeCountsAreRefusedAndKeepTheGrids) {
    TParabolic2DSystem s;
    s.SetDimension(2);
    // A marker that shows whether a refused resize has touched the grid.
    s.CurrentGrids.At(1, 3, 4) = 7;
    struct TCase {
        std::int32_t N;
        long double Memory;
        const char* Error;
    };
    // In the last case one list takes 2 * 10^6 * 16 bytes = 32 MB, so ten need 320 MB where 1 MB
    // is reported. The other cases report plenty of memory, so it can't be the reason for their
    // refusal.
    const TCase cases[] = {
        {1, 1e15L, "Range check error"},    {0, 1e15L, "Range check error"}, {-5, 1e15L, "Range check error"},
        {50000, 1e15L, "Integer overflow"}, // 2 x 50000^2 elements pass the 32-bit flat index
        {1000, 1e6L, "Out of memory"},      // 2 x 10^6 nodes of 16 bytes, ten lists, in a megabyte
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.N);
        // Sets the memory the system is told about; nothing of that size is allocated.
        memory.Status = {c.Memory, c.Memory};
        try {
            s.SetNodeCount(c.N);
            ADD_FAILURE() << "accepted";
        } catch (const Exception& e) {
            EXPECT_STREQ(e.what(), c.Error);
        }
        // The count must be checked before anything is changed: count, grid size and contents are
        // those from before the call. The same system goes through every case, so damage from one
        // would show in the next.
        EXPECT_EQ(s.NodeCount, 30);
        EXPECT_EQ(s.CurrentGrids.Nodes(), 30);
        EXPECT_EQ(s.CurrentGrids.At(1, 3, 4), 7);
    }
    // Restores ample memory, as the last case left a megabyte.
    memory.Status = {1e15L, 1e15L};
    s.SetNodeCount(2); // the smallest grid with a spacing
    EXPECT_EQ(s.NodeSpacing, 1);
}

TEST_F(GridModelTest, IndexAxesAndBlocksStayInsideTheGrid) {
    TParabolic2DSystem s;
    s.SetDimension(1);
    s.SetNodeCount(60);
    EXPECT_EQ(s.IndexIntervalMin[1][1], 1);
    EXPECT_EQ(s.IndexIntervalMax[1][2], 5);
    EXPECT_EQ(s.IndexIntervalMin[2][1], 56);
    EXPECT_EQ(s.IndexIntervalMax[2][2], 60);
    // A plane has two indexes, so the limit for a third stays 0.
    EXPECT_EQ(s.IndexIntervalMax[1][3], 0);

    // An unplotted index axis out of range starts at 1 again; a plotted one spans the grid.
    s.CurAxis[2] = s.ColorAxes[0].get();
    // Index 2 is no longer plotted, and its minimum 40 will be outside a grid of 30 nodes.
    s.IndexAxes[2]->Min = 40;
    s.IndexAxes[2]->Max = 50;
    s.Text = {"du/dt = ..."}; // a system with equations keeps its blocks, clamped into the grid
    s.SetNodeCount(30);
    EXPECT_EQ(s.IndexAxes[2]->Min, 1);
    EXPECT_EQ(s.IndexAxes[2]->Max, 50);
    EXPECT_EQ(s.IndexAxes[1]->Min, 1);
    EXPECT_EQ(s.IndexAxes[1]->Max, 30);
    // The block 56 to 60 is beyond the new grid, so both of its ends are moved to node 30.
    EXPECT_EQ(s.IndexIntervalMin[2][1], 30);
    EXPECT_EQ(s.IndexIntervalMax[2][1], 30);

    // Below five nodes the default blocks are cut to the grid.
    TParabolic1DSystem line;
    line.SetDimension(1);
    // With three nodes the first block would end at 5 and the last begin at 3 - 4 = -1; cut to the
    // grid, both become 1 to 3.
    line.SetNodeCount(3);
    EXPECT_EQ(line.IndexIntervalMin[1][1], 1);
    EXPECT_EQ(line.IndexIntervalMax[1][1], 3);
    EXPECT_EQ(line.IndexIntervalMin[2][1], 1);
    EXPECT_EQ(line.IndexIntervalMax[2][1], 3);
}

// ---- The stencils ----

struct TStencilCase {
    const char* Name;
    bool Periodic;
    // The value at node (i, j) from which the grid is filled.
    std::function<long double(int i, int j)> U;
    int I, J;
    // The expected results of the five operators at node (I, J).
    long double Delta, DX, DY, D2X, D2Y;
};

TEST_F(GridModelTest, StencilsOfTheFiveOperators) {
    // A 5 x 5 grid with h = 1; fixed values are taken from the grid itself.
    const auto linear = [](int i, int) { return static_cast<long double>(i); };
    // At (3, 3) the terms in i give DX = (16 - 4) / 2 = 6 and D2X = 16 + 4 - 2 * 9 = 2, while 10 j
    // gives DY = 10 and D2Y = 0.
    const auto square = [](int i, int j) { return static_cast<long double>(i * i + 10 * j); };
    // The value spells out its node, 23 being node (2, 3), so a wrong neighbour shows in the
    // result.
    const auto marked = [](int i, int j) { return static_cast<long double>(10 * i + j); };
    const TStencilCase cases[] = {
        {"constant, interior", false, [](int, int) { return 3.0L; }, 3, 3, 0, 0, 0, 0, 0},
        {"constant, corner, fixed", false, [](int, int) { return 3.0L; }, 1, 1, 0, 0, 0, 0, 0},
        {"constant, corner, periodic", true, [](int, int) { return 3.0L; }, 5, 5, 0, 0, 0, 0, 0},
        {"u = i, interior", false, linear, 3, 2 + 1, 0, 1, 0, 0, 0},
        // Node (1, 3): the left neighbour is the stored value at (1, 3), itself.
        {"u = i, edge i = 1, fixed", false, linear, 1, 3, 1, 0.5L, 0, 1, 0},
        {"i^2 + 10 j, interior", false, square, 3, 3, 2, 6, 10, 2, 0},
        // Periodic node (1, 3): left neighbour u(5, 3) = 53; Delta = 53 + 23 + 14 + 12 - 4*13.
        {"periodic left edge", true, marked, 1, 3, 50, (23 - 53) / 2.0L, 1, 50, 0},
        // Periodic node (5, 5): upper neighbour u(5, 1) = 51, right neighbour u(1, 5) = 15.
        {"periodic corner", true, marked, 5, 5, 15 + 45 + 51 + 54 - 4 * 55, (15 - 45) / 2.0L,
         (51 - 54) / 2.0L, 15 + 45 - 110, 51 + 54 - 110},
        // Fixed node (1, 1): (0, 1) is the i = 1 edge at j = 1, 11; (1, 0) the j = 1 edge at i = 1, 11.
        {"fixed corner", false, marked, 1, 1, 21 + 11 + 12 + 11 - 44, (21 - 11) / 2.0L, (12 - 11) / 2.0L,
         21 + 11 - 22, 12 + 11 - 22},
    };
    for (const TStencilCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TParabolic2DSystem s;
        s.SetDimension(1);
        s.SetNodeCount(5);
        // Width 4 over four gaps makes h = 1, so the expected numbers need no division by h or
        // h^2.
        s.SetAreaWidth(4);
        s.PeriodicalBoundCond = c.Periodic;
        Fill(s, 1, c.U);
        // Copies the edges of the grid just filled. Before Fill it would copy zeros, and the fixed
        // edge cases would get wrong neighbours.
        s.StoreBoundaryValues(1);
        s.EvaluatedGrids = &s.CurrentGrids;
        // Indexes start at slot 1; slot 0 is a filler.
        s.CurrentNode = {0, c.I, c.J};
        EXPECT_EQ(s.Delta(1), c.Delta);
        EXPECT_EQ(s.DX(1), c.DX);
        EXPECT_EQ(s.DY(1), c.DY);
        EXPECT_EQ(s.D2X(1), c.D2X);
        EXPECT_EQ(s.D2Y(1), c.D2Y);
    }
}

TEST_F(GridModelTest, OneDimensionalStencilsAndTheOperatorsItLacks) {
    struct TCase {
        bool Periodic;
        int I;
        long double Delta, DX;
    };
    // u = i^2 on 5 nodes, h = 1.
    const TCase cases[] = {
        {false, 3, 2, 6},
        {false, 1, 4 + 1 - 2, (4 - 1) / 2.0L}, // the left neighbour is the stored end value u(1)
        {true, 1, 4 + 25 - 2, (4 - 25) / 2.0L},
        {true, 5, 1 + 16 - 50, (1 - 16) / 2.0L},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.I) + (c.Periodic ? " periodic" : " fixed"));
        TParabolic1DSystem s;
        s.SetDimension(1);
        s.SetNodeCount(5);
        s.SetAreaWidth(4);
        s.PeriodicalBoundCond = c.Periodic;
        Fill(s, 1, [](int i) { return static_cast<long double>(i * i); });
        s.StoreBoundaryValues(1);
        s.EvaluatedGrids = &s.CurrentGrids;
        s.CurrentNode[1] = c.I;
        EXPECT_EQ(s.Delta(1), c.Delta);
        EXPECT_EQ(s.DX(1), c.DX);
        // Member pointers let one loop try the three operators that have no meaning on a line.
        // Each must throw instead of returning a number.
        for (auto op : {&TParabolicSystem::DY, &TParabolicSystem::D2X, &TParabolicSystem::D2Y}) {
            try {
                (s.*op)(1);
                ADD_FAILURE() << "no error";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Invalid derivative function called");
            }
        }
    }
}

TEST_F(GridModelTest, StoredBoundaryValuesFollowTheKindAndGoBackAfterEachStep) {
    TParabolic2DSystem s;
    s.SetDimension(1);
    s.SetNodeCount(4);
    Fill(s, 1, [](int i, int j) { return static_cast<long double>(10 * i + j); });
    s.StoreBoundaryValues(1);
    for (int m = 1; m <= 4; ++m) {
        EXPECT_EQ(s.EdgeValuesI1.At(1, m), 10 + m);
        EXPECT_EQ(s.EdgeValuesIN.At(1, m), 40 + m);
        EXPECT_EQ(s.EdgeValuesJ1.At(1, m), 10 * m + 1);
        EXPECT_EQ(s.EdgeValuesJN.At(1, m), 10 * m + 4);
    }
    // Periodic: nothing is stored.
    s.PeriodicalBoundCond = true;
    // The lists still hold the fixed values from above, so the zeros show that the periodic kind
    // clears them instead of leaving them as they were.
    s.StoreBoundaryValues(1);
    for (const TGridList* e : {&s.EdgeValuesI1, &s.EdgeValuesIN, &s.EdgeValuesJ1, &s.EdgeValuesJN})
        for (std::size_t i = 0; i < e->Length(); ++i)
            EXPECT_EQ(e->Data()[i], 0);
    // The grid held 11 to 44 until here, so its zeros come from this call.
    s.ClearExtraData();
    for (std::size_t i = 0; i < s.CurrentGrids.Length(); ++i)
        EXPECT_EQ(s.CurrentGrids.Data()[i], 0);
}

} // namespace
} // namespace tv::testing
