// The six built-in parabolic systems: their constants, their right-hand sides at known points, and
// steady states that must stay steady.
#include "PdeTestSupport.h"

#include "pde/BrusPDE.h"
#include "pde/CIMA.h"
#include "pde/Fitz.h"
#include "pde/Huerta.h"
#include "pde/Nekorkin.h"
#include "pde/ThermalC.h"

#include <memory>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

// Compares six ready-made systems with tables of expected values. A table row carries a factory,
// so a case starts from a newly built system that an earlier case can't have changed. The checks
// go from the constants a constructor leaves behind, through the equation texts and the
// derivatives on a constant grid, to whole Draw runs. Fields, parameters and nodes count from 1 in
// the systems but from 0 in the tables, hence the k - 1 and i + 1 in the loops. The Draw tests
// share the fixture's screen, picture and store.
class BuiltInPdeTest : public PdeTest {};

// What one system must look like just after construction. Min1 and Max1 belong to the first colour
// axis; the ranges of further axes are not compared. Lines is the number of equation lines in
// Text.
struct TBuiltInRow {
    std::function<std::unique_ptr<TParabolicSystem>()> Make;
    int Rank;
    std::int32_t Dim, N;
    long double Width;
    std::vector<long double> Params;
    long double Interval, Step;
    std::int32_t M;
    bool Periodic;
    std::uint8_t Regime;
    std::vector<std::string> Axes;
    long double Min1, Max1;
    std::size_t Lines;
};

// Returns the base pointer, so factories of different systems fit the same std::function field of
// a table.
template <class T> std::unique_ptr<TParabolicSystem> Make() {
    return std::make_unique<T>();
}

// The long double values are compared exactly, so the fractions in the table need their L suffix:
// 0.001 rounded to double first is a different number from 0.001L where long double is wider.
TEST_F(BuiltInPdeTest, ConstructorsSetTheirConstants) {
    const TBuiltInRow rows[] = {
        {Make<TThermalConductEq2DSystem>, 2, 1, 60, 10, {1}, 1, 0.001L, 5, false, 0, {"U"}, 0, 1, 1},
        {Make<THuertaBazhenovRSystem>,
         2,
         3,
         60,
         60,
         {3.281L, 1.5L, 0.0021L, 4},
         100,
         0.02L,
         3,
         true,
         0,
         {"U", "V", "Z"},
         -2,
         2,
         3},
        {Make<TDiffusionCimaSystem>,
         2,
         2,
         100,
         75,
         {12, 11, 0.5L, 1.5L},
         1,
         0.003L,
         5,
         true,
         0,
         {"U", "V"},
         1.9L,
         2.7L,
         2},
        {Make<TBrusselatorPDESystem>,
         1,
         2,
         200,
         20,
         {1, 3, 1, 0.25L},
         10,
         0.001L,
         5,
         false,
         1,
         {"U", "V"},
         -1,
         5,
         2},
        {Make<TFitzSystem>,
         2,
         2,
         61,
         30,
         {1, 0.2L, 0.5L, 0.2L},
         1,
         0.03L,
         5,
         true,
         0,
         {"U", "V"},
         -2.5L,
         2.5L,
         2},
        {Make<TNekorkinSystem>,
         2,
         2,
         120,
         120,
         {10.4L, 0.06L, 0.6L},
         1,
         0.01L,
         5,
         true,
         0,
         {"U", "V"},
         0,
         1,
         2},
    };
    for (const TBuiltInRow& r : rows) {
        const std::unique_ptr<TParabolicSystem> s = r.Make();
        // Text[0] of an empty vector would be undefined, so a system without equations is traced
        // as "?".
        SCOPED_TRACE(s->Text.empty() ? std::string("?") : s->Text[0]);
        EXPECT_EQ(s->Rank(), r.Rank);
        EXPECT_EQ(s->Dimension, r.Dim);
        EXPECT_EQ(s->NodeCount, r.N);
        // The grids must have been allocated for the same count that NodeCount reports.
        EXPECT_EQ(s->CurrentGrids.Nodes(), r.N);
        EXPECT_EQ(s->AreaWidth, r.Width);
        // N nodes have N - 1 gaps between them: a width of 30 on 61 nodes gives a spacing of 0.5.
        EXPECT_EQ(s->NodeSpacing, r.Width / (r.N - 1));
        // ASSERT, because the loop below indexes Params by the size of the row's list.
        ASSERT_EQ(s->NParam, static_cast<std::int32_t>(r.Params.size()));
        for (std::size_t i = 0; i < r.Params.size(); ++i)
            EXPECT_EQ(s->Params[i + 1], r.Params[i]) << i;
        EXPECT_EQ(s->TimeInterval, r.Interval);
        EXPECT_EQ(s->TimeStep, r.Step);
        // The same for the six systems, so it has no column in the table.
        EXPECT_EQ(s->IntegrFault, 0.001L);
        EXPECT_EQ(s->StepsBeforePaint, r.M);
        EXPECT_EQ(s->PeriodicalBoundCond, r.Periodic);
        EXPECT_EQ(s->DrawRegime, r.Regime);
        // Stops the test on a wrong axis count, before ColorAxes[k] and ColorAxes[0] are read.
        ASSERT_EQ(s->ColorAxes.size(), r.Axes.size());
        for (std::size_t k = 0; k < r.Axes.size(); ++k)
            EXPECT_EQ(s->ColorAxes[k]->Name, r.Axes[k]);
        EXPECT_EQ(s->ColorAxes[0]->Min, r.Min1);
        EXPECT_EQ(s->ColorAxes[0]->Max, r.Max1);
        EXPECT_EQ(s->Text.size(), r.Lines);
        EXPECT_FALSE(s->IsUser);
        // The stored-node blocks: the first and the last five nodes of each axis.
        EXPECT_EQ(s->IndexIntervalMin[1][1], 1);
        EXPECT_EQ(s->IndexIntervalMax[1][1], 5);
        // The last five nodes with both ends counted: N = 60 gives 56 to 60.
        EXPECT_EQ(s->IndexIntervalMin[2][1], r.N - 4);
        EXPECT_EQ(s->IndexIntervalMax[2][1], r.N);
        // A system on a line has no second index, and its block limit there stays 0.
        EXPECT_EQ(s->IndexIntervalMax[2][2], r.Rank == 2 ? r.N : 0);
    }
}

