// The voxel fractals: byte matrices, the boundary scan against a brute-force classification of the whole
// grid for simple test sets (ball, half-space), the box-counting figures, plane views, Esc, replay, and
// the classifications of "Julia 3D" and "Mandelbrot 3D" against their symmetries and the plane's
// Mandelbrot set.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "FractalTestSupport.h"
#include "core/TvLog.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "systems/ByteRectMatrix.h"
#include "systems/Fractal3D.h"
#include "systems/Julia3D.h"
#include "systems/Mandel3D.h"

namespace tv::testing {
namespace {

// ---- Byte matrices ----

TEST(ByteRectMatrix, ElementsLieRowByRow) {
    TByteRectMatrix m(3, 4);
    EXPECT_EQ(m.Rows, 3);
    EXPECT_EQ(m.Cols, 4);
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 4; ++c)
            EXPECT_EQ(m.GetByte(r, c), 0);
    m.SetByte(2, 3, 7);
    m.SetByte(3, 4, 9);
    EXPECT_EQ(m.Data()[(2 - 1) * 4 + (3 - 1)], 7);
    EXPECT_EQ(m.Data()[11], 9);
    m.Clear();
    EXPECT_EQ(m.GetByte(2, 3), 0);
    m.SetSize(2, 2);
    EXPECT_EQ(m.GetByte(2, 2), 0);
}

TEST(ByteRectMatrix, RefusedSizesKeepTheMatrix) {
    struct Case {
        std::int32_t Rows, Cols;
        bool Overflow; // else a range error
    };
    const Case cases[] = {
        {-1, 5, false},
        {5, -1, false},
        {65536, 65536, true},
        {std::numeric_limits<std::int32_t>::max(), 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.Rows) + " x " + std::to_string(c.Cols));
        TByteRectMatrix m(2, 3);
        m.SetByte(2, 3, 1);
        if (c.Overflow)
            EXPECT_THROW(m.SetSize(c.Rows, c.Cols), EIntOverflow);
        else
            EXPECT_THROW(m.SetSize(c.Rows, c.Cols), ERangeError);
        EXPECT_EQ(m.Rows, 2);
        EXPECT_EQ(m.GetByte(2, 3), 1);
    }
}

TEST(ByteRectMatrixList, IndexesFromOneAndExchanges) {
    TByteRectMatrixList list;
    EXPECT_EQ(list.Items(0), nullptr);
    EXPECT_THROW(list.Items(1), EListError);
    for (int k = 1; k <= 3; ++k)
        list.Add(TByteRectMatrix::CreateSized(k, 1));
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.Items(-5), nullptr);
    EXPECT_EQ(list.Items(3)->Rows, 3);
    list.Exchange(1, 3);
    EXPECT_EQ(list.Items(1)->Rows, 3);
    EXPECT_EQ(list.Items(3)->Rows, 1);
    EXPECT_THROW(list.Exchange(0, 1), EListError);
    EXPECT_THROW(list.Exchange(1, 4), EListError);
    EXPECT_THROW(list.Items(4), EListError);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

// ---- The scan ----

// A voxel set given by a predicate of the three state variables.
class TTestSet final : public TFractal3DSystem {
public:
    using Predicate = std::function<bool(long double, long double, long double)>;
    explicit TTestSet(Predicate inside) : inside_(std::move(inside)) {
        Name = "Test set";
        SetDimension(3);
        const char* names[] = {"", "x", "y", "v"};
        for (int j = 1; j <= 3; ++j) {
            TAxis& a = Axis(DrawTypes::Fractal, j);
            a.Name = names[j];
            a.Role = j;
            a.Min = -1;
            a.Max = 1;
            a.Value = &X[static_cast<std::size_t>(j)];
            a.PrevValue = &XPrev[static_cast<std::size_t>(j)];
            CurAxis[static_cast<std::size_t>(j)] = &a;
        }
        DrawType = DrawTypes::Fractal;
        WindowDim = 3;
    }
    std::uint8_t PointInSet() override {
        ++Calls;
        const std::uint8_t in = inside_(X[1], X[2], X[3]) ? 1 : 0;
        X[1] = X[2] = X[3] = 1e9L; // the scan must put the voxel back
        return in;
    }
    void SetRange(int j, long double min, long double max) {
        Axis(DrawTypes::Fractal, j).Min = min;
        Axis(DrawTypes::Fractal, j).Max = max;
    }
    std::int64_t Calls = 0;

private:
    Predicate inside_;
};

struct Entry {
    float V[3];
    std::int32_t Color;
    std::uint8_t Face;
    bool operator==(const Entry& o) const {
        return std::memcmp(V, o.V, sizeof V) == 0 && Color == o.Color && Face == o.Face;
    }
};

