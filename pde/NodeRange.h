// Node indexes from the values of index axes, which a slide or a dialog may have set to anything: the
// pictures address the grid only at its own nodes.
#pragma once

#include "core/Axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace tv {

// Trunc of an index value that cannot overflow: NaN gives 0, values beyond ±2^62 are held there.
inline std::int64_t TruncIndex(long double v) {
    if (std::isnan(v))
        return 0;
    return static_cast<std::int64_t>(std::trunc(std::clamp<long double>(v, -0x1p62L, 0x1p62L)));
}

// The nodes of a grid of n nodes that the shown range of an index axis covers (First > Last: none).
struct TNodeRange {
    std::int32_t First = 1, Last = 0;
};
inline TNodeRange NodesShown(const TAxis& axis, std::int32_t n) {
    if (!(axis.Min <= axis.Max))
        return {};
    const long double first = std::max<long double>(std::trunc(axis.Min), 1);
    const long double last = std::min<long double>(std::trunc(axis.Max), n);
    if (first > last)
        return {};
    return {static_cast<std::int32_t>(first), static_cast<std::int32_t>(last)};
}

} // namespace tv
