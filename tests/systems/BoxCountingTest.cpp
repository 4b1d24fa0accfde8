// Box counting of point clouds: the small clouds whose counts follow from the grid by hand, the faces of
// the cubes, the Sierpinski tetrahedron (N = 4^k cubes of edge 2^-k, dimension 2), random clouds against
// a plain cube-by-cube test, the faults of the edge and of the grid, the points read from the records,
// and the menu item that turns Draw into the estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "AmbigTestSupport.h"
#include "core/TvConsts.h"
#include "platform/Errors.h"
#include "platform/Extended.h"

namespace tv::testing {
namespace {

using BoxCountingTest = AmbigFixture;

// Each cube is half-open, so a point on an upper face belongs to the next cube. An axis holds
// trunc(extent / edge + 1) cubes: an extent of 1 at edge 0.5 gives 3 on x and 1 on each flat axis,
// so the total is 3, and the points at 0 and 1 occupy 2 of them.
TEST_F(BoxCountingTest, SmallCloudsCountTheCubesOfTheirGrid) {
    struct Case {
        const char* what;
        std::vector<T3DPoint> points;
        long double box;
        // The total counts every cube of the grid over the extent of the cloud, n only those that
        // hold at least one point.
        long double total, n;
    } cases[] = {
        {"one point", {{0.3L, -2, 7}}, 0.01L, 1, 1},
        {"a point on the upper face of the cube at 0.5", {{0, 0, 0}, {1, 0, 0}}, 0.5L, 3, 2},
        {"upper face in y and z", {{0, 0, 0}, {0.25L, 0.5L, 0.5L}}, 0.5L, 4, 2},
        {"lower faces share the cube", {{0, 0, 0}, {0.25L, 0, 0}, {0.5L, 0, 0}}, 0.25L, 3, 3},
        {"inside one cube", {{0, 0, 0}, {0.49L, 0.49L, 0.49L}}, 0.5L, 1, 1},
        {"corners of a cube of edge 1", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}}, 1, 8, 5},
        {"one point twice", {{1, 1, 1}, {1, 1, 1}}, 0.1L, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TBoxCountCloud cloud(c.points);
        EXPECT_EQ(BoxGridTotal(cloud, c.box), c.total);
        EXPECT_EQ(OccupiedBoxes(cloud, c.box, {}), c.n);
    }
}

// The grid corners are sums of the edge, as the cube loop adds them up: a point placed exactly on such a
// sum belongs to the cube it starts, even where the sum is not a multiple of the edge.
TEST_F(BoxCountingTest, PointsOnTheSummedGridStartTheirCube) {
    for (const long double box : {0.1L, 0.03L, 0.07L}) {
        SCOPED_TRACE(static_cast<double>(box));
        std::vector<T3DPoint> points{{0, 0, 0}};
        long double corner = 0;
        for (int k = 1; k <= 10; ++k) {
            // The corner is added up, not computed as k * box, because the two can differ in the
            // last bit, and that bit decides which cube a point falls in.
            corner += box;
            points.push_back({corner, 0, 0});
        }
        // Each point starts its own cube; a point just below a corner joins the cube before.
        EXPECT_EQ(OccupiedBoxes(TBoxCountCloud(points), box, {}), 11);
        // The largest value below the tenth sum lies in the cube that starts at the ninth sum.
        // That cube already holds a point, so the count stays 11; a twelfth cube would mean the
        // corner was rounded down.
        points.push_back({std::nextafter(corner, 0.0L), 0, 0});
        EXPECT_EQ(OccupiedBoxes(TBoxCountCloud(points), box, {}), 11);
    }
}

// Five levels and then one more put 4 + 16 + ... + 4096 = 5460 points in the records. The sixth
// level is what lets the loop go down to an edge of 2^-6, where 4^6 = 4096 cubes must be occupied.
TEST_F(BoxCountingTest, TheSierpinskiTetrahedronHasDimensionTwo) {
    TSierpinskiTetrahedron s;
    Install(s);
    Prepare(s);
    s.StartNewSeparatrix = true;
    s.Iterations = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The second drawing continues the tree begun by the first, so it adds the 4096 points of
    // level six and does not start again with 4.
    s.Iterations = 1;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    for (int k = 1; k <= 6; ++k) {
        SCOPED_TRACE(k);
        s.BoxSize = std::ldexp(1.0L, -k);
        ASSERT_EQ(s.EstimateFractalDimension(), 1);
        EXPECT_EQ(s.PointCount, 4 + 16 + 64 + 256 + 1024 + 4096);
        EXPECT_EQ(s.Occupied, std::pow(4.0L, k));
        EXPECT_EQ(s.Total, std::pow(8.0L, k));
        // The dimension is ln N / ln(1 / edge); at k = 6 that is ln 4096 / ln 64 = 2.
        EXPECT_NEAR(s.FDim, 2, 1e-17L);
    }
    // Each estimate logs a blank line, the name, a start line, six result lines and an end line.
    // The last ten therefore belong to k = 6, with edge 2^-6 = 0.015625 and 8^6 = 262,144 cubes in
    // the grid.
    ASSERT_GE(Log().size(), 10u);
    const std::vector<std::string> lines(Log().end() - 10, Log().end());
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "Sierpinski tetrahedron");
    EXPECT_TRUE(lines[2].ends_with("Compute Fractal Dim: Start...")) << lines[2];
    const std::vector<std::string> result(lines.begin() + 3, lines.end() - 1);
    EXPECT_EQ(result, (std::vector<std::string>{"  Estimated Fractal dimension is ", "  fdim = 2",
                                                "  eps = 0.015625", "  N = 4096", "  всего точек: 5460 ",
                                                "  всего поисков по окрестности: 262,144 "}));
    EXPECT_TRUE(lines[9].ends_with("Compute Fractal Dim: End")) << lines[9];
}