std::vector<Entry> Record(std::int32_t index = 0) {
    std::vector<Entry> entries;
    const std::int32_t size = DrawingSaver->StreamSize(index);
    EXPECT_EQ(size % 17, 0);
    const unsigned char* bytes = DrawingSaver->StreamMemory(index);
    for (std::int32_t at = 0; at + 17 <= size; at += 17) {
        Entry e{};
        std::memcpy(e.V, bytes + at, 12);
        std::memcpy(&e.Color, bytes + at + 12, 4);
        e.Face = bytes[at + 16];
        entries.push_back(e);
    }
    return entries;
}

// The boundary voxels of the prepared grid, in scan order, from a classification of every voxel: inside,
// with an outside voxel among the in-grid neighbours; face flag when one of them shares a face.
std::vector<Entry> BruteForce(const TFractal3DSystem& s, const TTestSet::Predicate& inside) {
    const int nh = s.GridCount(1), nd = s.GridCount(2), nv = s.GridCount(3);
    const long double step = s.GridStep[1];
    const long double min1 = s.GridAxis[1]->Min, max2 = s.GridAxis[2]->Max, min3 = s.GridAxis[3]->Min;
    const long double min2 = s.GridAxis[2]->Min;
    auto h = [&](int i) { return min1 + static_cast<long double>(i - 1) * step; };
    auto d = [&](int p) { return max2 - static_cast<long double>(p - 1) * step; };
    auto v = [&](int k) { return min3 + static_cast<long double>(k - 1) * step; };
    // The grid variables by role: x horizontal, y depth, v vertical.
    std::vector<std::uint8_t> in(static_cast<std::size_t>(nh * nd * nv));
    auto at = [&](int i, int p, int k) {
        return static_cast<std::size_t>(((p - 1) * nh + (i - 1)) * nv + (k - 1));
    };
    for (int p = 1; p <= nd; ++p)
        for (int i = 1; i <= nh; ++i)
            for (int k = 1; k <= nv; ++k)
                in[at(i, p, k)] = inside(h(i), d(p), v(k)) ? 1 : 0;
    std::vector<Entry> entries;
    for (int p = 1; p <= nd; ++p)
        for (int i = 1; i <= nh; ++i)
            for (int k = 1; k <= nv; ++k) {
                if (!in[at(i, p, k)])
                    continue;
                int outside = 0, faces = 0;
                for (int dp = -1; dp <= 1; ++dp)
                    for (int di = -1; di <= 1; ++di)
                        for (int dk = -1; dk <= 1; ++dk) {
                            const int ni = i + di, np = p + dp, nk = k + dk;
                            if ((di | dp | dk) == 0 || ni < 1 || ni > nh || np < 1 || np > nd || nk < 1 ||
                                nk > nv)
                                continue;
                            if (!in[at(ni, np, nk)]) {
                                ++outside;
                                faces += std::abs(di) + std::abs(dp) + std::abs(dk) == 1;
                            }
                        }
                if (outside == 0)
                    continue;
                const long double depthIndex = std::trunc((max2 - d(p)) / (max2 - min2) * 256);
                Entry e{{static_cast<float>(h(i)), static_cast<float>(d(p)), static_cast<float>(v(k))},
                        static_cast<std::int32_t>(PaletteIndexColor(
                            static_cast<int>(max2 > min2 ? std::min<long double>(depthIndex, 255) : 0))),
                        static_cast<std::uint8_t>(faces > 0)};
                entries.push_back(e);
            }
    return entries;
}

// Puts the exact grid values of an entry (stored as singles) into the voxel variables.
void SetToGrid(TFractal3DSystem& s, const Entry& e) {
    const long double step = s.GridStep[1];
    const long double h = s.GridAxis[1]->Min, d = s.GridAxis[2]->Max, v = s.GridAxis[3]->Min;
    *s.GridValue[1] = h + std::round((e.V[0] - h) / step) * step;
    *s.GridValue[2] = d - std::round((d - e.V[1]) / step) * step;
    *s.GridValue[3] = v + std::round((e.V[2] - v) / step) * step;
}

// The figures of the last scan's log: fdim (NaN when not logged), r and ndots.
struct LogFigures {
    long double Fdim = std::numeric_limits<long double>::quiet_NaN();
    long double R = 0;
    long long Ndots = -1;
    bool Estimated = false;
    bool Ended = false;
};

