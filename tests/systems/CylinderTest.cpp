// Phase spaces on the 2π cylinder and torus: wrapping of the angles (values, faults), cutting of drawn
// segments at the seam on canvases and in EPS, the user types, and "Hamilton Torus" against its first
// integral.
#include <QFile>

#include <cfenv>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/EPSFile.h"
#include "core/OdeTestSupport.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "platform/FpGuard.h"
#include "platform/RecordingCanvas.h"
#include "systems/BuiltInAxes.h"
#include "systems/Chirikov.h"
#include "systems/Cyl2Pi.h"
#include "systems/HamTorus.h"

namespace tv {
namespace {

using testing::OdeTest;
constexpr long double Pi = SeamPi;

// ---- Wrapping one angle ----

TEST(WrapAngle, BringsValuesIntoOnePeriodWithTheShiftsOfTheirHalfTurnCount) {
    struct Case {
        long double x;
        long double expected; // the arithmetic of the wrap, written out
        bool changed;
    };
    const Case cases[] = {
        {0.5L, 0.5L, false},
        {Pi, Pi, false},
        {-Pi, -Pi, false},
        {0, 0, false},
        {3.2L, (-Pi + 3.2L) - Pi, true},         // k = 1
        {-3.2L, (Pi + -3.2L) - (-1) * Pi, true}, // k = -1
        {4, (-Pi + 4) - Pi, true},
        {-4, (Pi + -4) + Pi, true},
        {7, 7 - 2 * Pi, true},              // k = 2
        {-7, -7 + 2 * Pi, true},            // k = -2
        {100, (-Pi + 100) - 31 * Pi, true}, // k = 31
        {-1000.25L, -1000.25L + 318 * Pi, true},
        {1e15L, 1e15L - 318309886183790 * Pi, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x));
        long double x = c.x;
        EXPECT_EQ(WrapAngle(x), c.changed);
        EXPECT_EQ(x, c.expected);
        EXPECT_LE(std::fabs(x), Pi);
        // The same point of the circle: a whole number of turns away.
        const long double turns = (c.x - x) / (2 * Pi);
        EXPECT_NEAR(static_cast<double>(turns), std::round(static_cast<double>(turns)), 1e-3);
    }
    // The example values with their closed forms.
    long double x = 3.2L;
    WrapAngle(x);
    EXPECT_NEAR(static_cast<double>(x), 3.2 - 2 * M_PI, 1e-15);
}

TEST(WrapAngle, ValuesThatCannotBeWrappedAreFloatingPointFaults) {
    FpGuard guard;
    const long double inf = std::numeric_limits<long double>::infinity();
    struct Case {
        long double x;
        bool overflow; // else an invalid operation
    };
    const Case cases[] = {
        {std::numeric_limits<long double>::quiet_NaN(), false},
        {inf, false},
        {-inf, false},
        {1e30L, true}, // k = 3.2e29 does not fit 64 bits
        {-0x1p63L * Pi * 1.0001L, true},
        {std::numeric_limits<long double>::max(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.x));
        long double x = c.x;
        ClearFpFaults();
        if (c.overflow)
            EXPECT_THROW(WrapAngle(x), EOverflow);
        else
            EXPECT_THROW(WrapAngle(x), EInvalidOp);
        EXPECT_TRUE(std::isnan(c.x) ? std::isnan(x) : x == c.x); // left as it was
    }
    // Just inside the 64-bit range it still wraps.
    long double big = 0x1p62L * Pi;
    EXPECT_TRUE(WrapAngle(big));
    EXPECT_TRUE(std::isfinite(big));
    // An overflow that made the value infinite is what gets reported.
    long double x = inf;
    ClearFpFaults();
    std::feraiseexcept(FE_OVERFLOW);
    EXPECT_THROW(WrapAngle(x), EOverflow);
    ClearFpFaults();
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_THROW(WrapAngle(x), EZeroDivide);
    ClearFpFaults();
}

// ---- The three classes ----

// A forced equation on the cylinder with plotted axes x1, x2 on [-4, 4] in the draw type "Map".
class TCylinderOde : public TDiffEq3_2OnCyl2PiSystem {
public:
    TCylinderOde() {
        SetDimension(2);
        NParam = 1;
        Params[1] = 1;
        SetFrequencyParam(1);
        testing::SetPlaneAxes(*this, DrawTypes::Map, 4);
        DrawType = DrawTypes::Map;
        SetDefaults();
    }
    void RightSide(const long double* x, long double, long double* dx) override {
        dx[0] = x[1];
        dx[1] = -std::sin(x[0]);
    }
};

using Cylinder = OdeTest;

TEST_F(Cylinder, EachClassWrapsItsOwnPeriodicCoordinates) {
    TChirikovSystem map;
    TCylinderOde cyl;
    THamiltonTorusSystem torus;
    struct Case {
        const char* label;
        TSystem* s;
        bool secondWraps;
    };
    for (const Case& c :
         {Case{"map", &map, false}, Case{"cylinder", &cyl, false}, Case{"torus", &torus, true}}) {
        SCOPED_TRACE(c.label);
        c.s->X[1] = 7;
        c.s->X[2] = 7;
        EXPECT_TRUE(c.s->WrapPoint());
        EXPECT_EQ(c.s->X[1], 7 - 2 * Pi);
        EXPECT_EQ(c.s->X[2], c.secondWraps ? 7 - 2 * Pi : 7);
        c.s->X[1] = 1;
        c.s->X[2] = -4;
        EXPECT_EQ(c.s->WrapPoint(), c.secondWraps);
        EXPECT_EQ(c.s->X[1], 1);
    }
}

TEST_F(Cylinder, UserSystemsOfTheThreeTypesAreNamedByTheirClass) {
    const auto map = CreateUserSystem<TMapOnCylinder2PiSystem>();
    const auto cyl = CreateUserSystem<TDiffEq3_2OnCyl2PiSystem>();
    const auto torus = CreateUserSystem<TDiffEq3_2OnTorus2PiSystem>();
    EXPECT_EQ(map->TypeName, "Map on cylinder(2Pi)");
    EXPECT_EQ(cyl->TypeName, "Diff. eq. with 3/2 deg. on cyl.(2Pi)");
    EXPECT_EQ(torus->TypeName, "Diff. eq. with 3/2 deg. on torus (2Pi)");
    for (TSystem* s : {static_cast<TSystem*>(map.get()), static_cast<TSystem*>(cyl.get()),
                       static_cast<TSystem*>(torus.get())}) {
        EXPECT_TRUE(s->IsUser);
        EXPECT_FALSE(s->Compiled);
    }
    // The forced ones start with the frequency 1, as every user-defined forced system.
    EXPECT_EQ(cyl->GetFrequency(), 1);
    EXPECT_EQ(torus->GetFrequency(), 1);
}

// ---- Cutting segments at the seam ----

struct TPlanePoint {
    long double x, y;
};

// The polylines that the plain segment painter draws from a to b.
std::vector<std::string> PlainSegment(TSystem& s, TPlanePoint a, TPlanePoint b) {
    const auto x = s.X, xp = s.XPrev;
    s.XPrev[1] = a.x;
    s.XPrev[2] = a.y;
    s.X[1] = b.x;
    s.X[2] = b.y;
    RecordingCanvas canvas;
    s.DrawSegmentOnCanvases(&canvas, nullptr);
    s.X = x;
    s.XPrev = xp;
    return canvas.LinesOf("polyline");
}

template <class Draw>
std::vector<std::string> CutSegment(TSystem& s, TPlanePoint from, TPlanePoint to, Draw draw) {
    s.XPrev[1] = from.x;
    s.XPrev[2] = from.y;
    s.X[1] = to.x;
    s.X[2] = to.y;
    RecordingCanvas canvas;
    draw(&canvas);
    return canvas.LinesOf("polyline");
}

struct TCutCase {
    const char* label;
    TPlanePoint from, to;            // to before wrapping
    std::vector<TPlanePoint> pieces; // end points of the expected pieces, two per piece
};

void ExpectCuts(TSystem& s, const std::vector<TCutCase>& cases, bool torus) {
    for (const TCutCase& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> expected;
        for (std::size_t i = 0; i + 1 < c.pieces.size(); i += 2)
            for (const std::string& line : PlainSegment(s, c.pieces[i], c.pieces[i + 1]))
                expected.push_back(line);
        const auto got = CutSegment(s, c.from, c.to, [&](Canvas* canvas) {
            if (auto* map = dynamic_cast<TGeneralMapSystem*>(&s))
                map->DrawSegment(canvas, nullptr);
            else
                dynamic_cast<TDiffEqSystem&>(s).DrawSegment(canvas, nullptr);
        });
        EXPECT_EQ(got, expected);
        EXPECT_FALSE(got.empty());
        // The point stays as wrapped, the previous point as it was.
        long double x = c.to.x, y = c.to.y;
        WrapAngle(x);
        if (torus)
            WrapAngle(y);
        EXPECT_EQ(s.X[1], x);
        EXPECT_EQ(s.X[2], y);
        EXPECT_EQ(s.XPrev[1], c.from.x);
        EXPECT_EQ(s.XPrev[2], c.from.y);
    }
}

// The cut points of the seam cases, from the straight line across the seam in the unrolled plane.
const long double YcUp = 1 / (2 * Pi - 6) * (Pi - 3.0L);        // (3, 0) to (-3, 1) through +π
const long double YcDown = (1 - 0) / (-2 * Pi + 6) * (-Pi + 3); // (-3, 0) to (3, 1) through -π
const long double Wrapped32 = (-Pi + 3.2L) - Pi;
const long double YcWrapped =
    (0.5L - 0) / (2 * Pi + Wrapped32 - 2.9L) * (Pi - 2.9L); // 2.9 to 3.2 (unwrapped)

std::vector<TCutCase> CylinderCases() {
    return {
        {"through +pi", {3.0L, 0}, {-3.0L, 1}, {{3.0L, 0}, {Pi, YcUp}, {-Pi, YcUp}, {-3.0L, 1}}},
        {"through -pi", {-3.0L, 0}, {3.0L, 1}, {{-3.0L, 0}, {-Pi, YcDown}, {Pi, YcDown}, {3.0L, 1}}},
        {"wrapped on the way",
         {2.9L, 0},
         {3.2L, 0.5L},
         {{2.9L, 0}, {Pi, YcWrapped}, {-Pi, YcWrapped}, {Wrapped32, 0.5L}}},
        {"short jump", {1, 0}, {-1, 1}, {{1, 0}, {-1, 1}}},
        {"from zero", {0, 0}, {Pi, 1}, {{0, 0}, {Pi, 1}}},
        {"from the seam", {Pi, 0}, {-3, 1}, {{Pi, 0}, {-3, 1}}},
        {"from minus the seam", {-Pi, 0}, {3, 1}, {{-Pi, 0}, {3, 1}}},
    };
}

TEST_F(Cylinder, MapSegmentsAreCutAtTheSeamOnly) {
    TChirikovSystem s;
    s.SetScale();
    ExpectCuts(s, CylinderCases(), false);
    // The seam lies half-way between 3 and −3 + 2π in the unrolled plane, so the cut is at y = 1/2.
    EXPECT_NEAR(static_cast<double>(YcUp), 0.5, 1e-15);
}

TEST_F(Cylinder, ForcedEquationSegmentsAreCutAtTheSeam) {
    TCylinderOde s;
    s.SetScale();
    ExpectCuts(s, CylinderCases(), false);
}

TEST_F(Cylinder, TorusSegmentsAreCutAtTheFirstSeamThatTheyCross) {
    THamiltonTorusSystem s;
    s.SetScale();
    const long double xc = (1.5L - 1) / (2 * Pi + -3 - 3) * (Pi - 3) + 1; // across the seam of y
    const long double xcDown = (1.5L - 1) / (-2 * Pi + 3 - -3) * (-Pi - -3) + 1;
    const long double ycBoth = (-3 - 3.0L) / (2 * Pi + -3 - 3) * (Pi - 3) + 3;
    ExpectCuts(s,
               {
                   {"x seam", {3.0L, 0}, {-3.0L, 1}, {{3.0L, 0}, {Pi, YcUp}, {-Pi, YcUp}, {-3.0L, 1}}},
                   {"y seam up", {1, 3}, {1.5L, -3}, {{1, 3}, {xc, Pi}, {xc, -Pi}, {1.5L, -3}}},
                   {"y seam down", {1, -3}, {1.5L, 3}, {{1, -3}, {xcDown, -Pi}, {xcDown, Pi}, {1.5L, 3}}},
                   {"both seams", {3, 3}, {-3, -3}, {{3, 3}, {Pi, ycBoth}, {-Pi, ycBoth}, {-3, -3}}},
                   {"y wraps",
                    {1, 3.1L},
                    {1.2L, 3.3L},
                    {{1, 3.1L},
                     {(1.2L - 1) / (2 * Pi + ((-Pi + 3.3L) - Pi) - 3.1L) * (Pi - 3.1L) + 1, Pi},
                     {(1.2L - 1) / (2 * Pi + ((-Pi + 3.3L) - Pi) - 3.1L) * (Pi - 3.1L) + 1, -Pi},
                     {1.2L, (-Pi + 3.3L) - Pi}}},
                   {"inside", {1, 1}, {-1, -1}, {{1, 1}, {-1, -1}}},
               },
               true);
    // A diagonal through the corner crosses both seams; on the line y = x the cut point is at y = 0.
    EXPECT_NEAR(static_cast<double>(ycBoth), 0, 1e-15);
}

TEST_F(Cylinder, EpsSegmentsAreCutAsOnTheCanvas) {
    TChirikovSystem s;
    s.SetScale();
    const auto body = [](const std::string& file) {
        QFile f(QString::fromStdString(file));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        std::string text;
        for (const QByteArray& line : f.readAll().split('\n'))
            if (!line.startsWith("%%CreationDate") && !line.startsWith("%%Title"))
                text += line.toStdString() + "\n";
        return text;
    };
    const std::string cut = TempFile("cut.eps"), plain = TempFile("plain.eps"), empty = TempFile("empty.eps");
    TEPSFile(empty, 640, 480, 72).Close();
    {
        TEPSFile eps(cut, 640, 480, 72);
        s.XPrev[1] = 3.0L;
        s.XPrev[2] = 0;
        s.X[1] = -3.0L;
        s.X[2] = 1;
        s.DrawSegmentEPS(eps);
        eps.Close();
    }
    {
        TEPSFile eps(plain, 640, 480, 72);
        const TPlanePoint ends[] = {{3.0L, 0}, {Pi, YcUp}, {-Pi, YcUp}, {-3.0L, 1}};
        for (int i = 0; i < 4; i += 2) {
            s.XPrev[1] = ends[i].x;
            s.XPrev[2] = ends[i].y;
            s.X[1] = ends[i + 1].x;
            s.X[2] = ends[i + 1].y;
            s.DrawSegmentEPSClipped(eps);
        }
        eps.Close();
    }
    EXPECT_EQ(body(cut), body(plain));
    EXPECT_GT(body(cut).size(), body(empty).size());
}

// ---- Hamilton Torus ----

TEST_F(Cylinder, HamiltonTorusIsConstructedOnTheTorusInTheDrawTypeMap) {
    THamiltonTorusSystem s;
    EXPECT_EQ(s.Name, "Torus");
    EXPECT_EQ(s.Dimension, 2);
    EXPECT_EQ(s.Text, (std::vector<std::string>{" x' = -sin(y)*(1 + P1*cos(P2*t))",
                                                " y' = sin(x)*(1 - P1*cos(P2*t))"}));
    EXPECT_EQ(s.NParam, 2);
    EXPECT_EQ(s.Params[1], 0.5L);
    EXPECT_EQ(s.Params[2], 3.142L);
    EXPECT_EQ(s.DrawType, DrawTypes::Map);
    EXPECT_EQ(s.WindowDim, 2);
    EXPECT_EQ(s.CurAxis[1], &s.Axis(DrawTypes::Map, 1));
    EXPECT_EQ(s.CurAxis[2], &s.Axis(DrawTypes::Map, 2));
    struct AxisCase {
        std::uint8_t row;
        int j;
        const char* name;
        int role;
        long double min, max;
        const long double* value;
    };
    const AxisCase axes[] = {
        {DrawTypes::Traject, 1, "t", 3, 0, 20, &s.T},
        {DrawTypes::Traject, 2, "x", 1, -3.14159L, 3.14159L, &s.X[1]},
        {DrawTypes::Traject, 3, "y", 2, -3.14159L, 3.14159L, &s.X[2]},
        {DrawTypes::Map, 1, "x", 1, -3.14159L, 3.14159L, &s.X[1]},
        {DrawTypes::Map, 2, "y", 2, -3.14159L, 3.14159L, &s.X[2]},
    };
    for (const AxisCase& a : axes) {
        SCOPED_TRACE(a.name);
        const TAxis& axis = s.Axis(a.row, a.j);
        EXPECT_EQ(axis.Name, a.name);
        EXPECT_EQ(axis.Role, a.role);
        EXPECT_EQ(axis.Min, a.min);
        EXPECT_EQ(axis.Max, a.max);
        EXPECT_EQ(axis.Value, a.value);
    }
    EXPECT_EQ(s.T, 0);
    EXPECT_EQ(s.X[1], 0.5L);
    EXPECT_EQ(s.X[2], 0);
    EXPECT_EQ(s.Method, RungeKutta4Method);
    EXPECT_EQ(s.TimeStep, 0.01L);
    EXPECT_EQ(s.IntegrFault, 0.001L);
    EXPECT_EQ(s.Iterations, 100);
    EXPECT_EQ(s.TimeInterval, 10);
    // The forcing frequency is P2 and follows it.
    EXPECT_EQ(s.GetFrequency(), 3.142L);
    s.Params[2] = 2;
    EXPECT_EQ(s.GetFrequency(), 2);
}

TEST_F(Cylinder, HamiltonTorusWithoutModulationKeepsItsHamiltonian) {
    // x' = −sin y, y' = sin x is the flow of H = −cos x − cos y (x' = −∂H/∂y, y' = ∂H/∂x).
    THamiltonTorusSystem s;
    s.Params[1] = 0;
    s.DrawType = DrawTypes::Traject;
    SetPlottedAxes(s, DrawTypes::Traject, {2, 3});
    s.TimeInterval = 100;
    s.SetScale();
    const long double h0 = std::cos(s.X[1]) + std::cos(s.X[2]);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_TRUE(ui.Messages.empty());
    const std::vector<unsigned char> r = Record(0);
    const std::size_t header = 4 + 2 * ExtendedSize, point = 3 * ExtendedSize;
    ASSERT_EQ((r.size() - header) % point, 0u);
    const std::size_t n = (r.size() - header) / point;
    EXPECT_GE(n, 10000u);
    long double worst = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char* p = r.data() + header + i * point;
        const long double x = GetExtended(p + ExtendedSize), y = GetExtended(p + 2 * ExtendedSize);
        worst = std::max(worst, std::fabs(std::cos(x) + std::cos(y) - h0));
    }
    EXPECT_LT(worst, 1e-9L);
    EXPECT_NEAR(static_cast<double>(s.T), 100, 1e-12);
    // The state is back on the torus.
    EXPECT_LE(std::fabs(s.X[1]), Pi);
    EXPECT_LE(std::fabs(s.X[2]), Pi);
}

