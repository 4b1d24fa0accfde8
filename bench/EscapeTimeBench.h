// What the benchmarks of the escape-time pictures share: a clock, a gauge that ends a drawing the moment
// its first coarse pass is reported done, and the main program.
#pragma once

#include <QGuiApplication>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>

#include "core/ProgressGauge.h"

namespace tv::bench {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

class FirstPassGauge final : public TProgressGauge {
public:
    struct Reached {};
    void SetProgress(std::int32_t value) override {
        if (value > 0)
            throw Reached{};
    }
    std::int32_t Progress() const override { return 0; }
};

// Seconds from the start of draw() until its first coarse pass stands, averaged over the state's runs.
template <class State, class Draw> double SecondsToFirstPass(State& state, Draw draw) {
    FirstPassGauge gauge;
    SetProgressGauges(&gauge, nullptr, nullptr);
    double total = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        try {
            draw();
            state.SkipWithError("no coarse pass was reported");
        } catch (const FirstPassGauge::Reached&) {
        }
        total += Seconds(start);
    }
    SetProgressGauges(nullptr, nullptr, nullptr);
    return total / static_cast<double>(state.iterations());
}

// The main program of a picture benchmark: a headless application, as the canvases need one.
inline int RunPictureBenchmarks(int argc, char** argv) {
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

} // namespace tv::bench
