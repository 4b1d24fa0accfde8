// The built-in periodically forced equations: their settings as constructed, their right-hand sides
// against values worked out by hand, and their stroboscopic maps against closed-form solutions and
// first integrals.
#include <QDir>
#include <QImage>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "BuiltInTestSupport.h"
#include "core/OdeTestSupport.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/BuiltInData.h"
#include "systems/Cyl2Pi.h"
#include "systems/Duffing.h"
#include "systems/Duffing1.h"
#include "systems/Duffing2.h"
#include "systems/Duffing3.h"
#include "systems/Duffing4.h"
#include "systems/FrBound.h"
#include "systems/FractalSystem.h"
#include "systems/Goodwin.h"
#include "systems/Kepler.h"
#include "systems/ModelHH.h"
#include "systems/Pend1.h"
#include "systems/Pend2.h"
#include "systems/Pend3.h"
#include "systems/Pendulum.h"
#include "systems/Quadr.h"
#include "systems/Rayleigh.h"

namespace tv {
namespace {

using testing::OdeTest;
constexpr long double Pi = std::numbers::pi_v<long double>;

template <class T> std::function<std::unique_ptr<TDiffEq3_2System>()> Maker() {
    return [] { return std::make_unique<T>(); };
}

// ---- Construction ----

struct TRangeExpect {
    long double Min, Max;
};

struct TForcedConstruction {
    const char* Label;
    std::function<std::unique_ptr<TDiffEq3_2System>()> Make;
    std::vector<std::string> Text;
    std::vector<long double> Params;
    int Frequency; // k of the frequency parameter P<k>; 0 for the doubled P4 of the model
    std::uint8_t DrawType;
    TRangeExpect TrajectX, TrajectY, MapX, MapY;
    long double X1, X2;
    long double TimeStep, IntegrFault, TimeInterval;
    int Iterations, Division;
    int BasinSteps; // 0: no basins
    long double BasinRadius;
    bool Cylinder;
};

std::vector<TForcedConstruction> Constructions() {
    const TRangeExpect three{-3, 3}, pi{-3.14159L, 3.14159L};
    constexpr auto Traject = DrawTypes::Traject;
    constexpr auto Map = DrawTypes::Map;
    return {
        {"Duffing",
         Maker<TDuffingSystem>(),
         {" x' = y", " y' = - p1*x - p2*x^3 + ", "       + p3*sin(p4*t)"},
         {1, -1, 0.1L, 1},
         4,
         Map,
         {-1.2L, 1.2L},
         {-1.2L, 0.8L},
         {-1.2L, 1.2L},
         {-1.2L, 0.8L},
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         200,
         200,
         0,
         0,
         false},
        {"DuffingVanDerPole",
         Maker<TDuffing1System>(),
         {" x' = y", " y' = - p1*x - p2*x^3 + ", "(p3 + p4*x^2)*y + p5*sin(p6*t)"},
         {1, 2, 0.1L, -0.3L, 0, 4},
         6,
         Traject,
         three,
         three,
         three,
         three,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         300,
         200,
         50,
         2,
         false},
        {"DuffingType",
         Maker<TDuffing2System>(),
         {" x' = y", " y' = - p1*x - p2*x^3 - ", "  p3*x^5 + ", "  p4*sin(p5*t)"},
         {1, -3, 1, 0, 1},
         5,
         Map,
         three,
         three,
         three,
         three,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         500,
         200,
         0,
         0,
         false},
        {"DuffingPolyHarm",
         Maker<TDuffing3System>(),
         {" x' = y", " y' = - p1*x - p2*x^3 + ", "p3*sin(p5*t) + p4*sin(p6*t)"},
         {-1, 1, 0.06L, 0.2L, 1, 3},
         5,
         Map,
         three,
         three,
         three,
         three,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         200,
         200,
         0,
         0,
         false},
        {"DuffingParam",
         Maker<TDuffing4System>(),
         {" x' = y", " y' = -x - x^3 + (p1 + p2*x^2 +", "p3*x*sin(p5*t))*y +", "p4*sin(p5*t)"},
         {0.0472L, -0.008L, 0.0487L, 2, 4},
         5,
         Map,
         {-6, 6},
         {-20, 22},
         {-6, 6},
         {-20, 22},
         0.5L,
         0,
         0.01L,
         0.001L,
         5,
         1000,
         100,
         50,
         2,
         false},
        {"Quadratical",
         Maker<TQuadrSystem>(),
         {" x' = y", " y' = - p1*x - p2*x^2 + ", "       + (p3 + p4*x^2)*y + ", "       + p5*sin(p6*t)"},
         {1, -1, 0, 0, -0.1L, 2},
         6,
         Map,
         {-1, 1.5L},
         {-1, 1},
         {-0.7L, 1},
         {-0.7L, 0.7L},
         0.5L,
         0,
         0.02L,
         0.001L,
         10,
         100,
         200,
         0,
         0,
         false},
        {"Pendulum",
         Maker<TPendulumSystem>(),
         {" x' = y", " y' = - sin(x) + p1*sin(p2*t)"},
         {0.5L, 1},
         2,
         Map,
         pi,
         pi,
         pi,
         pi,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         100,
         200,
         50,
         10,
         true},
        {"PendulumParam",
         Maker<TPendulum1System>(),
         {" x' = y", " y' = - sin(x)", "+ p1*cos(p4*t)*sin(x)", "+ (p2+p3*cos(x))*y"},
         {0.1L, 0, 0, 2},
         4,
         Map,
         pi,
         pi,
         pi,
         pi,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         300,
         100,
         50,
         10,
         true},
        {"Pendulum Varnak",
         Maker<TPendulum2System>(),
         {" x' = y", " y' = - sin(x)", "  + y*(p1 + p2*cos(p3*x))*", "  (1 + p4*sin(p5*t))"},
         {-0.0285L, 1, 3, 0, 1},
         5,
         Traject,
         pi,
         pi,
         pi,
         pi,
         0.5L,
         0,
         0.03L,
         0.0005L,
         10,
         500,
         200,
         5,
         1.6L,
         true},
        {"PendulumPoly",
         Maker<TPendulum3System>(),
         {" x' = y", " y' = - p1*sin(x) -", "p2*sin(3*x) + p3*sin(p4*t)"},
         {0.2L, -1, 0.1L, 1},
         4,
         Map,
         pi,
         pi,
         pi,
         pi,
         0.5L,
         0,
         0.01L,
         0.001L,
         10,
         300,
         200,
         50,
         10,
         true},
        {"Kepler",
         Maker<TKeplerSystem>(),
         {" x' = y", " y' = - p1/x^2 + p2/y^3 + ", "       + p3*sin(p4*t)"},
         {1, 1, 0, 1},
         4,
         Map,
         {0, 4},
         {-2, 2},
         {0, 4},
         {-2, 2},
         0.5L,
         0,
         0.02L,
         0.001L,
         10,
         200,
         200,
         0,
         0,
         false},
        {"Model for Henon-Heiles",
         Maker<TModelHHSystem>(),
         {" x' = y", " y' = - p1*x - p2*x^2 + p3*(sin(p4*t))^2"},
         {1, -1, -0.1L, 1},
         0,
         Map,
         {-1, 1.5L},
         {-1, 1},
         {-0.7L, 1},
         {-0.7L, 0.7L},
         0.5L,
         0,
         0.02L,
         0.001L,
         10,
         100,
         200,
         0,
         0,
         false},
        {"Goodwin",
         Maker<TGoodwinSystem>(),
         {" x' = y", " y' = p1*x*(1-x^2) +", "   p2*y*(x^2-p3)/(x^2+1) +", "   p4*sin(p5*t)"},
         {0.5L, 1, 0.6L, 0, 4},
         5,
         Map,
         {-2, 2},
         {-1.5L, 1.5L},
         {-2, 2},
         {-1.5L, 1.5L},
         0.5L,
         0,
         0.01L,
         0.0001L,
         5,
         300,
         200,
         30,
         0.3L,
         false},
        {"Rayleigh",
         Maker<TRayleighSystem>(),
         {" x' = y", " y' = x - p1*x^2 + ", "   p2*(1 - (y^2)/3)*y +", "   p3*x*sin(p4*t)"},
         {0.2L, 0.1L, 0, 3},
         4,
         Traject,
         {-0.5L, 8.5L},
         {-4, 4},
         {-0.2L, 6.5L},
         {-4, 4},
         0,
         0,
         0.005L,
         0.0001L,
         3,
         300,
         200,
         0,
         0,
         false},
    };
}

using BuiltInForced = OdeTest;

void ExpectAxis(const TAxis& a, const char* name, int role, TRangeExpect range, const long double* value,
                const long double* prev) {
    testing::ExpectAxis(a, name, role, range.Min, range.Max, value, prev);
}

TEST_F(BuiltInForced, ConstructorsSetEveryValueOfTheirRow) {
    for (const TForcedConstruction& c : Constructions()) {
        SCOPED_TRACE(c.Label);
        const std::unique_ptr<TDiffEq3_2System> s = c.Make();
        EXPECT_EQ(s->Name, ""); // the catalogue names it
        EXPECT_FALSE(s->IsUser);
        EXPECT_EQ(s->Dimension, 2);
        // The pendulum's children show their own lines only.
        testing::ExpectEquations(*s, c.Text, c.Params);
        if (c.Frequency > 0) {
            EXPECT_TRUE(s->FrequencyByParam);
            EXPECT_EQ(s->FrequencyParam, c.Frequency);
            EXPECT_EQ(s->Frequency, &s->Params[static_cast<std::size_t>(c.Frequency)]);
        } else {
            EXPECT_FALSE(s->FrequencyByParam);
            EXPECT_EQ(s->GetFrequency(), 2 * s->Params[4]);
        }

        EXPECT_EQ(s->NAvailDrawTypes, 2);
        EXPECT_EQ(s->AvailDrawTypes[0], DrawTypes::Traject);
        EXPECT_EQ(s->AvailDrawTypes[1], DrawTypes::Map);
        EXPECT_EQ(s->DrawType, c.DrawType);
        EXPECT_EQ(s->WindowDim, 2);
        ExpectAxis(s->Axis(DrawTypes::Traject, 1), "t", 3, {0, 20}, &s->T, &s->TPrev);
        ExpectAxis(s->Axis(DrawTypes::Traject, 2), "x", 1, c.TrajectX, &s->X[1], &s->XPrev[1]);
        ExpectAxis(s->Axis(DrawTypes::Traject, 3), "y", 2, c.TrajectY, &s->X[2], &s->XPrev[2]);
        EXPECT_EQ(s->Axis(DrawTypes::Traject, 4).Name, "");
        ExpectAxis(s->Axis(DrawTypes::Map, 1), "x", 1, c.MapX, &s->X[1], &s->XPrev[1]);
        ExpectAxis(s->Axis(DrawTypes::Map, 2), "y", 2, c.MapY, &s->X[2], &s->XPrev[2]);
        EXPECT_EQ(s->Axis(DrawTypes::Map, 3).Name, "");
        const int first = c.DrawType == DrawTypes::Traject ? 2 : 1;
        EXPECT_EQ(s->CurAxis[1], &s->Axis(c.DrawType, first));
        EXPECT_EQ(s->CurAxis[2], &s->Axis(c.DrawType, first + 1));
        EXPECT_EQ(s->CurAxis[3], nullptr);

        EXPECT_EQ(s->X[1], c.X1);
        EXPECT_EQ(s->X[2], c.X2);
        EXPECT_EQ(s->T, 0);
        EXPECT_EQ(s->Method, RungeKutta4Method);
        EXPECT_NE(s->Method, nullptr);
        EXPECT_EQ(s->TimeStep, c.TimeStep);
        EXPECT_EQ(s->IntegrFault, c.IntegrFault);
        EXPECT_EQ(s->TimeInterval, c.TimeInterval);
        EXPECT_EQ(s->Iterations, c.Iterations);
        EXPECT_EQ(s->Division, c.Division);
        EXPECT_EQ(s->SeparIterations, 1);
        EXPECT_EQ(s->SubHarmonic, 1);

        auto* basins = dynamic_cast<TDiffEq3_2FrBoundSystem*>(s.get());
        EXPECT_EQ(basins != nullptr, c.BasinSteps > 0);
        if (basins) {
            EXPECT_EQ(basins->Graph->StepsForBoundaryCalc, c.BasinSteps);
            EXPECT_EQ(basins->Graph->EscapeRadius, c.BasinRadius);
        }
        EXPECT_EQ(dynamic_cast<TDiffEq3_2OnCyl2PiSystem*>(s.get()) != nullptr, c.Cylinder);
        if (c.Cylinder) {
            s->X[1] = 4;
            EXPECT_TRUE(s->WrapPoint());
            EXPECT_NEAR(s->X[1], 4 - 2 * Pi, 1e-18L);
        }
    }
}

// A row must fit the branch of its class: counting values of another branch, a forcing frequency of an
// unforced system or basin settings without basins are refused at construction.
template <class Base> struct TRowFitting : Base {
    explicit TRowFitting(const TBuiltInData& row) { SetBuiltInData(*this, row); }
};

TEST(BuiltInData, RowsThatDoNotFitTheirClassAreRefused) {
    CreateIntegrateMethods();
    struct Case {
        const char* label;
        std::function<void()> construct;
    };
    const TBuiltInData mapWithOdeCounting{.Counting = TOdeCounting{}};
    const TBuiltInData forcedWithMapCounting{.Counting = TMapCounting{}};
    const TBuiltInData odeWithFrequency{.FrequencyParam = 1, .Counting = TOdeCounting{}};
    const TBuiltInData forcedWithBasins{.Counting = TForcedCounting{}, .Basin = TBasinSettings{}};
    const TBuiltInData mapWithTimeAxis{.Axes = {{DrawTypes::Traject, {{"t", 0, 0, 1}}}}};
    const Case cases[] = {
        {"map, ODE counting", [&] { TRowFitting<TMapSystem> s(mapWithOdeCounting); }},
        {"fractal, map counting", [&] { TRowFitting<TFractalSystem> s(TBuiltInData{}); }},
        {"forced, map counting", [&] { TRowFitting<TDiffEq3_2System> s(forcedWithMapCounting); }},
        {"ODE with a frequency", [&] { TRowFitting<TDiffEqSystem> s(odeWithFrequency); }},
        {"forced without basins", [&] { TRowFitting<TDiffEq3_2System> s(forcedWithBasins); }},
        {"map with a time axis", [&] { TRowFitting<TMapSystem> s(mapWithTimeAxis); }},
    };
    for (const Case& c : cases)
        EXPECT_THROW(c.construct(), std::logic_error) << c.label;
    // The fitting rows of the same branches construct.
    EXPECT_NO_THROW(TRowFitting<TMapSystem>{TBuiltInData{}});
    EXPECT_NO_THROW(TRowFitting<TDiffEq3_2FrBoundSystem>{forcedWithBasins});
}

// ---- Right-hand sides ----

TEST_F(BuiltInForced, RightSidesAgreeWithTheirEquationsWorkedOutByHand) {
    // With the parameters 0.7, -1.3, 0.45, 0.8, 1.1, 2.3 (as many as the system has), every term of every
    // equation counts; the values of y' at (0.5, -0.25), t = 0.3 were worked out from the equations
    // separately.
    struct Case {
        const char* label;
        long double dy;
    };
    const Case cases[] = {
        {"Duffing", -0.080533818107789396L},
        {"DuffingVanDerPole", 0.35019090044416479L},
        {"DuffingType", 0.057671922715894726L},
        {"DuffingPolyHarm", 0.4675491085552651L},
        {"DuffingParam", -0.47774299763131661L},
        {"Quadratical", 0.51269090044416477L},
        {"Pendulum", -0.74555742919041601L},
        {"PendulumParam", 0.072825385415235144L},
        {"Pendulum Varnak", -0.30085591680789409L},
        {"PendulumPoly", 1.0681117874545394L},
        {"Kepler", -13.09303381810779L},
        {"Model for Henon-Heiles", 0.00042614237466109817L},
        {"Goodwin", 0.46973442271589466L},
        {"Rayleigh", 0.696712257612772L},
    };
    const long double params[] = {0.7L, -1.3L, 0.45L, 0.8L, 1.1L, 2.3L};
    const std::vector<TForcedConstruction> constructions = Constructions();
    ASSERT_EQ(std::size(cases), constructions.size());
    for (std::size_t i = 0; i < constructions.size(); ++i) {
        const TForcedConstruction& c = constructions[i];
        ASSERT_STREQ(cases[i].label, c.Label);
        SCOPED_TRACE(c.Label);
        const std::unique_ptr<TDiffEq3_2System> s = c.Make();
        for (std::int32_t k = 1; k <= s->NParam; ++k)
            s->Params[static_cast<std::size_t>(k)] = params[k - 1];
        const long double x[] = {0.5L, -0.25L};
        long double dx[] = {NAN, NAN};
        s->RightSide(x, 0.3L, dx);
        EXPECT_EQ(dx[0], -0.25L);
        EXPECT_NEAR(dx[1], cases[i].dy, 1e-15L * (1 + std::fabs(cases[i].dy)));
    }
    // Kepler at rest on its circular orbit with the defaults: -1 + 1.
    TKeplerSystem kepler;
    const long double x[] = {1, 0};
    long double dx[] = {NAN, NAN};
    kepler.RightSide(x, 0, dx);
    EXPECT_EQ(dx[0], 0);
    EXPECT_EQ(dx[1], 0);
}

// ---- Stroboscopic maps ----

struct TPoint {
    long double x, y;
};

class ForcedMaps : public OdeTest {
protected:
    // Draws `iterations` Map points of s from (x, y) and returns them, the start not included.
    std::vector<TPoint> MapPoints(TDiffEq3_2System& s, TPoint from, int iterations) {
        s.DrawType = DrawTypes::Map;
        s.X[1] = from.x;
        s.X[2] = from.y;
        s.Iterations = iterations;
        s.SetScale();
        const std::int32_t record = Store().Count();
        EXPECT_EQ(s.Draw(&screen, &picture), 1);
        EXPECT_TRUE(ui.Messages.empty());
        std::vector<TPoint> points;
        // Colour, time step, 'P', the start point, then one point per period.
        for (int i = 1; i <= iterations; ++i) {
            const std::size_t at = 15 + 20 * static_cast<std::size_t>(i);
            points.push_back({RecordExtended(Store(), record, at), RecordExtended(Store(), record, at + 10)});
        }
        return points;
    }
};

TEST_F(ForcedMaps, FreeDuffingOscillatorTurnsByTwoPiOverOmegaPerPoint) {
    // P = (1, 0, 0, ω): x'' + x = 0, whose flow turns the plane clockwise by the time elapsed; one period
    // 2π/ω of the map turns it by 2π/ω.
    TDuffingSystem s;
    s.Params = {};
    s.Params[1] = 1;
    struct Case {
        long double omega;
        std::vector<TPoint> points; // from (0.5, 0.2)
    };
    const Case cases[] = {
        {1, {{0.5L, 0.2L}, {0.5L, 0.2L}}},
        {2, {{-0.5L, -0.2L}, {0.5L, 0.2L}}},
        {4, {{0.2L, -0.5L}, {-0.5L, -0.2L}, {-0.2L, 0.5L}, {0.5L, 0.2L}}},
        {-4, {{0.2L, -0.5L}, {-0.5L, -0.2L}}}, // the period is 2π/|ω|
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.omega));
        s.Params[4] = c.omega; // edited between drawings, as the dialog does
        const std::vector<TPoint> points = MapPoints(s, {0.5L, 0.2L}, static_cast<int>(c.points.size()));
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(points[i].x, c.points[i].x, 1e-9L) << "point " << i + 1;
            EXPECT_NEAR(points[i].y, c.points[i].y, 1e-9L) << "point " << i + 1;
        }
        EXPECT_NEAR(s.T, 2 * Pi / std::fabs(c.omega), 1e-15L);
    }
}

