// The grid integrators against closed forms: convergence orders on the logistic equation, the error
// estimates of England's and Merson's schemes, the stage times, the acceptance rule, and the shared stage
// lists that make a step allocation-free.
#include "PdeTestSupport.h"

#include "platform/Errors.h"

#include <cmath>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

class PDEIntegTest : public PdeTest {};

using TNodeRhs = std::function<long double(long double u, long double t)>;

// Every node of a grid follows the same scalar equation u' = f(u, t).
struct TNodewise {
    TNodeRhs F;
    std::vector<long double> Times;
    void operator()(const TGridList& g, TGridList& d, long double t) {
        Times.push_back(t);
        for (std::size_t i = 0; i < g.Length(); ++i)
            d.Data()[i] = F(g.Data()[i], t);
    }
};

struct TMethodRow {
    const char* Name;
    TPDE2DIntegrateMethod* (*Method2D)();
    TPDE1DIntegrateMethod* (*Method1D)();
    int Order;
    std::vector<long double> Stages; // stage time = T + node * Dt, in calling order
};

const std::vector<TMethodRow>& Rows() {
    static const std::vector<TMethodRow> rows = {
        {"R-K 1st order (Euler) for PDE",
         [] { return PDE2DRungeKutta1; },
         [] { return PDE1DRungeKutta1; },
         1,
         {0}},
        {"Euler 2nd order for PDE", [] { return PDE2DEulerM; }, [] { return PDE1DEulerM; }, 2, {0, 1}},
        {"Merson for PDE",
         [] { return PDE2DMerson; },
         [] { return PDE1DMerson; },
         4,
         {0, 1.0L / 3, 1.0L / 3, 0.5L, 1}},
        {"R-K 4th order for PDE",
         [] { return PDE2DRungeKutta4; },
         [] { return PDE1DRungeKutta4; },
         4,
         {0, 0.5L, 0.5L, 1, 2.0L / 3, 0.2L}},
    };
    return rows;
}

// One step of a method of either dimension on a grid whose every node holds u0.
template <typename M>
long double StepOnce(M& method, int rank, TNodewise& f, long double u0, long double& t, long double dt,
                     long double fault, long double* result = nullptr) {
    const int n = rank == 2 ? 3 : 5;
    method.SetSize(2, n);
    TGridList current(2, n, rank), next(2, n, rank);
    for (std::size_t i = 0; i < current.Length(); ++i)
        current.Data()[i] = u0;
    method.Derivatives = TGridDerivatives::Of(f);
    const long double e = method.Step(t, current, dt, 0.1L, fault, next);
    for (std::size_t i = 1; i < next.Length(); ++i)
        EXPECT_EQ(next.Data()[i], next.Data()[0]);
    if (result)
        *result = next.Data()[0];
    return e;
}

TEST_F(PDEIntegTest, ListsNameTheThreeOfferedMethodsOfEachDimension) {
    ASSERT_EQ(PDE2DMethodNames.Count(), 3);
    ASSERT_EQ(PDE1DMethodNames.Count(), 3);
    const char* names[] = {"Merson for PDE", "R-K 4th order for PDE", "R-K 1st order (Euler) for PDE"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(PDE2DMethodNames.Names(i), names[i]);
        EXPECT_EQ(PDE1DMethodNames.Names(i), names[i]);
    }
    EXPECT_EQ(PDE2DMethodNames.Objects(0), PDE2DMerson);
    EXPECT_EQ(PDE1DMethodNames.Objects(2), PDE1DRungeKutta1);
    EXPECT_EQ(PDE2DEulerM->Name, "Euler 2nd order for PDE");
    EXPECT_EQ(PDE2DMethodNames.IndexOf("Euler 2nd order for PDE"), -1);
    // A name read back from a record: blanks around it do not count.
    EXPECT_EQ(PDE2DMethodNames.IndexOfStored("Merson for PDE" + std::string(26, ' '), MethodNameWidth), 0);
    EXPECT_EQ(PDE2DMethodNames.IndexOfStored("Merson", MethodNameWidth), -1);
    EXPECT_THROW(PDE2DMethodNames.Objects(3), EListError);
    EXPECT_TRUE(PDE2DMerson->HasErrorEstimate());
    EXPECT_FALSE(PDE2DEulerM->HasErrorEstimate());
    EXPECT_FALSE(PDE1DRungeKutta1->HasErrorEstimate());
}

