// Multi-valued maps and box counting.
//   BM_JuliaInverseTree: the 18-level tree of "Julia 3D inverse" (524286 images in four drawings of
//   5 + 5 + 5 + 3 levels), each image painted on two pictures and stored, against a bare loop that
//   builds the same levels in memory with the same map; ratio = ours / bare loop (goal <= 1.5). The
//   memory held at the end is reported beside the record plus two last levels.
//   BM_BoxCountEstimate: the estimate at BoxSize 0.01 on those 524286 points, the first one (points
//   decoded and sorted) and a repeated one, against decoding the points once and sorting them by x;
//   ratio = ours / reference (goal <= 3).
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "core/GraphSettings.h"
#include "core/Saver.h"
#include "core/TvLog.h"
#include "platform/Extended.h"
#include "platform/ImageCanvas.h"
#include "systems/AmbigMap3D.h"
#include "systems/Julia3dInv.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Both corners of the plot rectangle belong to it, so 0 to 639 and 0 to 479 cover the whole 640 by
// 480 picture. The saver is made once and lives on into the next benchmark, so a drawing that must
// stand alone has to clear it first.
void SetUpPicture() {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
}

constexpr int kLevels[] = {5, 5, 5, 3};
// Each point has two images, so the levels hold 2 + 4 + ... + 2^18 = 2^19 - 2 = 524286 points, the
// starting point not counted. The number is tied to the sum of kLevels and to the 18 passes in
// BareTree; change one and the other two must follow.
constexpr long double kImages = 524286;

// Gives the seconds of the four drawings together, or -1 as soon as one of them does not return 1;
// callers test for a negative value.
double DrawTree(tv::TJulia3dInvSystem& s, tv::Canvas& c1, tv::Canvas& c2) {
    tv::DrawingSaver->Clear();
    s.ClearData();
    s.X = {};
    // Raised once, before the first drawing and not inside the loop, because the four drawings
    // make one tree of 18 levels and not four small ones. The clearing above is done before the
    // clock starts.
    s.StartNewSeparatrix = true;
    const auto start = Clock::now();
    for (const int levels : kLevels) {
        s.Iterations = levels;
        if (s.Draw(&c1, &c2) != 1)
            return -1;
    }
    return Seconds(start);
}

// The same tree built level by level in memory, every image kept.
double BareTree(tv::TJulia3dInvSystem& s) {
    const auto start = Clock::now();
    // The level starts as one point, the origin, like the zeroed X in DrawTree. Points lie flat as
    // triples, so the reserve below asks for 524286 * 3 = 1572858 values and the appends to all
    // never reallocate.
    std::vector<long double> all, level{0, 0, 0}, next;
    all.reserve(static_cast<std::size_t>(kImages) * 3);
    std::array<long double, tv::TSystem::MaxDimension> x{};
    std::array<long double, tv::MaxAmbigValues> y{};
    for (int l = 1; l <= 18; ++l) {
        next.clear();
        for (std::size_t i = 0; i < level.size(); i += 3) {
            std::copy_n(level.begin() + static_cast<std::ptrdiff_t>(i), 3, x.begin());
            s.ApplyMap(std::span<const long double, tv::TSystem::MaxDimension>(x), std::span(y));
            // The two images fill the first six values of y, so each pass doubles the level: after
            // pass l it holds 2^l points, or 3 * 2^l values.
            next.insert(next.end(), y.begin(), y.begin() + 6);
        }
        all.insert(all.end(), next.begin(), next.end());
        // Swapping hands the old buffer to the next pass, which clears it but keeps its capacity.
        level.swap(next);
    }
    benchmark::DoNotOptimize(all.data());
    return Seconds(start);
}