TEST_F(ForcedMaps, ModelForHenonHeilesSamplesOncePerPeriodOfItsSquaredForcing) {
    // P = (1, 0, -0.1, ω): x'' + x = -0.1·sin²(ωt) = -0.05 + 0.05·cos(2ωt). The forced part
    // xp = -0.05 + B·cos(2ωt), B = 0.05/(1 - 4ω²), is the same at every multiple of the map's period π/ω,
    // while the free part turns by π/ω: from (0.5, 0) the k-th point is
    // (xp0 + C·cos(kπ/ω), -C·sin(kπ/ω)) with xp0 = -0.05 + B and C = 0.5 - xp0.
    TModelHHSystem s;
    s.Params[2] = 0;
    s.Params[3] = -0.1L;
    struct Case {
        long double omega;
        int points;
        long double firstTolerance, allTolerance;
    };
    // ω = 1 alternates between 0.5 and -0.6333333333; ω = 2 visits four points; ω = 0.75 turns by 240°.
    const Case cases[] = {{1, 100, 1e-8L, 1e-6L}, {2, 40, 1e-8L, 1e-6L}, {0.75L, 40, 1e-8L, 1e-6L}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.omega));
        s.Params[4] = c.omega; // takes effect at the next drawing
        const std::vector<TPoint> points = MapPoints(s, {0.5L, 0}, c.points);
        EXPECT_EQ(s.ForcingFrequency, 2 * c.omega);
        const long double b = 0.05L / (1 - 4 * c.omega * c.omega);
        const long double xp0 = -0.05L + b, amplitude = 0.5L - xp0;
        for (std::size_t k = 1; k <= points.size(); ++k) {
            const long double angle = static_cast<long double>(k) * Pi / c.omega;
            const TPoint exact{xp0 + amplitude * std::cos(angle), -amplitude * std::sin(angle)};
            const long double tolerance = k == 1 ? c.firstTolerance : c.allTolerance;
            EXPECT_NEAR(points[k - 1].x, exact.x, tolerance) << "point " << k;
            EXPECT_NEAR(points[k - 1].y, exact.y, tolerance) << "point " << k;
        }
        EXPECT_NEAR(s.T, Pi / c.omega, 1e-15L);
    }
    // The written-out values of ω = 1.
    s.Params[4] = 1;
    const std::vector<TPoint> points = MapPoints(s, {0.5L, 0}, 2);
    EXPECT_NEAR(points[0].x, -0.6333333333333333L, 1e-8L);
    EXPECT_NEAR(points[1].x, 0.5L, 1e-8L);
}

