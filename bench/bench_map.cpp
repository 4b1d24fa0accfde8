// Map drawing and map slides.
//   BM_MapPoints: an orbit drawn in points mode (each iterate mapped, painted on two pictures and stored)
//   against the same loop of the same map without painting and storing; ratio = ours / reference, and
//   ratio_unpainted = the same orbit drawn without canvases (stored, not painted) / reference;
//   ratio_median and ratio_best: the same comparison, less moved by a busy machine (PairedTimes.h).
//   BM_SlideLoad: loading a slide with 1000 [Drawing] lines and a [Data] section of the given size,
//   against reading the file's lines once; the time per megabyte shows whether loading is linear.
//   BM_SlideKeysLoad: loading a slide of N drawing lines (one iterate each) with N stray keys in each of
//   [Count] and [Graph], as the main window loads it (one reading of the file); N = 20 000 is one size.
//   BM_SlideKeysAfterBlankLines: the [System] name and 254 palette keys of a slide whose [System]
//   follows M MB of blank lines, read as the main window reads a fractal slide.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <type_traits>

#include "bench/PairedTimes.h"
#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/MapIterates.h"
#include "core/MapSystem.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "platform/ImageCanvas.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// A built-in map as the systems library writes one, on the base built-in maps name: the Hénon map, or
// the standard map on the cylinder.
template <class Map> class TBenchMapOf : public tv::TInlineMapSteps<Map, tv::TMapSystem> {
public:
    explicit TBenchMapOf(bool standard) {
        this->Name = "Bench";
        this->Params[1] = standard ? 0.9L : 1.4L;
        this->Params[2] = 0.3L;
        this->NParam = 2;
        const long double ranges[][2] = {{-1.5L, 1.5L}, {-0.5L, 0.5L}};
        for (int j = 1; j <= 2; ++j) {
            tv::TAxis& a = this->Axis(tv::DrawTypes::Map, j);
            a.Name = j == 1 ? "x" : "y";
            a.Min = standard ? 0 : ranges[j - 1][0];
            a.Max = standard ? 6.2831853071795864769L : ranges[j - 1][1];
            a.Value = &this->X[j];
            a.PrevValue = &this->XPrev[j];
            a.Role = j;
            this->CurAxis[j] = &a;
        }
        this->SetDefaults();
    }
};

class TBenchHenon : public TBenchMapOf<TBenchHenon> {
public:
    TBenchHenon() : TBenchMapOf(false) {}
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double nx = 1 - Params[1] * (x[0] * x[0]) + x[1];
        y[1] = Params[2] * x[0];
        y[0] = nx;
    }
};

class TBenchStandard : public TBenchMapOf<TBenchStandard> {
public:
    TBenchStandard() : TBenchMapOf(true) {}
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        const long double p = x[1] + Params[1] * std::sin(x[0]);
        y[0] = x[0] + p;
        y[1] = p;
    }
    bool WrapPoint() override {
        constexpr long double TwoPi = 6.2831853071795864769L;
        X[1] -= TwoPi * std::floor(X[1] / TwoPi);
        X[2] -= TwoPi * std::floor(X[2] / TwoPi);
        return true;
    }
};

// Menu items for the map's own commands, as the main window lends them.
struct TBenchMenu {
    explicit TBenchMenu(tv::TMapSystem& map) {
        Main[1] = &Item;
        Popup[1] = &PopupItem;
        map.InstallMenuItems(Main, Popup, nullptr, nullptr);
    }
    std::array<tv::TMenuItem*, 4> Main{}, Popup{};
    tv::TMemoryMenuItem Item, PopupItem;
};

void SetUpPicture() {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
}

constexpr int kIterates = 1'000'000;

double DrawLoop(tv::TMapSystem& map, tv::Canvas* c1, tv::Canvas* c2) {
    tv::DrawingSaver->Clear();
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    const auto start = Clock::now();
    map.Draw(c1, c2);
    const double t = Seconds(start);
    benchmark::DoNotOptimize(tv::DrawingSaver->StreamSize(0));
    return t;
}

template <class Map> double ReferenceLoop(Map& map) {
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    map.XPrev = map.X;
    const std::span<const long double, tv::TSystem::MaxDimension> from(map.XPrev.data() + 1, 10);
    const std::span<long double, tv::TSystem::MaxDimension> to(map.X.data() + 1, 10);
    const auto start = Clock::now();
    for (int it = 0; it < kIterates; ++it) {
        map.ApplyMap(from, to);
        // The standard map's wrapping; the Hénon map has none.
        if constexpr (!std::is_same_v<decltype(&Map::WrapPoint), bool (tv::TSystem::*)()>)
            map.WrapPoint();
        map.XPrev[1] = map.X[1];
        map.XPrev[2] = map.X[2];
    }
    benchmark::DoNotOptimize(map.X[1]);
    return Seconds(start);
}

template <class Map> void MapPoints(benchmark::State& state) {
    SetUpPicture();
    Map map;
    map.Iterations = kIterates;
    map.SetScale();
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    tv::bench::TPairedTimes times;
    for (auto _ : state) {
        const double ours = DrawLoop(map, &screen, &picture);
        const double reference = ReferenceLoop(map);
        times.Add(ours, reference, DrawLoop(map, nullptr, nullptr));
    }
    const double n = static_cast<double>(state.iterations()) * kIterates;
    state.counters["ns_per_iterate"] = 1e9 * times.Ours() / n;
    state.counters["ref_ns_per_iterate"] = 1e9 * times.Reference() / n;
    times.SetCounters(state);
    state.SetLabel(
        std::string(state.range(0) ? "standard map" : "Henon map") +
        ", 1M iterates; ratio = drawn and stored / map only (goal <= " + (state.range(0) ? "1.3)" : "4)"));
    tv::DrawingSaver->Clear();
}

