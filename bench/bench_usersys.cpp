// Loading the user-systems file at start.
//   BM_UserSystemsLoad: a file of N systems loaded into an empty catalogue; us_per_system flat across sizes
//   means linear in the entries.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "core/SysList.h"
#include "core/TvConsts.h"
#include "ui/UserSysFile.h"

namespace {

// The file is written once, and each pass then times only the load with its own steady clock. The
// reported figures come from that sum and not from the library's timer.
void BM_UserSystemsLoad(benchmark::State& state) {
    tv::LoadEnglishTexts();
    const int n = static_cast<int>(state.range(0));
    const std::string file = "bench_usersys_" + std::to_string(n) + ".TVS";
    {
        // The "S1=" to "Sn=" entries must stay together under the first header, so the loop
        // gathers the bodies in a second string that is appended after the whole list.
        std::string list =
            "# Tavrel user-defined systems configuration file\r\n\r\n[User-defined systems]\r\n"
            "Count=" +
            std::to_string(n) + "\r\n";
        std::string sections;
        for (int k = 1; k <= n; ++k) {
            const std::string name = "System " + std::to_string(k);
            list += "S" + std::to_string(k) + "=" + name + "\r\n";
            sections += "\r\n[" + name +
                        "]\r\nType=Map\r\nCategory=Bench\r\nDimension=2\r\nText1= x2\r\n"
                        "Text2= -x1+p1*x2\r\nNParam=1\r\nP1=0.5\r\n";
        }
        // Binary mode keeps each "\r\n" as written. The temporary stream closes at the end of this
        // statement, so the file is complete before the first load.
        std::ofstream(file, std::ios::binary) << list << sections;
    }
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass starts from an empty catalogue; with the systems of an earlier pass still in
        // it, the count could not be checked against n.
        tv::SystemList = std::make_unique<tv::TSystemList>();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::vector<std::string> problems = tv::LoadUserSystemsFile(file);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!problems.empty() || tv::SystemList->Count() != n)
            state.SkipWithError("the file did not load");
        state.PauseTiming();
        tv::SystemList.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    // With n = 2500, a sum of 0.5 s over 10 passes gives 50 ms a load and 20 us a system.
    state.counters["ms"] = 1e3 * seconds / runs;
    state.counters["us_per_system"] = 1e6 * seconds / runs / n;
    state.SetLabel("N user systems loaded at start; us_per_system flat across sizes = linear");
    std::remove(file.c_str());
}
BENCHMARK(BM_UserSystemsLoad)->Arg(2500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

BENCHMARK_MAIN();