TEST_F(ForcedMaps, ModelSlideIsRedrawnWithTheFrequencyOfItsOwnParameters) {
    // Drawn with P4 = 2 (map period π/2) and saved; a fresh system (P4 = 1, period π) loads the slide
    // and computes the same points again.
    TModelHHSystem drawn;
    drawn.Name = "Model for Henon-Heiles"; // as the catalogue names it
    drawn.Params[2] = 0;
    drawn.Params[4] = 2;
    MapPoints(drawn, {0.5L, 0}, 8);
    const std::vector<unsigned char> record = Record(0);
    const std::string file = TempFile("model.ini");
    ASSERT_EQ(drawn.SaveSlide(file, false), 1);

    Store().Clear();
    TModelHHSystem loaded;
    loaded.Name = drawn.Name;
    ASSERT_EQ(loaded.ForcingFrequency, 2);
    ASSERT_EQ(loaded.LoadSlide(file, &screen, &picture), 1);
    EXPECT_TRUE(ui.Messages.empty());
    EXPECT_EQ(loaded.Params[4], 2);
    EXPECT_EQ(loaded.ForcingFrequency, 4);
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_EQ(Record(0), record);
    // The fourth point closes the turn: (0.5, 0) again.
    EXPECT_NEAR(RecordExtended(Store(), 0, 15 + 4 * 20), 0.5L, 1e-8L);
    EXPECT_NEAR(RecordExtended(Store(), 0, 15 + 4 * 20 + 10), 0, 1e-8L);
}