TEST_F(Cylinder, HamiltonTorusStroboscopicPointsStayOnTheTorus) {
    THamiltonTorusSystem s;
    s.SetScale();
    s.DrawAxes(true, &screen, &picture);
    s.Iterations = 30;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_TRUE(ui.Messages.empty());
    const std::vector<unsigned char> r = Record(0);
    // colour, time step, 'P', then the start and 30 points
    ASSERT_EQ(r.size(), 4u + 10u + 1u + 31u * 20u);
    EXPECT_EQ(r[14], 'P');
    for (std::size_t at = 15; at < r.size(); at += ExtendedSize)
        EXPECT_LE(std::fabs(GetExtended(r.data() + at)), Pi);
    // With P1 = 0 the map keeps H too.
    THamiltonTorusSystem still;
    still.Params[1] = 0;
    still.SetScale();
    const long double h0 = std::cos(still.X[1]) + std::cos(still.X[2]);
    still.Iterations = 5;
    DrawingSaver->Clear();
    ASSERT_EQ(still.Draw(&screen, &picture), 1);
    EXPECT_NEAR(static_cast<double>(std::cos(still.X[1]) + std::cos(still.X[2])), static_cast<double>(h0),
                1e-9);
}

// A rotation x1' = 1 on the cylinder whose right-hand side is compiled into the steps. The drawing
// leaves out WrapPoint only for classes whose WrapPoint is TSystem's: this one and a class derived
// further (which steps through the virtual call) must still wrap at every step.
class TCompiledRotor : public TCompiledRightSide<TCompiledRotor, TDiffEq3_2OnCyl2PiSystem> {
public:
    TCompiledRotor() {
        SetDimension(2);
        NParam = 1;
        Params[1] = 1;
        SetFrequencyParam(1);
        testing::SetPlaneAxes(*this, DrawTypes::Traject, 4);
        DrawType = DrawTypes::Traject;
        SetDefaults();
    }
    void RightSide(const long double*, long double, long double* dx) override {
        dx[0] = 1;
        dx[1] = 0;
    }
};
class TRotorDerived : public TCompiledRotor {};