LogFigures ReadLog() {
    LogFigures f;
    for (const std::string& line : DefaultLog().Lines) {
        if (line == "  Estimated Fractal dimension is ")
            f.Estimated = true;
        else if (line.rfind("  fdim = ", 0) == 0)
            f.Fdim = std::stold(line.substr(9));
        else if (line.rfind("  r = ", 0) == 0)
            f.R = std::stold(line.substr(6));
        else if (line.rfind("  ndots = ", 0) == 0)
            f.Ndots = std::stoll(line.substr(10));
        else if (line.find(SBasinBoundaryEnd) != std::string::npos)
            f.Ended = true;
    }
    return f;
}

class Fractal3DTest : public FractalFixture {
public:
    static constexpr int SmallWidth = 90;
    static constexpr int SmallHeight = 70;
    void SetUp() override {
        FractalFixture::SetUp();
        // A small picture keeps the grid at some ten thousand voxels per axis pair.
        GraphSettings.PictureWidth = SmallWidth;
        GraphSettings.PictureHeight = SmallHeight;
        SetPlot(0, 0, SmallWidth - 1, SmallHeight - 1);
        DefaultLog().Lines.clear();
    }
    std::int16_t Scan(TFractal3DSystem& s) {
        s.SetScale();
        return s.Draw(&screen, &picture);
    }
    // The pixels of the picture painted with a palette entry.
    std::set<std::pair<int, int>> PalettePixels() const {
        std::set<std::pair<int, int>> pixels;
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                if (picture.PaletteIndexAt(x, y) >= 0)
                    pixels.insert({x, y});
        return pixels;
    }
};

TEST_F(Fractal3DTest, BoundaryVoxelsAndFaceFlagsAreThoseOfTheWholeGrid) {
    struct Case {
        const char* Name;
        TTestSet::Predicate Inside;
        std::array<long double, 6> Ranges; // min and max of x, y (depth) and v
        int WindowDim;
    };
    const auto ball = [](long double x, long double y, long double v) {
        return x * x + y * y + v * v <= 0.49L;
    };
    const auto offBall = [](long double x, long double y, long double v) {
        return (x - 0.3L) * (x - 0.3L) + (y + 0.2L) * (y + 0.2L) + v * v <= 0.3L;
    };
    const auto shell = [](long double x, long double y, long double v) {
        const long double r2 = x * x + y * y + v * v;
        return r2 <= 0.8L && r2 >= 0.2L;
    };
    const Case cases[] = {
        {"ball", ball, {-1, 1, -1, 1, -1, 1}, 3},
        {"ball cut by the grid", offBall, {-0.5L, 1, -1, 0.3L, -0.4L, 1}, 3},
        {"shell", shell, {-1, 1, -1, 1, -1, 1}, 3},
        // One plane (a plane view keeps a thin depth range of an earlier grid): only neighbours within
        // the plane count.
        {"one plane", ball, {-1, 1, 0, 0.001L, -1, 1}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DefaultLog().Lines.clear();
        TTestSet s(c.Inside);
        for (int j = 1; j <= 3; ++j)
            s.SetRange(j, c.Ranges[static_cast<std::size_t>(2 * j - 2)],
                       c.Ranges[static_cast<std::size_t>(2 * j - 1)]);
        if (c.WindowDim == 2) {
            for (int a = 1; a <= 3; ++a)
                s.GridAxis[static_cast<std::size_t>(a)] =
                    std::make_unique<TAxis>(s.Axis(DrawTypes::Fractal, a));
            s.GridSet = true;
            s.WindowDim = 2;
            s.CurAxis[2] = &s.Axis(DrawTypes::Fractal, 3);
        }
        ASSERT_EQ(Scan(s), 1);
        ASSERT_TRUE(s.GridSet);
        const int nh = s.GridCount(1), nd = s.GridCount(2), nv = s.GridCount(3);
        ASSERT_GT(nh, 10);
        ASSERT_GT(nv, 10);
        EXPECT_EQ(s.Calls, std::int64_t{nh} * nd * nv); // every voxel once
        if (std::string(c.Name) == "one plane") {
            EXPECT_EQ(nd, 1);
        }
        EXPECT_EQ(s.GridStep[1], s.GridStep[2]);
        EXPECT_EQ(s.GridStep[1], s.GridStep[3]);
        ASSERT_EQ(DrawingSaver->Count(), 1);
        const std::vector<Entry> expected = BruteForce(s, c.Inside);
        const std::vector<Entry> got = Record();
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t n = 0; n < got.size(); ++n)
            ASSERT_TRUE(got[n] == expected[n]) << "entry " << n;
        long long faces = 0;
        for (const Entry& e : expected)
            faces += e.Face;
        const LogFigures log = ReadLog();
        EXPECT_EQ(log.Ndots, faces);
        EXPECT_TRUE(log.Ended);
        EXPECT_NEAR(static_cast<double>(log.Fdim),
                    -std::log(static_cast<double>(faces)) / std::log(static_cast<double>(s.GridStep[1])),
                    1e-12);
        EXPECT_EQ(DrawProgressGauge->Progress(), 100);
    }
}