TEST_F(ForcedMaps, UnforcedSystemsKeepTheirFirstIntegralOnEveryMapPoint) {
    struct Case {
        const char* label;
        std::function<std::unique_ptr<TDiffEq3_2System>()> make;
        std::vector<std::pair<int, long double>> params; // P<k> := value
        TPoint from;
        std::function<long double(long double, long double)> energy;
        long double tolerance; // the fourth-order method drifts by about h⁴ per unit of time
    };
    // 100 periods of 2π each, at the default steps 0.01 (Duffing, Pendulum) and 0.02 (Kepler).
    const Case cases[] = {
        // y²/2 + x²/2 - x⁴/4, inside the well between the saddles at ±1.
        {"Duffing",
         Maker<TDuffingSystem>(),
         {{3, 0}},
         {0.5L, 0},
         [](long double x, long double y) { return y * y / 2 + x * x / 2 - x * x * x * x / 4; },
         1e-9L},
        // y²/2 - 1/x + 1/(2x²): the radial oscillation between the turning points 0.75 and 1.5.
        {"Kepler",
         Maker<TKeplerSystem>(),
         {},
         {1.5L, 0},
         [](long double x, long double y) { return y * y / 2 - 1 / x + 1 / (2 * x * x); },
         1e-7L},
        // y²/2 - cos x: a rotation, which crosses the seam of the cylinder again and again.
        {"Pendulum",
         Maker<TPendulumSystem>(),
         {{1, 0}},
         {0, 2.5L},
         [](long double x, long double y) { return y * y / 2 - std::cos(x); },
         1e-8L},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::unique_ptr<TDiffEq3_2System> s = c.make();
        for (const auto& [k, value] : c.params)
            s->Params[static_cast<std::size_t>(k)] = value;
        const long double e0 = c.energy(c.from.x, c.from.y);
        const std::vector<TPoint> points = MapPoints(*s, c.from, 100);
        long double spread = 0;
        for (const TPoint& p : points)
            spread = std::max(spread, std::fabs(c.energy(p.x, p.y) - e0));
        EXPECT_LT(spread, c.tolerance);
        // The orbit did move along its level.
        EXPECT_GT(std::fabs(points[0].x - c.from.x) + std::fabs(points[0].y - c.from.y), 0.01L);
        if (std::string(c.label) == "Pendulum") {
            // The angle only grows (y stays above √(2·2.125 - 2) > 1), so a smaller x after a point is a
            // crossing of the seam; every point lies within it.
            int crossings = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                EXPECT_LE(std::fabs(points[i].x), Pi);
                EXPECT_GT(points[i].y, 1);
                crossings += (i == 0 ? points[i].x < c.from.x : points[i].x < points[i - 1].x);
            }
            EXPECT_GT(crossings, 10);
        }
    }
}