void BM_JuliaInverseTree(benchmark::State& state) {
    SetUpPicture();
    tv::TJulia3dInvSystem s;
    s.SetScale();
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Drawing and bare tree are timed in the same iteration, so a slow spell of the machine
        // tends to touch both sides of the ratio.
        const double t = DrawTree(s, screen, picture);
        if (t < 0) {
            state.SkipWithError("a drawing failed");
            return;
        }
        ours += t;
        reference += BareTree(s);
    }
    const double n = static_cast<double>(state.iterations()) * kImages;
    state.counters["Mimages_per_s"] = n / ours / 1e6;
    state.counters["ref_Mimages_per_s"] = n / reference / 1e6;
    state.counters["ratio"] = ours / reference;
    double record = 0;
    // DrawTree clears the saver only at its start, so the records summed here are those of the
    // last iteration's tree alone.
    for (int i = 0; i < tv::DrawingSaver->Count(); ++i)
        record += tv::DrawingSaver->StreamSize(i);
    // The last level has 2^18 points of three coordinates, 786432 values; with a 16-byte long
    // double that is about 12.6 MB. Capacity is taken below, not size, because it is the memory
    // really held.
    const double lastLevel = (1 << 18) * 3.0 * sizeof(long double);
    const double levels = (s.CurrentLevel.capacity() + s.NextLevel.capacity()) * double(sizeof(long double));
    state.counters["records_MB"] = record / 1e6;
    state.counters["levels_held_MB"] = levels / 1e6;
    state.counters["two_last_levels_MB"] = 2 * lastLevel / 1e6;
    state.SetLabel(
        "Julia 3D inverse, 18 levels in 4 drawings; ratio = drawn and stored / bare tree (goal <= 1.5)");
}
BENCHMARK(BM_JuliaInverseTree)->Unit(benchmark::kMillisecond)->MinTime(2.0);

double DecodeAndSort() {
    const auto start = Clock::now();
    tv::T3DPointIterator it;
    // No room is reserved, so the growth of the vector counts in the reference time. Its release
    // does not, since the return value is computed before the locals are destroyed.
    std::vector<tv::T3DPoint> points;
    while (const unsigned char* p = it.Next())
        points.push_back(tv::StoredPoint(p));
    std::sort(points.begin(), points.end(),
              [](const tv::T3DPoint& a, const tv::T3DPoint& b) { return a.x < b.x; });
    benchmark::DoNotOptimize(points.data());
    return Seconds(start);
}

void BM_BoxCountEstimate(benchmark::State& state) {
    SetUpPicture();
    tv::TJulia3dInvSystem s;
    s.SetScale();
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    // The tree is drawn once, outside the timing, and both the estimate and the reference work on
    // its points in every iteration.
    if (DrawTree(s, screen, picture) < 0) {
        state.SkipWithError("a drawing failed");
        return;
    }
    const bool repeated = state.range(0) != 0;
    s.BoxSize = 0.01L;
    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Both preparations happen before the clock starts. Argument 0 throws the sorted points
        // away, so the timed estimate must make them again; argument 1 makes sure that they exist,
        // so even its first iteration times a repeated estimate.
        if (!repeated)
            s.FreeSortedPoints();
        else if (!s.PointsPrepared)
            s.BuildSortedPoints();
        const auto start = Clock::now();
        s.EstimateFractalDimension();
        ours += Seconds(start);
        reference += DecodeAndSort();
        // The log is emptied outside both timings, so that lines cannot pile up over the
        // iterations.
        tv::DefaultLog().Lines.clear();
    }
    state.counters["points"] = s.PointCount;
    state.counters["N"] = static_cast<double>(s.Occupied);
    state.counters["cubes"] = static_cast<double>(s.Total);
    state.counters["fdim"] = static_cast<double>(s.FDim);
    state.counters["ms"] = 1e3 * ours / static_cast<double>(state.iterations());
    state.counters["ref_ms"] = 1e3 * reference / static_cast<double>(state.iterations());
    state.counters["ratio"] = ours / reference;
    state.SetLabel(
        std::string(repeated ? "repeated estimate" : "first estimate (points decoded and sorted)") +
        " at 0.01; ratio = estimate / decode and sort once (goal <= 3)");
}
BENCHMARK(BM_BoxCountEstimate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The platform variable must be set before this constructor, which chooses the platform
    // plugin; a value given by the caller is kept. Qt and then the benchmark library take their
    // own options out of argv, and whatever remains ends the program with 1.
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
