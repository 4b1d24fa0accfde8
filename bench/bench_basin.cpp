// Basin pictures.
//   BM_HenonBasin: a 200 × 200 basin picture of the Hénon map (50 steps per pixel), painted on two pictures
//   and stored, against the bare loop that classifies the same pixels with the same map (no painting,
//   no record, no message pump); ratio = ours / reference.
//   BM_DuffingBasin: the same for a forced Duffing equation (a step is one forcing period), 24 × 24 pixels.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <string>

#include "core/GraphSettings.h"
#include "core/IntegrateMethod.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"
#include "systems/FrBound.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void NameAxes(tv::TSystem& s, long double range) {
    for (int j = 1; j <= 2; ++j) {
        tv::TAxis& a = s.Axis(tv::DrawTypes::Map, j);
        a.Name = j == 1 ? "x" : "y";
        a.Min = -range;
        a.Max = range;
        a.Value = &s.X[j];
        a.PrevValue = &s.XPrev[j];
        a.Role = j;
        s.CurAxis[j] = &a;
    }
    s.WindowDim = 2;
}

// Built-in systems as the systems library writes them.
class THenonBasin final : public tv::TFrBoundMapSystem {
public:
    THenonBasin() {
        Name = "Henon";
        SetDimension(2);
        Params[1] = 1.4L;
        Params[2] = 0.3L;
        NParam = 2;
        NameAxes(*this, 2.5L);
        Graph->EscapeRadius = 1.5L;
        SetDefaults();
    }
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double nx = 1 - Params[1] * (x[0] * x[0]) + x[1];
        y[1] = Params[2] * x[0];
        y[0] = nx;
    }
};

// x'' = -0.25 x' + x - x³ + 0.3 cos t: the two wells at x = ±1.
class TDuffingBasin final : public tv::TDiffEq3_2FrBoundSystem {
public:
    TDuffingBasin() {
        Name = "Duffing";
        SetDimension(2);
        SetFrequencyValue(1);
        NameAxes(*this, 2);
        DrawType = tv::DrawTypes::Map;
        TimeStep = 0.05L;
        IntegrFault = 0.01L;
        Graph->StepsForBoundaryCalc = 5;
        Graph->EscapeRadius = 0.8L;
        SetDefaults();
    }
    void RightSide(const long double* x, long double t, long double* dx) override {
        dx[0] = x[1];
        dx[1] = -0.25L * x[1] + x[0] - x[0] * x[0] * x[0] + 0.3L * std::cos(t);
    }
};

void SetUpPicture(int size) {
    tv::GraphSettings =
        tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, size + 60, size + 40,
                           tv::TRect{40, 10, 40 + size - 1, 10 + size - 1}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
}

// Our picture: the plot rectangle scanned, painted and stored as the Draw command does it.
double OurPicture(tv::TSystem& s, tv::TBasinBoundaryGraph& graph, tv::Canvas& c1, tv::Canvas& c2,
                  const tv::TRect& plot) {
    tv::DrawingSaver->Clear();
    tv::GraphSettings.PlotRect = plot;
    s.SetScale();
    s.X[1] = 1, s.X[2] = 0;
    const auto start = Clock::now();
    graph.DrawBasins(&c1, &c2);
    const double t = Seconds(start);
    benchmark::DoNotOptimize(tv::DrawingSaver->StreamSize(0));
    return t;
}

// The bare classification: the same steps (ended by a value that is no number) and the same distance
// test, nothing else.
template <class Step>
double ReferencePicture(tv::TSystem& s, tv::TBasinBoundaryGraph& graph, const tv::TRect& plot, Step step) {
    tv::GraphSettings.PlotRect = plot;
    s.SetScale();
    const long double r2 = graph.EscapeRadius * graph.EscapeRadius;
    const long double rx = 1, ry = 0;
    long escaping = 0;
    const auto start = Clock::now();
    for (int y = plot.Top; y <= plot.Bottom; ++y)
        for (int x = plot.Left; x <= plot.Right; ++x) {
            s.ScreenToPoint(x, y);
            bool out = false;
            for (int i = 0; i < graph.StepsForBoundaryCalc && !out; ++i) {
                step();
                out = !std::isfinite(s.X[1]) || !std::isfinite(s.X[2]);
            }
            const long double d1 = s.X[1] - rx, d2 = s.X[2] - ry;
            escaping += out || !(d1 * d1 + d2 * d2 <= r2);
        }
    const double t = Seconds(start);
    benchmark::DoNotOptimize(escaping);
    return t;
}

template <class System, class Step>
void RunBasin(benchmark::State& state, int size, Step step, const char* label) {
    SetUpPicture(size);
    tv::CreateIntegrateMethods();
    System s;
    std::array<tv::TMenuItem*, 4> main{}, popup{};
    s.InstallMenuItems(main, popup, nullptr, nullptr);
    tv::ImageCanvas screen(size + 60, size + 40), picture(size + 60, size + 40);
    const tv::TRect plot = tv::GraphSettings.PlotRect;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        ours += OurPicture(s, *s.Graph, screen, picture, plot);
        reference += ReferencePicture(s, *s.Graph, plot, [&] { step(s); });
    }
    const double pixels = static_cast<double>(state.iterations()) * size * size;
    state.counters["pixels_per_s"] = pixels / ours;
    state.counters["ref_pixels_per_s"] = pixels / reference;
    state.counters["ratio"] = ours / reference;
    state.SetLabel(label);
    tv::DrawingSaver->Clear();
}

void BM_HenonBasin(benchmark::State& state) {
    RunBasin<THenonBasin>(
        state, 200, [](THenonBasin& s) { s.MapStep(); },
        "Henon map, 200 x 200 pixels, 50 steps; ratio = picture / bare classification "
        "(goal <= 1.2)");
}
BENCHMARK(BM_HenonBasin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_DuffingBasin(benchmark::State& state) {
    RunBasin<TDuffingBasin>(
        state, 24, [](TDuffingBasin& s) { s.PoincareStep(); },
        "forced Duffing, 24 x 24 pixels, 5 periods of R-K 4th order; ratio = picture / "
        "bare classification (goal <= 1.2)");
}
BENCHMARK(BM_DuffingBasin)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // The picture ends with its axes, whose texts need the GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
