// User-defined parabolic systems: the difference functions inside formulas against their stencils' closed
// forms, compile-time refusals, the formula run against the built-in heat equation, and a Fisher-KPP front
// against its known speed.
#include "PdeTestSupport.h"

#include "core/FormulaProgram.h"
#include "core/Globals.h"
#include "pde/PDESys.h"
#include "pde/ThermalC.h"
#include "platform/Errors.h"

#include <cmath>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

class UserFormulaTest : public PdeTest {
protected:
    void SetUp() override {
        PdeTest::SetUp();
        setFormulaMessageHandler([this](FormulaMessageKind, const std::string&, const std::string& message) {
            formulaMessages.push_back(message);
        });
    }
    void TearDown() override {
        CurrentSystem = nullptr;
        setFormulaMessageHandler({});
        PdeTest::TearDown();
    }
    template <class T> std::unique_ptr<T> Make(std::int32_t dim, const std::string& text) {
        auto s = CreateUserSystem<T>();
        s->SetDimension(dim);
        s->SetFormulaText(text, s->FormulaCapacity);
        return s;
    }
    std::vector<std::string> formulaMessages;
};

TEST_F(UserFormulaTest, TypesAndDifferenceTables) {
    auto two = CreateUserSystem<TParabolic2DSystem>();
    auto one = CreateUserSystem<TParabolic1DSystem>();
    EXPECT_EQ(two->TypeName, "Diffusion 2D");
    EXPECT_EQ(one->TypeName, "Diffusion 1D");
    std::vector<std::string> names2, names1;
    for (const FormulaFunction& f : two->IndexFuncs)
        names2.push_back(f.name);
    for (const FormulaFunction& f : one->IndexFuncs)
        names1.push_back(f.name);
    EXPECT_EQ(names2, (std::vector<std::string>{"dx", "dy", "d2x", "d2y", "delta"}));
    EXPECT_EQ(names1, (std::vector<std::string>{"dx", "d2x", "delta"}));
}

// One hot interior node: the five-point Laplacian is -4/h^2 there and 1/h^2 at its four neighbours.
TEST_F(UserFormulaTest, DeltaOfAHotNodeIsTheFivePointStencil) {
    auto s = Make<TParabolic2DSystem>(1, "v1=p1*delta(u1)");
    CurrentSystem = s.get();
    s->SetNodeCount(11); // h = 0.1
    s->Params[1] = 1;
    s->CurrentGrids.At(1, 5, 6) = 1;
    TGridList derivs(1, 11, 2);
    s->GridDerivatives(s->CurrentGrids, derivs, 0);
    const long double h2 = 0.01L;
    for (int i = 1; i <= 11; ++i)
        for (int j = 1; j <= 11; ++j) {
            long double expected = 0;
            if (i == 5 && j == 6)
                expected = -4 / h2;
            else if (std::abs(i - 5) + std::abs(j - 6) == 1)
                expected = 1 / h2;
            EXPECT_NEAR(static_cast<double>(derivs.At(1, i, j) - expected), 0.0, 1e-9) << i << "," << j;
        }
}