TEST_F(Fractal3DTest, HalfSpaceGivesOneLayerAndItsDimension) {
    // x <= a: the inside voxels that touch the outside are the last column, Nd·Nv of them, each with its
    // face neighbour outside; the log's estimate is ln(Nd·Nv)/ln(1/r).
    for (const long double a : {0.1L, -0.55L, 0.93L}) {
        SCOPED_TRACE(static_cast<double>(a));
        DefaultLog().Lines.clear();
        TTestSet s([a](long double x, long double, long double) { return x <= a; });
        ASSERT_EQ(Scan(s), 1);
        const long long nd = s.GridCount(2), nv = s.GridCount(3);
        const std::vector<Entry> got = Record();
        ASSERT_EQ(static_cast<long long>(got.size()), nd * nv);
        std::set<float> columns;
        for (const Entry& e : got) {
            EXPECT_EQ(e.Face, 1);
            columns.insert(e.V[0]);
        }
        ASSERT_EQ(columns.size(), 1u);
        EXPECT_LE(*columns.begin(), static_cast<float>(a));
        EXPECT_GT(*columns.begin() + s.GridStep[1], a - 1e-6L);
        const LogFigures log = ReadLog();
        EXPECT_TRUE(log.Estimated);
        EXPECT_EQ(log.Ndots, nd * nv);
        const long double r = s.GridStep[1];
        EXPECT_NEAR(static_cast<double>(log.R), static_cast<double>(r), 1e-14 * static_cast<double>(r));
        EXPECT_NEAR(static_cast<double>(log.Fdim),
                    static_cast<double>(std::log(static_cast<long double>(nd * nv)) / std::log(1 / r)),
                    1e-12);
    }
}

TEST_F(Fractal3DTest, NoBoundaryGivesAnEmptyRecordAndNoEstimate) {
    struct Case {
        const char* Name;
        std::function<std::unique_ptr<TFractal3DSystem>()> Make;
    };
    const Case cases[] = {
        {"all inside", [] { return std::make_unique<TTestSet>([](auto, auto, auto) { return true; }); }},
        {"all outside", [] { return std::make_unique<TTestSet>([](auto, auto, auto) { return false; }); }},
        {"Julia 3D without steps",
         [] {
             auto s = std::make_unique<TJulia3DSystem>();
             s->Iterations = 0;
             return s;
         }},
        {"Mandelbrot 3D with negative steps",
         [] {
             auto s = std::make_unique<TMandelbrot3DSystem>();
             s->Iterations = -3;
             return s;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        DefaultLog().Lines.clear();
        const auto s = c.Make();
        ASSERT_EQ(Scan(*s), 1);
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 0);
        EXPECT_TRUE(PalettePixels().empty());
        const LogFigures log = ReadLog();
        EXPECT_FALSE(log.Estimated);
        EXPECT_TRUE(std::isnan(log.Fdim));
        EXPECT_EQ(log.Ndots, 0);
        EXPECT_GT(log.R, 0);
        EXPECT_TRUE(log.Ended);
    }
}

TEST_F(Fractal3DTest, VoxelsArePaintedByDepthAtTheirProjection) {
    TTestSet s([](long double x, long double y, long double v) { return x * x + y * y + v * v <= 0.49L; });
    ASSERT_EQ(Scan(s), 1);
    // Each pixel shows the colour of the last voxel (the nearest plane) projected onto it.
    std::map<std::pair<int, int>, int> expected;
    for (const Entry& e : Record()) {
        SetToGrid(s, e);
        std::int32_t x = 0, y = 0;
        s.GetScreenPoint(x, y);
        expected[{x, y}] = PaletteIndexOf(static_cast<TColor>(e.Color));
    }
    ASSERT_FALSE(expected.empty());
    std::map<std::pair<int, int>, int> painted, shown;
    for (const auto& pixel : PalettePixels()) {
        painted[pixel] = picture.PaletteIndexAt(pixel.first, pixel.second);
        shown[pixel] = screen.PaletteIndexAt(pixel.first, pixel.second);
    }
    EXPECT_EQ(painted, expected);
    EXPECT_EQ(shown, expected);
    // The far side of the grid has the low entries, the near side the high ones.
    int low = 256, high = -1;
    for (const auto& [pixel, index] : expected) {
        low = std::min(low, index);
        high = std::max(high, index);
    }
    EXPECT_LT(low, 100);
    EXPECT_GT(high, 156);
}

TEST_F(Fractal3DTest, ThePlaneViewKeepsTheDepthRangeOfTheLastGrid) {
    TTestSet s([](long double x, long double y, long double v) { return x * x + y * y + v * v <= 0.49L; });
    s.SetRange(2, -0.75L, 0.5L);
    // A plane view before any grid: the message, nothing drawn, the store untouched.
    s.WindowDim = 2;
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 12345);
    s.SetScale();
    try {
        s.Draw(&screen, &picture);
        FAIL() << "no error";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), NoThirdRangeMessage);
    }
    EXPECT_FALSE(s.GridSet);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
    EXPECT_EQ(s.Calls, 0);

    s.WindowDim = 3;
    ASSERT_EQ(Scan(s), 1);
    // The plane of x (horizontal) and v (vertical): y is the depth, with the range it had.
    s.WindowDim = 2;
    s.CurAxis[2] = &s.Axis(DrawTypes::Fractal, 3);
    s.SetRange(2, -5, 5); // no longer plotted: the grid keeps what it had
    for (ImageCanvas* c : {&screen, &picture}) {
        c->SetBrushColor(clWhite);
        c->FillRect({0, 0, Width, Height});
    }
    ASSERT_EQ(Scan(s), 1);
    ASSERT_NE(s.GridAxis[2], nullptr);
    EXPECT_EQ(s.GridAxis[2]->Name, "y");
    EXPECT_EQ(s.GridAxis[2]->Min, -0.75L);
    EXPECT_EQ(s.GridAxis[2]->Max, 0.5L);
    EXPECT_EQ(s.GridValue[2], &s.X[2]);
    EXPECT_EQ(s.GridStep[1], std::min(s.InvScale[1], s.InvScale[2]));
    const std::vector<Entry> expected = BruteForce(
        s, [](long double x, long double y, long double v) { return x * x + y * y + v * v <= 0.49L; });
    EXPECT_TRUE(Record() == expected);
    // In the plane all planes fall on the same pixels: the nearest (smallest depth) wins.
    std::map<std::pair<int, int>, int> nearest;
    for (const Entry& e : expected) {
        SetToGrid(s, e);
        std::int32_t x = 0, y = 0;
        s.GetScreenPoint(x, y);
        nearest[{x, y}] = PaletteIndexOf(static_cast<TColor>(e.Color));
    }
    std::map<std::pair<int, int>, int> painted;
    for (const auto& pixel : PalettePixels())
        painted[pixel] = picture.PaletteIndexAt(pixel.first, pixel.second);
    for (const auto& [pixel, index] : nearest)
        if (painted[pixel] != index)
            ADD_FAILURE() << pixel.first << "," << pixel.second << ": " << painted[pixel] << " vs " << index;
    EXPECT_EQ(painted.size(), nearest.size());
}