TEST_F(Cylinder, TrajectoriesOfCompiledSystemsWrapAtEveryStep) {
    TCompiledRotor rotor;
    TRotorDerived derived;
    for (TDiffEqSystem* s : std::initializer_list<TDiffEqSystem*>{&rotor, &derived}) {
        SCOPED_TRACE(s == &rotor ? "compiled" : "derived further");
        DrawingSaver->Clear();
        s->X[1] = 0;
        s->X[2] = 0;
        s->T = 0;
        s->TimeStep = 0.125L;
        s->TimeInterval = 20;
        s->SetScale();
        ASSERT_EQ(s->Draw(&screen, &picture), 1);
        EXPECT_TRUE(ui.Messages.empty());
        const std::vector<unsigned char> r = Record(0);
        const std::size_t header = 4 + 2 * ExtendedSize, point = 3 * ExtendedSize;
        ASSERT_EQ((r.size() - header) % point, 0u);
        const std::size_t n = (r.size() - header) / point;
        EXPECT_EQ(n, 161u);
        // Each step starts from a wrapped point, so a stored point is at most one step past the seam;
        // unwrapped, x1 would reach 20.
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_LE(std::fabs(GetExtended(r.data() + header + i * point + ExtendedSize)), Pi + 0.125L);
        EXPECT_LE(std::fabs(s->X[1]), Pi);
        EXPECT_NEAR(static_cast<double>(s->X[1]), 20 - 6 * M_PI, 1e-12);
    }
}

} // namespace
} // namespace tv