// The differences of smooth fields against their derivatives: centred differences are exact on
// quadratics away from the edges.
TEST_F(UserFormulaTest, DifferenceFunctionsMatchDerivativesOfQuadratics) {
    struct TCase {
        const char* Text;
        long double Expected; // at interior node (i, j) of u1 = x^2 + 3xy - 2y^2, x = (i-1)h, y = (j-1)h
    };
    // At the node x = 0.4, y = 0.5: u_x = 2x + 3y, u_y = 3x - 4y, u_xx = 2, u_yy = -4.
    const TCase cases[] = {
        {"v1=dx(u1)", 2 * 0.4L + 3 * 0.5L},
        {"v1=dy(u1)", 3 * 0.4L - 4 * 0.5L},
        {"v1=d2x(u1)", 2},
        {"v1=d2y(u1)", -4},
        {"v1=delta(u1)", -2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        auto s = Make<TParabolic2DSystem>(1, c.Text);
        CurrentSystem = s.get();
        s->SetNodeCount(11);
        const long double h = s->NodeSpacing;
        Fill(*s, 1, [h](int i, int j) {
            const long double x = (i - 1) * h, y = (j - 1) * h;
            return x * x + 3 * x * y - 2 * y * y;
        });
        TGridList derivs(1, 11, 2);
        s->GridDerivatives(s->CurrentGrids, derivs, 0);
        EXPECT_NEAR(static_cast<double>(derivs.At(1, 5, 6)), static_cast<double>(c.Expected), 1e-9);
    }
}

TEST_F(UserFormulaTest, OneDimensionalSecondDifferenceIsTheLaplacian) {
    auto a = Make<TParabolic1DSystem>(1, "v1=d2x(u1)");
    auto b = Make<TParabolic1DSystem>(1, "v1=delta(u1)");
    TGridList da(1, 30, 1), db(1, 30, 1);
    for (auto* s : {a.get(), b.get()}) {
        Fill(*s, 1, [](int i) { return std::sin(0.37L * i * i); });
        s->PeriodicalBoundCond = true;
    }
    CurrentSystem = a.get();
    a->GridDerivatives(a->CurrentGrids, da, 0);
    CurrentSystem = b.get();
    b->GridDerivatives(b->CurrentGrids, db, 0);
    const long double h2 = a->NodeSpacingSquared;
    for (int i = 1; i <= 30; ++i) {
        ASSERT_EQ(da.At(1, i), db.At(1, i)) << i;
        const int l = i == 1 ? 30 : i - 1, r = i == 30 ? 1 : i + 1;
        const long double expected =
            (std::sin(0.37L * l * l) + std::sin(0.37L * r * r) - 2 * std::sin(0.37L * i * i)) / h2;
        EXPECT_NEAR(static_cast<double>(da.At(1, i) / expected - 1), 0.0, 1e-15) << i;
    }
}

TEST_F(UserFormulaTest, TextsTheTableDoesNotOfferDoNotCompile) {
    struct TCase {
        int Rank;
        std::int32_t Dim;
        const char* Text;
        bool Compiles;
    };
    const TCase cases[] = {
        {1, 1, "v1=dy(u1)", false},          {1, 1, "v1=d2y(u1)", false},
        {1, 1, "v1=dx(u1)+d2x(u1)", true},   {2, 1, "v1=dy(u1)+d2y(u1)", true},
        {2, 2, "v1=delta(u3);v2=u1", false}, {2, 2, "v1=delta(u2)*t;v2=u1*p20", true},
        // As the user-systems file composes the text.
        {1, 1, "V1= d2x(U1)+U1*(1-U1);", true}, {2, 2, "V1= d2x(U1)+d2y(U1);V2= delta(U2);", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Text);
        std::unique_ptr<TParabolicSystem> s;
        if (c.Rank == 1)
            s = Make<TParabolic1DSystem>(c.Dim, c.Text);
        else
            s = Make<TParabolic2DSystem>(c.Dim, c.Text);
        std::int32_t n = 0;
        EXPECT_EQ(s->Compile(20, n, 1), c.Compiles ? 0 : -1);
        EXPECT_EQ(s->Compiled, c.Compiles);
    }
}

TEST_F(UserFormulaTest, ATextThatNeverCompiledStopsTheFirstRun) {
    auto s = Make<TParabolic2DSystem>(1, "v1=delta(u1)+");
    CurrentSystem = s.get();
    try {
        s->Draw(&screen, &picture);
        FAIL() << "no exception";
    } catch (const ECouldnotCompile& e) {
        EXPECT_STREQ(e.what(), "Error: Could not compile formula");
    }
    EXPECT_EQ(s->Time, 0);
}

// A formula failing at every node ends the run at its first failure with one message; the grid and
// time stay where they were and the run's record is kept.
TEST_F(UserFormulaTest, ARunTimeErrorEndsTheRunWithOneMessage) {
    auto s = Make<TParabolic2DSystem>(1, "v1=sqrt(u1-2)");
    CurrentSystem = s.get();
    s->SetNodeCount(10);
    Fill(*s, 1, [](int, int) { return 1.0L; });
    EXPECT_EQ(s->Draw(&screen, &picture), 0);
    EXPECT_EQ(ui.Messages, (std::vector<std::string>{"Error: Square root of a negative"}));
    EXPECT_TRUE(formulaMessages.empty());
    EXPECT_EQ(s->Time, 0);
    EXPECT_EQ(s->CurrentGrids.At(1, 5, 5), 1);
    EXPECT_EQ(Store().Count(), 1);
}

// The heat equation typed by the user computes exactly what the built-in one does.
TEST_F(UserFormulaTest, TypedHeatEquationRunsEqualToThermalBitForBit) {
    for (const char* method : {"R-K 1st order (Euler) for PDE", "Merson for PDE"}) {
        SCOPED_TRACE(method);
        TThermalConductEq2DSystem thermal;
        auto user = Make<TParabolic2DSystem>(1, "v1=p1*delta(u1)");
        user->SetNodeCount(thermal.NodeCount);
        user->SetAreaWidth(thermal.AreaWidth);
        user->Params[1] = thermal.Params[1];
        user->TimeStep = thermal.TimeStep;
        user->TimeInterval = 0.1L;
        thermal.TimeInterval = 0.1L;
        const std::int32_t row = PDE2DMethodNames.IndexOf(method);
        ASSERT_GE(row, 0);
        thermal.Method = user->Method = PDE2DMethodNames.Objects(row);
        const auto bump = [](int i, int j) {
            return std::exp(-((i - 30) * (i - 30) + (j - 25) * (j - 25)) / 40.0L);
        };
        Fill(thermal, 1, bump);
        Fill(*user, 1, bump);
        CurrentSystem = &thermal;
        ASSERT_EQ(thermal.Draw(&screen, &picture), 1);
        CurrentSystem = user.get();
        ASSERT_EQ(user->Draw(&screen, &picture), 1);
        EXPECT_EQ(user->Time, thermal.Time);
        for (std::size_t i = 0; i < thermal.CurrentGrids.Length(); ++i)
            ASSERT_EQ(user->CurrentGrids.Data()[i], thermal.CurrentGrids.Data()[i]) << i;
    }
}

// Fisher-KPP u_t = u_xx + u(1 - u) from a step at the left end: the front u = 1/2 travels at the
// minimal speed 2 sqrt(D r) = 2 (less a slowly vanishing log correction).
TEST_F(UserFormulaTest, FisherKppFrontMovesAtTheMinimalSpeed) {
    auto s = Make<TParabolic1DSystem>(1, "v1=d2x(u1)+u1*(1-u1)");
    CurrentSystem = s.get();
    s->SetNodeCount(801);
    s->SetAreaWidth(200);
    s->CurrentGrids.At(1, 1) = 1;
    s->TimeStep = 0.01L; // Euler, stable below h^2 / 2 = 0.03125
    s->IndexIntervalMin = {};
    s->IndexIntervalMax = {};
    const auto front = [&s]() {
        for (int i = 1; i < s->NodeCount; ++i) {
            const long double a = s->CurrentGrids.At(1, i), b = s->CurrentGrids.At(1, i + 1);
            if (a >= 0.5L && b < 0.5L)
                return ((i - 1) + (a - 0.5L) / (a - b)) * s->NodeSpacing;
        }
        return -1.0L;
    };
    s->TimeInterval = 20;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    const long double x20 = front();
    s->TimeInterval = 60;
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    const long double x80 = front();
    EXPECT_NEAR(static_cast<double>(s->Time), 80.0, 1e-9);
    EXPECT_NEAR(static_cast<double>((x80 - x20) / 60), 2.0, 0.1);
}

} // namespace
} // namespace tv::testing