TEST_F(Fractal3DTest, EscStopsWithStoppedInTheLogAndKeepsThePartialRecord) {
    TTestSet s([](long double x, long double y, long double v) { return x * x + y * y + v * v <= 0.49L; });
    gauge.OnProgress = [](std::int32_t value) {
        if (value >= 60)
            StopDrawingFlag = true;
    };
    s.SetScale();
    EXPECT_THROW(s.Draw(&screen, &picture), EStopDrawing);
    EXPECT_FALSE(StopDrawingFlag);
    ASSERT_FALSE(DefaultLog().Lines.empty());
    EXPECT_NE(DefaultLog().Lines.back().find(SStopped), std::string::npos);
    EXPECT_FALSE(ReadLog().Ended);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    const std::vector<Entry> partial = Record();
    EXPECT_FALSE(partial.empty());
    // The partial record is the start of the whole one.
    gauge.OnProgress = nullptr;
    ASSERT_EQ(Scan(s), 1);
    const std::vector<Entry> whole = Record();
    ASSERT_LT(partial.size(), whole.size());
    EXPECT_TRUE(std::equal(partial.begin(), partial.end(), whole.begin()));
}

TEST_F(Fractal3DTest, ReplayShowsOnlyFaceVoxelsInsideTheRanges) {
    TTestSet s([](long double x, long double y, long double v) { return x * x + y * y + v * v <= 0.49L; });
    ASSERT_EQ(Scan(s), 1);
    const std::vector<Entry> entries = Record();
    const long double keep[] = {s.X[1], s.X[2], s.X[3]};
    // A larger picture: the replay paints the face voxels at their new projections.
    GraphSettings.PictureWidth = 2 * SmallWidth;
    GraphSettings.PictureHeight = 2 * SmallHeight;
    s.SetRange(1, -0.5L, 1); // some voxels now lie outside the window
    ASSERT_EQ(s.Redraw(&screen, &picture), 1);
    // The voxel under the replay is the one the scan left.
    EXPECT_EQ(s.X[1], keep[0]);
    EXPECT_EQ(s.X[2], keep[1]);
    EXPECT_EQ(s.X[3], keep[2]);
    std::set<std::pair<int, int>> expected;
    int faceless = 0;
    for (const Entry& e : entries) {
        if (!e.Face) {
            ++faceless;
            continue;
        }
        if (!(e.V[0] > -0.5f && e.V[0] < 1 && e.V[1] > -1 && e.V[1] < 1 && e.V[2] > -1 && e.V[2] < 1))
            continue;
        s.X[1] = e.V[0];
        s.X[2] = e.V[1];
        s.X[3] = e.V[2];
        std::int32_t x = 0, y = 0;
        s.GetScreenPoint(x, y);
        expected.insert({x, y});
    }
    EXPECT_GT(faceless, 0); // the ball has edge-only voxels, which the replay leaves out
    EXPECT_GT(expected.size(), 100u);
    EXPECT_EQ(PalettePixels(), expected);
}

