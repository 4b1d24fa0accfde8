// Spatial and time plots of the heat equation against its closed forms: the profile, the cut and a
// node's course lie within a pixel of a e^(lambda t) sin(pi x); surfaces go through the hidden-line
// renderer row by row; time curves rebuilt from the record equal the live ones inside the stored blocks.
#include "PdeTestSupport.h"

#include "pde/Horizon.h"
#include "pde/ThermalC.h"
#include "platform/RecordingCanvas.h"

#include <sstream>
#include <string>
#include <vector>

namespace tv::testing {
namespace {

// One recorded segment in whole pixels. The defaulted equality lets entire pictures be compared as
// vectors, which is how a rebuilt curve is held against the live one.
struct TPolyline {
    int X1, Y1, X2, Y2;
    friend bool operator==(const TPolyline&, const TPolyline&) = default;
};

// Turns the canvas log back into numbers. Dropping 9 characters removes the word "polyline" and
// the blank after it, and the rest reads as "x1,y1 x2,y2" with each comma swallowed into a char.
// Only the first two points of a line are kept, so the tests rely on segments being drawn one by
// one.
std::vector<TPolyline> Polylines(const RecordingCanvas& c) {
    std::vector<TPolyline> out;
    for (const std::string& line : c.LinesOf("polyline")) {
        TPolyline p{};
        char comma = 0;
        std::istringstream in(line.substr(9));
        in >> p.X1 >> comma >> p.Y1 >> p.X2 >> comma >> p.Y2;
        out.push_back(p);
    }
    return out;
}

// The heat equation u_t = u_xx on [0, 1], ends held at 0.
struct THeatLine final : TParabolic1DSystem {
    explicit THeatLine(int n = 21) {
        SetDimension(1);
        SetNodeCount(n);
        Method = PDE1DRungeKutta4;
        ColorAxes[0]->Min = 0;
        ColorAxes[0]->Max = 1;
    }
    // The single variable has number 1 for Delta but slot 0 in DX. The closed forms below,
    // decaying with Pi squared, hold only while this stays a plain second derivative with factor
    // 1.
    void NodeRightHandSide(const long double*, long double, long double* DX) override { DX[0] = Delta(1); }
    // Nodes count from 1, so node 1 sits at x = 0. With the default 21 nodes on [0, 1] the spacing
    // is 0.05 and node 6 lies at 0.25.
    long double XOf(int i) const { return (i - 1) * NodeSpacing; }
};

// A plain two-dimensional field for the surfaces (no run).
struct TField final : TParabolic2DSystem {
    // Supplies no right-hand side of its own: the tests fill its grid and call the drawing methods
    // directly, without Draw.
    explicit TField(int n) {
        SetDimension(1);
        SetNodeCount(n);
        ColorAxes[0]->Min = 0;
        ColorAxes[0]->Max = 1;
    }
};

class PDEPlotTest : public PdeTest {
protected:
    // Pixel of a value on the plane axes the common painter left: horizontal a1, vertical a2.
    static long double PixelX(const TAxis& a, long double v) {
        // PlotRect is global state that belongs to the axes drawn last, so the expected pixel must
        // be computed after DrawAxes and before another system draws its own. The axis range must
        // not be empty, because the width Max - Min is the divisor.
        const TRect& p = GraphSettings.PlotRect;
        return p.Left + (v - a.Min) * (p.Right - p.Left) / (a.Max - a.Min);
    }
    static long double PixelY(const TAxis& a, long double v) {
        const TRect& p = GraphSettings.PlotRect;
        // Screen rows grow downwards, so the distance is taken from Max: v = Max lands on Top and
        // v = Min on Bottom.
        return p.Top + (a.Max - v) * (p.Bottom - p.Top) / (a.Max - a.Min);
    }
    void TearDown() override {
        // The surface tests point these globals at a canvas that is a member of the fixture. They
        // are reset here because that canvas dies with the fixture and the pointer would otherwise
        // dangle into the next test.
        HorizonScreenCanvas = HorizonBitmapCanvas = nullptr;
        PdeTest::TearDown();
    }
    // One Draw from the axes; the last n segments drawn on the picture: its last frame of n nodes.
    static std::vector<TPolyline> LastFrame(TParabolicSystem& s, std::size_t n) {
        RecordingCanvas c1(640, 480), c2(640, 480);
        s.DrawAxes(true, &c1, &c2);
        // Drops the strokes of the axes, so that the log holds only what Draw adds. The clearing
        // has to stand between the two calls.
        c2.Clear();
        s.StartNewSeparatrix = true;
        EXPECT_EQ(s.Draw(&c1, &c2), 1);
        std::vector<TPolyline> lines = Polylines(c2);
        EXPECT_GE(lines.size(), n);
        // The EXPECT above does not stop the test, so the count is capped at the number of lines
        // there are. A short picture is then returned whole, without forming an iterator before
        // the beginning, and the caller's ASSERT on the size reports it.
        lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(std::min(n, lines.size())));
        return lines;
    }
};

// The sine is an eigenfunction of the second derivative with zero ends, so it keeps its shape and
// only shrinks. After t = 0.1 the factor is exp(-0.987), about 0.373: the middle node 11 falls
// from 1 to 0.373.
TEST_F(PDEPlotTest, TheHeatProfileFollowsItsClosedForm) {
    THeatLine s;
    s.DrawRegime = 1;
    s.TimeStep = 0.0005L;
    s.TimeInterval = 0.1L;
    Fill(s, 1, [&s](int i) { return std::sin(Pi * s.XOf(i)); });
    // The last frame: one segment per node, node 1's of zero length.
    const std::vector<TPolyline> lines = LastFrame(s, 21);
    ASSERT_EQ(lines.size(), 21u);
    const long double decay = std::exp(-Pi * Pi * 0.1L);
    for (int i = 1; i <= 21; ++i) {
        // Segment i - 1 ends at node i, which is why the end point and not the start is compared.
        const TPolyline& p = lines[static_cast<std::size_t>(i - 1)];
        const long double u = decay * std::sin(Pi * s.XOf(i));
        EXPECT_NEAR(p.X2, static_cast<double>(PixelX(*s.CurAxis[1], i)), 1.0) << i;
        EXPECT_NEAR(p.Y2, static_cast<double>(PixelY(*s.CurAxis[2], u)), 1.0) << i;
    }
    EXPECT_EQ(lines[0].X1, lines[0].X2);
}

TEST_F(PDEPlotTest, ACutThroughTheHeatModeFollowsItsClosedForm) {
    TThermalConductEq2DSystem s;
    s.Method = PDE2DRungeKutta4;
    s.TimeInterval = 0.5L;
    s.DrawRegime = 1;
    s.WindowDim = 2;
    s.CurAxis[1] = s.IndexAxes[1].get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    s.FixedIndexCount = 1;
    // Holds the second index, j, at 31, so the cut runs along i, the index that is put across. One
    // segment per i gives the 60 expected below.
    s.FixedIndex[1] = 2;
    s.FixedIndexValue[1] = 31;
    const long double h = s.NodeSpacing, w = s.AreaWidth;
    const auto mode = [&](int i, int j) {
        return std::sin(Pi * (i - 1) * h / w) * std::sin(Pi * (j - 1) * h / w);
    };
    Fill(s, 1, mode);
    const std::vector<TPolyline> lines = LastFrame(s, 60);
    ASSERT_EQ(lines.size(), 60u);
    // The mode is a product of two sines, and each direction adds Pi squared over w squared to the
    // decay rate, hence the factor 2.
    const long double decay = std::exp(-2 * Pi * Pi / (w * w) * 0.5L);
    for (int i = 1; i <= 60; ++i) {
        const TPolyline& p = lines[static_cast<std::size_t>(i - 1)];
        EXPECT_NEAR(p.X2, static_cast<double>(PixelX(*s.CurAxis[1], i)), 1.0) << i;
        EXPECT_NEAR(p.Y2, static_cast<double>(PixelY(*s.CurAxis[2], decay * mode(i, 31))), 1.0) << i;
    }
}

class TimePlotTest : public PDEPlotTest {
protected:
    // Node curves over t in [0, 0.2]: time across, U up.
    void Prepare(THeatLine& s) {
        s.DrawRegime = 2;
        s.TimeStep = 0.001L;
        s.TimeInterval = 0.2L;
        s.TimeAxis->Min = 0;
        s.TimeAxis->Max = 0.2L;
        s.CurAxis[1] = s.TimeAxis.get();
        s.CurAxis[2] = s.ColorAxes[0].get();
        Fill(s, 1, [&s](int i) { return std::sin(Pi * s.XOf(i)); });
        s.DrawAxes(true, &c1, &c2);
        c1.Clear();
        c2.Clear();
        s.StartNewSeparatrix = true;
    }
    RecordingCanvas c1{640, 480}, c2{640, 480};
};

TEST_F(TimePlotTest, ANodesCurveIsItsExponentialDecay) {
    THeatLine s;
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 1;
    s.FixedIndexValue[1] = 6;
    // The first subscript is the stored block, the second the index it bounds. The block must
    // contain node 6, because a rebuilt curve can only show nodes that were recorded.
    s.IndexIntervalMin[1][1] = 1;
    s.IndexIntervalMax[1][1] = 10;
    Prepare(s);
    ASSERT_EQ(s.Draw(&c1, &c2), 1);
    const std::vector<TPolyline> live = Polylines(c2);
    ASSERT_EQ(live.size(), 200u);
    const long double a = std::sin(Pi * s.XOf(6));
    for (std::size_t n = 0; n < live.size(); n += 20) {
        // Segment n runs from n to n + 1 steps, so its end belongs to t = 0.001 (n + 1). The start
        // value appears only as the beginning of segment 0, which is checked separately at the
        // end.
        const long double t = 0.001L * static_cast<long double>(n + 1);
        EXPECT_NEAR(live[n].X2, static_cast<double>(PixelX(*s.CurAxis[1], t)), 1.0) << n;
        EXPECT_NEAR(live[n].Y2, static_cast<double>(PixelY(*s.CurAxis[2], a * std::exp(-Pi * Pi * t))), 1.0)
            << n;
    }
    // Rebuilt from the record: the same curve, from the start value at t = 0.
    RecordingCanvas rebuilt(640, 480);
    s.DrawTimePlotFromHistory(&rebuilt, nullptr);
    EXPECT_EQ(Polylines(rebuilt), live);
    EXPECT_NEAR(live[0].Y1, static_cast<double>(PixelY(*s.CurAxis[2], a)), 0.5);
}

TEST_F(TimePlotTest, RebuiltCurvesAreTheLiveOnesInsideTheBlocks) {
    THeatLine s;
    s.FixedIndexCount = 0;
    // With no index fixed, the range of the index axis selects the curves: nodes 3 to 7, five per
    // step. Block 1 stores 1 to 5 and block 2 stores 15 to 20, so the overlap is nodes 3 to 5 and
    // block 2 adds nothing.
    s.IndexAxes[1]->Min = 3;
    s.IndexAxes[1]->Max = 7;
    s.IndexIntervalMin[1][1] = 1;
    s.IndexIntervalMax[1][1] = 5;
    s.IndexIntervalMin[2][1] = 15;
    s.IndexIntervalMax[2][1] = 20;
    Prepare(s);
    ASSERT_EQ(s.Draw(&c1, &c2), 1);
    const std::vector<TPolyline> live = Polylines(c2);
    ASSERT_EQ(live.size(), 200u * 5);
    RecordingCanvas rebuilt(640, 480);
    s.DrawTimePlotFromHistory(&rebuilt, nullptr);
    const std::vector<TPolyline> again = Polylines(rebuilt);
    // Both lists run step by step and node by node within a step, which gives the strides 3 and 5
    // used below. For step 2 and n = 1, again[7] is compared with live[11], both node 4.
    ASSERT_EQ(again.size(), 200u * 3);
    // Per step the live plot draws nodes 3..7, the rebuilt one 3..5.
    for (std::size_t step = 0; step < 200; ++step)
        for (std::size_t n = 0; n < 3; ++n)
            ASSERT_EQ(again[step * 3 + n], live[step * 5 + n]) << step << " " << n;
}

TEST_F(TimePlotTest, EachRunKeepsItsColour) {
    THeatLine s;
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 1;
    s.FixedIndexValue[1] = 3;
    Prepare(s);
    // Halves the interval set by Prepare, so that two runs of 100 steps each fill the time axis to
    // 0.2.
    s.TimeInterval = 0.1L;
    GraphSettings.DrawColor = clRed;
    ASSERT_EQ(s.Draw(&c1, &c2), 1);
    GraphSettings.DrawColor = clBlue;
    ASSERT_EQ(s.Draw(&c1, &c2), 1);
    // A third colour is current during the rebuild. If the rebuild took its pen from the settings
    // instead of the record, green would show up in the list.
    GraphSettings.DrawColor = clGreen;
    RecordingCanvas rebuilt(640, 480);
    s.DrawTimePlotFromHistory(&rebuilt, nullptr);
    EXPECT_EQ(rebuilt.LinesOf("pen"),
              (std::vector<std::string>{"pen " + RecordingCanvas::ColorText(clRed),
                                        "pen " + RecordingCanvas::ColorText(clBlue)}));
    // The second run continues where the first ended.
    const std::vector<TPolyline> lines = Polylines(rebuilt);
    ASSERT_EQ(lines.size(), 200u);
    EXPECT_EQ(lines[100].X1, lines[99].X2);
    EXPECT_EQ(lines[100].Y1, lines[99].Y2);
    // The time is compared with a tolerance because 0.001 has no exact binary form and the sum of
    // 200 steps may miss 0.2 slightly.
    EXPECT_TRUE(std::fabs(s.Time - 0.2L) < 1e-12L);
}

TEST_F(TimePlotTest, AnEmptyStoreOrAnUnnamedIndexDrawsNothing) {
    THeatLine line;
    RecordingCanvas c(640, 480);
    line.DrawTimePlotFromHistory(&c, nullptr);
    TField plane(10);
    plane.FixedIndexCount = 1;
    plane.FixedIndex[1] = 0; // names no index axis
    plane.FixedIndexValue[1] = 3;
    plane.DrawTimePlotStep(&c, nullptr);
    plane.DrawCutProfile(&c, nullptr);
    EXPECT_EQ(c.Count("polyline"), 0u);
}

// ---- Surfaces ----

class SurfaceTest : public PDEPlotTest {
protected:
    // Gives each axis the role that matches its place in CurAxis. The axes go to a local canvas,
    // and the surface is caught through HorizonScreenCanvas, which is why the tests can pass null
    // canvases to DrawSpatialPlot and still find segments in drawn.
    void Prepare(TField& s, TAxis* first, TAxis* second, TAxis* up) {
        s.DrawRegime = 1;
        s.WindowDim = 3;
        first->Role = 1;
        second->Role = 2;
        up->Role = 3;
        s.CurAxis[1] = first;
        s.CurAxis[2] = second;
        s.CurAxis[3] = up;
        RecordingCanvas axes(640, 480);
        s.DrawAxes(true, &axes, nullptr);
        HorizonScreenCanvas = &drawn;
    }
    RecordingCanvas drawn{640, 480};
};

TEST_F(SurfaceTest, AFlatSurfaceDrawsEveryRowWhole) {
    TField s(10);
    Fill(s, 1, [](int, int) { return 0.5L; });
    Prepare(s, s.IndexAxes[1].get(), s.IndexAxes[2].get(), s.ColorAxes[0].get());
    s.DrawSpatialPlot(nullptr, nullptr);
    const std::vector<TPolyline> lines = Polylines(drawn);
    ASSERT_EQ(lines.size(), 100u);
    for (std::size_t row = 0; row < 10; ++row) {
        // Each row starts with node 1's zero-length segment and runs on without gaps, level.
        EXPECT_EQ(lines[row * 10].X1, lines[row * 10].X2);
        for (std::size_t n = 1; n < 10; ++n) {
            EXPECT_EQ(lines[row * 10 + n].X1, lines[row * 10 + n - 1].X2);
            EXPECT_EQ(lines[row * 10 + n].Y1, lines[row * 10 + n].Y2);
        }
        // Later rows lie further back: higher on the screen.
        if (row > 0) {
            // Compares the first segments of neighbouring rows. A smaller Y is higher on the
            // screen.
            EXPECT_LT(lines[row * 10].Y1, lines[row * 10 - 10].Y1);
        }
    }
}

TEST_F(SurfaceTest, WithJFirstTheGridIsReadTransposed) {
    // The function is not symmetric in its arguments, so a grid read the wrong way round would
    // give another picture. At place 3 across and 5 back, iFirst reads i = 3, j = 5 and jFirst
    // reads j = 3, i = 5; both hold g(3, 5).
    const auto g = [](int a, int b) { return 0.5L + 0.3L * std::sin(a * 0.7L) * std::cos(b * 0.4L); };
    TField iFirst(12), jFirst(12);
    Fill(iFirst, 1, [&](int i, int j) { return g(i, j); });
    Fill(jFirst, 1, [&](int i, int j) { return g(j, i); });
    Prepare(iFirst, iFirst.IndexAxes[1].get(), iFirst.IndexAxes[2].get(), iFirst.ColorAxes[0].get());
    iFirst.DrawSpatialPlot(nullptr, nullptr);
    const std::vector<TPolyline> a = Polylines(drawn);
    drawn.Clear();
    Prepare(jFirst, jFirst.IndexAxes[2].get(), jFirst.IndexAxes[1].get(), jFirst.ColorAxes[0].get());
    jFirst.DrawSpatialPlot(nullptr, nullptr);
    // Two empty pictures would also be equal, so the first must contain something for the
    // comparison to mean anything.
    EXPECT_FALSE(a.empty());
    EXPECT_EQ(Polylines(drawn), a);
}

TEST_F(SurfaceTest, OtherChoicesOfAxesDrawOnlyTheAxes) {
    TField s(8);
    Fill(s, 1, [](int i, int j) { return 0.1L * (i + j); });
    const struct {
        const char* Name;
        TAxis* First;
        TAxis* Second;
        TAxis* Up;
    } cases[] = {
        {"time shown", s.IndexAxes[1].get(), s.IndexAxes[2].get(), s.TimeAxis.get()},
        {"a variable across", s.ColorAxes[0].get(), s.IndexAxes[2].get(), s.TimeAxis.get()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Prepare(s, c.First, c.Second, c.Up);
        drawn.Clear();
        s.DrawSpatialPlot(nullptr, nullptr);
        EXPECT_EQ(drawn.Count("polyline"), 0u);
    }
}

TEST_F(SurfaceTest, AWaterfallHidesWhatLiesBehindEarlierProfiles) {
    THeatLine s(11);
    s.DrawRegime = 1;
    s.WindowDim = 3;
    s.CurAxis[1] = s.IndexAxes[1].get();
    s.CurAxis[2] = s.TimeAxis.get();
    s.CurAxis[3] = s.ColorAxes[0].get();
    s.TimeAxis->Min = 0;
    s.TimeAxis->Max = 1;
    s.Time = 0;
    RecordingCanvas axes(640, 480);
    // The axes are drawn once for all three profiles. What the earlier DrawSpatialPlot calls have
    // covered must persist into the later ones, or the last profile would appear whole; clearing
    // drawn empties only the log.
    s.DrawAxes(true, &axes, nullptr);
    HorizonScreenCanvas = &drawn;
    // A high and a low profile at one time, each drawn whole (the low one passes below everything drawn)...
    std::vector<TPolyline> high;
    for (const long double level : {0.9L, 0.1L}) {
        Fill(s, 1, [level](int) { return level; });
        drawn.Clear();
        s.DrawSpatialPlot(nullptr, nullptr);
        EXPECT_EQ(drawn.Count("polyline"), 11u);
        if (high.empty())
            high = Polylines(drawn);
    }
    // ... then one between them with a peak at node 6: only the peak shows, between nodes 5 and 7.
    Fill(s, 1, [](int i) { return i == 6 ? 0.99L : 0.5L; });
    s.PrevTime = 0.5L;
    drawn.Clear();
    s.DrawSpatialPlot(nullptr, nullptr);
    const std::vector<TPolyline> lines = Polylines(drawn);
    ASSERT_EQ(lines.size(), 2u);
    // The edge from 0.5 up to 0.99 passes the level 0.9 after 0.4 / 0.49, about 82 percent of the
    // way from node 5 to node 6, so the visible part starts to the right of node 5. Segment
    // high[k] ends at node k + 1, which makes high[5].X1 node 5 and high[6].X1 node 6.
    EXPECT_GT(lines[0].X1, high[5].X1);
    EXPECT_EQ(lines[0].X2, high[6].X1);
    EXPECT_LT(lines[1].X2, high[7].X2);
    EXPECT_EQ(s.PrevTime, 0.5L);
}

} // namespace
} // namespace tv::testing

