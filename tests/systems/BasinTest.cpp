// Basin pictures of maps and forced equations: the record layout byte for byte on small pictures whose
// fates follow by hand from the map, the Hénon basin, stopping and rescaling, the replay as cells, the
// menu items, undo, slides, the counting dialog, damaged records and faults inside the picture.
#include <QDir>
#include <QImage>

#include <cfenv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/FormulaProgram.h"
#include "core/OdeTestSupport.h"
#include "core/Slide.h"
#include "core/TvLog.h"
#include "platform/Errors.h"
#include "platform/Extended.h"
#include "systems/FrBound.h"

#include "BasinTestSupport.h"

namespace tv {
namespace {

using testing::BasinFixture;
using testing::NameMapAxes;
using testing::TTestMap;

// The new x is held back until y has been computed, since y needs the old x. From (0, 0) the orbit
// goes to (1, 0) and then to (-0.4, 0.3).
void Henon(long double& x, long double& y) {
    const long double next = 1 - 1.4L * x * x + y;
    y = 0.3L * x;
    x = next;
}

// x1' = x1, x2' = -x2 + cos t with ω = 1: a period multiplies x1 by e^(2π) ≈ 535 and takes x2 to
// 1/2 + (x2 - 1/2) e^(-2π).
class TForcedSaddle final : public TDiffEq3_2FrBoundSystem {
public:
    // The step 1/16 is a power of two, so its bit pattern in a record can be written down by hand.
    // The wide tolerance of 1 keeps precision errors out of tests that do not ask for them.
    TForcedSaddle() {
        Name = "Forced saddle";
        SetDimension(2);
        SetFrequencyValue(1);
        NameMapAxes(*this, -1, 2, -1, 1);
        DrawType = DrawTypes::Map;
        TimeStep = 0.0625L;
        IntegrFault = 1;
        SetDefaults();
    }
    void RightSide(const long double* x, long double t, long double* dx) override {
        // Calls of the right side are counted rather than periods, because a period takes many of
        // them: a stop at a chosen count can fall in the middle of an integration.
        ++Calls;
        if (StopAfter > 0 && Calls == StopAfter)
            StopDrawingFlag = true;
        dx[0] = x[0];
        dx[1] = -x[1] + std::cos(t);
    }
    long Calls = 0;
    // Zero means no stop. The flag is raised at exactly this call and not again later.
    long StopAfter = 0;
};

// Expected record bytes, put together from hand-derived bit patterns.
class TBytes {
public:
    // Lowest byte first, as in the records: 0x00FF0000 becomes 00 00 FF 00. The methods return the
    // object so that a record can be written as one chain.
    TBytes& U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            Bytes.push_back(static_cast<unsigned char>(v >> (8 * i)));
        return *this;
    }
    TBytes& Byte(unsigned char b) {
        Bytes.push_back(b);
        return *this;
    }
    // An extended float: the 64-bit mantissa with its explicit integer bit, then sign and exponent.
    TBytes& Ext(std::uint64_t mantissa, std::uint16_t signExponent) {
        // The exponent is biased by 0x3FFF: the mantissa IntegerBit with 0x4001 is 1 · 2^2 = 4,
        // and with 0x3FFB it is 2^-4 = 1/16.
        for (int i = 0; i < 8; ++i)
            Bytes.push_back(static_cast<unsigned char>(mantissa >> (8 * i)));
        Bytes.push_back(static_cast<unsigned char>(signExponent));
        Bytes.push_back(static_cast<unsigned char>(signExponent >> 8));
        return *this;
    }
    TBytes& Zeros(int n) {
        // An extended zero has all bits clear, so 20 zero bytes stand for a point (0, 0).
        Bytes.insert(Bytes.end(), static_cast<std::size_t>(n), 0);
        return *this;
    }
    std::vector<unsigned char> Bytes;
};
// The mantissa of 1.0. Together with an exponent it gives any power of two, which is why the tests
// choose radii, steps and cell sizes of that kind.
constexpr std::uint64_t IntegerBit = 0x8000000000000000ULL;

class BasinTest : public BasinFixture {
protected:
    void SetUp() override {
        BasinFixture::SetUp();
        // Boxed axes leave the inside of the plot to the picture.
        GraphSettings.BoxedAxes = true;
    }
    // The scale is set before the axes are drawn, as their positions depend on it. Tests that
    // choose their own PlotRect call SetScale alone instead.
    void Prepare(TSystem& s) {
        s.SetScale();
        s.DrawAxes(true, &screen, &picture);
    }
    // Items 2, 3, 4 of the menus are entries 1, 2, 3 of the lists.
    void Click(int item) { mainItems[static_cast<std::size_t>(item - 1)].Click(); }
    // The same shift by one as in Click: item 3, the basins, is entry 2.
    bool Checked(int item) const { return mainItems[static_cast<std::size_t>(item - 1)].Checked(); }
    // A click toggles the item, so clicking when it is already checked would switch the basins
    // off.
    void CheckBasins() {
        if (!Checked(3))
            Click(3);
    }
    // Looks at the picture, not the screen, and for clBlue alone; it is meaningful while the
    // drawing colour is blue.
    bool Painted(int x, int y) const { return picture.GetPixel(x, y) == clBlue; }
    const std::vector<std::string>& Log() const { return DefaultLog().Lines; }
    bool LogEndsWith(const std::string& text) const {
        // The length is tested first, since the start position would wrap round for a line shorter
        // than the text.
        return !Log().empty() && Log().back().size() >= text.size() &&
               Log().back().compare(Log().back().size() - text.size(), text.size(), text) == 0;
    }
    std::vector<TColor> Pixels(const ImageCanvas& c) const {
        // The colours row by row, so that two pictures can be compared as a whole and a pixel
        // found at y * width + x.
        std::vector<TColor> p;
        for (int y = 0; y < c.Height(); ++y)
            for (int x = 0; x < c.Width(); ++x)
                p.push_back(c.GetPixel(x, y));
        return p;
    }
    std::string SlideText(const std::string& file) {
        // Binary mode keeps the \r\n pairs, which the slide checks search for.
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

// ---- The record, byte for byte ----

TEST_F(BasinTest, MapBasinRecordHoldsHeaderAndEveryPixel) {
    // x' = 2x, y' = y/2: three steps give (8x, y/8). With the reference (0, 0) and the radius 4 the pixel
    // (-0.5, 0) ends at (-4, 0), exactly on the circle, and stays unpainted; (-0.5, 1) ends at
    // (-4, 0.125), just outside.
    TTestMap s([](long double& x, long double& y) { x = 2 * x, y = y / 2; }, -1.5L, 1.5L, -1, 1);
    // The system is installed before its menu item is clicked, because the installation connects
    // the items to it.
    Install(s);
    s.Graph->StepsForBoundaryCalc = 3;
    s.Graph->EscapeRadius = 4;
    GraphSettings.PlotRect = {100, 100, 103, 102}; // 4 × 3 pixels of one world unit each
    s.SetScale();
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);

    const std::uint32_t xs[] = {0xBFC00000, 0xBF000000, 0x3F000000, 0x3FC00000}; // -1.5 -0.5 0.5 1.5
    const std::uint32_t ys[] = {0x3F800000, 0x00000000, 0xBF800000};             // 1 0 -1
    // After three steps x = 1.5 has become 12, outside for every row. For x = 0.5 the distance is
    // 4 at y = 0, which is not more than the radius, and √(16 + 1/64) at y = 1, which is.
    const int painted[3][4] = {{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}};
    TBytes e;
    // Header of a map's record: colour, kind, number of steps, radius, two cell sizes and two
    // reference coordinates, 4 + 1 + 4 + 10 + 20 + 20 = 59 bytes.
    e.U32(0x00FF0000).Byte('B').U32(3);
    e.Ext(IntegerBit, 0x4001);                         // radius 4
    e.Ext(IntegerBit, 0x3FFF).Ext(IntegerBit, 0x3FFF); // a pixel is 1 along x1 and x2
    e.Zeros(20);                                       // the reference point (0, 0)
    // Entries follow the pixels from the top row down and from left to right. Each is two 4-byte
    // floats and a flag, written for unpainted pixels as well.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            e.U32(xs[c]).U32(ys[r]).Byte(static_cast<unsigned char>(painted[r][c]));
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_EQ(Record(0), e.Bytes);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(Painted(100 + c, 100 + r), painted[r][c] == 1) << c << "," << r;
    // The point served as the reference of the circle and is back there after the whole grid has
    // been mapped.
    EXPECT_EQ(s.X[1], 0);
    EXPECT_EQ(s.X[2], 0);
}

TEST_F(BasinTest, ForcedBasinRecordCarriesTheTimeStepInItsMarker) {
    // One period multiplies x1 by e^(2π): every column but x1 = 0 leaves the unit circle around (0, 0),
    // while x2 settles near 1/2.
    TForcedSaddle s;
    Install(s);
    // A single period is enough: x1 = 1 grows to about 535, far outside the radius 1, while x1 = 0
    // stays where it is.
    s.Graph->StepsForBoundaryCalc = 1;
    s.Graph->EscapeRadius = 1;
    GraphSettings.PlotRect = {100, 100, 103, 102};
    s.SetScale();
    CheckBasins();
    // A phase other than 0, so that the check at the end can tell a reset from a value never
    // touched.
    s.T = 7;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);

