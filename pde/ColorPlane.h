// The colour plane of a two-dimensional PDE system: helpers of its frame.
#pragma once

#include <cstdint>

namespace tv {

// The step between labelled cells for an index axis from min to max: 1 below a span of 10, then the
// first of 2, 5, 10, 20, 50 that gives between 4 and 10 labels, else 50 doubled down to 4 labels or fewer.
long double IndexTickStep(long double min, long double max);

// Which cell boundaries of an index axis carry a tick and a label, from its mark step: none for -1,
// automatic (IndexTickStep) for 0 and for a step that truncates to no whole cell, otherwise every
// |Trunc(mark)| cells, a step beyond any index labelling only index 0.
class TIndexTicks {
public:
    TIndexTicks(long double mark, long double min, long double max);
    bool Any() const { return any_; }
    // Whether the boundary whose label is `index` is ticked.
    bool Ticked(std::int64_t index) const;

private:
    bool any_ = true;
    std::int64_t step_ = 1; // 0: only index 0
};

} // namespace tv