namespace tv::testing {
namespace {

// ---- Time plots of a plane ----

class PlaneTimePlotTest : public PDEPlotTest {
protected:
    // A small Thermal plane with a warm patch, node curves over t in [0, 0.05]; the whole grid stored.
    void Prepare(TThermalConductEq2DSystem& s) {
        s.SetNodeCount(12);
        s.DrawRegime = 2;
        s.TimeInterval = 0.05L;
        s.TimeAxis->Min = 0;
        s.TimeAxis->Max = 0.05L;
        s.CurAxis[1] = s.TimeAxis.get();
        s.CurAxis[2] = s.ColorAxes[0].get();
        // Elements 1 and 2 bound i and j; element 0 is unused because indexes count from 1. Block
        // 1 covers all 12 x 12 nodes and the zeros leave block 2 inactive.
        s.IndexIntervalMin[1] = {0, 1, 1, 0};
        s.IndexIntervalMax[1] = {0, 12, 12, 0};
        s.IndexIntervalMin[2] = {0, 0, 0, 0};
        s.IndexIntervalMax[2] = {0, 0, 0, 0};
        Fill(s, 1, [](int i, int j) { return std::exp(-0.1L * ((i - 5) * (i - 5) + (j - 6) * (j - 6))); });
        s.DrawAxes(true, &c1, &c2);
        c1.Clear();
        c2.Clear();
        s.StartNewSeparatrix = true;
    }
    // Live and rebuilt polylines of one run.
    std::pair<std::vector<TPolyline>, std::vector<TPolyline>> Run(TThermalConductEq2DSystem& s) {
        // Emptying the store makes the rebuilt curves come from this run alone, and the time
        // returns to 0 to meet the axis again. The grid is not refilled: a second call starts from
        // the values the first one left, so compare live with rebuilt within one call, not across
        // calls.
        Store().Clear();
        c2.Clear();
        s.Time = 0;
        EXPECT_EQ(s.Draw(&c1, &c2), 1);
        RecordingCanvas rebuilt(640, 480);
        s.DrawTimePlotFromHistory(&rebuilt, nullptr);
        return {Polylines(c2), Polylines(rebuilt)};
    }
    RecordingCanvas c1{640, 480}, c2{640, 480};
};

TEST_F(PlaneTimePlotTest, TwoFixedIndexesInEitherOrderPlotTheSameNode) {
    const struct {
        std::int32_t First, FirstValue, Second, SecondValue;
    } orders[] = {{1, 4, 2, 7}, {2, 7, 1, 4}};
    std::vector<TPolyline> first;
    for (const auto& o : orders) {
        TThermalConductEq2DSystem s;
        Prepare(s);
        s.FixedIndexCount = 2;
        s.FixedIndex[1] = o.First;
        s.FixedIndexValue[1] = o.FirstValue;
        s.FixedIndex[2] = o.Second;
        s.FixedIndexValue[2] = o.SecondValue;
        // Read before Run, because the run overwrites the grid. The arguments are the variable,
        // then i = 4 and j = 7.
        const long double start = s.CurrentGrids.At(1, 4, 7);
        const auto [live, rebuilt] = Run(s);
        ASSERT_EQ(live.size(), 50u);
        EXPECT_EQ(rebuilt, live);
        EXPECT_NEAR(live[0].Y1, static_cast<double>(PixelY(*s.CurAxis[2], start)), 0.5);
        if (first.empty())
            first = live;
        else
            EXPECT_EQ(live, first);
    }
}

TEST_F(PlaneTimePlotTest, RebuiltCurvesKeepToTheBlocksOfTheRecord) {
    TThermalConductEq2DSystem s;
    Prepare(s);
    // j fixed at 6, i from 3 to 7 shown; block 1 holds i 1..5 of every j, block 2 a corner without j = 6.
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 2;
    s.FixedIndexValue[1] = 6;
    s.IndexAxes[1]->Min = 3;
    s.IndexAxes[1]->Max = 7;
    s.IndexIntervalMin[1] = {0, 1, 1, 0};
    s.IndexIntervalMax[1] = {0, 5, 12, 0};
    s.IndexIntervalMin[2] = {0, 10, 10, 0};
    s.IndexIntervalMax[2] = {0, 12, 12, 0};
    const auto [live, rebuilt] = Run(s);
    ASSERT_EQ(live.size(), 50u * 5);
    ASSERT_EQ(rebuilt.size(), 50u * 3);
    for (std::size_t step = 0; step < 50; ++step)
        for (std::size_t n = 0; n < 3; ++n)
            ASSERT_EQ(rebuilt[step * 3 + n], live[step * 5 + n]) << step << " " << n;
    // A record whose blocks miss the fixed row is skipped; one with block 1 inactive reads block 2 alone.
    const struct {
        std::array<std::int32_t, 4> Min1, Max1, Min2, Max2;
        std::size_t PerStep;
    } records[] = {
        {{0, 1, 1, 0}, {0, 12, 5, 0}, {0, 1, 8, 0}, {0, 12, 12, 0}, 0},
        {{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 1, 0}, {0, 12, 12, 0}, 5},
    };
    for (const auto& r : records) {
        s.IndexIntervalMin[1] = r.Min1;
        s.IndexIntervalMax[1] = r.Max1;
        s.IndexIntervalMin[2] = r.Min2;
        s.IndexIntervalMax[2] = r.Max2;
        const auto [l, b] = Run(s);
        EXPECT_EQ(l.size(), 50u * 5);
        EXPECT_EQ(b.size(), 50 * r.PerStep);
        if (r.PerStep == 5) {
            EXPECT_EQ(b, l);
        }
    }
}

TEST_F(PlaneTimePlotTest, ACutWithTheTimeAcrossLiesAtTheCurrentTime) {
    TThermalConductEq2DSystem s;
    Prepare(s);
    s.DrawRegime = 1;
    s.CurAxis[1] = s.TimeAxis.get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 1;
    s.FixedIndexValue[1] = 5;
    s.Time = 0.03L;
    // Differs from Time so that the picture tells which of the two was used: 0.03 lies 60 percent
    // across the axis, 0.01 only 20 percent.
    s.PrevTime = 0.01L;
    c2.Clear();
    s.DrawSpatialPlot(nullptr, &c2);
    const long double x = PixelX(*s.CurAxis[1], 0.03L);
    ASSERT_EQ(Polylines(c2).size(), 12u);
    for (const TPolyline& p : Polylines(c2)) {
        EXPECT_NEAR(p.X1, static_cast<double>(x), 0.5);
        EXPECT_NEAR(p.X2, static_cast<double>(x), 0.5);
    }
    EXPECT_EQ(s.PrevTime, 0.01L);
}

TEST_F(PDEPlotTest, AOneDimensionalRedrawWithTimeShownLeavesTheAxes) {
    THeatLine s;
    s.DrawRegime = 1;
    s.WindowDim = 2;
    s.CurAxis[1] = s.TimeAxis.get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    Fill(s, 1, [](int) { return 0.5L; });
    RecordingCanvas c(640, 480);
    s.DrawAxes(true, &c, nullptr);
    c.Clear();
    s.RedrawSpatialPlot(&c, nullptr);
    EXPECT_EQ(c.Count("polyline"), 0u);
    // With the index across the profile is drawn again, node to node.
    s.CurAxis[1] = s.IndexAxes[1].get();
    // The axes must be drawn again after CurAxis changes, since the plot is still fitted to the
    // time axis. Their strokes are then cleared so that they do not count as the profile.
    s.DrawAxes(true, &c, nullptr);
    c.Clear();
    s.RedrawSpatialPlot(&c, nullptr);
    EXPECT_GE(c.Count("polyline"), 21u);
}

} // namespace
} // namespace tv::testing