// u' = u (1 - u) from 0.1: u(t) = 1 / (1 + 9 e^-t). Halving the step cuts the error at t = 2 by 2^order.
TEST_F(PDEIntegTest, EveryMethodConvergesWithItsOrderInBothDimensions) {
    const auto exact = [](long double t) { return 1 / (1 + 9 * std::exp(-t)); };
    for (const TMethodRow& row : Rows())
        for (int rank : {2, 1}) {
            SCOPED_TRACE(std::string(row.Name) + (rank == 2 ? " 2D" : " 1D"));
            long double errors[2];
            for (int halving = 0; halving < 2; ++halving) {
                const int steps = 20 << halving;
                const long double dt = 2.0L / steps;
                TNodewise f{[](long double u, long double) { return u * (1 - u); }, {}};
                const int n = 4;
                TGridList a(1, n, rank), b(1, n, rank);
                for (std::size_t i = 0; i < a.Length(); ++i)
                    a.Data()[i] = 0.1L;
                long double t = 0;
                if (rank == 2) {
                    row.Method2D()->SetSize(1, n);
                    row.Method2D()->Derivatives = TGridDerivatives::Of(f);
                } else {
                    row.Method1D()->SetSize(1, n);
                    row.Method1D()->Derivatives = TGridDerivatives::Of(f);
                }
                for (int s = 0; s < steps; ++s) {
                    rank == 2 ? row.Method2D()->Step(t, a, dt, 1, 1, b)
                              : row.Method1D()->Step(t, a, dt, 1, 1, b);
                    a.Swap(b);
                }
                EXPECT_NEAR(static_cast<double>(t), 2.0, 1e-15);
                errors[halving] = std::fabs(a.Data()[0] - exact(2));
            }
            EXPECT_NEAR(static_cast<double>(std::log2(errors[0] / errors[1])), row.Order, 0.15);
        }
}

TEST_F(PDEIntegTest, StagesRunAtTheSchemeTimesInBothDirections) {
    for (const TMethodRow& row : Rows())
        for (long double dt : {0.3L, -0.3L}) {
            SCOPED_TRACE(std::string(row.Name) + " dt=" + std::to_string(static_cast<double>(dt)));
            TNodewise f{[](long double, long double) { return 0.0L; }, {}};
            long double t = 2;
            StepOnce(*row.Method2D(), 2, f, 1, t, dt, 1);
            EXPECT_NEAR(static_cast<double>(t), static_cast<double>(2 + dt), 1e-18);
            ASSERT_EQ(f.Times.size(), row.Stages.size());
            for (std::size_t k = 0; k < f.Times.size(); ++k)
                EXPECT_NEAR(static_cast<double>(f.Times[k] - (2 + row.Stages[k] * dt)), 0.0, 1e-18) << k;
        }
}

// du/dt = -u: Euler multiplies by 1 - dt exactly; the fourth-order schemes agree with e^-dt to fifth
// order locally, and Merson's estimate equals dt^5 / 720 times u on this linear problem.
TEST_F(PDEIntegTest, LinearDecayAndTheEstimates) {
    const TNodeRhs decay = [](long double u, long double) { return -u; };
    for (long double dt : {0.1L, 0.05L, 0.025L}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(dt)));
        long double t = 0, u = 0;
        TNodewise f{decay, {}};
        EXPECT_EQ(StepOnce(*PDE2DRungeKutta1, 2, f, 3, t, dt, 0, &u), 0);
        EXPECT_NEAR(static_cast<double>(u - 3 * (1 - dt)), 0.0, 1e-18);
        for (auto* m : {PDE2DMerson, PDE2DRungeKutta4}) {
            t = 0;
            StepOnce(*m, 2, f, 1, t, dt, 1, &u);
            EXPECT_LT(std::fabs(u - std::exp(-dt)), std::pow(dt, 5) / 100);
        }
        t = 0;
        const long double e = StepOnce(*PDE2DMerson, 2, f, 1, t, dt, 0, &u);
        EXPECT_NEAR(static_cast<double>(e / (std::pow(dt, 5) / 720) - 1), 0.0, 1e-9);
    }
}

// England's estimate is the difference to a fifth-order result, so it tracks the true local error.
TEST_F(PDEIntegTest, EnglandsEstimateTracksTheTrueLocalError) {
    const auto exact = [](long double t) { return 1 / (1 + 9 * std::exp(-t)); };
    for (long double dt : {0.1L, 0.05L, 0.025L}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(dt)));
        TNodewise f{[](long double u, long double) { return u * (1 - u); }, {}};
        long double t = 0, u = 0;
        const long double e = StepOnce(*PDE2DRungeKutta4, 2, f, 0.1L, t, dt, 0, &u);
        const long double trueError = std::fabs(u - exact(dt));
        EXPECT_NEAR(static_cast<double>(e / trueError), 1.0, 0.05);
    }
}