TEST_F(Fractal3DTest, HugeGridsAreRefusedBeforeAnythingIsStored) {
    TTestSet s([](auto, auto, auto) { return true; });
    s.SetRange(2, -1e12L, 1e12L);
    DrawingSaver->AddStream(0);
    WriteInt32(*DrawingSaver, 1);
    s.SetScale();
    EXPECT_THROW(s.Draw(&screen, &picture), EIntOverflow);
    EXPECT_EQ(s.Calls, 0);
    EXPECT_THROW(s.DrawSolid(&screen, &picture), EIntOverflow);
    EXPECT_EQ(s.Calls, 0);
    ASSERT_EQ(DrawingSaver->Count(), 1);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
    // Counts that fit one by one, a product that does not: about 66 × 66 × a million voxels.
    s.SetRange(2, -15000, 15000);
    s.SetScale();
    EXPECT_THROW(s.Draw(&screen, &picture), EIntOverflow);
    EXPECT_LT(s.GridCount(2), std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(s.Calls, 0);
    EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
}

TEST_F(Fractal3DTest, SolidPaintsEveryInsideVoxelAndStoresNothing) {
    TTestSet s([](long double x, long double, long double) { return x <= 0; });
    s.SetScale();
    ASSERT_EQ(s.DrawSolid(&screen, &picture), 1);
    EXPECT_EQ(DrawingSaver->Count(), 0);
    EXPECT_GT(PalettePixels().size(), 100u);
    EXPECT_TRUE(DefaultLog().Lines.empty());
}

// ---- "Julia 3D" and "Mandelbrot 3D" ----

TEST(Julia3D, ClassificationIsEvenBitForBit) {
    // The map's images of q and −q agree exactly, so do their classifications and orbits.
    TJulia3DSystem s;
    int inside = 0, count = 0;
    for (long double x = -1.5L; x <= 1.5L; x += 0.0625L)
        for (long double y = -1; y <= 1; y += 0.125L)
            for (long double v = -1.5L; v <= 1.5L; v += 0.1875L) {
                s.X[1] = x, s.X[2] = y, s.X[3] = v;
                const std::uint8_t a = s.PointInSet();
                const long double end[] = {s.X[1], s.X[2], s.X[3]};
                s.X[1] = -x, s.X[2] = -y, s.X[3] = -v;
                ASSERT_EQ(s.PointInSet(), a);
                ASSERT_TRUE(end[0] == s.X[1] && end[1] == s.X[2] && end[2] == s.X[3]);
                inside += a;
                ++count;
            }
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, count);
}

