// Reading the program's text files: slides and the user-systems file.
//   BM_SlideLoad: a Hénon slide of N drawing lines (one iterate each) with N stray keys in each of [Count]
//     and [Graph], loaded as the main window loads it; N = 20 000 is one of the sizes. ms_per_MB flat across
//     sizes = linear; ratio = load / reading the file's lines once.
//   BM_SlideKeysAfterBlankLines: the [System] name and the 254 palette keys of a fractal slide whose
//     [System] follows M MB of blank lines, read as the main window reads them; ratio as above.
//   BM_UserSystemsLoad: a user-systems file of N systems loaded into an empty catalogue; us_per_system flat
//     across sizes = linear.
#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/GraphSettings.h"
#include "core/IniFile.h"
#include "core/MenuItem.h"
#include "core/Saver.h"
#include "core/SysList.h"
#include "core/TvConsts.h"
#include "platform/ImageCanvas.h"
#include "systems/Henon2.h"
#include "ui/UserSysFile.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

void SetUpPicture() {
    tv::GraphSettings = tv::TGraphSettings(tv::clBlue, tv::clWhite, tv::clBlack, 640, 480,
                                           tv::TRect{0, 0, 639, 479}, tv::FontSpec{}, tv::FontSpec{});
    // An existing saver is kept, so records can outlast a benchmark; those that draw clear it
    // themselves.
    if (!tv::DrawingSaver)
        tv::DrawingSaver = std::make_unique<tv::TSaver>();
}