void BM_MapPoints(benchmark::State& state) {
    if (state.range(0))
        MapPoints<TBenchStandard>(state);
    else
        MapPoints<TBenchHenon>(state);
}
BENCHMARK(BM_MapPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// A slide of `lines` orbits whose [Data] section takes about `megabytes` MB.
std::string MakeSlide(int lines, double megabytes) {
    SetUpPicture();
    TBenchHenon map;
    const TBenchMenu menu(map);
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

void ReportLoad(benchmark::State& state, const std::string& file, double ours, double reference) {
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    const double fileMB = static_cast<double>(in.tellg()) / 1e6;
    const double n = static_cast<double>(state.iterations());
    state.counters["file_MB"] = fileMB;
    state.counters["ms"] = 1e3 * ours / n;
    state.counters["ms_per_MB"] = 1e3 * ours / n / fileMB;
    state.counters["ratio"] = ours / reference;
}

// Loads the slide as the main window does (the file read once), beside reading its lines once, and reports
// both.
void MeasureLoad(benchmark::State& state, tv::TMapSystem& map, const std::string& file,
                 std::int32_t drawings) {
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        tv::DrawingSaver->Clear();
        const auto start = Clock::now();
        {
            const tv::TIniReadScope reading(file);
            if (map.LoadSlide(file, &screen, &picture) != 1 || tv::DrawingSaver->Count() != drawings)
                state.SkipWithError("the slide did not load");
        }
        ours += Seconds(start);
        reference += ReadLines(file);
    }
    ReportLoad(state, file, ours, reference);
}

void BM_SlideLoad(benchmark::State& state) {
    const double megabytes = static_cast<double>(state.range(0));
    const std::string file = MakeSlide(1000, megabytes);
    TBenchHenon map;
    const TBenchMenu menu(map);
    MeasureLoad(state, map, file, 1000);
    state.SetLabel("1000 drawing lines with full data; ratio = load / reading the lines once; ms_per_MB "
                   "flat across sizes = linear");
    tv::DrawingSaver->Clear();
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideLoad)->Arg(2)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// Inserts `lines` after the line `after` (with its CR LF).
void InsertAfter(std::string& text, const std::string& after, const std::string& lines) {
    const std::size_t at = text.find(after + "\r\n");
    if (at != std::string::npos)
        text.insert(at + after.size() + 2, lines);
}

// A slide saved by the map itself, grown to n drawing lines and n stray keys in [Count] and in [Graph].
std::string MakeKeysSlide(tv::TMapSystem& map, int n) {
    tv::DrawingSaver->Clear();
    map.Iterations = 1;
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    map.Draw(nullptr, nullptr);
    const std::string file = "bench_map_keys_" + std::to_string(n) + ".ini";
    map.SaveSlide(file, false);
    tv::DrawingSaver->Clear();

    std::ifstream in(file, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::size_t d1 = text.find("D1=");
    const std::size_t end = text.find("\r\n", d1);
    const std::string line = text.substr(d1 + 3, end - d1 - 3);
    text.erase(d1, end + 2 - d1);
    std::string drawing, stray;
    for (int k = 1; k <= n; ++k) {
        drawing += "D" + std::to_string(k) + "=" + line + "\r\n";
        stray += "Stray" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    }
    InsertAfter(text, "[Drawing]", drawing);
    InsertAfter(text, "[Count]", stray);
    InsertAfter(text, "[Graph]", stray);
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

void BM_SlideKeysLoad(benchmark::State& state) {
    SetUpPicture();
    const int n = static_cast<int>(state.range(0));
    TBenchHenon map;
    const TBenchMenu menu(map);
    map.SetScale();
    const std::string file = MakeKeysSlide(map, n);
    MeasureLoad(state, map, file, n);
    state.SetLabel("N drawing lines, N stray keys in [Count] and [Graph]; ratio = load / reading the lines "
                   "once; ms_per_MB flat across sizes = linear");
    map.RemoveMenuItems();
    tv::DrawingSaver->Clear();
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideKeysLoad)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SlideKeysAfterBlankLines(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string file = "bench_map_blank_" + std::to_string(megabytes) + ".ini";
    {
        std::string text(static_cast<std::size_t>(megabytes) * 1'000'000, '\n');
        text += "[System]\r\nName=Julia\r\n\r\n[Palette]\r\n";
        for (int k = 1; k <= 254; ++k)
            text += "pe" + std::to_string(k) + "=" + std::to_string(k * 65793) + "\r\n";
        std::ofstream(file, std::ios::binary) << text;
    }
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            const tv::TIniReadScope reading(file);
            std::string value;
            std::int64_t sum = 0;
            if (tv::ReadIniString(file, "[System]", "Name", value) != 1)
                state.SkipWithError("no name");
            for (int k = 1; k <= 254; ++k)
                if (tv::ReadIniString(file, "[Palette]", "pe" + std::to_string(k), value) == 1)
                    sum += std::stoll(value);
            benchmark::DoNotOptimize(sum);
        }
        ours += Seconds(start);
        reference += ReadLines(file);
    }
    ReportLoad(state, file, ours, reference);
    state.SetLabel("blank lines before [System], then 254 palette keys; ratio = reading / the lines once");
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideKeysAfterBlankLines)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(1.0);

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