// The equations are shown exactly as written, blanks included.
TEST_F(BuiltInPdeTest, EquationLinesKeepTheirBlanks) {
    const THuertaBazhenovRSystem neuron;
    // Stops here if a line is missing, since Text[2] is read below.
    ASSERT_EQ(neuron.Text.size(), 3u);
    // The whole string is compared, so a run of blanks that shrinks to one blank fails too.
    EXPECT_EQ(neuron.Text[0],
              "dUij/dt = Vij + 3*Uij^2 -     Uij^3 - Zij + p1*Rnd(1)*0.05 +    p2*(Delta U)ij");
    EXPECT_EQ(neuron.Text[2], "dZij/dt = p3*( -Zij +        p4*(Uij + 1.6))");
    const TDiffusionCimaSystem cima;
    ASSERT_EQ(cima.Text.size(), 2u);
    EXPECT_EQ(cima.Text[1], "dVij/dt = P2(P3(Uij -  UijVij/(1+Uij^2)) + P4(Delta V)ij)");
}

// The right-hand sides at the points where their values are known, at every node of a constant grid.
TEST_F(BuiltInPdeTest, RightHandSidesAtKnownPoints) {
    // State and Derivative hold one value per variable; element k - 1 belongs to field k.
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TParabolicSystem>()> Make;
        std::vector<long double> State, Derivative;
    };
    // Neuron Model 2 follows its equation lines with U = 1, V = 2, Z = 3: the first value is 2 + 3
    // - 1 - 3 = 1, the third 0.0021 * (-3 + 4 * 2.6) = 0.01554. In the Lengyel-Epstein state 6.76
    // is 1 + 2.4^2, so UV/(1+U^2) equals U and the bracket in the V equation vanishes.
    const TCase cases[] = {
        {"Fitz Hugh - Nagumo at rest", Make<TFitzSystem>, {0, 0}, {0, 0.04L}},
        {"Neuron Model 1 at u = v = 1", Make<TNekorkinSystem>, {1, 1}, {-11.4L, -11.4L}},
        {"Brusselator PDE steady state", Make<TBrusselatorPDESystem>, {1, 3}, {0, 0}},
        {"Lengyel-Epstein steady state", Make<TDiffusionCimaSystem>, {2.4L, 6.76L}, {0, 0}},
        {"Neuron Model 2",
         Make<THuertaBazhenovRSystem>,
         {1, 2, 3},
         {2 + 3 - 1 - 3, 1 - 5 - 2, 0.0021L * (-3 + 4 * 2.6L)}},
        {"Thermal Conductivity 2D", Make<TThermalConductEq2DSystem>, {0.7L}, {0}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TParabolicSystem> s = c.Make();
        // The same value at every node makes the differences between neighbours zero, so diffusion
        // adds nothing to the expected derivative.
        for (std::int32_t k = 1; k <= s->Dimension; ++k)
            std::fill_n(s->CurrentGrids.Field(k), s->CurrentGrids.FieldLength(), c.State[std::size_t(k - 1)]);
        // Built from CurrentGrids so that the output list has the dimension and node count of the
        // input.
        TGridList d = s->CurrentGrids;
        // GridDerivatives is called through the plane or the line class. The pointer cast gives
        // null for a line; the reference cast in the other branch would throw std::bad_cast for a
        // system that is neither.
        if (auto* plane = dynamic_cast<TParabolic2DSystem*>(s.get()))
            plane->GridDerivatives(s->CurrentGrids, d, 0);
        else
            dynamic_cast<TParabolic1DSystem&>(*s).GridDerivatives(s->CurrentGrids, d, 0);
        // An inner node (the fixed ends of a line do not move).
        for (std::int32_t k = 1; k <= s->Dimension; ++k) {
            const long double v = s->Rank() == 2 ? d.At(k, 3, 4) : d.At(k, 3);
            // The tolerance leaves almost no room: neighbouring doubles near 11.4 are about
            // 1.8e-15 apart, so there both sides must round to the same double.
            EXPECT_NEAR(static_cast<double>(v), static_cast<double>(c.Derivative[std::size_t(k - 1)]), 1e-15)
                << k;
        }
    }
}

