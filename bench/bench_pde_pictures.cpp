// The PDE pictures: how fast a colour-plane frame and a hidden-line surface are drawn, each beside a
// hand-written loop that produces the same pixels or lines without the machinery.
//
// BM_ColorPlaneFrame: one DrawColorPlane of an N x N grid into an 800 x 800 picture (cells off screen,
// then one block copy) against a loop writing the same colours (ColorOf per node) straight into the
// scanlines; ratio = ours / hand-written (goal <= 1.5).
// BM_Surface: one surface of an N x N grid in the oblique view of an 800 x 800 picture through the
// floating-horizon renderer, on a null canvas (the renderer alone) and on a QImage, against the same
// row polylines drawn without hiding; goal: N = 120 under 20 ms.
#include "core/GraphSettings.h"
#include "pde/Horizon.h"
#include "pde/PDESys.h"
#include "pde/ThermalC.h"
#include "platform/ImageCanvas.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tv;

constexpr long double Pi = 3.141592653589793238462643383279502884L;

// Paints nothing: the cost of the renderer without rasterising.
class NullCanvas final : public Canvas {
public:
    int Width() const override { return 800; }
    int Height() const override { return 800; }
    void SetPenColor(TColor c) override { pen_ = c; }
    TColor PenColor() const override { return pen_; }
    void SetPenWidth(int) override {}
    int PenWidth() const override { return 1; }
    void SetBrushColor(TColor c) override { brush_ = c; }
    TColor BrushColor() const override { return brush_; }
    void SetFont(const FontSpec& f) override { font_ = f; }
    const FontSpec& Font() const override { return font_; }
    void SetTransparentText(bool) override {}
    bool TransparentText() const override { return false; }
    void MoveTo(int, int) override {}
    TPoint PenPos() const override { return {}; }
    void LineTo(int, int) override {}
    void Polyline(std::span<const TPoint> p) override { benchmark::DoNotOptimize(p.data()); }
    void SetPixel(int, int, TColor) override {}
    TColor GetPixel(int, int) const override { return 0; }
    void FillRect(const TRect&) override {}
    void FrameRect(const TRect&) override {}
    void TextOut(int, int, const std::string&) override {}
    int TextWidth(const std::string& t) override { return static_cast<int>(6 * t.size()); }
    int TextHeight(const std::string&) override { return 13; }

private:
    TColor pen_ = 0, brush_ = 0;
    FontSpec font_;
};

void Settings() {
    GraphSettings =
        TGraphSettings(clBlack, clWhite, clBlack, 800, 800, TRect{0, 0, 799, 799}, FontSpec{}, FontSpec{});
}

// Thermal on n x n nodes holding a mode with values from -1 to 1.
void Prepare(TThermalConductEq2DSystem& s, int n) {
    s.SetNodeCount(n);
    s.ColorAxes[0]->Min = -1;
    for (int i = 1; i <= n; ++i)
        for (int j = 1; j <= n; ++j)
            s.CurrentGrids.At(1, i, j) =
                std::sin(Pi * (i - 1) / (n - 1)) * std::sin(2 * Pi * (j - 1) / (n - 1));
}

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ColorPlaneFrame(benchmark::State& state) {
    Settings();
    const int n = static_cast<int>(state.range(0));
    TThermalConductEq2DSystem s;
    Prepare(s, n);
    ImageCanvas screen(800, 800), picture(800, 800);
    s.DrawAxes(true, &screen, &picture);
    const TRect plot = GraphSettings.PlotRect;
    const TColorAxis& axis = *s.ColorAxes[0];
    QImage hand(800, 800, QImage::Format_RGB32);
    double ours = 0, handTime = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        s.DrawColorPlane(&screen, &picture);
        ours += Seconds(start);
        // The same cells, their colours written into the scanlines directly.
        start = std::chrono::steady_clock::now();
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j) {
                const TColor c = axis.ColorOf(s.CurrentGrids.At(1, i, j));
                const QRgb rgb = qRgb(RedOf(c), GreenOf(c), BlueOf(c));
                const int x0 = static_cast<int>(plot.Left + (i - 1) * s.CellWidth);
                const int x1 = static_cast<int>(plot.Left + i * s.CellWidth);
                const int y0 = static_cast<int>(plot.Bottom - j * s.CellHeight + 1);
                const int y1 = static_cast<int>(plot.Bottom - (j - 1) * s.CellHeight + 1);
                for (int y = y0; y < y1 && y < 800; ++y) {
                    auto* line = reinterpret_cast<QRgb*>(hand.scanLine(y));
                    for (int x = x0; x < x1; ++x)
                        line[x] = rgb;
                }
            }
        benchmark::DoNotOptimize(hand.constBits());
        handTime += Seconds(start);
    }
    state.counters["ratio"] = ours / handTime;
    state.counters["ms"] = benchmark::Counter(ours * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ColorPlaneFrame)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond);

// range(1): 0 null canvas, 1 QImage.
void BM_Surface(benchmark::State& state) {
    Settings();
    const int n = static_cast<int>(state.range(0));
    TThermalConductEq2DSystem s;
    Prepare(s, n);
    s.DrawRegime = 1;
    s.WindowDim = 3;
    s.CurAxis[3] = s.ColorAxes[0].get();
    for (int p = 1; p <= 3; ++p)
        s.CurAxis[static_cast<std::size_t>(p)]->Role = p;
    NullCanvas null1, null2;
    ImageCanvas image1(800, 800), image2(800, 800);
    Canvas* c1 = state.range(1) ? static_cast<Canvas*>(&image1) : &null1;
    Canvas* c2 = state.range(1) ? static_cast<Canvas*>(&image2) : &null2;
    s.DrawAxes(true, c1, c2);
    HorizonScreenCanvas = c1;
    HorizonBitmapCanvas = c2;
    // The rows' polylines, unhidden, for the comparison.
    std::vector<std::vector<TPoint>> rows;
    for (int j = 1; j <= n; ++j) {
        rows.emplace_back();
        for (int i = 1; i <= n; ++i) {
            s.IndexValues[1] = i;
            s.IndexValues[2] = j;
            s.X[1] = s.CurrentGrids.At(1, i, j);
            long double x = 0, y = 0;
            s.GetScreenPointF(x, y);
            rows.back().push_back({static_cast<int>(x), static_cast<int>(y)});
        }
    }
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        s.DrawSpatialPlot(c1, c2);
        ours += Seconds(start);
        start = std::chrono::steady_clock::now();
        for (const auto& row : rows)
            for (Canvas* c : {c1, c2})
                c->Polyline(row);
        plain += Seconds(start);
    }
    HorizonScreenCanvas = HorizonBitmapCanvas = nullptr;
    state.counters["unhidden_ms"] = benchmark::Counter(plain * 1000, benchmark::Counter::kAvgIterations);
    state.counters["ratio"] = ours / plain;
    state.SetLabel(state.range(1) ? "QImage" : "null canvas");
}
BENCHMARK(BM_Surface)->ArgsProduct({{60, 120}, {0, 1}})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
