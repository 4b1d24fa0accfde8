// The times of a drawing, of its reference loop and of the same drawing without canvases, taken in the
// same iterations of a benchmark, and the ratios made of them.
//
// ratio and ratio_unpainted divide the totals: what a user waits for, disturbances included. On a
// machine shared with others, the neighbours only ever slow a run down, and a drawing that writes two
// pictures suffers far more from them than a loop that touches no memory; two more figures show what
// the code itself costs:
//   ratio_median: the median of the iterations' own ratios (each drawing over the reference loop timed
//   right beside it), which a burst of disturbance in a few iterations does not move;
//   ratio_best (and ratio_best_unpainted): the fastest drawing over the fastest reference loop, the
//   runs least disturbed.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <vector>

namespace tv::bench {

class TPairedTimes {
public:
    // One iteration's seconds: the drawing, the reference loop, the drawing without canvases.
    void Add(double ours, double reference, double unpainted) {
        ours_ += ours;
        reference_ += reference;
        unpainted_ += unpainted;
        bestOurs_ = std::min(bestOurs_, ours);
        bestReference_ = std::min(bestReference_, reference);
        bestUnpainted_ = std::min(bestUnpainted_, unpainted);
        if (reference > 0)
            ratios_.push_back(ours / reference);
    }

    double Ours() const { return ours_; }
    double Reference() const { return reference_; }

    void SetCounters(benchmark::State& state) {
        state.counters["ratio"] = ours_ / reference_;
        state.counters["ratio_unpainted"] = unpainted_ / reference_;
        state.counters["ratio_best"] = bestOurs_ / bestReference_;
        state.counters["ratio_best_unpainted"] = bestUnpainted_ / bestReference_;
        if (!ratios_.empty()) {
            const auto middle = ratios_.begin() + static_cast<std::ptrdiff_t>(ratios_.size() / 2);
            std::nth_element(ratios_.begin(), middle, ratios_.end());
            state.counters["ratio_median"] = *middle;
        }
    }

private:
    static constexpr double Never = std::numeric_limits<double>::infinity();
    double ours_ = 0, reference_ = 0, unpainted_ = 0;
    double bestOurs_ = Never, bestReference_ = Never, bestUnpainted_ = Never;
    std::vector<double> ratios_;
};

} // namespace tv::bench