namespace tv::testing {
namespace {

// Fields a slide or a dialog may have set to anything: the pictures draw what lies on the grid and
// address nothing beyond it.
TEST_F(PDEPlotTest, FieldsBeyondTheGridAreNeverAddressed) {
    TThermalConductEq2DSystem s;
    s.SetNodeCount(8);
    Fill(s, 1, [](int i, int j) { return 0.1L * (i + j); });
    RecordingCanvas c(640, 480);
    // The plane over indexes -3..40: only the 8 x 8 nodes get cells.
    s.DrawRegime = 0;
    // The range spans 44 indexes each way, or 1936 cells, of which 64 belong to nodes.
    s.CurAxis[1]->Min = s.CurAxis[2]->Min = -3;
    s.CurAxis[1]->Max = s.CurAxis[2]->Max = 40;
    s.DrawAxes(true, &c, nullptr);
    c.Clear();
    s.DrawColorPlane(nullptr, &c);
    EXPECT_EQ(c.Count("fill"), 64u);
    // Fixed nodes off the grid: nothing drawn, live or rebuilt.
    s.DrawRegime = 2;
    // The ranges are put back before CurAxis is pointed elsewhere; after the next two assignments
    // the same expressions would change the time and variable axes.
    s.CurAxis[1]->Min = s.CurAxis[2]->Min = 1;
    s.CurAxis[1]->Max = s.CurAxis[2]->Max = 8;
    s.CurAxis[1] = s.TimeAxis.get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    const struct {
        std::int32_t Count, Index1, Value1, Index2, Value2;
    } fixed[] = {{2, 1, 0, 2, 3}, {2, 2, 9, 1, 3}, {1, 2, -4, 0, 0}, {1, 3, 2, 0, 0}, {2, 1, 1 << 30, 2, 1}};
    for (const auto& f : fixed) {
        s.FixedIndexCount = f.Count;
        s.FixedIndex = {0, f.Index1, f.Index2, 0};
        s.FixedIndexValue = {0, f.Value1, f.Value2, 0};
        c.Clear();
        s.DrawTimePlotStep(&c, nullptr);
        s.DrawTimePlotFromHistory(&c, nullptr);
        s.DrawCutProfile(&c, nullptr);
        EXPECT_EQ(c.Count("polyline"), 0u) << f.Value1 << " " << f.Value2;
    }
}

TEST_F(PDEPlotTest, ARecordCutShortIsReadOnlyAsFarAsItGoes) {
    THeatLine s(6);
    s.FixedIndexCount = 1;
    s.FixedIndex[1] = 1;
    s.FixedIndexValue[1] = 2;
    s.DrawRegime = 2;
    s.CurAxis[1] = s.TimeAxis.get();
    s.CurAxis[2] = s.ColorAxes[0].get();
    s.TimeAxis->Min = 0;
    s.TimeAxis->Max = 1;
    s.TimeInterval = 0.01L;
    s.TimeStep = 0.001L;
    Fill(s, 1, [](int i) { return 0.1L * i; });
    RecordingCanvas c(640, 480);
    s.DrawAxes(true, &c, nullptr);
    s.StartNewSeparatrix = true;
    ASSERT_EQ(s.Draw(nullptr, nullptr), 1);
    // The record as stored, then cut inside its bounds and inside its last step.
    const std::int32_t size = Store().StreamSize(0);
    // A copy, because the loop clears the store before writing the shortened record back.
    const std::vector<unsigned char> whole(Store().StreamMemory(0), Store().StreamMemory(0) + size);
    // A step is eleven values of 10 bytes, 110 bytes in all. Cutting 5 bytes splits the last value
    // and cutting 110 removes the step entirely; both leave nine complete steps and so nine
    // segments. The two shortest records end before the first complete step and draw nothing.
    const std::int32_t step = (1 + 5 + 5) * 10; // time and the two default blocks of five nodes
    const struct {
        std::int32_t Size;
        std::size_t Segments;
    } cases[] = {{size, 10}, {size - 5, 9}, {size - step, 9}, {84 + 60 + 8, 0}, {40, 0}};
    for (const auto& k : cases) {
        Store().Clear();
        Store().AddStream(0);
        Store().Write(whole.data(), k.Size);
        c.Clear();
        s.DrawTimePlotFromHistory(&c, nullptr);
        EXPECT_EQ(c.Count("polyline"), k.Segments) << k.Size;
    }
}

} // namespace
} // namespace tv::testing
