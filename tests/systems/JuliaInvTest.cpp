// The inverse Julia maps against complex arithmetic: the two images are the two square roots of z − c,
// squaring either gives the input back, the tree of c = 0 lies on the unit circle at the roots of i, the
// space version reduces to the plane one, and the point c with its half-line ends a drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>
#include <random>

#include "AmbigTestSupport.h"
#include "systems/Julia3dInv.h"
#include "systems/JuliaInv.h"

namespace tv::testing {
namespace {

using Complex = std::complex<long double>;
using Images = std::array<long double, MaxAmbigValues>;
constexpr long double Epsilon = std::numeric_limits<long double>::epsilon();

Images Apply(TAmbigMapSystem& s, std::initializer_list<long double> x) {
    std::array<long double, TSystem::MaxDimension> in{};
    std::copy(x.begin(), x.end(), in.begin());
    Images out{};
    s.ApplyMap(std::span<const long double, TSystem::MaxDimension>(in), std::span(out));
    return out;
}

using JuliaInvTest = AmbigFixture;

TEST_F(JuliaInvTest, ConstructorsSetTheCatalogueNamesAndDefaults) {
    TJuliaInvSystem plane;
    TJulia3dInvSystem space;
    struct Case {
        TAmbigMapSystem& s;
        const char* name;
        int dimension;
        std::vector<long double> params;
        std::size_t lines;
    } cases[] = {{plane, "Julia inverse", 2, {0, 1}, 4},
                 {space, "Julia 3D inverse", 3, {-0.2L, -0.8L, 0.2L}, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.s.Name, c.name);
        EXPECT_EQ(c.s.Dimension, c.dimension);
        EXPECT_EQ(c.s.Branches, 2);
        EXPECT_EQ(c.s.Iterations, 1);
        EXPECT_EQ(c.s.DrawType, DrawTypes::Map);
        EXPECT_EQ(c.s.WindowDim, 2);
        EXPECT_EQ(c.s.Text.size(), c.lines);
        ASSERT_EQ(c.s.NParam, static_cast<int>(c.params.size()));
        for (std::size_t i = 0; i < c.params.size(); ++i)
            EXPECT_EQ(c.s.Params[i + 1], c.params[i]);
        const char* names[] = {"x", "y", "r"};
        const long double ranges[][2] = {{-1.5L, 1.5L}, {-2, 2}, {-2, 2}};
        for (int j = 1; j <= c.dimension; ++j) {
            EXPECT_EQ(c.s.CurAxis[j], &c.s.Axis(DrawTypes::Map, j));
            EXPECT_EQ(c.s.CurAxis[j]->Name, names[j - 1]);
            EXPECT_EQ(c.s.CurAxis[j]->Role, j);
            EXPECT_EQ(c.s.CurAxis[j]->Min, ranges[j - 1][0]);
            EXPECT_EQ(c.s.CurAxis[j]->Max, ranges[j - 1][1]);
            EXPECT_EQ(c.s.CurAxis[j]->Value, &c.s.X[j]);
            EXPECT_EQ(c.s.X[j], 0);
        }
    }
    EXPECT_EQ(space.BoxSize, 0.01L);
    EXPECT_FALSE(space.PointsPrepared);
}

TEST_F(JuliaInvTest, TheOriginUnderCEqualToIGoesToTheRootsOfMinusI) {
    TJuliaInvSystem s; // c = i
    const Images y = Apply(s, {0, 0});
    const long double h = std::sqrt(0.5L);
    EXPECT_NEAR(y[0], h, 1e-18L);
    EXPECT_NEAR(y[1], -h, 1e-18L);
    EXPECT_NEAR(y[2], -h, 1e-18L);
    EXPECT_NEAR(y[3], h, 1e-18L);
}

TEST_F(JuliaInvTest, SquaringEitherImageGivesTheInputBack) {
    TJuliaInvSystem plane;
    TJulia3dInvSystem space;
    std::mt19937_64 rng(21);
    std::uniform_real_distribution<double> u(-3, 3);
    const long double params[][3] = {{0, 1, 0}, {-0.2L, -0.8L, 0.2L}, {0.285L, 0.01L, -1}, {-2, 0, 1.5L}};
    for (const auto& p : params) {
        plane.Params[1] = space.Params[1] = p[0];
        plane.Params[2] = space.Params[2] = p[1];
        space.Params[3] = p[2];
        for (int i = 0; i < 200; ++i) {
            const long double x = u(rng), y = u(rng), r = u(rng);
            // Plane: z² + c, c = P1 + i P2. Near the half-line r + a cancels: u² = (r + a)/2 has an
            // error of about ε·r, which squaring the image carries over magnified by r/u².
            const Images a = Apply(plane, {x, y});
            const long double r2 = std::hypot(x - p[0], y - p[1]);
            const long double tol2 = 64 * Epsilon * (1 + r2) * (1 + r2 / (a[0] * a[0]));
            for (int b = 0; b < 2; ++b) {
                const Complex w(a[2 * b], a[2 * b + 1]);
                const Complex back = w * w + Complex(p[0], p[1]);
                EXPECT_NEAR(back.real(), x, tol2);
                EXPECT_NEAR(back.imag(), y, tol2);
            }
            EXPECT_EQ(a[2], -a[0]);
            EXPECT_EQ(a[3], -a[1]);
            EXPECT_GT(a[0], 0); // the principal root
            // Space: (x² − y² − r² + P1, 2xy + P2, 2xr + P3).
            const Images s3 = Apply(space, {x, y, r});
            const long double r3 =
                std::sqrt((x - p[0]) * (x - p[0]) + (y - p[1]) * (y - p[1]) + (r - p[2]) * (r - p[2]));
            const long double tol3 = 64 * Epsilon * (1 + r3) * (1 + r3 / (s3[0] * s3[0]));
            for (int b = 0; b < 2; ++b) {
                const long double X = s3[3 * b], Y = s3[3 * b + 1], R = s3[3 * b + 2];
                EXPECT_NEAR(X * X - Y * Y - R * R + p[0], x, tol3);
                EXPECT_NEAR(2 * X * Y + p[1], y, tol3);
                EXPECT_NEAR(2 * X * R + p[2], r, tol3);
            }
        }
    }
}

TEST_F(JuliaInvTest, WithTheThirdCoordinateAtItsParameterTheSpaceMapIsThePlaneOne) {
    TJuliaInvSystem plane;
    TJulia3dInvSystem space;
    const long double cases[][4] = {{0.3L, -0.4L, -0.2L, -0.8L}, {-1, 1, 0.5L, 0.25L}, {2, 0, 0, 1}};
    for (const auto& c : cases) {
        plane.Params[1] = space.Params[1] = c[2];
        plane.Params[2] = space.Params[2] = c[3];
        const Images a = Apply(plane, {c[0], c[1]});
        const Images b = Apply(space, {c[0], c[1], space.Params[3]});
        for (int k = 0; k < 2; ++k) {
            EXPECT_EQ(b[3 * k], a[2 * k]);
            EXPECT_EQ(b[3 * k + 1], a[2 * k + 1]);
            EXPECT_EQ(b[3 * k + 2], 0);
        }
    }
}

// With c = 0 the tree of i holds at level L the 2^L roots e^(i(π/2 + 2πk)/2^L) of i.
TEST_F(JuliaInvTest, TheTreeOfIUnderZSquaredHoldsTheRootsOfIOnTheUnitCircle) {
    TJuliaInvSystem s;
    s.Params[1] = s.Params[2] = 0;
    s.X[1] = 0;
    s.X[2] = 1;
    Prepare(s);
    s.StartNewSeparatrix = true;
    s.Iterations = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    std::vector<std::vector<long double>> points = PointsOf(0, 2);
    const auto more = PointsOf(1, 2);
    points.insert(points.end(), more.begin(), more.end());
    ASSERT_EQ(points.size(), 2046u);
    std::size_t at = 0;
    for (int level = 1; level <= 10; ++level) {
        SCOPED_TRACE(level);
        const std::size_t count = std::size_t{1} << level;
        std::vector<long double> angles, expected;
        for (std::size_t k = 0; k < count; ++k) {
            const auto& p = points[at + k];
            EXPECT_NEAR(std::hypot(p[0], p[1]), 1, 1e-12L);
            angles.push_back(std::atan2(p[1], p[0]));
            long double a =
                (std::numbers::pi_v<long double> / 2 + 2 * std::numbers::pi_v<long double> * k) / count;
            expected.push_back(std::remainder(a, 2 * std::numbers::pi_v<long double>));
        }
        std::sort(angles.begin(), angles.end());
        std::sort(expected.begin(), expected.end());
        for (std::size_t k = 0; k < count; ++k)
            EXPECT_NEAR(angles[k], expected[k], 1e-12L) << k;
        at += count;
    }
}

// The root is 0 at c and on the half-line to its left: 0/0 ends the drawing.
TEST_F(JuliaInvTest, ThePointCAndItsHalfLineEndTheDrawingWithTheInvalidOperation) {
    struct Case {
        bool space;
        std::vector<long double> x;
    } cases[] = {{false, {-1, 1}},
                 {false, {0, 1}},
                 {false, {-1e6L, 1}},
                 {true, {-1.2L, -0.8L, 0.2L}},
                 {true, {-0.2L, -0.8L, 0.2L}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x[0]);
        std::unique_ptr<TAmbigMapSystem> s;
        if (c.space)
            s = std::make_unique<TJulia3dInvSystem>();
        else
            s = std::make_unique<TJuliaInvSystem>();
        DrawingSaver->Clear();
        ui.Messages.clear();
        for (std::size_t j = 0; j < c.x.size(); ++j)
            s->X[j + 1] = c.x[j];
        Prepare(*s);
        s->StartNewSeparatrix = true;
        s->Iterations = 3;
        EXPECT_EQ(s->Draw(&screen, &picture), 0);
        EXPECT_EQ(ui.Messages, std::vector<std::string>{"Invalid floating point operation"});
        for (std::size_t j = 0; j < c.x.size(); ++j)
            EXPECT_EQ(s->X[j + 1], c.x[j]);
        EXPECT_TRUE(s->StartNewSeparatrix);
        // The record keeps its header and start point and nothing the fault produced.
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 9 + 10 * static_cast<int>(c.x.size()));
        // The next drawing is a new tree from a point off the half-line.
        s->X[2] += 0.5L;
        EXPECT_EQ(s->Draw(&screen, &picture), 1);
        EXPECT_EQ(RecordBytes(1)[4], 'P');
    }
}

} // namespace
} // namespace tv::testing
