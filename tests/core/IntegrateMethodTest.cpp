// The ODE step methods against closed-form solutions: convergence order, error estimates, the
// acceptance test and the behaviour at the edges (stage times, backward steps, bad dimensions).
#include "core/IntegrateMethod.h"
#include "platform/Errors.h"
#include "platform/FpGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace tv {
namespace {

using TRhs = std::function<void(const long double* X, long double T, long double* DX)>;

class IntegrateMethodTest : public ::testing::Test {
protected:
    void SetUp() override { CreateIntegrateMethods(); }

    static TIntegrateMethod& Method(const std::string& name) {
        TIntegrateMethod* m = IntegrateMethodList.Find(name);
        if (!m)
            throw std::runtime_error("no method " + name);
        return *m;
    }
};

const std::string kRK4 = "R-K 4th order";
const std::string kMerson = "Merson";
const std::string kEuler = "R-K 1st order (Euler)";

TEST_F(IntegrateMethodTest, ListHoldsTheThreeMethodsInOrderAndFindsThemByExactName) {
    ASSERT_EQ(IntegrateMethodList.Count(), 3);
    EXPECT_EQ(IntegrateMethodList.Names(0), kRK4);
    EXPECT_EQ(IntegrateMethodList.Names(1), kMerson);
    EXPECT_EQ(IntegrateMethodList.Names(2), kEuler);
    EXPECT_EQ(IntegrateMethodList.Objects(0), RungeKutta4Method);
    EXPECT_EQ(IntegrateMethodList.Objects(1), MersonMethod);
    EXPECT_EQ(IntegrateMethodList.Objects(2), EulerMethod);
    EXPECT_NE(dynamic_cast<TRungeKutta4*>(RungeKutta4Method), nullptr);
    EXPECT_NE(dynamic_cast<TRungeKutta4_m*>(MersonMethod), nullptr);
    EXPECT_NE(dynamic_cast<TRungeKutta1*>(EulerMethod), nullptr);
    // The counting dialog asks for the error bound only where there is an estimate to compare it with.
    EXPECT_TRUE(RungeKutta4Method->HasErrorEstimate());
    EXPECT_TRUE(MersonMethod->HasErrorEstimate());
    EXPECT_FALSE(EulerMethod->HasErrorEstimate());
    EXPECT_THROW(IntegrateMethodList.Objects(3), EListError);
    EXPECT_THROW(IntegrateMethodList.Objects(-1), EListError);

    // Slides name the method exactly; anything else leaves the caller's method as it was.
    EXPECT_EQ(IntegrateMethodList.Find("Merson"), MersonMethod);
    EXPECT_EQ(IntegrateMethodList.IndexOf("R-K 1st order (Euler)"), 2);
    EXPECT_EQ(IntegrateMethodList.IndexOfObject(MersonMethod), 1);
    for (const char* other : {"merson", "Merson ", "R-K 4th Order", "", "Euler"}) {
        EXPECT_EQ(IntegrateMethodList.Find(other), nullptr) << other;
        EXPECT_EQ(IntegrateMethodList.IndexOf(other), -1) << other;
    }

    // Systems keep references to the objects, so starting again must not replace them.
    TIntegrateMethod* before = RungeKutta4Method;
    CreateIntegrateMethods();
    EXPECT_EQ(RungeKutta4Method, before);
    EXPECT_EQ(IntegrateMethodList.Count(), 3);

    FreeIntegrateMethods();
    EXPECT_EQ(IntegrateMethodList.Count(), 0);
    EXPECT_EQ(RungeKutta4Method, nullptr);
    EXPECT_EQ(MersonMethod, nullptr);
    EXPECT_EQ(EulerMethod, nullptr);
    EXPECT_EQ(IntegrateMethodList.Find(kRK4), nullptr);
    CreateIntegrateMethods();
    EXPECT_EQ(IntegrateMethodList.Count(), 3);
}

// ---- Convergence order at a fixed end time ----

struct TProblem {
    const char* Name;
    std::int32_t N;
    long double T0, T1;
    TRhs F;
    std::function<std::vector<long double>(long double t)> Exact;
};

std::vector<TProblem> Problems() {
    return {
        {"x' = -x + t", 1, 0, 1,
         [](const long double* x, long double t, long double* dx) { dx[0] = -x[0] + t; },
         [](long double t) { return std::vector<long double>{t - 1 + 2 * std::exp(-t)}; }},
        {"rotation x' = y, y' = -x", 2, 0, 1,
         [](const long double* x, long double, long double* dx) {
             dx[0] = x[1];
             dx[1] = -x[0];
         },
         [](long double t) {
             return std::vector<long double>{std::cos(t), -std::sin(t)};
         }},
        {"x' = x^2", 1, 0, 0.5L,
         [](const long double* x, long double, long double* dx) { dx[0] = x[0] * x[0]; },
         [](long double t) { return std::vector<long double>{1 / (1 - t)}; }},
        {"x' = t x", 1, 0, 1, [](const long double* x, long double t, long double* dx) { dx[0] = t * x[0]; },
         [](long double t) { return std::vector<long double>{std::exp(t * t / 2)}; }},
    };
}

// Takes one step of length h from time t on the problem's coordinates x, advancing t.
using TStepper = std::function<void(TProblem& p, long double& t, long double h, std::vector<long double>& x)>;

TStepper MethodStepper(const std::string& name) {
    return [name](TProblem& p, long double& t, long double h, std::vector<long double>& x) {
        EXPECT_EQ(IntegrateMethodList.Find(name)->Step(TRightSide::Of(p.F), p.N, h, 1.0L, t, x), 0);
    };
}

// The same with the right-hand side's type known to the step, as a compiled system steps.
TStepper DirectStepper(const std::string& name) {
    return [name](TProblem& p, long double& t, long double h, std::vector<long double>& x) {
        EXPECT_EQ(IntegrateMethodList.Find(name)->StepWith(p.F, p.N, h, 1.0L, t, x), 0);
    };
}

// The same step bound for the problem's dimension, as a drawing binds the step of a compiled system.
TStepper BoundStepper(const std::string& name) {
    return [name](TProblem& p, long double& t, long double h, std::vector<long double>& x) {
        const TProblem* problem = &p;
        const auto f = [problem](const long double* X, long double T, long double* DX) {
            problem->F(X, T, DX);
        };
        TBoundStep step = IntegrateMethodList.Find(name)->Bind(f, p.N);
        ASSERT_TRUE(step);
        EXPECT_EQ(step(h, 1.0L, t, x.data()), 0);
    };
}

// The schemes over a grid state as the parabolic systems use it: several independent copies of the
// problem (nodes), stored variable by variable like a list of matrices, stepped from one grid into a
// second one and swapped.
struct TGridState {
    std::vector<long double> Items;
};
long double* Elements(TGridState& g) {
    return g.Items.data();
}
const long double* Elements(const TGridState& g) {
    return g.Items.data();
}

enum class TGridScheme { England, Merson, Euler, Heun };

TStepper GridStepper(TGridScheme scheme) {
    constexpr std::size_t kNodes = 3;
    return [scheme](TProblem& p, long double& t, long double h, std::vector<long double>& x) {
        const std::size_t n = static_cast<std::size_t>(p.N) * kNodes;
        TStepStages<TGridState> w;
        for (TGridState* s : {&w.K1, &w.K2, &w.K3, &w.K4, &w.K5, &w.K6, &w.Y, &w.E})
            s->Items.assign(n, 0);
        TGridState now{std::vector<long double>(n)}, next{std::vector<long double>(n, -1)};
        for (std::size_t v = 0; v < static_cast<std::size_t>(p.N); ++v)
            for (std::size_t j = 0; j < kNodes; ++j)
                now.Items[v * kNodes + j] = x[v];
        const auto f = [&](const TGridState& g, long double tt, TGridState& d) {
            for (std::size_t j = 0; j < kNodes; ++j) {
                std::array<long double, MaxStepDimension> node{}, dnode{};
                for (std::size_t v = 0; v < static_cast<std::size_t>(p.N); ++v)
                    node[v] = g.Items[v * kNodes + j];
                p.F(node.data(), tt, dnode.data());
                for (std::size_t v = 0; v < static_cast<std::size_t>(p.N); ++v)
                    d.Items[v * kNodes + j] = dnode[v];
            }
        };
        switch (scheme) {
        case TGridScheme::England:
            schemes::England(f, w, n, now, next, t, h);
            break;
        case TGridScheme::Merson:
            schemes::Merson(f, w, n, now, next, t, h);
            break;
        case TGridScheme::Euler:
            schemes::Euler(f, w, n, now, next, t, h);
            break;
        case TGridScheme::Heun:
            schemes::Heun(f, w, n, now, next, t, h);
            break;
        }
        // Every node holds the same problem, so every node must hold the same result.
        for (std::size_t v = 0; v < static_cast<std::size_t>(p.N); ++v) {
            x[v] = next.Items[v * kNodes];
            for (std::size_t j = 1; j < kNodes; ++j)
                EXPECT_EQ(next.Items[v * kNodes + j], x[v]);
        }
    };
}

// Integrates from one end of the problem's interval to the other in n equal steps (backwards from T1 to
// T0 when asked) and returns the largest deviation from the exact solution at the far end.
long double EndError(const TStepper& step, TProblem& p, int n, bool backward) {
    const long double from = backward ? p.T1 : p.T0;
    const long double to = backward ? p.T0 : p.T1;
    std::vector<long double> x = p.Exact(from);
    long double t = from;
    const long double h = (to - from) / n;
    for (int k = 0; k < n; ++k)
        step(p, t, h, x);
    EXPECT_NEAR(static_cast<double>(t), static_cast<double>(to), 1e-15);
    const std::vector<long double> exact = p.Exact(to);
    long double error = 0;
    for (std::int32_t i = 0; i < p.N; ++i)
        error = std::max(error, std::fabs(x[i] - exact[i]));
    return error;
}

TEST_F(IntegrateMethodTest, EveryMethodConvergesWithItsOrder) {
    struct TOrderCase {
        std::string Method;
        TStepper Step;
        int Order;
        int Steps; // the coarser of the two step counts
    };
    const TOrderCase cases[] = {
        {kRK4, MethodStepper(kRK4), 4, 20},
        {kMerson, MethodStepper(kMerson), 4, 20},
        {kEuler, MethodStepper(kEuler), 1, 400},
        {kRK4 + " direct", DirectStepper(kRK4), 4, 20},
        {kMerson + " direct", DirectStepper(kMerson), 4, 20},
        {kEuler + " direct", DirectStepper(kEuler), 1, 400},
        {kRK4 + " bound", BoundStepper(kRK4), 4, 20},
        {kMerson + " bound", BoundStepper(kMerson), 4, 20},
        {kEuler + " bound", BoundStepper(kEuler), 1, 400},
        {"England over a grid", GridStepper(TGridScheme::England), 4, 20},
        {"Merson over a grid", GridStepper(TGridScheme::Merson), 4, 20},
        {"Euler over a grid", GridStepper(TGridScheme::Euler), 1, 400},
        {"Heun over a grid", GridStepper(TGridScheme::Heun), 2, 100},
    };
    for (const TOrderCase& c : cases)
        for (TProblem& p : Problems())
            for (bool backward : {false, true}) {
                SCOPED_TRACE(c.Method + " on " + p.Name + (backward ? " backwards" : " forwards"));
                const long double coarse = EndError(c.Step, p, c.Steps, backward);
                const long double fine = EndError(c.Step, p, 2 * c.Steps, backward);
                ASSERT_GT(fine, 0);
                const double order = static_cast<double>(std::log2(coarse / fine));
                EXPECT_NEAR(order, c.Order, 0.2);
            }
}

// The grid instantiation, the direct and the bound step compute exactly what the method objects compute,
// step after step, the estimate included.
TEST_F(IntegrateMethodTest, GridDirectAndVectorInstantiationsAgreeBitForBit) {
    const std::pair<std::string, TGridScheme> pairs[] = {
        {kRK4, TGridScheme::England}, {kMerson, TGridScheme::Merson}, {kEuler, TGridScheme::Euler}};
    for (const auto& [name, scheme] : pairs)
        for (TProblem& p : Problems()) {
            SCOPED_TRACE(name + " on " + p.Name);
            std::vector<long double> a = p.Exact(p.T0), b = a, c = a, d = a;
            long double ta = p.T0, tb = p.T0, tc = p.T0, td = p.T0;
            const TStepper ode = MethodStepper(name), grid = GridStepper(scheme),
                           direct = DirectStepper(name), bound = BoundStepper(name);
            for (int k = 0; k < 7; ++k) {
                ode(p, ta, 0.05L, a);
                const std::vector<long double> estimate(Method(name).Estimate().begin(),
                                                        Method(name).Estimate().end());
                grid(p, tb, 0.05L, b);
                direct(p, tc, 0.05L, c);
                EXPECT_TRUE(std::equal(estimate.begin(), estimate.end(), Method(name).Estimate().begin()));
                bound(p, td, 0.05L, d);
                EXPECT_TRUE(std::equal(estimate.begin(), estimate.end(), Method(name).Estimate().begin()));
            }
            EXPECT_EQ(a, b);
            EXPECT_EQ(ta, tb);
            EXPECT_EQ(a, c);
            EXPECT_EQ(ta, tc);
            EXPECT_EQ(a, d);
            EXPECT_EQ(ta, td);
        }
}

// ---- One step of x' = x: the growth factor and the error estimate ----

// Over one step of x' = x from x = 1 the exact result is e^h. The fourth-order methods err by
// c h^5 (1 + O(h)): England's scheme by -h^5/120 (its fourth-order result is the Taylor polynomial),
// Merson's by h^5/144 - h^5/120 = -h^5/720. England's estimate (fourth- minus fifth-order result) tends to
// the same -h^5/120; Merson's estimate h(2f1 - 9f3 + 8f4 - f5)/30 is a polynomial in h on a linear
// problem and equals -h^5/720 exactly.
TEST_F(IntegrateMethodTest, GrowthFactorAndErrorEstimateOnExponentialGrowth) {
    struct TGrowthCase {
        std::string Method;
        std::function<long double(long double h)> Factor; // what one step multiplies x by
        long double LeadingError;                         // c in "method - exact = c h^5 (1 + O(h))"
        bool EstimateExact;                               // the estimate is c h^5 up to rounding
    };
    const auto taylor4 = [](long double h) { return 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24; };
    const TGrowthCase cases[] = {
        {kRK4, taylor4, -1.0L / 120, false},
        {kMerson, [&](long double h) { return taylor4(h) + std::pow(h, 5) / 144; }, -1.0L / 720, true},
        {kEuler, [](long double h) { return 1 + h; }, 0, false},
    };
    TRhs grow = [](const long double* x, long double, long double* dx) { dx[0] = x[0]; };
    for (const TGrowthCase& c : cases) {
        TIntegrateMethod& m = Method(c.Method);
        const TRightSide rhs = TRightSide::Of(grow);
        long double previousDeviation = 1;
        for (long double h : {0.2L, 0.1L, 0.05L, 0.025L, 0.0125L, -0.1L}) {
            SCOPED_TRACE(c.Method + " h=" + std::to_string(static_cast<double>(h)));
            std::vector<long double> x{1};
            long double t = 0;
            m.Step(rhs, 1, h, 1.0L, t, x);
            EXPECT_NEAR(static_cast<double>(x[0] / c.Factor(h) - 1), 0.0, 1e-18);
            if (c.LeadingError == 0)
                continue;
            const long double leading = c.LeadingError * std::pow(h, 5);
            const long double trueError = x[0] - std::exp(h);
            // Relative rounding of the O(1) result is 1e-19, so the leading term must stand well above it.
            EXPECT_NEAR(static_cast<double>(trueError / leading), 1.0,
                        1.5 * std::fabs(static_cast<double>(h)));
            if (c.EstimateExact) {
                EXPECT_NEAR(static_cast<double>(m.Estimate()[0] - leading), 0.0, 1e-17);
            } else {
                const double deviation = std::fabs(static_cast<double>(m.Estimate()[0] / leading) - 1);
                EXPECT_LT(deviation, 2 * std::fabs(static_cast<double>(h)));
                if (h > 0) {
                    EXPECT_LT(deviation, previousDeviation); // tends to 1 as h shrinks
                    previousDeviation = deviation;
                }
            }
        }
    }
}

// ---- Edge cases of a single step ----

TEST_F(IntegrateMethodTest, ConstantRightSideGivesXPlusHOverAllTenCoordinates) {
    TRhs one = [](const long double*, long double, long double* dx) {
        for (int i = 0; i < MaxStepDimension; ++i)
            dx[i] = 1;
    };
    for (const std::string& name : {kRK4, kMerson, kEuler})
        for (long double h : {0.1L, -0.3L}) {
            SCOPED_TRACE(name + " h=" + std::to_string(static_cast<double>(h)));
            TIntegrateMethod& m = Method(name);
            const TRightSide rhs = TRightSide::Of(one);
            std::vector<long double> x(MaxStepDimension);
            for (int i = 0; i < MaxStepDimension; ++i)
                x[i] = i - 4.5L;
            long double t = 1;
            // A step of growth first leaves a non-zero estimate behind.
            TRhs grow = [](const long double* y, long double, long double* dy) {
                for (int i = 0; i < MaxStepDimension; ++i)
                    dy[i] = y[i];
            };
            std::vector<long double> scratch(MaxStepDimension, 1);
            long double ts = 0, hs = 0.5L;
            m.Step(TRightSide::Of(grow), MaxStepDimension, hs, 1, ts, scratch);
            // An estimate of zero still reaches a bound of zero; only Euler ignores the bound.
            EXPECT_EQ(m.Step(rhs, MaxStepDimension, h, 0, t, x), name == kEuler ? 0 : 1);
            for (int i = 0; i < MaxStepDimension; ++i) {
                EXPECT_NEAR(static_cast<double>(x[i] - (i - 4.5L + h)), 0.0, 4e-18) << i;
                if (name == kRK4) {
                    EXPECT_EQ(m.Estimate()[i], 0) << i; // the estimate's weights sum to zero
                } else if (name == kMerson) {
                    EXPECT_NEAR(static_cast<double>(m.Estimate()[i]), 0.0, 1e-18) << i;
                }
            }
            EXPECT_EQ(t, 1 + h);
            if (name != kEuler) {
                long double t2 = 1;
                EXPECT_EQ(m.Step(rhs, MaxStepDimension, h, 1e-15L, t2, x),
                          0); // any bound above rounding passes
            }
        }
}

TEST_F(IntegrateMethodTest, StagesRunAtTheSchemeTimesInBothDirections) {
    struct TStageCase {
        std::string Method;
        std::vector<long double> Nodes; // stage time = T + node * H, in calling order
    };
    const TStageCase cases[] = {
        {kRK4, {0, 0.5L, 0.5L, 1, 2.0L / 3, 0.2L}},
        {kMerson, {0, 1.0L / 3, 1.0L / 3, 0.5L, 1}},
        {kEuler, {0}},
    };
    for (const TStageCase& c : cases)
        for (long double h : {0.3L, -0.3L}) {
            SCOPED_TRACE(c.Method + " h=" + std::to_string(static_cast<double>(h)));
            std::vector<long double> times;
            TRhs record = [&](const long double*, long double t, long double* dx) {
                times.push_back(t);
                dx[0] = dx[1] = 0;
            };
            TIntegrateMethod& m = Method(c.Method);
            std::vector<long double> x{1, 2};
            long double t = 2;
            const long double hGiven = h;
            m.Step(TRightSide::Of(record), 2, h, 1, t, x);
            EXPECT_EQ(h, hGiven); // no method changes the step
            EXPECT_NEAR(static_cast<double>(t), static_cast<double>(2 + hGiven), 1e-18);
            ASSERT_EQ(times.size(), c.Nodes.size());
            for (std::size_t k = 0; k < times.size(); ++k)
                EXPECT_NEAR(static_cast<double>(times[k] - (2 + c.Nodes[k] * h)), 0.0, 1e-18)
                    << "stage " << k;
        }
}

TEST_F(IntegrateMethodTest, BadDimensionOrMissingRightSideIsRefusedBeforeTheStep) {
    int calls = 0;
    TRhs count = [&](const long double*, long double, long double* dx) {
        ++calls;
        dx[0] = 1;
    };
    struct TBadCase {
        std::int32_t N;
        std::size_t XSize;
    };
    const TBadCase cases[] = {{11, 11}, {0, 10}, {-1, 10}, {3, 2}};
    for (const std::string& name : {kRK4, kMerson, kEuler}) {
        TIntegrateMethod& m = Method(name);
        const TRightSide rhs = TRightSide::Of(count);
        for (const TBadCase& c : cases) {
            SCOPED_TRACE(name + " N=" + std::to_string(c.N) + " X of " + std::to_string(c.XSize));
            std::vector<long double> x(c.XSize, 5);
            long double t = 0, h = 0.1L;
            try {
                m.Step(rhs, c.N, h, 1, t, x);
                ADD_FAILURE() << "no range error";
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Range check error");
            }
            EXPECT_THROW(m.StepWith(count, c.N, h, 1, t, x), ERangeError);
            const auto small = [&count](const long double* X, long double T, long double* DX) {
                count(X, T, DX);
            };
            if (c.N < 1 || c.N > MaxStepDimension) {
                EXPECT_FALSE(m.Bind(small, c.N)) << "nothing to bind: the caller's step raises";
            }
            EXPECT_EQ(calls, 0);
            EXPECT_EQ(t, 0);
            EXPECT_EQ(x, std::vector<long double>(c.XSize, 5));
        }
        std::vector<long double> x{1};
        long double t = 0, h = 0.1L;
        EXPECT_THROW(m.Step(TRightSide{}, 1, h, 1, t, x), Exception);
        EXPECT_EQ(t, 0);
    }
}

TEST_F(IntegrateMethodTest, RightSideExceptionsPassThroughUnchanged) {
    for (const std::string& name : {kRK4, kMerson, kEuler}) {
        SCOPED_TRACE(name);
        int calls = 0;
        TRhs failLate = [&](const long double*, long double, long double* dx) {
            if (++calls == (name == kEuler ? 1 : 3))
                throw ECouldnotCompile("Error: Could not compile formula");
            dx[0] = 1;
        };
        TIntegrateMethod& m = Method(name);
        std::vector<long double> x{1};
        long double t = 0, h = 0.1L;
        EXPECT_THROW(m.Step(TRightSide::Of(failLate), 1, h, 1, t, x), ECouldnotCompile);
    }
}

// ---- The acceptance test and "Precision error" ----

// Two decoupled growths x0' = a0 x0, x1' = a1 x1: the estimate of the faster one is (a1/a0)^5 times
// larger, so a bound between the two must fail whichever coordinate holds the larger estimate.
TEST_F(IntegrateMethodTest, StepFailsExactlyWhenTheMaximumEstimateReachesTheBound) {
    struct TRates {
        long double A0, A1;
    };
    for (const std::string& name : {kRK4, kMerson})
        for (const TRates rates : {TRates{1, 2}, TRates{2, 1}}) {
            SCOPED_TRACE(name + " rates " + std::to_string(static_cast<double>(rates.A0)) + "," +
                         std::to_string(static_cast<double>(rates.A1)));
            TRhs grow = [&](const long double* x, long double, long double* dx) {
                dx[0] = rates.A0 * x[0];
                dx[1] = rates.A1 * x[1];
            };
            TIntegrateMethod& m = Method(name);
            const TRightSide rhs = TRightSide::Of(grow);
            const auto stepWith = [&](long double eps) {
                std::vector<long double> x{1, 1};
                long double t = 0, h = 0.1L;
                return m.Step(rhs, 2, h, eps, t, x);
            };
            stepWith(1);
            const long double small = std::min(std::fabs(m.Estimate()[0]), std::fabs(m.Estimate()[1]));
            const long double large = std::max(std::fabs(m.Estimate()[0]), std::fabs(m.Estimate()[1]));
            ASSERT_GT(large, 20 * small);
            EXPECT_EQ(stepWith(large), 1);
            EXPECT_EQ(stepWith(std::nextafter(large, std::numeric_limits<long double>::infinity())), 0);
            EXPECT_EQ(stepWith(std::sqrt(small * large)), 1);
            EXPECT_EQ(stepWith(small / 2), 1);
            EXPECT_EQ(stepWith(2 * large), 0);
        }
}

TEST_F(IntegrateMethodTest, CheckedStepRaisesPrecisionErrorWithTheStateAdvanced) {
    TRhs grow = [](const long double* x, long double, long double* dx) { dx[0] = x[0]; };
    struct TCheckedCase {
        std::string Method;
        long double Eps;
        bool Fails;
    };
    // For h = 0.1 the estimates are about 8.3e-8 (England) and 1.4e-8 (Merson).
    const TCheckedCase cases[] = {{kRK4, 1e-6L, false},   {kRK4, 1e-8L, true}, {kMerson, 1e-7L, false},
                                  {kMerson, 1e-9L, true}, {kEuler, 0, false},  {kEuler, -1, false}};
    for (const TCheckedCase& c : cases) {
        SCOPED_TRACE(c.Method + " eps=" + std::to_string(static_cast<double>(c.Eps)));
        TIntegrateMethod& m = Method(c.Method);
        const TRightSide rhs = TRightSide::Of(grow);
        std::vector<long double> x{1};
        long double t = 0, h = 0.1L;
        FpGuard guard;
        if (c.Fails) {
            try {
                m.StepChecked(rhs, guard, 1, h, c.Eps, t, x);
                ADD_FAILURE() << "no precision error";
            } catch (const EPrecisionError& e) {
                EXPECT_STREQ(e.what(), "Precision error");
            }
        } else {
            EXPECT_NO_THROW(m.StepChecked(rhs, guard, 1, h, c.Eps, t, x));
        }
        // A failed step is not undone: the caller sees the advanced state.
        EXPECT_NEAR(static_cast<double>(x[0]), std::exp(0.1), c.Method == kEuler ? 6e-3 : 1e-7);
        EXPECT_EQ(t, 0.1L);
    }
}

// A division by zero in the right-hand side spoils the estimate as well; the fault is what the caller
// must hear about, since it restores the previous point for it and not for a precision error.
TEST_F(IntegrateMethodTest, CheckedStepReportsFloatingPointFaultsBeforeThePrecisionError) {
    volatile long double zero = 0;
    TRhs divide = [&](const long double* x, long double, long double* dx) { dx[0] = x[0] / zero; };
    for (const std::string& name : {kRK4, kMerson, kEuler}) {
        SCOPED_TRACE(name);
        TIntegrateMethod& m = Method(name);
        const TRightSide rhs = TRightSide::Of(divide);
        std::vector<long double> x{1};
        long double t = 0, h = 0.1L;
        FpGuard guard;
        EXPECT_THROW(m.StepChecked(rhs, guard, 1, h, 1e-3L, t, x), EZeroDivide);
        guard.Clear();
    }
}

// A method of a class of its own knows no scheme: a direct step goes through its Step, with the same
// right-hand side, and refuses a bad dimension there.
TEST(RightSideTest, DirectStepOfAMethodOfItsOwnGoesThroughItsStep) {
    struct THalfStep final : TIntegrateMethod {
        THalfStep() : TIntegrateMethod("Half") {}
        std::int16_t Step(const TRightSide& F, std::int32_t N, long double& H, long double, long double& T,
                          std::span<long double> X) override {
            CheckStepArguments(F, N, X);
            TStepVector dx{};
            F(X.data(), T, dx.data());
            for (std::int32_t i = 0; i < N; ++i)
                X[static_cast<std::size_t>(i)] += H / 2 * dx[static_cast<std::size_t>(i)];
            T += H;
            ++Steps;
            return 1;
        }
        bool HasErrorEstimate() const override { return false; }
        int Steps = 0;
    } method;
    EXPECT_EQ(method.Scheme(), TOdeScheme::Other);
    auto f = [](const long double* X, long double, long double* DX) { DX[0] = 2 * X[0]; };
    std::array<long double, 1> x{3};
    long double t = 0, h = 0.5L;
    EXPECT_EQ(method.StepWith(f, 1, h, 1, t, x), 1);
    EXPECT_EQ(method.Steps, 1);
    EXPECT_EQ(x[0], 4.5L); // 3 + 0.5/2 · 6
    EXPECT_EQ(t, 0.5L);
    EXPECT_THROW(method.StepWith(f, 2, h, 1, t, x), ERangeError);
    EXPECT_FALSE(method.Bind(f, 1)) << "its own step cannot be bound";
}

TEST(RightSideTest, BindsMemberFunctionsVirtuallyAndCallables) {
    struct TBase {
        virtual ~TBase() = default;
        virtual void RightSide(const long double* X, long double T, long double* DX) { DX[0] = X[0] + T; }
    };
    struct TDerived : TBase {
        void RightSide(const long double* X, long double T, long double* DX) override { DX[0] = X[0] * T; }
    };
    TDerived derived;
    TBase& base = derived;
    const TRightSide member = TRightSide::Of<&TBase::RightSide>(base);
    const long double x = 3;
    long double dx = 0;
    member(&x, 2, &dx);
    EXPECT_EQ(dx, 6); // the derived class's right-hand side
    EXPECT_TRUE(member);
    EXPECT_FALSE(TRightSide{});

    long double scale = 10;
    auto lambda = [&](const long double* X, long double, long double* DX) { DX[0] = scale * X[0]; };
    TRightSide callable = TRightSide::Of(lambda);
    callable(&x, 0, &dx);
    EXPECT_EQ(dx, 30);
}

} // namespace
} // namespace tv
