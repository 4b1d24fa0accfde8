// One evaluation of a user formula, for a map (Henon), a flow (Lorenz), a forced flow (Duffing with cos(t))
// and a sum of elementary functions, beside the same formulas written as native long double code and beside
// muparser (which computes in double). Two of ours: FmlRun on the code words, and the program's wrapper,
// which runs its own translation of them (x87 machine code on x86-64). Goals of the wrapper: at most 2 times
// the native time on Henon, Lorenz and SinCos, and muparser at least 1.5 times slower on Henon and Lorenz.
// The table at the end gives the ratios, all measured in this one run, each beside its goal.
#include "core/FormulaProgram.h"
#include "formula/TvParse.h"

#include <benchmark/benchmark.h>

#ifdef TV_HAVE_MUPARSER
#include <muParser.h>
#endif

#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace {

struct Formula {
    const char* name;
    const char* text; // our syntax
    const char* muparserText;
    int dimension;
    bool usesTime;
    std::array<long double, 5> params;
    std::array<long double, 3> start;
    // Native form; x and y never alias.
    void (*native)(long double t, const long double* x, const long double* p, long double* y);
    // A map feeds its result back; a flow's right-hand side is evaluated at a state the compiler must reload.
    bool feedBack;
};

void henon(long double, const long double* x, const long double* p, long double* y) {
    y[0] = 1 - p[0] * (x[0] * x[0]) + x[1];
    y[1] = p[1] * x[0];
}

void lorenz(long double, const long double* x, const long double* p, long double* y) {
    y[0] = p[0] * (x[1] - x[0]);
    y[1] = x[0] * (p[1] - x[2]) - x[1];
    y[2] = x[0] * x[1] - p[2] * x[2];
}

void duffing(long double t, const long double* x, const long double* p, long double* y) {
    y[0] = x[1];
    y[1] = -p[0] * x[1] - p[1] * x[0] - p[2] * (x[0] * x[0] * x[0]) + p[3] * std::cos(p[4] * t);
}

void sinCos(long double, const long double* x, const long double*, long double* y) {
    y[0] = std::sin(x[0]) * std::cos(x[1]) + x[0] * x[0];
}

const Formula Formulas[] = {
    {"Henon",
     "y1=1-p1*x1^2+x2;y2=p2*x1",
     "y1=1-p1*x1^2+x2, y2=p2*x1",
     2,
     false,
     {1.4L, 0.3L},
     {0, 0},
     henon,
     true},
    {"Lorenz",
     "y1=p1*(x2-x1);y2=x1*(p2-x3)-x2;y3=x1*x2-p3*x3",
     "y1=p1*(x2-x1), y2=x1*(p2-x3)-x2, y3=x1*x2-p3*x3",
     3,
     false,
     {10, 28, 8.0L / 3},
     {1, 2, 20},
     lorenz,
     false},
    {"Duffing",
     "y1=x2;y2=-p1*x2-p2*x1-p3*x1^3+p4*cos(p5*t)",
     "y1=x2, y2=-p1*x2-p2*x1-p3*x1^3+p4*cos(p5*t)",
     2,
     true,
     {0.25L, -1, 1, 0.3L, 1.2L},
     {1, 0.5L},
     duffing,
     false},
    {"SinCos", "y1=sin(x1)*cos(x2)+x1^2", "y1=sin(x1)*cos(x2)+x1^2", 2, false, {}, {0.7L, 0.2L}, sinCos, false},
};

// The state advances for maps; for flows it only looks changed to the compiler.
template <class Evaluate>
void loop(benchmark::State& state, const Formula& f, std::vector<long double>& x, std::vector<long double>& y,
          Evaluate evaluate) {
    long double t = 0.1L;
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(t);
        evaluate(t, x.data(), y.data());
        if (f.feedBack)
            std::copy(y.begin(), y.begin() + f.dimension, x.begin());
        benchmark::ClobberMemory();
    }
}

void benchNative(benchmark::State& state, const Formula& f) {
    std::vector<long double> x(f.start.begin(), f.start.end()), y(3), p(f.params.begin(), f.params.end());
    loop(state, f, x, y,
         [&](long double t, long double* xs, long double* ys) { f.native(t, xs, p.data(), ys); });
}

void benchFmlRun(benchmark::State& state, const Formula& f) {
    std::vector<char> text(f.text, f.text + std::strlen(f.text) + 1);
    std::vector<int16_t> code(1000);
    int16_t used = 0;
    if (FmlCompile(text.data(), 'x', 'y', code.data(), 1000, 20, &used, static_cast<int16_t>(f.dimension),
                   f.usesTime ? 1 : 0, 0, nullptr, nullptr, 0, nullptr, nullptr) != 0) {
        state.SkipWithError("formula does not compile");
        return;
    }
    std::vector<long double> stack(3000);
    std::vector<long double> x(f.start.begin(), f.start.end()), y(3), p(20);
    std::copy(f.params.begin(), f.params.end(), p.begin());
    loop(state, f, x, y, [&](long double t, long double* xs, long double* ys) {
        FmlRun(code.data(), stack.data(), 3000, &t, xs, p.data(), ys);
    });
}