// The cubes tested one by one, each against every point, on the grid of summed corners.
long double PlainCount(const std::vector<T3DPoint>& points, long double box) {
    // The bounds start from the first point, so the cloud must not be empty.
    T3DPoint lo = points[0], hi = points[0];
    for (const T3DPoint& p : points) {
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
    }
    long double n = 0;
    // The upper bound is included: a point exactly on the last corner needs the cube that starts
    // there.
    for (long double x = lo.x; x <= hi.x; x += box) {
        // Sorting the points into slabs and then columns changes no count, since a point inside a
        // cube is also inside its slab and column. It spares the test of about a million cubes
        // against all the points at edge 0.01.
        std::vector<T3DPoint> slab;
        for (const T3DPoint& p : points)
            if (x <= p.x && p.x < x + box)
                slab.push_back(p);
        if (slab.empty())
            continue;
        for (long double y = lo.y; y <= hi.y; y += box) {
            std::vector<T3DPoint> column;
            for (const T3DPoint& p : slab)
                if (y <= p.y && p.y < y + box)
                    column.push_back(p);
            for (long double z = lo.z; z <= hi.z && !column.empty(); z += box) {
                bool occupied = false;
                for (const T3DPoint& p : column)
                    occupied = occupied || (z <= p.z && p.z < z + box);
                // A cube counts once, however many points it holds.
                n += occupied ? 1 : 0;
            }
        }
    }
    return n;
}

TEST_F(BoxCountingTest, RandomCloudsCountAsThePlainCubeTest) {
    // The generator is seeded once, outside the loops, so the nine clouds differ from each other
    // but come out the same on every run.
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> u(-0.4, 0.6);
    for (const long double box : {0.01L, 0.03L, 0.07L}) {
        for (int cloudNo = 0; cloudNo < 3; ++cloudNo) {
            SCOPED_TRACE(static_cast<double>(box));
            std::vector<T3DPoint> points;
            for (int i = 0; i < 400; ++i)
                points.push_back({u(rng), u(rng), u(rng)});
            // Some points on corners of the summed grid, where rounding decides the cube.
            const T3DPoint origin = points[0];
            // The remainders by 9 and 5 do not repeat as a pair below i = 45, so the 40 points get
            // different offsets from the first point: i = 13 moves 4 edges in x and 3 in y.
            for (int i = 0; i < 40; ++i) {
                long double x = origin.x, y = origin.y;
                for (int k = 0; k < i % 9; ++k)
                    x += box;
                for (int k = 0; k < i % 5; ++k)
                    y += box;
                points.push_back({x, y, points[static_cast<std::size_t>(i)].z});
            }
            const TBoxCountCloud cloud(points);
            // Both counts read the points as the cloud holds them, so they work on the same
            // values.
            EXPECT_EQ(OccupiedBoxes(cloud, box, {}), PlainCount(cloud.Points(), box));
        }
    }
}

// The number of cubes passes 2^64 at an edge of 1e-7 over an extent of 4.
TEST_F(BoxCountingTest, TheTotalIsCountedBeyondSixtyFourBits) {
    const TBoxCountCloud cloud({{0, 0, 0}, {4, 4, 4}});
    const long double perAxis = std::trunc(4 / 1e-7L + 1);
    EXPECT_EQ(perAxis, 40000001);
    // The total is 40000001 cubed, about 6.4e22, which needs more bits than the mantissa of an
    // 80-bit long double. The ratio is therefore compared, within a relative error of 1e-18.
    EXPECT_NEAR(BoxGridTotal(cloud, 1e-7L) / 6.4000004800000120000001e22L, 1, 1e-18L);
}