TEST_F(PDEIntegTest, AcceptanceRuleAndRejectedStepsStillAdvance) {
    const TNodeRhs constant = [](long double, long double) { return 2.0L; };
    const TNodeRhs grow = [](long double u, long double) { return u; };
    struct TCase {
        const char* Name;
        TPDE2DIntegrateMethod* (*Method)();
        TNodeRhs F;
        long double Fault;
        bool Accepted;
    };
    const TCase cases[] = {
        // England's estimate weights sum to zero: a constant derivative gives exactly 0, accepted by 0.
        {"R-K 4, constant, bound 0", [] { return PDE2DRungeKutta4; }, constant, 0, true},
        {"R-K 4, growth, bound 0", [] { return PDE2DRungeKutta4; }, grow, 0, false},
        {"R-K 4, growth, bound 1", [] { return PDE2DRungeKutta4; }, grow, 1, true},
        {"Merson, growth, bound 0", [] { return PDE2DMerson; }, grow, 0, false},
        {"Euler, growth, bound 0", [] { return PDE2DRungeKutta1; }, grow, 0, true},
        {"Euler, growth, bound -1", [] { return PDE2DRungeKutta1; }, grow, -1, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TNodewise f{c.F, {}};
        long double t = 1, u = 0;
        const long double e = StepOnce(*c.Method(), 2, f, 1, t, 0.1L, c.Fault, &u);
        EXPECT_EQ(e == 0, c.Accepted);
        EXPECT_EQ(t, 1 + 0.1L);
        EXPECT_GT(u, 1); // the step's result is in Next either way
    }
    // An estimate equal to the bound fails and is returned.
    TNodewise f{grow, {}};
    long double t = 0;
    const long double e = StepOnce(*PDE2DMerson, 2, f, 1, t, 0.1L, 0);
    t = 0;
    EXPECT_EQ(StepOnce(*PDE2DMerson, 2, f, 1, t, 0.1L, e), e);
    t = 0;
    EXPECT_EQ(StepOnce(*PDE2DMerson, 2, f, 1, t, 0.1L, std::nextafter(e, 1.0L)), 0);
}

TEST_F(PDEIntegTest, StageListsAreSharedPerDimensionAndRebuiltOnlyForANewShape) {
    PDE2DMerson->SetSize(2, 30);
    const long double* k1 = PDE2DStages.Lists.K1.Data();
    EXPECT_EQ(PDE2DStages.Length, 2 * 30 * 30);
    PDE2DRungeKutta4->SetSize(2, 30); // another method of the same dimension, same shape: kept
    EXPECT_EQ(PDE2DStages.Lists.K1.Data(), k1);
    PDE1DMerson->SetSize(3, 7);
    EXPECT_EQ(PDE2DStages.Lists.K1.Data(), k1);
    EXPECT_EQ(PDE1DStages.Length, 21);
    PDE2DMerson->SetSize(2, 31);
    EXPECT_EQ(PDE2DStages.Length, 2 * 31 * 31);
    for (const TGridList* g :
         {&PDE2DStages.Lists.K1, &PDE2DStages.Lists.K6, &PDE2DStages.Lists.Y, &PDE2DStages.Lists.E})
        EXPECT_EQ(g->Length(), 2u * 31 * 31);
    EXPECT_EQ(PDE1DStages.Length, 21);

    // A step on grids of another shape, or without a callback, is refused before anything is written.
    TNodewise f{[](long double u, long double) { return u; }, {}};
    PDE2DMerson->Derivatives = TGridDerivatives::Of(f);
    TGridList current(2, 30, 2), next(2, 30, 2);
    long double t = 0;
    EXPECT_THROW(PDE2DMerson->Step(t, current, 0.1L, 1, 1, next), EListError);
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(f.Times.empty());
    PDE2DMerson->Derivatives = {};
    TGridList right(2, 31, 2), rightNext(2, 31, 2);
    EXPECT_THROW(PDE2DMerson->Step(t, right, 0.1L, 1, 1, rightNext), Exception);
    FreePDE2DStages();
    EXPECT_EQ(PDE2DStages.Length, 0);
    EXPECT_EQ(PDE2DStages.Lists.K1.Length(), 0u);
}

TEST_F(PDEIntegTest, StageListsBeyondTheIndexRangeOrTheMemoryAreRefused) {
    PDE2DMerson->SetSize(1, 10);
    EXPECT_THROW(PDE2DMerson->SetSize(10, 20000), EIntOverflow);
    memory.Status = {1e5L, 1e15L};
    EXPECT_THROW(PDE2DMerson->SetSize(1, 100), EOutOfMemory);
    EXPECT_EQ(PDE2DStages.Nodes, 10);
    EXPECT_EQ(PDE2DStages.Lists.Y.Length(), 100u);
}

} // namespace
} // namespace tv::testing