    const std::uint32_t xs[] = {0xBF800000, 0x00000000, 0x3F800000, 0x40000000}; // -1 0 1 2
    const std::uint32_t ys[] = {0x3F800000, 0x00000000, 0xBF800000};             // 1 0 -1
    // One row serves for all three, since the column alone decides: at x1 = 0 the distance ends
    // near 1/2, whatever x2 was.
    const int painted[4] = {1, 0, 1, 1};
    TBytes e;
    // The 10 bytes of the time step stand before the kind, so 'B' is at byte 14 here and not at
    // byte 4, and the header grows from 59 to 69 bytes.
    e.U32(0x00FF0000).Ext(IntegerBit, 0x3FFB).Byte('B'); // colour, time step 1/16, kind
    e.U32(1).Ext(IntegerBit, 0x3FFF);                    // one step, radius 1
    e.Ext(IntegerBit, 0x3FFF).Ext(IntegerBit, 0x3FFF).Zeros(20);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            e.U32(xs[c]).U32(ys[r]).Byte(static_cast<unsigned char>(painted[c]));
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_EQ(Record(0), e.Bytes);
    EXPECT_EQ(s.T, 0) << "the map of a forced system starts at the forcing phase 0";
}

// ---- The Hénon basin ----

TEST_F(BasinTest, HenonBasinPaintsTheEscapingSideOnly) {
    TTestMap s(Henon, -2.5L, 2.5L, -2.5L, 2.5L);
    Install(s);
    Prepare(s);
    s.Graph->EscapeRadius = 1.5L;
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const TRect plot = GraphSettings.PlotRect;
    // Finds the flag of a pixel in the record. The plot's edges are inclusive, so a row has Right
    // - Left + 1 entries; the flag is the ninth byte of its entry.
    const auto entry = [&](int x, int y) {
        const std::vector<unsigned char> r = Record(0);
        const std::size_t header = 4 + 1 + 4 + 10 + 20 + 20;
        const std::size_t i =
            static_cast<std::size_t>((y - plot.Top) * (plot.Right - plot.Left + 1) + x - plot.Left);
        return r.at(header + 9 * i + 8);
    };
    ASSERT_EQ(Store().StreamSize(0), 59 + 9 * (plot.Right - plot.Left + 1) * (plot.Bottom - plot.Top + 1));

    // The basin is already drawn; from here on X is used merely to turn plane coordinates into
    // pixels.
    s.X[1] = 1.5L;
    s.X[2] = 0.5L;
    const TPoint outside = s.GetScreenPos();
    EXPECT_TRUE(Painted(outside.X, outside.Y));
    EXPECT_EQ(entry(outside.X, outside.Y), 1);

    // The attractor: an orbit from (0, 0) after its transient.
    long double x = 0, y = 0;
    // The first 100 steps are thrown away, so that the points tested below lie close to the
    // attractor and not on the way to it.
    for (int i = 0; i < 100; ++i)
        Henon(x, y);
    for (int i = 0; i < 300; ++i) {
        Henon(x, y);
        s.X[1] = x;
        s.X[2] = y;
        const TPoint p = s.GetScreenPos();
        ASSERT_FALSE(Painted(p.X, p.Y)) << "attractor point " << i;
        ASSERT_EQ(entry(p.X, p.Y), 0);
    }
    // Counts the inside of the plot without its border, which belongs to the axes. The bounds say
    // that more than half is painted and more than a twentieth is not, so neither an empty nor a
    // full picture passes.
    long painted = 0, all = 0;
    for (int py = plot.Top + 1; py < plot.Bottom; ++py)
        for (int px = plot.Left + 1; px < plot.Right; ++px, ++all)
            painted += Painted(px, py);
    EXPECT_GT(painted, all / 2) << "most of this window escapes";
    EXPECT_LT(painted, all - all / 20);

    // The picture is written to disk when the variable names a directory; otherwise the test
    // leaves no file.
    const QString dir = qEnvironmentVariable("TAVREL_SHOTS_DIR");
    if (!dir.isEmpty()) {
        QDir().mkpath(dir);
        EXPECT_TRUE(picture.Image().save(dir + "/basin_henon.png", "PNG"));
    }
}

// ---- Stopping ----

TEST_F(BasinTest, EscAndRescaleRemoveTheUnfinishedRecord) {
    // Two ways to interrupt: the stop flag, and a scale that changes under the running picture.
    // Both must end with the same exception and the same clean-up.
    struct Case {
        const char* what;
        std::function<void(TSystem&)> interrupt;
    };
    const Case cases[] = {
        {"Esc", [](TSystem&) { StopDrawingFlag = true; }},
        {"a new scale", [](TSystem& s) { s.InvScale[2] *= 2; }},
    };
    UsePicture(200, 150);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DrawingSaver->Clear();
        DefaultLog().Lines.clear();
        TTestMap s(Henon, -2, 2, -1, 1);
        Install(s);
        Prepare(s);
        // An orbit comes first, so that the store is not empty afterwards and one can see that the
        // unfinished basin record went while the older record stayed.
        s.Iterations = 300;
        ASSERT_EQ(s.Draw(&screen, &picture), 1); // an orbit before the picture
        s.X[1] = 0.25L;
        s.X[2] = 0.125L;
        CheckBasins();
        // The map itself triggers the interruption at its 20000th call. The orbit has used up 300
        // iterations by then, so this falls inside the basin picture.
        s.OnCall = [&](long calls) {
            if (calls == 20000)
                c.interrupt(s);
        };
        try {
            s.Draw(&screen, &picture);
            // Reached when Draw returns normally, which is a failure here. The exception is
            // expected to leave Draw, after the clean-up checked below.
            ADD_FAILURE() << "no stop";
        } catch (const EStopDrawing& e) {
            EXPECT_EQ(std::string(e.what()), SDrawingCanceled);
        }
        // The flag is lowered again in both cases; a flag left standing would stop the next
        // drawing at once.
        EXPECT_FALSE(StopDrawingFlag);
        ASSERT_EQ(Store().Count(), 1);
        EXPECT_EQ(Store().StreamMemory(0)[4], 'P');
        EXPECT_TRUE(LogEndsWith("Stopped"));
        // The reference point is restored although the exception left the grid in the middle of
        // some other point.
        EXPECT_EQ(s.X[1], 0.25L);
        EXPECT_EQ(s.X[2], 0.125L);
        // The picture shows the remaining drawings, as a redraw paints them.
        const std::vector<TColor> stopped = Pixels(picture);
        // The hook is taken off before the redraw, so that nothing can interfere with the picture
        // used for comparison.
        s.OnCall = {};
        s.Redraw(&screen, &picture);
        EXPECT_TRUE(stopped == Pixels(picture));
    }
}