// Edge 0 fails in extent / edge: 0 / 0 is invalid, 1 / 0 a division by zero. Edge 1 fails in the
// dimension, where ln 1 = 0 is the divisor: one cube gives 0 / 0, two give ln 2 / 0. At edge 1e-20
// a corner at 1 no longer moves when the edge is added, so the grid could never reach its end.
TEST_F(BoxCountingTest, FaultsOfTheEdgeTheGridAndAnEmptyCloudReachTheCaller) {
    struct Case {
        const char* what;
        std::vector<T3DPoint> points;
        long double box;
        std::string message;
        bool stoppedLogged;
    } cases[] = {
        {"edge 0 over one point", {{0, 0, 0}}, 0, "Invalid floating point operation", false},
        {"edge 0 over an extent", {{0, 0, 0}, {1, 0, 0}}, 0, "Floating point division by zero", false},
        {"edge 1 over one cube", {{0, 0, 0}}, 1, "Invalid floating point operation", false},
        {"edge 1 over two cubes", {{0, 0, 0}, {1, 0, 0}}, 1, "Floating point division by zero", false},
        {"a grid that stops growing", {{1, 0, 0}, {1.0000001L, 0, 0}}, 1e-20L, "Precision error", true},
        {"no point", {}, 0.01L, "List index out of bounds (0)", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TSierpinskiTetrahedron s;
        DrawingSaver->Clear();
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, clBlue);
        // The kind 'C' marks a continuation, all of whose points count. With 'P' the first point
        // would be taken as the start of a tree and left out, and the one-point cases would have
        // no cloud.
        WriteByte(*DrawingSaver, 'C');
        WriteInt32(*DrawingSaver, 1);
        for (const T3DPoint& p : c.points)
            for (const long double v : {p.x, p.y, p.z})
                WriteExtended(*DrawingSaver, v);
        s.BoxSize = c.box;
        // The name is looked up by its index from the start of the log, so the lines of the case
        // before must go.
        DefaultLog().Lines.clear();
        try {
            s.EstimateFractalDimension();
            ADD_FAILURE() << "no fault";
        } catch (const Exception& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        ASSERT_GE(Log().size(), 3u);
        EXPECT_EQ(Log()[1], "Sierpinski tetrahedron");
        EXPECT_EQ(Log().back().ends_with("Stopped"), c.stoppedLogged) << Log().back();
    }
}

TEST_F(BoxCountingTest, EscLogsStoppedAndKeepsThePreparedPoints) {
    TSierpinskiTetrahedron s;
    Prepare(s);
    s.StartNewSeparatrix = true;
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The flag is already up when the estimate begins, yet the points are prepared before the stop
    // takes effect. The throw also leaves the flag down, so the stop does not carry over to the
    // next drawing.
    StopDrawingFlag = true;
    EXPECT_THROW(s.EstimateFractalDimension(), EStopDrawing);
    EXPECT_FALSE(StopDrawingFlag);
    EXPECT_TRUE(Log().back().ends_with("Stopped"));
    EXPECT_TRUE(s.PointsPrepared);
}

// The cloud is what the drawings computed: the start point of a new tree is left out, continuations
// count, and a point cut short at the end of a record is passed over.
TEST_F(BoxCountingTest, TheIteratorWalksTheImagesOfEveryRecord) {
    // Writes one record as a drawing stores it: colour, kind, a 32-bit number, then the
    // coordinates. The extra bytes stand for a point that was cut short.
    const auto add = [](char kind, std::vector<long double> values, int extraBytes) {
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, clBlue);
        WriteByte(*DrawingSaver, static_cast<std::uint8_t>(kind));
        WriteInt32(*DrawingSaver, 1);
        for (const long double v : values)
            WriteExtended(*DrawingSaver, v);
        for (int i = 0; i < extraBytes; ++i)
            WriteByte(*DrawingSaver, 7);
    };
    add('P', {9, 9, 9, 1, 2, 3, 4, 5, 6}, 15);
    add('C', {}, 0);
    // 29 bytes are one less than a point of three 10-byte values, the longest remainder that must
    // still be passed over. The empty record before this one must not end the walk either.
    add('C', {7, 8, 9}, 29);
    add('P', {9, 9}, 0); // shorter than its start point
    T3DPointIterator it;
    std::vector<T3DPoint> points;
    while (const unsigned char* p = it.Next())
        points.push_back(StoredPoint(p));
    EXPECT_EQ(points, (std::vector<T3DPoint>{{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}));
    // Once the records are used up, the iterator keeps returning null.
    EXPECT_EQ(it.Next(), nullptr);
}

class EstimateItemTest : public AmbigFixture {
public:
    void SetUp() override {
        AmbigFixture::SetUp();
        Ready(s);
        s.Iterations = 4;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        s.BoxSize = 0.125L;
    }
    // A click toggles the item, so it is sent only when the state differs from the one wanted.
    void Check(bool on) {
        if (s.FractalDimensionChecked() != on)
            mainItems[0].Click();
    }
    TSierpinskiTetrahedron s;
};

TEST_F(EstimateItemTest, TheItemIsInstalledUncheckedAndTogglesBothMenus) {
    EXPECT_TRUE(mainItems[0].Visible());
    EXPECT_EQ(mainItems[0].Caption(), "Estimate Fractal Dimension");
    EXPECT_FALSE(mainItems[0].Checked());
    mainItems[0].Click();
    EXPECT_TRUE(mainItems[0].Checked());
    EXPECT_TRUE(popupItems[0].Checked());
}

TEST_F(EstimateItemTest, DrawWithTheItemCheckedEstimatesAndBuildsThePointsOnce) {
    Check(true);
    const std::int32_t records = DrawingSaver->Count();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const TBoxCountCloud* cloud = s.Cloud.get();
    // These are the six result lines; the end line is left out because only its ending is fixed.
    const std::vector<std::string> first(Log().end() - 7, Log().end() - 1);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The same cloud object shows that the second estimate reused the prepared points. The
    // unchanged record count below shows that neither call drew anything.
    EXPECT_EQ(s.Cloud.get(), cloud);
    EXPECT_EQ(std::vector<std::string>(Log().end() - 7, Log().end() - 1), first);
    EXPECT_EQ(first[1], "  fdim = 2");
    EXPECT_EQ(DrawingSaver->Count(), records);

    // A drawing drops the points; the next estimate reads the new cloud.
    Check(false);
    // One more level adds 4^5 = 1024 points to the four levels drawn in the set-up, which the
    // count at the end confirms.
    s.Iterations = 1;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_FALSE(s.PointsPrepared);
    Check(true);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(s.PointCount, 4 + 16 + 64 + 256 + 1024);
}

TEST_F(EstimateItemTest, UndoAndClearDropThePointsAndUncheckTheItem) {
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo);
        // The first pass can leave no records behind, and an estimate needs points. The item is
        // unchecked by then, so this call draws a new tree and does not estimate.
        if (DrawingSaver->Count() == 0) {
            s.StartNewSeparatrix = true;
            ASSERT_EQ(s.Draw(&screen, &picture), 1);
        }
        Check(true);
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        ASSERT_TRUE(s.PointsPrepared);
        if (undo)
            s.Undo(&screen, &picture);
        else
            s.ClearData();
        EXPECT_FALSE(s.PointsPrepared);
        EXPECT_FALSE(mainItems[0].Checked());
        EXPECT_FALSE(popupItems[0].Checked());
    }
}

