// Map drawing and map slides.
//   BM_MapPoints: an orbit drawn in points mode (each iterate mapped, painted on two pictures and stored)
//   against the same loop of the same map without painting and storing; ratio = ours / reference.
//   BM_SlideLoad: loading a slide with 1000 [Drawing] lines and a [Data] section of the given size,
//   against reading the file's lines once; the time per megabyte shows whether loading is linear.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <memory>
#include <string>

#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/MapSystem.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A built-in map as the systems library writes one: the Hénon map or the standard map.
class TBenchMap : public tv::TMapSystem {
public:
    explicit TBenchMap(bool standard) : Standard(standard) {
        Name = "Bench";
        Params[1] = standard ? 0.9L : 1.4L;
        Params[2] = 0.3L;
        NParam = 2;
        const long double ranges[][2] = {{-1.5L, 1.5L}, {-0.5L, 0.5L}};
        for (int j = 1; j <= 2; ++j) {
            tv::TAxis& a = Axis(tv::DrawTypes::Map, j);
            a.Name = j == 1 ? "x" : "y";
            a.Min = standard ? 0 : ranges[j - 1][0];
            a.Max = standard ? 6.2831853071795864769L : ranges[j - 1][1];
            a.Value = &X[j];
            a.PrevValue = &XPrev[j];
            a.Role = j;
            CurAxis[j] = &a;
        }
        SetDefaults();
    }
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        if (Standard) {
            const long double p = x[1] + Params[1] * std::sin(x[0]);
            y[0] = x[0] + p;
            y[1] = p;
        } else {
            const long double nx = 1 - Params[1] * (x[0] * x[0]) + x[1];
            y[1] = Params[2] * x[0];
            y[0] = nx;
        }
    }
    bool WrapPoint() override {
        if (!Standard)
            return false;
        constexpr long double TwoPi = 6.2831853071795864769L;
        X[1] -= TwoPi * std::floor(X[1] / TwoPi);
        X[2] -= TwoPi * std::floor(X[2] / TwoPi);
        return true;
    }
    bool Standard;
};

void SetUpPicture() {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
}

constexpr int kIterates = 1'000'000;

double DrawLoop(TBenchMap& map, tv::Canvas& c1, tv::Canvas& c2) {
    tv::DrawingSaver->Clear();
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    const auto start = Clock::now();
    map.Draw(&c1, &c2);
    const double t = Seconds(start);
    benchmark::DoNotOptimize(tv::DrawingSaver->StreamSize(0));
    return t;
}

double ReferenceLoop(TBenchMap& map) {
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    map.XPrev = map.X;
    const std::span<const long double, tv::TSystem::MaxDimension> from(map.XPrev.data() + 1, 10);
    const std::span<long double, tv::TSystem::MaxDimension> to(map.X.data() + 1, 10);
    const auto start = Clock::now();
    for (int it = 0; it < kIterates; ++it) {
        map.ApplyMap(from, to);
        map.WrapPoint();
        map.XPrev[1] = map.X[1];
        map.XPrev[2] = map.X[2];
    }
    benchmark::DoNotOptimize(map.X[1]);
    return Seconds(start);
}

void BM_MapPoints(benchmark::State& state) {
    SetUpPicture();
    TBenchMap map(state.range(0) != 0);
    map.Iterations = kIterates;
    map.SetScale();
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        ours += DrawLoop(map, screen, picture);
        reference += ReferenceLoop(map);
    }
    const double n = static_cast<double>(state.iterations()) * kIterates;
    state.counters["ns_per_iterate"] = 1e9 * ours / n;
    state.counters["ref_ns_per_iterate"] = 1e9 * reference / n;
    state.counters["ratio"] = ours / reference;
    state.SetLabel(std::string(state.range(0) ? "standard map" : "Henon map") +
                   ", 1M iterates; ratio = drawn and stored / map only (goal <= 1.3)");
    tv::DrawingSaver->Clear();
}
BENCHMARK(BM_MapPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A slide of `lines` orbits whose [Data] section takes about `megabytes` MB.
std::string MakeSlide(int lines, double megabytes) {
    SetUpPicture();
    TBenchMap map(false);
    std::array<tv::TMenuItem*, 4> main{}, popup{};
    tv::TMemoryMenuItem item, popupItem;
    main[1] = &item;
    popup[1] = &popupItem;
    map.InstallMenuItems(main, popup, nullptr, nullptr);
    map.SetScale();
    // A point of 20 bytes takes 30 characters of [Data].
    map.Iterations = static_cast<int>(megabytes * 1e6 / 30 / lines);
    tv::DrawingSaver->Clear();
    for (int k = 0; k < lines; ++k) {
        map.X[1] = 0.001L * k;
        map.X[2] = 0.1L;
        map.Draw(nullptr, nullptr);
    }
    const std::string file = "bench_map_slide_" + std::to_string(static_cast<int>(megabytes)) + ".ini";
    map.SaveSlide(file, true);
    tv::DrawingSaver->Clear();
    return file;
}

double ReadLines(const std::string& file) {
    const auto start = Clock::now();
    std::ifstream in(file, std::ios::binary);
    std::string line;
    std::size_t total = 0;
    while (tv::ReadIniLine(in, line))
        total += line.size();
    benchmark::DoNotOptimize(total);
    return Seconds(start);
}

void BM_SlideLoad(benchmark::State& state) {
    const double megabytes = static_cast<double>(state.range(0));
    const std::string file = MakeSlide(1000, megabytes);
    TBenchMap map(false);
    std::array<tv::TMenuItem*, 4> main{}, popup{};
    tv::TMemoryMenuItem item, popupItem;
    main[1] = &item;
    popup[1] = &popupItem;
    map.InstallMenuItems(main, popup, nullptr, nullptr);
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        tv::DrawingSaver->Clear();
        const auto start = Clock::now();
        if (map.LoadSlide(file, &screen, &picture) != 1 || tv::DrawingSaver->Count() != 1000)
            state.SkipWithError("the slide did not load");
        ours += Seconds(start);
        reference += ReadLines(file);
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const double fileMB = static_cast<double>(in.tellg()) / 1e6;
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = fileMB;
    state.counters["ms"] = 1e3 * ours / n;
    state.counters["ms_per_MB"] = 1e3 * ours / n / fileMB;
    state.counters["ratio"] = ours / reference;
    state.SetLabel("1000 drawing lines with full data; ratio = load / reading the lines once; ms_per_MB "
                   "flat across sizes = linear");
    tv::DrawingSaver->Clear();
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideLoad)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    // Loading draws axes, whose texts need the GUI application; no window is shown.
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