// Binary mode keeps the CR LF pairs that MakeSlide searches for. A file that cannot be opened
// gives an empty string.
std::string Slurp(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Spit(const std::string& file, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement
    // and can be read at once. Former contents are replaced.
    std::ofstream(file, std::ios::binary) << text;
}

double FileMB(const std::string& file) {
    // Opened at its end, so the read position is the size in bytes; a megabyte here is 10^6 bytes,
    // the same unit as in the blank-lines file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    return static_cast<double>(in.tellg()) / 1e6;
}

// The reference for both slide benchmarks: it opens the file and goes through it once with the
// program's own line reader, without looking for sections or keys. The total of the lengths only
// gives the loop a result that must be kept.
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

// The items live in this object and the system gets their addresses, so the object must outlive
// their use by the system.
struct MenuItems {
    std::array<tv::TMemoryMenuItem, 4> Main, Popup;

    void LendTo(tv::TSystem& system) {
        std::array<tv::TMenuItem*, 4> m{&Main[0], &Main[1], &Main[2], &Main[3]};
        std::array<tv::TMenuItem*, 4> p{&Popup[0], &Popup[1], &Popup[2], &Popup[3]};
        system.InstallMenuItems(m, p, nullptr, nullptr);
    }
};

// Inserts `lines` after the line `after` (with its CR LF).
void InsertAfter(std::string& text, const std::string& after, const std::string& lines) {
    // The search includes the line end, so "[Count]" matches only where CR LF follows it at once.
    // The added 2 steps over that CR LF; without the header the text stays as it was.
    const std::size_t at = text.find(after + "\r\n");
    if (at != std::string::npos)
        text.insert(at + after.size() + 2, lines);
}

// A slide saved by the map itself, grown to n drawing lines and n stray keys in [Count] and in [Graph].
std::string MakeSlide(tv::THenon2System& map, int n) {
    // With an empty saver and a single iterate, the saved slide has one drawing line, D1, which
    // serves as the pattern for all n. The null canvases mean that nothing is painted here.
    tv::DrawingSaver->Clear();
    map.Iterations = 1;
    map.X[1] = 0.1L;
    map.X[2] = 0.1L;
    map.Draw(nullptr, nullptr);
    const std::string file = "bench_files_slide_" + std::to_string(n) + ".ini";
    map.SaveSlide(file, false);
    tv::DrawingSaver->Clear();

    std::string text = Slurp(file);
    // The value of D1 is cut out, then its whole line is removed. With d1 = 100 and the CR LF at
    // 140, the value is the 37 characters from 103 on, and 42 characters are erased, line end
    // included.
    const std::size_t d1 = text.find("D1=");
    const std::size_t end = text.find("\r\n", d1);
    const std::string line = text.substr(d1 + 3, end - d1 - 3);
    text.erase(d1, end + 2 - d1);
    std::string drawing, stray;
    // Numbering starts at 1 again, so the first copy takes the place of the erased D1.
    for (int k = 1; k <= n; ++k) {
        drawing += "D" + std::to_string(k) + "=" + line + "\r\n";
        stray += "Stray" + std::to_string(k) + "=" + std::to_string(k) + "\r\n";
    }
    InsertAfter(text, "[Drawing]", drawing);
    // The stray keys go right below the section header, ahead of the section's own keys, so a
    // search from the header down meets all n of them first.
    InsertAfter(text, "[Count]", stray);
    InsertAfter(text, "[Graph]", stray);
    Spit(file, text);
    return file;
}

void BM_SlideLoad(benchmark::State& state) {
    SetUpPicture();
    const int n = static_cast<int>(state.range(0));
    tv::THenon2System map;
    map.Name = "Henon2";
    MenuItems items;
    items.LendTo(map);
    map.SetScale();
    const std::string file = MakeSlide(map, n);
    tv::ImageCanvas screen(640, 480), picture(640, 480);
    double ours = 0, reference = 0;
    for (auto _ : state) {
        // Cleared before the clock starts, and needed for the check below: the count equals n only
        // if the saver holds this load's lines and nothing older.
        tv::DrawingSaver->Clear();
        const auto start = Clock::now();
        {
            // The inner block closes the reading scope before the time is taken, so both its
            // set-up and its end are part of the measured load.
            const tv::TIniReadScope reading(file);
            if (map.LoadSlide(file, &screen, &picture) != 1 || tv::DrawingSaver->Count() != n)
                state.SkipWithError("the slide did not load");
        }
        ours += Seconds(start);
        reference += ReadLines(file);
    }
    // The size must be read before the file is removed at the end.
    const double mb = FileMB(file);
    const double runs = static_cast<double>(state.iterations());
    state.counters["file_MB"] = mb;
    state.counters["ms"] = 1e3 * ours / runs;
    // If four times the megabytes take four times the milliseconds, this figure stays the same;
    // growth with N shows work that rises faster than the file.
    state.counters["ms_per_MB"] = 1e3 * ours / runs / mb;
    state.counters["ratio"] = ours / reference;
    state.SetLabel("N drawing lines, N stray keys in [Count] and [Graph]; ms_per_MB flat = linear");
    // The items were declared after the map and are destroyed before it, so the map has to let go
    // of them here.
    map.RemoveMenuItems();
    tv::DrawingSaver->Clear();
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideLoad)->Arg(5000)->Arg(20000)->Arg(80000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_SlideKeysAfterBlankLines(benchmark::State& state) {
    const int megabytes = static_cast<int>(state.range(0));
    const std::string file = "bench_files_blank_" + std::to_string(megabytes) + ".ini";
    {
        // Each blank line is a single LF, so 10 MB means ten million empty lines before [System].
        // The block frees this large text before the timing begins.
        std::string text(static_cast<std::size_t>(megabytes) * 1'000'000, '\n');
        text += "[System]\r\nName=Julia\r\n\r\n[Palette]\r\n";
        for (int k = 1; k <= 254; ++k)
            text += "pe" + std::to_string(k) + "=" + std::to_string(k * 65793) + "\r\n";
        Spit(file, text);
    }
    double ours = 0, reference = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        {
            // One scope spans all 255 look-ups, the name and the 254 palette keys, and its end is
            // timed as well.
            const tv::TIniReadScope reading(file);
            std::string value;
            std::int64_t sum = 0;
            if (tv::ReadIniString(file, "[System]", "Name", value) != 1)
                state.SkipWithError("no name");
            // A palette key that is not found is merely left out of the sum; only a missing name
            // marks the run as failed.
            for (int k = 1; k <= 254; ++k)
                if (tv::ReadIniString(file, "[Palette]", "pe" + std::to_string(k), value) == 1)
                    sum += std::stoll(value);
            benchmark::DoNotOptimize(sum);
        }
        ours += Seconds(start);
        reference += ReadLines(file);
    }
    const double mb = FileMB(file);
    const double runs = static_cast<double>(state.iterations());
    state.counters["file_MB"] = mb;
    state.counters["ms"] = 1e3 * ours / runs;
    state.counters["ms_per_MB"] = 1e3 * ours / runs / mb;
    state.counters["ratio"] = ours / reference;
    state.SetLabel("blank lines before [System], then 254 palette keys; ratio = reading / lines once");
    std::remove(file.c_str());
}
BENCHMARK(BM_SlideKeysAfterBlankLines)->Arg(10)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_UserSystemsLoad(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const std::string file = "bench_files_TvSys_" + std::to_string(n) + ".TVS";
    {
        std::string list =
            "# Tavrel user-defined systems configuration file\r\n\r\n[User-defined systems]\r\n"
            "Count=" +
            std::to_string(n) + "\r\n";
        std::string sections;
        // One pass fills two strings, because the list of names must stand complete before the
        // first system's section. For k = 1 they get "S1=System 1" and a section headed "[System
        // 1]"; the equal name ties the two together.
        for (int k = 1; k <= n; ++k) {
            const std::string name = "System " + std::to_string(k);
            list += "S" + std::to_string(k) + "=" + name + "\r\n";
            sections += "\r\n[" + name +
                        "]\r\nType=Map\r\nCategory=Bench\r\nDimension=2\r\nText1= x2\r\n"
                        "Text2= -x1+p1*x2\r\nNParam=1\r\nP1=0.5\r\n";
        }
        Spit(file, list + sections);
    }
    double seconds = 0;
    for (auto _ : state) {
        // Each iteration starts from an empty catalogue, without which the count below would not
        // be n. It is made before the clock starts, so it is not part of the reported ms.
        tv::SystemList = std::make_unique<tv::TSystemList>();
        const auto start = Clock::now();
        const std::vector<std::string> problems = tv::LoadUserSystemsFile(file);
        seconds += Seconds(start);
        if (!problems.empty() || tv::SystemList->Count() != n)
            state.SkipWithError("the file did not load");
        // Freeing n systems is kept out of the library's own timing; the separate sum in seconds
        // has already been taken.
        state.PauseTiming();
        tv::SystemList.reset();
        state.ResumeTiming();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["ms"] = 1e3 * seconds / runs;
    // For example, 20000 systems loaded in 40 ms give 2 us each; a cost per system that grows with
    // n would show here.
    state.counters["us_per_system"] = 1e6 * seconds / runs / n;
    state.SetLabel("N user systems loaded at start; us_per_system flat = linear");
    std::remove(file.c_str());
}
BENCHMARK(BM_UserSystemsLoad)->Arg(2500)->Arg(5000)->Arg(20000)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    // Loading draws axes, whose texts need the GUI application; no window is shown.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application object must exist before any benchmark runs and last until the end of main.
    // It also keeps a reference to argc, which therefore has to stay alive as long.
    QGuiApplication app(argc, argv);
    tv::LoadEnglishTexts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