// The lines of a slide are drawings to compute, whatever the item showed before.
TEST_F(EstimateItemTest, ASlideIsDrawnWithTheItemChecked) {
    const std::string file = Path("cloud.ini");
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    const auto records = AllRecords();
    Check(true);
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The records are cleared directly, since ClearData would also uncheck the item and the slide
    // would no longer be loaded with it checked.
    DrawingSaver->Clear();
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    EXPECT_EQ(AllRecords(), records);
    EXPECT_FALSE(mainItems[0].Checked());
    EXPECT_FALSE(s.PointsPrepared);
}

// The sign of the edge is dropped, so -0.2 becomes 0.2. Nine levels are refused with one beep and
// replaced by 1, not by the 2 left from the case before, while the edge from the same answer is
// still taken.
TEST_F(EstimateItemTest, TheCountingDialogSetsTheLevelsAndTheEdge) {
    struct Case {
        std::string levels, edge;
        std::int32_t iterations;
        long double box;
        int beeps;
    } cases[] = {{"3", "0.05", 3, 0.05L, 0}, {"2", "-0.2", 2, 0.2L, 0}, {"9", "0.5", 1, 0.5L, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        ui.Beeps = 0;
        dialogs.CountParam.AnswerOk({{0, c.levels}, {1, c.edge}});
        EXPECT_EQ(s.EditCountParams(), 1);
        EXPECT_EQ(s.Iterations, c.iterations);
        EXPECT_EQ(s.BoxSize, c.box);
        EXPECT_EQ(ui.Beeps, c.beeps);
        EXPECT_EQ(dialogs.CountParam.Shown[1].Name, "Size of coverage element");
    }
}

} // namespace
} // namespace tv::testing