void benchProgram(benchmark::State& state, const Formula& f) {
    tv::FormulaOptions options;
    options.maxIndex = f.dimension;
    options.timeAllowed = f.usesTime;
    auto program = tv::FormulaProgram::compile(f.text, options);
    if (!program) {
        state.SkipWithError("formula does not compile");
        return;
    }
    std::vector<long double> x(f.start.begin(), f.start.begin() + f.dimension), y(f.dimension), p(20);
    std::copy(f.params.begin(), f.params.end(), p.begin());
    loop(state, f, x, y, [&](long double t, long double* xs, long double* ys) {
        program->run(t, std::span<const long double>(xs, f.dimension), p,
                     std::span<long double>(ys, f.dimension));
    });
}

#ifdef TV_HAVE_MUPARSER
void benchMuparser(benchmark::State& state, const Formula& f) {
    std::array<double, 3> x{}, y{};
    std::array<double, 5> p{};
    double t = 0.1;
    for (int i = 0; i < 3; ++i)
        x[i] = static_cast<double>(f.start[i]);
    for (int i = 0; i < 5; ++i)
        p[i] = static_cast<double>(f.params[i]);
    mu::Parser parser;
    for (int i = 0; i < 3; ++i) {
        parser.DefineVar("x" + std::to_string(i + 1), &x[i]);
        parser.DefineVar("y" + std::to_string(i + 1), &y[i]);
    }
    for (int i = 0; i < 5; ++i)
        parser.DefineVar("p" + std::to_string(i + 1), &p[i]);
    parser.DefineVar("t", &t);
    parser.SetExpr(f.muparserText);
    try {
        parser.Eval();
    } catch (const mu::Parser::exception_type& error) {
        state.SkipWithError(error.GetMsg().c_str());
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(x.data());
        benchmark::DoNotOptimize(parser.Eval());
        if (f.feedBack)
            std::copy(y.begin(), y.begin() + f.dimension, x.begin());
        benchmark::ClobberMemory();
    }
}
#endif

// Prints what the console reporter prints and keeps the best time per evaluation of every benchmark for the
// table (the least disturbed of its repetitions).
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (!run.error_occurred && run.iterations > 0 && run.run_type == Run::RT_Iteration) {
                const std::string name = run.run_name.str();
                const double ns = run.GetAdjustedRealTime();
                const auto it = nanoseconds.find(name);
                if (it == nanoseconds.end() || ns < it->second)
                    nanoseconds[name] = ns;
            }
    }
    std::map<std::string, double> nanoseconds;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (const Formula& f : Formulas) {
        const std::string name = f.name;
        benchmark::RegisterBenchmark((name + "/native").c_str(), benchNative, f);
        benchmark::RegisterBenchmark((name + "/FmlRun").c_str(), benchFmlRun, f);
        benchmark::RegisterBenchmark((name + "/FormulaProgram").c_str(), benchProgram, f);
#ifdef TV_HAVE_MUPARSER
        benchmark::RegisterBenchmark((name + "/muparser").c_str(), benchMuparser, f);
#endif
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    // Each ratio of the wrapper stands beside its goal; the others are for comparison.
    std::printf("\n%-8s %10s %10s %10s %10s %14s %24s %16s %26s\n", "formula", "native ns", "FmlRun ns",
                "wrapper ns", "muparser", "FmlRun/native", "wrapper/native", "muparser/FmlRun",
                "muparser/wrapper");
    for (const Formula& f : Formulas) {
        const auto ns = [&](const char* engine) {
            const auto it = reporter.nanoseconds.find(std::string(f.name) + "/" + engine);
            return it == reporter.nanoseconds.end() ? NAN : it->second;
        };
        const double native = ns("native"), ours = ns("FmlRun"), wrapper = ns("FormulaProgram"),
                     peer = ns("muparser");
        const std::string name = f.name;
        const bool peerGoal = name == "Henon" || name == "Lorenz";
        std::printf("%-8s %10.2f %10.2f %10.2f %10.2f %13.2fx %12.2fx %s %15.2fx %14.2fx %s\n", f.name,
                    native, ours, wrapper, peer, ours / native, wrapper / native,
                    name == "Duffing" ? "(no goal) " : "(goal <= 2)", peer / ours, peer / wrapper,
                    peerGoal ? "(goal >= 1.5)" : "(no goal)");
    }
    return 0;
}
