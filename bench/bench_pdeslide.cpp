// Reading the start grid of a slide: the node lines of [InitialDistr] read by the system (the file read
// once, the lines parsed in one pass) against a plain loop that reads the same file line by line with
// std::getline and converts each value with strtold. 20 000 lines are the two variables of a 100 x 100
// grid, 80 000 those of 200 x 200; the time per line should stay the same (linear), and 20 000 lines
// should take under 50 ms.
#include "core/IniFile.h"
#include "core/TvConsts.h"
#include "pde/CIMA.h"
#include "platform/NumText.h"

#include <benchmark/benchmark.h>

#include <QTemporaryDir>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string WriteSlide(const QTemporaryDir& dir, int n) {
    const std::string path = dir.filePath(QString("grid%1.ini").arg(n)).toStdString();
    std::ofstream out(path, std::ios::binary);
    out << "\r\n[System]\r\nName=Lengyel-Epstein\r\n\r\n[InitialDistr]\r\nt=0\r\n";
    for (int k = 1; k <= 2; ++k)
        for (int i = 1; i <= n; ++i)
            for (int j = 1; j <= n; ++j)
                out << "n_" << k << '_' << i << '_' << j << '='
                    << tv::FormatG(2 + 0.001L * ((i * 31 + j * 17 + k) % 997) / 3, 19) << "\r\n";
    out << "\r\n";
    return path;
}

double SystemLoop(tv::TDiffusionCimaSystem& system, const std::string& path) {
    const auto start = std::chrono::steady_clock::now();
    {
        const tv::TIniReadScope reading(path);
        system.ReadDistribution(path, "[InitialDistr]");
    }
    benchmark::DoNotOptimize(system.CurrentGrids.Data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double PlainLoop(std::vector<long double>& grid, const std::string& path, int n) {
    const auto start = std::chrono::steady_clock::now();
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line) && line.rfind("[InitialDistr]", 0) != 0) {
    }
    std::getline(in, line); // the time
    while (std::getline(in, line)) {
        int k = 0, i = 0, j = 0, used = 0;
        if (std::sscanf(line.c_str(), "n_%d_%d_%d=%n", &k, &i, &j, &used) != 3 || used == 0)
            break;
        grid[static_cast<std::size_t>(((k - 1) * n + (i - 1)) * n + (j - 1))] =
            std::strtold(line.c_str() + used, nullptr);
    }
    benchmark::DoNotOptimize(grid.data());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_NodeLines(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    const std::string path = WriteSlide(dir, n);
    tv::TDiffusionCimaSystem system;
    system.SetNodeCount(n);
    std::vector<long double> grid(static_cast<std::size_t>(2 * n * n));
    double ours = 0, plain = 0;
    for (auto _ : state) {
        ours += SystemLoop(system, path);
        plain += PlainLoop(grid, path, n);
    }
    const double iterations = static_cast<double>(state.iterations());
    const double lines = 2.0 * n * n;
    state.counters["lines"] = lines;
    state.counters["ours_ms"] = 1e3 * ours / iterations;
    state.counters["plain_ms"] = 1e3 * plain / iterations;
    state.counters["ours_ns_per_line"] = 1e9 * ours / iterations / lines;
    state.counters["ratio"] = ours / plain;
    state.SetLabel("node lines of [InitialDistr]; ratio = system / getline+strtold loop");
}
BENCHMARK(BM_NodeLines)->Arg(100)->Arg(200)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