TEST_F(BuiltInPdeTest, SteadyStatesStaySteadyOverADraw) {
    struct TCase {
        const char* Name;
        std::function<std::unique_ptr<TParabolicSystem>()> Make;
        std::vector<long double> State;
        long double Tolerance;
    };
    // At 0 the result must be exact; the other two states may drift by rounding, up to 1e-13.
    const TCase cases[] = {
        {"Neuron Model 1 at 0", Make<TNekorkinSystem>, {0, 0}, 0},
        {"Lengyel-Epstein uniform", Make<TDiffusionCimaSystem>, {2.4L, 6.76L}, 1e-13L},
        {"Brusselator PDE uniform", Make<TBrusselatorPDESystem>, {1, 3}, 1e-13L},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::unique_ptr<TParabolicSystem> s = c.Make();
        // Shortens the Brusselator's interval from 10 to 1; the other two systems already have 1.
        s->TimeInterval = std::min<long double>(s->TimeInterval, 1);
        for (std::int32_t k = 1; k <= s->Dimension; ++k)
            std::fill_n(s->CurrentGrids.Field(k), s->CurrentGrids.FieldLength(), c.State[std::size_t(k - 1)]);
        s->StartNewSeparatrix = true;
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        for (std::int32_t k = 1; k <= s->Dimension; ++k) {
            const long double* f = s->CurrentGrids.Field(k);
            // Edge nodes are included. ASSERT ends the test at the first bad node instead of
            // reporting thousands.
            for (std::size_t i = 0; i < s->CurrentGrids.FieldLength(); ++i)
                ASSERT_LE(std::fabs(f[i] - c.State[std::size_t(k - 1)]), c.Tolerance) << k << " " << i;
        }
        // The next case starts with an empty store.
        Store().Clear();
    }
}

// Thermal from a single hot node: the heat spreads symmetrically and the fixed edges stay at 0.
TEST_F(BuiltInPdeTest, ThermalSpreadsAHotNodeSymmetrically) {
    TThermalConductEq2DSystem s;
    // An odd count gives a middle node, 16, with 15 nodes on either side. It has to come before
    // the hot node is set, because resizing zeroes the grids.
    s.SetNodeCount(31);
    s.CurrentGrids.At(1, 16, 16) = 1;
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // Some heat must have left the middle node, but not the whole of it.
    const long double centre = s.CurrentGrids.At(1, 16, 16);
    EXPECT_LT(centre, 1);
    EXPECT_GT(centre, 0);
    // Offsets up to 15 reach the edges at 1 and 31. One quadrant serves as the reference for its
    // mirror images in i and in j and for the swap of the two indexes.
    for (int a = 1; a <= 15; ++a)
        for (int b = 1; b <= 15; ++b) {
            const long double v = s.CurrentGrids.At(1, 16 + a, 16 + b);
            // Mirrored nodes add their neighbours in another order: equal up to rounding.
            const double tolerance = 1e-14 * static_cast<double>(v) + 1e-300;
            // On the edge v is 0, so the relative part of the tolerance vanishes and 1e-300
            // remains.
            ASSERT_NEAR(static_cast<double>(s.CurrentGrids.At(1, 16 - a, 16 + b)), static_cast<double>(v),
                        tolerance);
            ASSERT_NEAR(static_cast<double>(s.CurrentGrids.At(1, 16 + a, 16 - b)), static_cast<double>(v),
                        tolerance);
            ASSERT_NEAR(static_cast<double>(s.CurrentGrids.At(1, 16 + b, 16 + a)), static_cast<double>(v),
                        tolerance);
        }
    for (int m = 1; m <= 31; ++m) {
        ASSERT_EQ(s.CurrentGrids.At(1, 1, m), 0);
        ASSERT_EQ(s.CurrentGrids.At(1, m, 31), 0);
    }
}

} // namespace
} // namespace tv::testing
