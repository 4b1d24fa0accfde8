// The segment of the last step: clipped at each edge of the plot rectangle, painted alike on the screen and
// on the off-screen picture, and written into EPS at the same (unrounded) end points.
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SystemTestSupport.h"
#include "core/Axes2D.h"
#include "core/EPSFile.h"
#include "platform/Errors.h"
#include "platform/ImageCanvas.h"
#include "platform/RecordingCanvas.h"
#include "platform/ScreenCanvas.h"

namespace tv {
namespace {

using testing::GraphSettingsTest;
using testing::TTestSystem;

using Ends = std::set<std::pair<int, int>>;

// The end points of the one polyline a canvas recorded ("polyline X1,Y1 X2,Y2").
Ends PolylineEnds(const RecordingCanvas& c) {
    const std::vector<std::string> lines = c.LinesOf("polyline");
    if (lines.size() != 1)
        return {};
    int x1, y1, x2, y2;
    if (std::sscanf(lines[0].c_str(), "polyline %d,%d %d,%d", &x1, &y1, &x2, &y2) != 4)
        return {};
    return {{x1, y1}, {x2, y2}};
}

// World coordinates equal pixels measured upwards from the bottom of a 101 × 101 plot rectangle.
class Segment : public GraphSettingsTest {
protected:
    void SetUp() override {
        GraphSettingsTest::SetUp();
        GraphSettings.PlotRect = {0, 0, 100, 100};
        s.SetRange(1, 0, 100);
        s.SetRange(2, 0, 100);
        s.SetScale();
    }
    void Step(long double x1, long double y1, long double x2, long double y2) {
        s.SetPrevPoint(x1, y1);
        s.SetPoint(x2, y2);
    }
    TTestSystem s;
};

TEST_F(Segment, ClippedAtEachEdgeOrLeftOutWhollyOutside) {
    struct Case {
        const char* what;
        long double x1, y1, x2, y2;
        Ends ends; // pixels; empty: nothing painted
    };
    const Case cases[] = {
        {"inside", 10, 10, 20, 30, {{10, 90}, {20, 70}}},
        {"left edge", -10, 50, 10, 50, {{0, 50}, {10, 50}}},
        {"right edge", 90, 40, 130, 40, {{90, 60}, {100, 60}}},
        {"top edge", 30, 90, 30, 150, {{30, 10}, {30, 0}}},
        {"bottom edge", 70, 20, 70, -20, {{70, 80}, {70, 100}}},
        {"diagonal through two edges", -50, -50, 150, 150, {{0, 100}, {100, 0}}},
        {"wholly left", -10, 10, -5, 50, {}},
        {"wholly above", 10, 120, 90, 190, {}},
        {"wholly below and right", 120, -5, 190, -30, {}},
        {"half pixels round to even", 10.5L, 20.5L, 11.5L, 21.5L, {{10, 80}, {12, 78}}},
    };
    for (const Case& c : cases) {
        Step(c.x1, c.y1, c.x2, c.y2);
        RecordingCanvas c1, c2;
        s.DrawSegmentOnCanvases(&c1, &c2);
        EXPECT_EQ(PolylineEnds(c1), c.ends) << c.what;
        EXPECT_EQ(c1.Lines(), c2.Lines()) << c.what;
        if (c.ends.empty()) {
            EXPECT_TRUE(c1.Lines().empty()) << c.what;
        }
    }
}

TEST_F(Segment, MissingCanvasIsSkippedAndNonFiniteEndsRaise) {
    Step(10, 10, 20, 20);
    RecordingCanvas only;
    s.DrawSegmentOnCanvases(nullptr, &only);
    EXPECT_EQ(only.Count("polyline"), 1u);
    s.DrawSegmentOnCanvases(nullptr, nullptr);

    const long double inf = std::numeric_limits<long double>::infinity();
    for (const long double bad : {inf, -inf, std::numeric_limits<long double>::quiet_NaN()}) {
        Step(10, 10, bad, 20);
        RecordingCanvas c;
        EXPECT_THROW(s.DrawSegmentOnCanvases(&c, nullptr), EInvalidOp);
        EXPECT_TRUE(c.Lines().empty());
    }
}

// The numbers of the "x y m x y l s" commands of an EPS file, converted back to pixels.
std::vector<std::pair<long double, long double>> EPSLineEnds(const QString& path, const TEPSFile& eps) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(f.readAll());
    static const QRegularExpression line(R"(([-\d.eE]+) ([-\d.eE]+) m ([-\d.eE]+) ([-\d.eE]+) l s)");
    std::vector<std::pair<long double, long double>> ends;
    for (auto it = line.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        for (int k = 1; k <= 3; k += 2) {
            const long double x = m.captured(k).toDouble() / eps.PointsPerPixelX;
            const long double y = eps.PixelHeight - m.captured(k + 1).toDouble() / eps.PointsPerPixelY;
            ends.emplace_back(x, y);
        }
    }
    return ends;
}

TEST_F(Segment, ScreenPictureAndEPSAgree) {
    GraphSettings.PictureWidth = 120;
    GraphSettings.PictureHeight = 110;
    struct Case {
        long double x1, y1, x2, y2;
    };
    // Fractional ends, exact halves (rounded to even on the canvases), and a cut at the right edge.
    const Case cases[] = {
        {3.3L, 4.7L, 77.2L, 61.9L}, {10.5L, 30.5L, 60.5L, 20.5L}, {50.25L, 50.75L, 180, 90}};
    for (const Case& c : cases) {
        ImageCanvas back(120, 110), picture(120, 110);
        int requests = 0;
        ScreenCanvas screen(back, [&](const TRect&) { ++requests; });
        for (Canvas* canvas : std::initializer_list<Canvas*>{&screen, &picture}) {
            canvas->SetBrushColor(clWhite);
            canvas->FillRect({0, 0, 120, 110});
            canvas->SetPenColor(clRed);
        }
        Step(c.x1, c.y1, c.x2, c.y2);
        s.DrawSegmentOnCanvases(&screen, &picture);
        EXPECT_GT(requests, 0) << "the screen was asked to show the segment";
        EXPECT_EQ(back.Image(), picture.Image());

        // The clipped ends, unrounded, from the same mapping as the system's.
        long double x1 = c.x1, y1 = 100 - c.y1, x2 = std::min<long double>(c.x2, 100),
                    y2 = 100 - (c.x2 > 100 ? c.y1 + (100 - c.x1) * (c.y2 - c.y1) / (c.x2 - c.x1) : c.y2);
        const int px1 = RoundToPixel(x1), py1 = RoundToPixel(y1), px2 = RoundToPixel(x2),
                  py2 = RoundToPixel(y2);
        // The canvas paints the first end and leaves out the last (a clipped segment may run backwards).
        EXPECT_NE(picture.GetPixel(px1, py1) == clRed, picture.GetPixel(px2, py2) == clRed);

        QTemporaryDir dir;
        const QString path = dir.path() + "/segment.eps";
        {
            TEPSFile eps(path.toStdString(), 120, 110, 72);
            s.DrawSegmentEPSClipped(eps);
            eps.Close();
            const auto ends = EPSLineEnds(path, eps);
            ASSERT_EQ(ends.size(), 2u);
            // Either order: the clipper may give the ends exchanged.
            const bool forward = std::fabs(static_cast<double>(ends[0].first - x1)) < 1e-3;
            const auto& a = forward ? ends[0] : ends[1];
            const auto& b = forward ? ends[1] : ends[0];
            EXPECT_NEAR(static_cast<double>(a.first), static_cast<double>(x1), 1e-3);
            EXPECT_NEAR(static_cast<double>(a.second), static_cast<double>(y1), 1e-3);
            EXPECT_NEAR(static_cast<double>(b.first), static_cast<double>(x2), 1e-3);
            EXPECT_NEAR(static_cast<double>(b.second), static_cast<double>(y2), 1e-3);
            EXPECT_EQ(RoundToPixel(a.first), px1);
            EXPECT_EQ(RoundToPixel(a.second), py1);
            EXPECT_EQ(RoundToPixel(b.first), px2);
            EXPECT_EQ(RoundToPixel(b.second), py2);
        }
    }
}

TEST_F(Segment, EPSSegmentWhollyOutsideWritesNothing) {
    QTemporaryDir dir;
    const QString path = dir.path() + "/none.eps";
    TEPSFile eps(path.toStdString(), 120, 110, 72);
    Step(-10, 10, -5, 50);
    s.DrawSegmentEPSClipped(eps);
    eps.Close();
    EXPECT_TRUE(EPSLineEnds(path, eps).empty());
}

} // namespace
} // namespace tv