TEST_F(BasinTest, EscInsideAPeriodOfAForcedEquationStopsThePicture) {
    UsePicture(120, 90);
    TForcedSaddle s;
    Install(s);
    Prepare(s);
    CheckBasins();
    s.Graph->StepsForBoundaryCalc = 2;
    // The count is of right-side calls, so the integrator and not the loop over the pixels is at
    // work when the flag goes up.
    s.StopAfter = 5000;
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    // No orbit was drawn here, so removing the unfinished record leaves an empty store.
    EXPECT_EQ(Store().Count(), 0);
    EXPECT_TRUE(LogEndsWith("Stopped"));
    EXPECT_FALSE(StopDrawingFlag);
}

// ---- Replay ----

TEST_F(BasinTest, ReplayCoversTheDrawnCellsWithinAPixel) {
    UsePicture(240, 180);
    TTestMap s(Henon, -2.5L, 2.5L, -2.5L, 2.5L);
    Install(s);
    Prepare(s);
    s.Graph->EscapeRadius = 1.5L;
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::vector<TColor> drawn = Pixels(picture);
    // Settings that differ from those of the drawing, so that the checks after the redraw show
    // them coming back from the record: 50 steps and the radius 1.5.
    s.Graph->StepsForBoundaryCalc = 7;
    s.Graph->EscapeRadius = 99;
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    EXPECT_EQ(s.Graph->StepsForBoundaryCalc, 50) << "the record's settings are the current ones again";
    EXPECT_EQ(s.Graph->EscapeRadius, 1.5L);
    const std::vector<TColor> replayed = Pixels(picture);
    const int w = picture.Width();
    const TRect plot = GraphSettings.PlotRect;
    const auto at = [w](const std::vector<TColor>& p, int x, int y) {
        return p[static_cast<std::size_t>(y * w + x)] == clBlue;
    };
    long cells = 0;
    // Two pixels are left out at each edge: the border belongs to the axes, and the search for
    // neighbours below must stay inside the plot.
    for (int y = plot.Top + 2; y <= plot.Bottom - 2; ++y)
        for (int x = plot.Left + 2; x <= plot.Right - 2; ++x) {
            if (at(drawn, x, y)) {
                ++cells;
                ASSERT_TRUE(at(replayed, x, y)) << x << "," << y;
            }
            // The other direction is looser: a cell may spill over by one pixel, so a replayed
            // pixel needs a drawn one among itself and its eight neighbours.
            if (at(replayed, x, y)) {
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        near = near || at(drawn, x + dx, y + dy);
                ASSERT_TRUE(near) << x << "," << y;
            }
        }
    // Guards against a picture without painted cells, for which the loops above would prove
    // nothing.
    EXPECT_GT(cells, 1000);
}