TEST(Julia3D, MapAndEscapeRule) {
    TJulia3DSystem s;
    EXPECT_EQ(s.Name, "Julia 3D");
    EXPECT_EQ(s.Dimension, 3);
    EXPECT_EQ(s.WindowDim, 3);
    EXPECT_EQ(s.Iterations, 50);
    EXPECT_EQ(s.EscapeRadius, 10);
    EXPECT_EQ(s.VoxelVars[1], &s.X[1]);
    std::array<long double, TSystem::MaxDimension> in{}, out{};
    in[0] = 0.5L, in[1] = -0.25L, in[2] = 2;
    s.ApplyMap(in, out);
    EXPECT_EQ(out[0], 0.25L - 0.0625L - 4 + 0.1L);
    EXPECT_EQ(out[1], -0.25L + 0.5L);
    EXPECT_EQ(out[2], 2 + 0.2L);
    struct Case {
        long double X, Y, V, Radius;
        std::int32_t Steps;
        int Inside;
    };
    const Case cases[] = {
        // The start itself is never tested: 5 lies beyond radius 1, its image does too.
        {5, 0, 0, 1, 1, 0},
        {5, 0, 0, 1, 0, 1},
        // An image at exactly the radius stays: (0, 0, 0) with P = (3, 4, 0) maps to (3, 4, 0), |.| = 5.
        {0, 0, 0, 5, 1, 1},
        {0, 0, 0, 4.999L, 1, 0},
        // An orbit that overflows has escaped, even with an infinite radius.
        {1e3000L, 0, 0, std::numeric_limits<long double>::infinity(), 5, 0},
        {1e3000L, 1e3000L, 0, 10, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<double>(c.X));
        std::feclearexcept(FE_ALL_EXCEPT); // the trace's conversion of 1e3000 overflows
        s.Params[1] = c.Radius == 5 || c.Radius == 4.999L ? 3 : 0.1L;
        s.Params[2] = c.Radius == 5 || c.Radius == 4.999L ? 4 : 0.5L;
        s.Params[3] = c.Radius == 5 || c.Radius == 4.999L ? 0 : 0.2L;
        s.X[1] = c.X, s.X[2] = c.Y, s.X[3] = c.V;
        s.EscapeRadius = c.Radius;
        s.Iterations = c.Steps;
        EXPECT_EQ(s.PointInSet(), c.Inside);
        EXPECT_EQ(std::fetestexcept(FE_OVERFLOW | FE_INVALID | FE_DIVBYZERO), 0) << "flags left behind";
    }
}

// The plane rule: z -> z² + c from 0 escapes when |z| > 2 within `steps` steps.
bool PlaneMandelbrotStays(long double p1, long double p2, int steps) {
    long double x = 0, y = 0;
    for (int n = 1; n <= steps; ++n) {
        const long double nx = x * x - y * y + p1;
        const long double ny = 2 * x * y + p2;
        if (std::sqrt(nx * nx + ny * ny) > 2)
            return false;
        x = nx;
        y = ny;
    }
    return true;
}

TEST(Mandelbrot3D, FlatSliceIsThePlaneMandelbrotSet) {
    TMandelbrot3DSystem s;
    EXPECT_EQ(s.Name, "Mandelbrot 3D");
    EXPECT_EQ(s.EscapeRadius, 2);
    EXPECT_EQ(s.VoxelVars[2], &s.Params[2]);
    EXPECT_EQ(s.Axis(DrawTypes::Fractal, 1).Value, &s.Params[1]);
    EXPECT_EQ(s.Axis(DrawTypes::Map, 1).Value, &s.X[1]);
    struct Case {
        long double P1, P2;
        int Steps;
        int Inside;
    };
    const Case cases[] = {
        {-2, 0, 50, 1},    // 0, −2, 2, 2, ...: on the circle, never beyond
        {0.25L, 0, 50, 1}, // the cusp: the orbit creeps up to 1/2
        {0.3L, 0, 11, 1},  // leaves the disc at its twelfth image
        {0.3L, 0, 12, 0},      {-1, 0, 50, 1},      {0, 1, 50, 1}, // i: 0, i, −1 + i, −i, −1 + i, ...
        {-0.75L, 0.1L, 50, 0}, {0.5L, 0.5L, 50, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(static_cast<double>(c.P1)) + ", " +
                     std::to_string(static_cast<double>(c.P2)));
        s.Iterations = c.Steps;
        s.Params[1] = c.P1, s.Params[2] = c.P2, s.Params[3] = 0;
        s.X[1] = 7, s.X[2] = 7, s.X[3] = 7; // the orbit starts at the origin whatever the state
        EXPECT_EQ(s.PointInSet(), c.Inside);
        EXPECT_EQ(PlaneMandelbrotStays(c.P1, c.P2, c.Steps), c.Inside == 1);
    }
    // Over a grid of c: the plane rule, and the four sign choices of P2 and P3 agree.
    s.Iterations = 50;
    int inside = 0;
    for (long double p1 = -2.1L; p1 <= 0.6L; p1 += 0.05L)
        for (long double p2 = 0; p2 <= 1.2L; p2 += 0.05L) {
            s.Params[1] = p1, s.Params[2] = p2, s.Params[3] = 0;
            const std::uint8_t flat = s.PointInSet();
            ASSERT_EQ(flat == 1, PlaneMandelbrotStays(p1, p2, 50));
            inside += flat;
            for (const long double p3 : {0.0L, 0.3L}) {
                s.Params[3] = p3;
                const std::uint8_t reference = s.PointInSet();
                for (const auto& [sy, sv] : {std::pair{1, -1}, std::pair{-1, 1}, std::pair{-1, -1}}) {
                    s.Params[2] = sy * p2;
                    s.Params[3] = sv * p3;
                    ASSERT_EQ(s.PointInSet(), reference);
                }
                s.Params[2] = p2;
            }
        }
    EXPECT_GT(inside, 50);
}

