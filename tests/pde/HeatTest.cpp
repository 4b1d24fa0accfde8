// The heat equation on the grid against its discrete closed forms: the eigenmodes of the five-point
// Laplacian decay exactly by the amplification factor of each method, the sum of a periodic field is
// conserved, and explicit Euler loses stability exactly at its bound.
#include "PdeTestSupport.h"

#include "pde/ThermalC.h"
#include "platform/Errors.h"

#include <cmath>
#include <string>

namespace tv::testing {
namespace {

class HeatTest : public PdeTest {
protected:
    // Runs one Draw of the system and returns the largest deviation of u / (factor * u0) from 1 over the
    // nodes where |u0| is not small.
    long double RunAndCompare(TParabolic2DSystem& s, const std::function<long double(int, int)>& u0,
                              long double factor, long double offset = 0) {
        Fill(s, 1, [&](int i, int j) { return offset + u0(i, j); });
        s.StartNewSeparatrix = true;
        EXPECT_EQ(s.Draw(&screen, &picture), 1);
        long double worst = 0;
        for (int i = 1; i <= s.NodeCount; ++i)
            for (int j = 1; j <= s.NodeCount; ++j) {
                const long double v = u0(i, j);
                if (std::fabs(v) < 0.05L)
                    continue;
                worst = std::max(worst, std::fabs((s.CurrentGrids.At(1, i, j) - offset) / (factor * v) - 1));
            }
        return worst;
    }
};

struct TMethodCase {
    const char* Name;
    TPDE2DIntegrateMethod* (*Method)();
    // The factor one step multiplies an eigenmode of eigenvalue z = lambda * dt by.
    long double (*Growth)(long double z);
};

// The growth factors: Taylor polynomials of e^z of the methods' orders; Merson's scheme adds z^5 / 144.
long double Taylor(long double z, int order) {
    long double sum = 1, term = 1;
    for (int k = 1; k <= order; ++k)
        sum += term *= z / k;
    return sum;
}

const TMethodCase Methods[] = {
    {"Euler", [] { return PDE2DRungeKutta1; }, [](long double z) { return Taylor(z, 1); }},
    {"Heun", [] { return PDE2DEulerM; }, [](long double z) { return Taylor(z, 2); }},
    {"Merson", [] { return PDE2DMerson; }, [](long double z) { return Taylor(z, 4) + std::pow(z, 5) / 144; }},
    {"R-K 4th order", [] { return PDE2DRungeKutta4; }, [](long double z) { return Taylor(z, 4); }},
};

// The fourth-order methods agree with the exact solution e^(lambda t) to this: their error per step,
// about z^5 / 120, is far below rounding.
bool FourthOrder(const TMethodCase& c) {
    return c.Method() == PDE2DMerson || c.Method() == PDE2DRungeKutta4;
}

// Thermal defaults: N = 60 on a width of 10, dt = 0.001, one Draw of 1000 steps, zero edges held fixed.
// u0 = sin(pi x / W) sin(pi y / W) is an eigenvector with lambda = -(8 / h^2) sin^2(pi h / 2W).
TEST_F(HeatTest, FixedEdgesTheLowestModeDecaysByEachMethodsFactor) {
    TThermalConductEq2DSystem probe;
    const long double h = probe.NodeSpacing, w = probe.AreaWidth;
    const long double s2 = std::sin(Pi * h / (2 * w));
    const long double lambda = -(8 / (h * h)) * s2 * s2;
    EXPECT_NEAR(static_cast<double>(lambda), -0.1973455, 5e-8);
    const auto mode = [&](int i, int j) {
        return std::sin(Pi * (i - 1) * h / w) * std::sin(Pi * (j - 1) * h / w);
    };
    EXPECT_NEAR(static_cast<double>(std::pow(1 + lambda * 0.001L, 1000)), 0.8208910, 5e-8);
    EXPECT_NEAR(static_cast<double>(std::exp(lambda)), 0.8209070, 5e-8);
    for (const TMethodCase& c : Methods) {
        SCOPED_TRACE(c.Name);
        TThermalConductEq2DSystem s;
        s.Method = c.Method();
        const long double factor = std::pow(c.Growth(lambda * s.TimeStep), 1000);
        EXPECT_LT(RunAndCompare(s, mode, factor), 1e-12L);
        if (FourthOrder(c)) {
            EXPECT_NEAR(static_cast<double>(factor / std::exp(lambda) - 1), 0.0, 1e-13);
        }
        EXPECT_NEAR(static_cast<double>(s.Time), 1.0, 1e-15);
        // The edges stay where they were stored.
        for (int m = 1; m <= s.NodeCount; ++m) {
            ASSERT_EQ(s.CurrentGrids.At(1, 1, m), mode(1, m));
            ASSERT_EQ(s.CurrentGrids.At(1, m, s.NodeCount), mode(m, s.NodeCount));
        }
    }
}

// Thermal made periodic: the mode of period N h along both axes decays at -(4 / h^2) sin^2(pi / N) per
// axis, and the sum over the grid is conserved.
TEST_F(HeatTest, PeriodicModeDecaysAtItsRateAndTheSumIsConserved) {
    TThermalConductEq2DSystem probe;
    const int n = probe.NodeCount;
    const long double h = probe.NodeSpacing;
    const long double s1 = std::sin(Pi / n);
    const long double lambda = -2 * (4 / (h * h)) * s1 * s1;
    EXPECT_NEAR(static_cast<double>(std::pow(1 + lambda * 0.001L, 1000)), 0.4662365, 5e-8);
    EXPECT_NEAR(static_cast<double>(std::exp(lambda)), 0.4663722, 5e-8);
    const auto mode = [&](int i, int j) {
        return std::cos(2 * Pi * (i - 1) / n) * std::cos(2 * Pi * (j - 1) / n + 0.3L);
    };
    for (const TMethodCase& c : Methods) {
        SCOPED_TRACE(c.Name);
        TThermalConductEq2DSystem s;
        s.PeriodicalBoundCond = true;
        s.Method = c.Method();
        const long double factor = std::pow(c.Growth(lambda * s.TimeStep), 1000);
        // On a level of 2, so the sum is far from zero.
        EXPECT_LT(RunAndCompare(s, mode, factor, 2), 1e-12L);
        if (FourthOrder(c)) {
            EXPECT_NEAR(static_cast<double>(factor / std::exp(lambda) - 1), 0.0, 1e-13);
        }
        long double sum = 0;
        for (std::size_t i = 0; i < s.CurrentGrids.Length(); ++i)
            sum += s.CurrentGrids.Data()[i];
        EXPECT_NEAR(static_cast<double>(sum / (2.0L * n * n) - 1), 0.0, 1e-15);
    }
}

// The checkerboard mode (-1)^(i+j) of an even periodic grid has the most negative eigenvalue, -8/h^2 in
// the plane and -4/h^2 on a line: Euler multiplies it by 1 - 8r (1 - 4r), r = D dt / h^2, so it grows
// once r passes 1/4 (1/2).
TEST_F(HeatTest, EulerBecomesUnstableJustAboveItsBound) {
    struct TCase {
        long double R;
        bool Grows;
    };
    for (const TCase c : {TCase{0.2499L, false}, TCase{0.2501L, true}}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.R)));
        TThermalConductEq2DSystem s;
        s.PeriodicalBoundCond = true;
        s.SetNodeCount(20);
        s.TimeStep = c.R * s.NodeSpacingSquared;
        s.TimeInterval = 200 * s.TimeStep;
        Fill(s, 1, [](int i, int j) { return (i + j) % 2 ? -1.0L : 1.0L; });
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        const long double amplitude = std::fabs(s.CurrentGrids.At(1, 1, 1));
        EXPECT_EQ(amplitude > 1, c.Grows);
        EXPECT_NEAR(static_cast<double>(amplitude / std::pow(std::fabs(1 - 8 * c.R), 200) - 1), 0.0, 1e-9);
    }
    // Far above the bound the field overflows and the run ends on the fault's message.
    TThermalConductEq2DSystem s;
    s.PeriodicalBoundCond = true;
    s.SetNodeCount(20);
    s.TimeStep = 10 * s.NodeSpacingSquared;
    s.TimeInterval = 5000 * s.TimeStep;
    Fill(s, 1, [](int i, int j) { return (i + j) % 2 ? -1.0L : 1.0L; });
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Floating point overflow");
    // The grid holds the last finite state.
    EXPECT_TRUE(std::isfinite(s.CurrentGrids.At(1, 1, 1)));
}

// The bare one-dimensional class has no right-hand side: this one is the heat equation.
struct THeatLine final : TParabolic1DSystem {
    THeatLine() {
        SetDimension(1);
        SetNodeCount(20);
        PeriodicalBoundCond = true;
    }
    void NodeRightHandSide(const long double*, long double, long double* DX) override { DX[0] = Delta(1); }
};

TEST_F(HeatTest, OneDimensionalEulerBoundIsOneHalf) {
    for (const long double r : {0.4999L, 0.5001L}) {
        SCOPED_TRACE(std::to_string(static_cast<double>(r)));
        THeatLine line;
        line.TimeStep = r * line.NodeSpacingSquared;
        line.TimeInterval = 300 * line.TimeStep;
        Fill(line, 1, [](int i) { return i % 2 ? -1.0L : 1.0L; });
        ASSERT_EQ(line.Draw(&screen, &picture), 1);
        const long double amplitude = std::fabs(line.CurrentGrids.At(1, 1));
        EXPECT_EQ(amplitude > 1, r > 0.5L);
        EXPECT_NEAR(static_cast<double>(amplitude / std::pow(std::fabs(1 - 4 * r), 300) - 1), 0.0, 1e-9);
    }
}

} // namespace
} // namespace tv::testing