TEST_F(BasinTest, ReplayAfterZoomPaintsCellsOfTheirWorldSize) {
    UsePicture(160, 120);
    TTestMap s(Henon, -2.5L, 2.5L, -2.5L, 2.5L);
    Install(s);
    Prepare(s);
    s.Graph->EscapeRadius = 1.5L;
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const TRect before = GraphSettings.PlotRect;
    // The size of a drawn pixel in plane units, kept before the zoom, since InvScale is about to
    // change and the stored cells keep this size.
    const long double cellX = s.InvScale[1], cellY = s.InvScale[2];
    // Zoom in twice about the middle: the same plot rectangle now shows half the width and height.
    TAxis& a1 = s.Axis(DrawTypes::Map, 1);
    TAxis& a2 = s.Axis(DrawTypes::Map, 2);
    a1.Min = -1.25L, a1.Max = 1.25L, a2.Min = -1.25L, a2.Max = 1.25L;
    // The redraw is what brings the new ranges into the scale; no SetScale is called here, and the
    // check of InvScale below relies on it.
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    ASSERT_EQ(GraphSettings.PlotRect, before);
    EXPECT_NEAR(s.InvScale[1] * 2, cellX, 1e-12L);
    // Every painted entry inside the new window is a block of about 2 × 2 pixels around its point.
    const std::vector<unsigned char> r = Record(0);
    long checked = 0;
    // Starts behind the 59-byte header of a map's record and goes on by whole 9-byte entries.
    for (std::size_t at = 59; at + 9 <= r.size(); at += 9) {
        if (r[at + 8] == 0)
            continue;
        float fx = 0, fy = 0;
        // Entries of nine bytes leave the floats at odd addresses, so they are copied out instead
        // of being read through a pointer.
        std::memcpy(&fx, &r[at], 4);
        std::memcpy(&fy, &r[at + 4], 4);
        // Points beyond 1.1 are passed over, because their blocks may reach the border of the
        // window at 1.25.
        if (std::fabs(fx) > 1.1f || std::fabs(fy) > 1.1f)
            continue;
        // An old cell is now two pixels wide, so a quarter of it is half a new pixel. The four
        // sign combinations probe the four pixels around the stored point.
        for (const long double dx : {-cellX / 4, cellX / 4})
            for (const long double dy : {-cellY / 4, cellY / 4}) {
                s.X[1] = fx + dx;
                s.X[2] = fy + dy;
                const TPoint p = s.GetScreenPos();
                ASSERT_TRUE(Painted(p.X, p.Y)) << fx << "," << fy;
            }
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

// ---- Menu items ----

TEST_F(BasinTest, ItemThreeAndFourFollowTheirRules) {
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    EXPECT_EQ(mainItems[2].Caption(), "Draw &Basins of Attraction");
    EXPECT_EQ(mainItems[3].Caption(), "Compute Uncertainity Exponent");
    EXPECT_TRUE(mainItems[2].Visible() && mainItems[3].Visible() && popupItems[3].Visible());
    struct Step {
        int click;
        bool separatrices, basins, uncertainty;
    };
    // The steps build on one another: each starts from the state the previous one left, so their
    // order is part of the test.
    const Step steps[] = {
        {3, false, true, false},  // basins on
        {4, false, true, true},   // the exponent needs the basins
        {3, false, false, false}, // basins off takes the exponent with it
        {4, false, true, true},   // the exponent checks the basins
        {2, true, false, false},  // separatrices uncheck both
        {3, false, true, false},  // basins uncheck the separatrices
        {2, true, false, false},  //
        {4, false, true, true},   // the exponent unchecks the separatrices
        {4, false, true, false},  // the exponent off keeps the basins
    };
    for (const Step& step : steps) {
        Click(step.click);
        EXPECT_EQ(Checked(2), step.separatrices) << "after item " << step.click;
        EXPECT_EQ(Checked(3), step.basins) << "after item " << step.click;
        EXPECT_EQ(Checked(4), step.uncertainty) << "after item " << step.click;
        // A click on the main menu must carry over to the popup menu, whose entries hold the same
        // items at the same positions.
        EXPECT_EQ(popupItems[2].Checked(), step.basins);
        EXPECT_EQ(popupItems[3].Checked(), step.uncertainty);
    }
    s.SetRussianCaptions();
    EXPECT_NE(mainItems[2].Caption(), "Draw &Basins of Attraction");
    s.SetEnglishCaptions();
    EXPECT_EQ(mainItems[3].Caption(), "Compute Uncertainity Exponent");
    s.RemoveMenuItems();
    EXPECT_FALSE(mainItems[2].Visible() || mainItems[3].Visible() || popupItems[2].Visible());
    // Hiding is not enough: the handlers are removed as well, so a later click cannot reach a
    // system that is gone.
    EXPECT_FALSE(mainItems[2].HasClickHandler() || popupItems[3].HasClickHandler());
}

TEST_F(BasinTest, ForcedSystemShowsTheBasinItemsOnlyForItsMap) {
    TForcedSaddle s;
    // The kind of drawing is chosen before the installation, since that is when the items are
    // first shown or left hidden.
    s.DrawType = DrawTypes::Traject;
    Install(s);
    EXPECT_FALSE(mainItems[2].Visible()) << "the items keep the main window's state for trajectories";
    s.DrawType = DrawTypes::Map;
    // The visibility is worked out again by this call after DrawType has changed; the test does
    // the same on the way back to trajectories.
    s.Graph->UpdateMenuVisibility();
    EXPECT_TRUE(mainItems[2].Visible() && popupItems[3].Visible());
    s.DrawType = DrawTypes::Traject;
    s.Graph->UpdateMenuVisibility();
    EXPECT_FALSE(mainItems[3].Visible() || popupItems[2].Visible());
}

// ---- Undo ----

TEST_F(BasinTest, UndoRestoresTheModeOfTheRecordBefore) {
    UsePicture(120, 90);
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    Prepare(s);
    s.Iterations = 50;
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // orbit
    s.X[1] = 0.5L, s.X[2] = 0;
    CheckBasins();
    // 20 steps and the radius 2 go into the basin record. The steps are changed to 5 afterwards,
    // so that 20 can return through the undo alone.
    s.Graph->StepsForBoundaryCalc = 20;
    s.Graph->EscapeRadius = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // basins
    Click(3);                                // orbits again
    s.Graph->StepsForBoundaryCalc = 5;
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // orbit
    ASSERT_EQ(Store().Count(), 3);

    // Undo of the orbit after the basins: the basin mode and settings of the basin record.
    s.Undo(&screen, &picture);
    EXPECT_TRUE(Checked(3));
    EXPECT_FALSE(Checked(2));
    EXPECT_EQ(s.Graph->StepsForBoundaryCalc, 20);
    EXPECT_EQ(s.Graph->EscapeRadius, 2);
    // The exponent asked for now is forgotten when the undo goes back to an orbit.
    Click(4);
    ASSERT_TRUE(Checked(4));
    s.Undo(&screen, &picture);
    EXPECT_FALSE(Checked(3));
    EXPECT_FALSE(Checked(4)) << "the exponent is never asked for without the basins";
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(Store().Count(), 2) << "the next Draw draws an orbit";
    // Byte 4 is the kind in a map's record: the new drawing is an orbit, not another basin
    // picture.
    EXPECT_EQ(Store().StreamMemory(1)[4], 'P');
}

TEST_F(BasinTest, UndoOfAForcedBasinRestoresStepAndMode) {
    UsePicture(80, 60);
    TForcedSaddle s;
    Install(s);
    Prepare(s);
    s.Iterations = 3;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    CheckBasins();
    // A negative step means that time runs backwards. The step is stored in the record, which is
    // how the undo can bring it back.
    s.TimeStep = -0.125L;
    s.Graph->StepsForBoundaryCalc = 1;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    Click(3);
    // The third drawing has the positive step again, so the undo must change both the step and the
    // check mark of Reverse Time.
    s.TimeStep = 0.0625L;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    s.Undo(&screen, &picture);
    EXPECT_TRUE(Checked(3));
    EXPECT_EQ(s.TimeStep, -0.125L);
    EXPECT_TRUE(mainItems[0].Checked()) << "Reverse Time follows the record's step";
    Click(4);
    s.Undo(&screen, &picture);
    EXPECT_FALSE(Checked(3) || Checked(4));
    // The second undo goes back to the first orbit and takes its step, 1/16, from that record.
    EXPECT_EQ(s.TimeStep, 0.0625L);
}

// ---- Slides ----

TEST_F(BasinTest, MapSlideReplaysOrbitSeparatrixAndBasinsByteForByte) {
    UsePicture(160, 120);
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    Prepare(s);
    s.Iterations = 100;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    GraphSettings.DrawColor = clRed;
    // Near the fixed point; short decimals, so that the slide's line starts the separatrix where it was.
    s.X[1] = 0.63L, s.X[2] = 0.19L;
    // Turns to separatrices: the first Draw then stores the start of one, the second its
    // continuation, so the slide gets to hold four records of different kinds.
    Click(2);
    s.Division = 4;
    s.SeparIterations = 2;
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // S
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // C
    GraphSettings.DrawColor = clGreen;
    s.X[1] = 0.1L, s.X[2] = -0.2L;
    CheckBasins();
    s.Graph->EscapeRadius = 1.5L;
    s.Graph->StepsForBoundaryCalc = 30;
    ASSERT_EQ(s.Draw(&screen, &picture), 1); // B
    const auto records = [&] {
        std::vector<std::vector<unsigned char>> all;
        for (std::int32_t i = 0; i < Store().Count(); ++i)
            all.push_back(Record(i));
        return all;
    };
    const auto drawn = records();
    const std::vector<TColor> image = Pixels(picture);
    // A replay paints cells and may differ from the computed picture by a pixel at their edges, so
    // both pictures are kept, one for each way of loading.
    s.Redraw(&screen, &picture);
    const std::vector<TColor> replayed = Pixels(picture); // the basin picture as cells
    ASSERT_EQ(drawn.size(), 4u);
    for (std::int32_t i = 0; i < 4; ++i)
        EXPECT_TRUE(s.CheckSlideRecord(i)) << i;

    for (const bool full : {false, true}) {
        SCOPED_TRACE(full ? "with data" : "from the lines");
        const std::string file = TempFile(full ? "full.sld" : "lines.sld");
        ASSERT_EQ(s.SaveSlide(file, full), 1);
        const std::string text = SlideText(file);
        // The line holds colour, kind, steps, radius and reference point; 32768 is 0x8000, the
        // value of clGreen.
        EXPECT_NE(text.find("D4=32768,B,30,1.5,0.1,-0.2\r\n"), std::string::npos) << text;
        EXPECT_NE(text.find("\r\nStepsForBoundaryCalc=30\r\nEscapeRadius=1.5\r\nInitCondError=0.01\r\n"
                            "NumOfInitCond=5000\r\nErrorDecrFactor=10\r\nNumOfDecreases=3\r\n\r\n"),
                  std::string::npos);
        // Store, radius and menu are all put into a state other than the saved one, so that
        // whatever matches after loading must come from the file.
        s.ClearData();
        s.Graph->EscapeRadius = 7;
        Click(2); // whatever the menu shows before loading
        ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
        const auto loaded = records();
        ASSERT_EQ(loaded.size(), drawn.size());
        for (std::size_t i = 0; i < drawn.size(); ++i)
            EXPECT_TRUE(loaded[i] == drawn[i]) << "record " << i;
        // From the lines every drawing is computed again; from the data the records are replayed.
        EXPECT_TRUE(Pixels(picture) == (full ? replayed : image));
        EXPECT_TRUE(Checked(3));
        // The last record is a basin picture, and the menu follows it: the separatrices clicked
        // before loading are off again.
        EXPECT_FALSE(Checked(2) || Checked(4));
        EXPECT_EQ(s.Graph->EscapeRadius, 1.5L);
    }
}

TEST_F(BasinTest, SlideOrbitLineNeverComputesTheExponent) {
    UsePicture(80, 60);
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    const std::string file = TempFile("orbit.sld");
    {
        Prepare(s);
        s.Iterations = 10;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        ASSERT_EQ(s.SaveSlide(file, false), 1);
        s.ClearData();
    }
    // The exponent brings the basins with it, so loading starts in a mode that would turn the
    // orbit line into a basin picture if it were kept.
    Click(4); // basins and the exponent checked before loading
    ASSERT_TRUE(Checked(3) && Checked(4));
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    EXPECT_FALSE(Checked(3) || Checked(4));
    ASSERT_EQ(Store().Count(), 1) << "the orbit line drew an orbit";
    EXPECT_EQ(Store().StreamMemory(0)[4], 'P');
}

TEST_F(BasinTest, ForcedSlideLineWithANegativeStepRedrawsBasinsInReverseTime) {
    UsePicture(80, 60);
    TForcedSaddle s;
    Install(s);
    Prepare(s);
    CheckBasins();
    // The negative step has to survive as text and give the same bytes again; -0.25 is exact both
    // in binary and in decimal.
    s.TimeStep = -0.25L;
    s.X[1] = 0.5L;
    s.Graph->StepsForBoundaryCalc = 1;
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    const std::vector<unsigned char> drawn = Record(0);
    const std::string file = TempFile("forced.sld");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    // A forced system's line has the step between colour and kind, then 1 step, the radius 10 and
    // the reference point (0.5, 0).
    EXPECT_NE(SlideText(file).find("D1=16711680,-0.25,B,1,10,0.5,0\r\n"), std::string::npos);
    s.ClearData();
    // The step is positive and the basins are off before loading, so the line has to set both.
    s.TimeStep = 0.0625L;
    Click(3);
    ASSERT_EQ(s.LoadSlide(file, &screen, &picture), 1);
    EXPECT_EQ(s.TimeStep, -0.25L);
    EXPECT_TRUE(mainItems[0].Checked());
    ASSERT_EQ(Store().Count(), 1);
    EXPECT_TRUE(Record(0) == drawn);
}

TEST_F(BasinTest, CountSettingsReadBackAndBadValuesAreIgnored) {
    TTestMap s(Henon, -2, 2, -1, 1);
    // The six settings all get values that differ from those a new system starts with, so one that
    // was not read would show.
    TBasinBoundaryGraph& g = *s.Graph;
    g.StepsForBoundaryCalc = 12;
    g.EscapeRadius = 0.25L;
    g.InitCondError = 1e-7L;
    g.NumOfInitCond = 777;
    g.ErrorDecrFactor = 3;
    g.NumOfDecreases = 5;
    const std::string file = TempFile("count.sld");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    TTestMap t(Henon, -2, 2, -1, 1);
    // A second system reads the file, as the first would still hold the values it has written.
    t.ReadCountParams(file);
    EXPECT_EQ(t.Graph->StepsForBoundaryCalc, 12);
    EXPECT_EQ(t.Graph->EscapeRadius, 0.25L);
    EXPECT_EQ(t.Graph->InitCondError, 1e-7L);
    EXPECT_EQ(t.Graph->NumOfInitCond, 777);
    EXPECT_EQ(t.Graph->ErrorDecrFactor, 3);
    EXPECT_EQ(t.Graph->NumOfDecreases, 5);

    std::string text = SlideText(file);
    const auto replace = [&text](const std::string& from, const std::string& to) {
        // The text searched for must be present: find would otherwise return npos, and replace
        // would throw.
        text.replace(text.find(from), from.size(), to);
    };
    replace("NumOfInitCond=777", "NumOfInitCond=abc");
    // A decimal comma makes the number unreadable. Like "abc" it leaves the starting value in
    // place, 10 here and 5000 there, while the readable entries are still taken.
    replace("EscapeRadius=0.25", "EscapeRadius=1,5");
    std::ofstream(file, std::ios::binary) << text;
    TTestMap u(Henon, -2, 2, -1, 1);
    u.ReadCountParams(file);
    EXPECT_EQ(u.Graph->NumOfInitCond, 5000);
    EXPECT_EQ(u.Graph->EscapeRadius, 10);
    EXPECT_EQ(u.Graph->StepsForBoundaryCalc, 12);
}

// ---- Counting dialog ----

TEST_F(BasinTest, CountingDialogShowsTheRowsOfTheMode) {
    TTestMap map(Henon, -2, 2, -1, 1);
    Install(map);
    // Gives the row names of the dialog shown last; the scripted dialog keeps them after it has
    // been answered.
    const auto shown = [this] {
        std::vector<std::string> names;
        for (const auto& row : forms.CountParam.Shown)
            names.push_back(row.Name);
        return names;
    };
    using Names = std::vector<std::string>;
    // The answer has to be laid ready before the dialog opens, because EditCountParams shows it
    // and goes on at once.
    forms.CountParam.AnswerCancel();
    map.EditCountParams();
    EXPECT_EQ(shown(), Names{"Number of dots"});
    Click(3);
    // Signs are dropped from the steps and the radius: -12 becomes 12 and -2.5 becomes 2.5.
    forms.CountParam.AnswerOk({{0, "-12"}, {1, "-2.5"}});
    map.EditCountParams();
    EXPECT_EQ(shown(), (Names{"Number of steps", "Radius of the circle"}));
    EXPECT_EQ(map.Graph->StepsForBoundaryCalc, 12);
    EXPECT_EQ(map.Graph->EscapeRadius, 2.5L);
    Click(4);
    // Rows 0 and 1 are not answered here; the four rows of the exponent follow them. Negative
    // entries again lose their sign, and a decrease factor below 1 is accepted.
    forms.CountParam.AnswerOk({{2, "-0.5"}, {3, "99"}, {4, "0.5"}, {5, "-2"}});
    map.EditCountParams();
    EXPECT_EQ(shown(),
              (Names{"Number of steps", "Radius of the circle", "Error of initial conditions",
                     "Number of tested initial conditions", "Error decrease factor", "Error decreases"}));
    EXPECT_EQ(map.Graph->InitCondError, 0.5L);
    EXPECT_EQ(map.Graph->NumOfInitCond, 99);
    EXPECT_EQ(map.Graph->ErrorDecrFactor, 0.5L);
    EXPECT_EQ(map.Graph->NumOfDecreases, 2);
    Click(2);
    forms.CountParam.AnswerCancel();
    map.EditCountParams();
    EXPECT_EQ(shown().size(), 3u) << "separatrix rows";
    // The first system leaves the menus before the forced one is installed, since both use the
    // same items.
    map.RemoveMenuItems();

    TForcedSaddle forced;
    Install(forced);
    Click(3);
    // The time step is the exception and keeps its sign, because a negative one means reverse
    // time; the radius -4 still becomes 4.
    forms.CountParam.AnswerOk({{0, "-0.5"}, {1, "3"}, {2, "-4"}});
    forced.EditCountParams();
    EXPECT_EQ(shown(), (Names{"Initial time step", "Number of steps", "Radius of the circle"}));
    EXPECT_TRUE(forms.CountParam.ShownMethodPanel);
    EXPECT_EQ(forced.TimeStep, -0.5L);
    EXPECT_EQ(forced.Graph->EscapeRadius, 4);
    EXPECT_EQ(forced.Graph->StepsForBoundaryCalc, 3);
    EXPECT_TRUE(mainItems[0].Checked());
    Click(4);
    forms.CountParam.AnswerCancel();
    forced.EditCountParams();
    // The six rows of a map with the exponent, and the time step before them.
    EXPECT_EQ(shown().size(), 7u);
}

// ---- Damaged and foreign records ----

TEST_F(BasinTest, RecordWhoseLengthDoesNotFitIsNeitherReplayedNorTaken) {
    UsePicture(80, 60);
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    Prepare(s);
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // The record is accepted as drawn, so that the refusal below can be put down to the extra byte
    // alone.
    ASSERT_TRUE(s.CheckSlideRecord(0));
    const std::int32_t size = Store().StreamSize(0);
    // One byte more, as an edited [Data] section may bring it: every cell would move by a byte.
    Store().SetStreamSize(0, size + 1);
    EXPECT_FALSE(s.CheckSlideRecord(0));
    s.Redraw(&screen, &picture);
    const TRect plot = GraphSettings.PlotRect;
    for (int y = plot.Top + 1; y < plot.Bottom; ++y)
        for (int x = plot.Left + 1; x < plot.Right; ++x)
            ASSERT_FALSE(Painted(x, y));
    // With false the slide is written as lines, and the line of a record is made from its header;
    // the length test therefore comes before that too.
    const std::string file = TempFile("edited.sld");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    EXPECT_EQ(SlideText(file).find("D1="), std::string::npos) << "no line for a record that cannot be read";
    // The old length brings the record back: the check looks at the size as it is now and keeps no
    // memory of the refusal.
    Store().SetStreamSize(0, size);
    EXPECT_TRUE(s.CheckSlideRecord(0));
}

TEST_F(BasinTest, RecordOfAThreeDimensionalViewIsReadAsItWasWritten) {
    // A three-dimensional map shown in the oblique view writes three cell sizes and three reference
    // coordinates; the replay must find its entries behind them.
    UsePicture(200, 150);
    TTestMap s(Henon, -2, 2, -1, 1);
    s.SetDimension(3);
    TAxis& z = s.Axis(DrawTypes::Map, 3);
    z.Name = "x3";
    z.Min = -1;
    z.Max = 1;
    // The axis points into the system's own coordinates, so it must not outlive s.
    z.Value = &s.X[3];
    z.PrevValue = &s.XPrev[3];
    z.Role = 3;
    s.CurAxis[3] = &z;
    s.WindowDim = 3;
    Prepare(s);
    ASSERT_EQ(s.Graph->CellSizeCount(), 3);
    TBytes e;
    // The header is written by hand with 5 steps, radius 1 and a third cell size and coordinate: 4
    // + 1 + 4 + 10 + 30 + 30 = 79 bytes. A reader that expected 59 would take header bytes for
    // entries.
    e.U32(0x00FF0000).Byte('B').U32(5).Ext(IntegerBit, 0x3FFF);
    e.Ext(IntegerBit, 0x3FFC).Ext(IntegerBit, 0x3FFC).Ext(IntegerBit, 0x3FFC); // cells of 1/8
    e.Zeros(30);
    // An entry keeps its two floats and a flag even in this view; the third coordinate is not
    // stored in it.
    e.U32(0x3F000000).U32(0x3E800000).Byte(1); // (0.5, 0.25), painted
    e.U32(0xBF000000).U32(0xBE800000).Byte(0); // (-0.5, -0.25), not
    // The record is put straight into the store, since the test is about reading it and needs two
    // known entries rather than a full picture.
    Store().AddStream(0);
    Store().Write(e.Bytes.data(), static_cast<std::int32_t>(e.Bytes.size()));
    ASSERT_TRUE(s.CheckSlideRecord(0));
    s.X[3] = 0;
    s.Redraw(&screen, &picture);
    s.X[1] = 0.5L, s.X[2] = 0.25L;
    const TPoint p = s.GetScreenPos();
    EXPECT_TRUE(Painted(p.X, p.Y));
    s.X[1] = -0.5L, s.X[2] = -0.25L;
    const TPoint q = s.GetScreenPos();
    EXPECT_FALSE(Painted(q.X, q.Y));
    const std::string file = TempFile("oblique.sld");
    ASSERT_EQ(s.SaveSlide(file, false), 1);
    // The line gives two coordinates of the reference point, although the record holds three.
    EXPECT_NE(SlideText(file).find("D1=16711680,B,5,1,0,0\r\n"), std::string::npos);
}

// ---- Faults inside the picture ----

TEST_F(BasinTest, FormulaRunTimeErrorsEscapeWithOneMessage) {
    UsePicture(80, 60);
    int reported = 0;
    // Counts what the formula library reports by itself. During the basin picture that has to stay
    // 0, however many points fail.
    setFormulaMessageHandler([&](FormulaMessageKind, const std::string&, const std::string&) { ++reported; });
    auto s = CreateUserSystem<TFrBoundMapSystem>();
    EXPECT_EQ(s->TypeName, "Map");
    s->SetDimension(2);
    s->Name = "Root map";
    s->SetFormulaText("y1 = sqrt(x1); y2 = x2/2", FormulaTextCapacity);
    NameMapAxes(*s, -1, 1, -1, 1);
    Install(*s);
    Prepare(*s);
    // The reference point, and so the centre of the circle, lies at (0.25, 0), where the root can
    // be taken.
    s->X[1] = 0.25L;
    CheckBasins();
    ASSERT_EQ(s->Draw(&screen, &picture), 1);
    EXPECT_EQ(reported, 0);
    // One message for the whole picture, although about half of its points meet a negative root.
    ASSERT_EQ(ui.Messages.size(), 1u);
    EXPECT_EQ(ui.Messages[0], "Error: Square root of a negative");
    // Left of x1 = 0 every point fails and escapes; right of it the root takes it towards (1, 0), within
    // the radius 10 of the reference.
    s->X[1] = -0.5L, s->X[2] = 0.5L;
    const TPoint left = s->GetScreenPos();
    s->X[1] = 0.5L;
    const TPoint right = s->GetScreenPos();
    EXPECT_TRUE(Painted(left.X, left.Y));
    EXPECT_FALSE(Painted(right.X, right.Y));
    // Orbits still report the library's message as before.
    Click(3);
    // The root of -1 fails in the first step of the orbit, which is reported through the library's
    // handler once.
    s->X[1] = -1;
    s->Draw(&screen, &picture);
    EXPECT_EQ(reported, 1);
}

TEST_F(BasinTest, AOneRowPlotRectangleDrawsNothing) {
    TTestMap s(Henon, -2, 2, -1, 1);
    Install(s);
    // Top and bottom are the same row, so the plot has no height to scale by. Draw must return
    // without an exception, without a record and without calling the map.
    GraphSettings.PlotRect = {10, 20, 300, 20};
    s.SetScale();
    CheckBasins();
    EXPECT_NO_THROW(s.Draw(&screen, &picture));
    EXPECT_EQ(Store().Count(), 0);
    EXPECT_EQ(s.Calls, 0);
}

TEST_F(BasinTest, PrecisionErrorEndsThePictureAndIsLogged) {
    UsePicture(80, 60);
    TForcedSaddle s;
    Install(s);
    Prepare(s);
    CheckBasins();
    // No step can meet a tolerance this small, so the integration of a point has to give up.
    s.IntegrFault = 1e-30L;
    EXPECT_THROW(s.Draw(&screen, &picture), EPrecisionError);
    EXPECT_TRUE(LogEndsWith(SPrecisionError));
    ASSERT_EQ(Store().Count(), 1) << "the record keeps its whole entries";
    // Unlike after Esc the record stays. Behind the 69-byte header its length is a multiple of 9,
    // so no entry is cut off.
    EXPECT_EQ((Store().StreamSize(0) - 69) % 9, 0);
}

TEST_F(BasinTest, OverflowingStepsAndDistancesEscape) {
    UsePicture(80, 60);
    // Right of x = 0.5 the first step jumps far beyond any radius: the square of the distance overflows.
    TTestMap s([](long double& x, long double& y) { x = x > 0.5L ? 1e4000L : x / 2, y = y / 2; }, -1, 1, -1,
               1);
    Install(s);
    Prepare(s);
    CheckBasins();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    // 0.75 goes to 1e4000 in one step, which an extended float can hold, while its square cannot
    // be held. The point must still count as escaped; 0.25 is halved again and again and stays
    // inside.
    s.X[1] = 0.75L, s.X[2] = 0;
    const TPoint far = s.GetScreenPos();
    s.X[1] = 0.25L;
    const TPoint near = s.GetScreenPos();
    EXPECT_TRUE(Painted(far.X, far.Y));
    EXPECT_FALSE(Painted(near.X, near.Y));
    // The overflow flag must not remain set after Draw, or later arithmetic would seem to have
    // caused it.
    EXPECT_FALSE(std::fetestexcept(FE_OVERFLOW)) << "the faults stay inside the picture";
}

} // namespace
} // namespace tv