TEST_F(Fractal3DTest, MandelbrotScanLeavesTheLastVoxelInTheParameters) {
    TMandelbrot3DSystem s;
    ASSERT_EQ(Scan(s), 1);
    const int nh = s.GridCount(1), nd = s.GridCount(2), nv = s.GridCount(3);
    EXPECT_EQ(s.Params[1], s.GridAxis[1]->Min + (nh - 1) * s.GridStep[1]);
    EXPECT_EQ(s.Params[2], s.GridAxis[2]->Max - (nd - 1) * s.GridStep[1]);
    EXPECT_EQ(s.Params[3], s.GridAxis[3]->Min + (nv - 1) * s.GridStep[1]);
    EXPECT_FALSE(Record().empty());
    EXPECT_TRUE(ReadLog().Estimated);
}

} // namespace
} // namespace tv::testing

namespace tv::testing {
namespace {

TEST_F(Fractal3DTest, CountingDialogTakesStepsAndRadiusAsAbsoluteValues) {
    struct Case {
        bool Ok;
        const char* Steps;
        const char* Radius;
        std::int32_t WantSteps;
        long double WantRadius;
    };
    const Case cases[] = {
        {true, "-70", "-3.5", 70, 3.5L},
        {true, "12", "0.25", 12, 0.25L},
        {false, "99", "99", 50, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Steps);
        TJulia3DSystem s;
        s.DrawType = DrawTypes::Map; // the same dialog in both draw types
        if (c.Ok)
            dialogs.CountParam.AnswerOk({{0, c.Steps}, {1, c.Radius}});
        else
            dialogs.CountParam.AnswerCancel();
        EXPECT_EQ(s.EditCountParams(), 1);
        EXPECT_EQ(s.Iterations, c.WantSteps);
        EXPECT_EQ(s.EscapeRadius, c.WantRadius);
    }
}

TEST_F(Fractal3DTest, APlaneViewWithoutAThirdVariableIsARangeError) {
    TTestSet s([](auto, auto, auto) { return true; });
    // An earlier grid spanned only the two variables the plane now shows.
    for (const int a : {1, 2, 3})
        s.GridAxis[static_cast<std::size_t>(a)] =
            std::make_unique<TAxis>(s.Axis(DrawTypes::Fractal, a == 2 ? 1 : a));
    s.GridSet = true;
    s.WindowDim = 2;
    s.CurAxis[2] = &s.Axis(DrawTypes::Fractal, 3);
    DrawingSaver->AddStream(0);
    s.SetScale();
    EXPECT_THROW(s.Draw(&screen, &picture), ERangeError);
    EXPECT_EQ(s.Calls, 0);
    EXPECT_EQ(DrawingSaver->Count(), 1);
}

TEST_F(Fractal3DTest, PlotOptionsOfferTheChoiceOfTheGridVariables) {
    TMandelbrot3DSystem s;
    dialogs.GraphParam.AnswerCancel();
    EXPECT_EQ(s.EditGraphParams(), 1);
    EXPECT_TRUE(dialogs.GraphParam.SelectAxes);
    EXPECT_TRUE(dialogs.GraphParam.EditRanges);
}

} // namespace
} // namespace tv::testing

namespace tv::testing {
namespace {

TEST_F(Fractal3DTest, TheMapDrawTypeDrawsOrbitsOfTheMap) {
    // From the origin with P = (0, 0.5, 0): the plane orbit of z² + i/2, which stays bounded.
    TJulia3DSystem s;
    s.Params = {};
    s.Params[2] = 0.5L;
    s.DrawType = DrawTypes::Map;
    for (int j = 1; j <= 3; ++j)
        s.CurAxis[static_cast<std::size_t>(j)] = &s.Axis(DrawTypes::Map, j);
    s.Iterations = 200;
    s.StartNewSeparatrix = true;
    s.SetScale();
    ASSERT_EQ(s.Draw(&screen, &picture), 1);
    EXPECT_EQ(DrawingSaver->Count(), 1);
    EXPECT_GT(DrawingSaver->StreamSize(0), 0);
    // The state is the 200th iterate of the complex map, in the plane v = 0.
    std::complex<long double> z = 0;
    for (int n = 0; n < 200; ++n)
        z = z * z + std::complex<long double>(0, 0.5L);
    EXPECT_EQ(s.X[3], 0);
    EXPECT_NEAR(static_cast<double>(s.X[1]), static_cast<double>(z.real()), 1e-12);
    EXPECT_NEAR(static_cast<double>(s.X[2]), static_cast<double>(z.imag()), 1e-12);
}

} // namespace
} // namespace tv::testing