TEST_F(ForcedMaps, KeplerRestsOnItsCircularOrbitAndFailsAtTheCentre) {
    TKeplerSystem s;
    for (const TPoint& p : MapPoints(s, {1, 0}, 5)) {
        EXPECT_EQ(p.x, 1);
        EXPECT_EQ(p.y, 0);
    }
    // At x = 0 the attraction divides by zero: the drawing ends with its message, at the start point.
    s.X[1] = 0;
    s.X[2] = 0;
    EXPECT_EQ(s.Draw(&screen, &picture), 0);
    EXPECT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(s.X[1], 0);
    EXPECT_EQ(s.X[2], 0);
}

// ---- Pictures for a person to look at ----

TEST_F(ForcedMaps, ShotsOfTheDefaultDrawings) {
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "TAVREL_SHOTS_DIR is not set";
    QDir().mkpath(dir);
    for (const TForcedConstruction& c : Constructions()) {
        const std::unique_ptr<TDiffEq3_2System> s = c.Make();
        DrawingSaver->Clear();
        s->SetScale();
        s->DrawAxes(true, nullptr, &picture);
        try {
            s->Draw(nullptr, &picture);
        } catch (const EPrecisionError&) {
            // The default orbit of "Duffing" leaves the well after some 47 periods; the picture keeps the
            // points before.
        }
        const QString path = dir + "/forced_" + QString(c.Label).replace(' ', '_') + ".png";
        EXPECT_TRUE(picture.Image().save(path, "PNG")) << path.toStdString();
    }
}

} // namespace
} // namespace tv
