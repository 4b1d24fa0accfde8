/*
 * Recovers where a stored separatrix stopped by counting points back from the end of its record,
 * and turns a position within the passes into a percentage.
 */
#include "core/Separatrix.h"

namespace tv {

void ReadSeparatrixEnd(const TSaver& saver, std::int32_t previous, std::int32_t d, std::int32_t m,
                       TSeparatrixState& state) {
    constexpr std::int64_t PointSize = 2 * ExtendedSize;
    const unsigned char* end = saver.StreamMemory(previous) + saver.StreamSize(previous);
    const auto pointBeforeEnd = [end](std::int64_t count, long double& x, long double& y) {
        const unsigned char* p = end - PointSize * count;
        x = GetExtended(p);
        y = GetExtended(p + ExtendedSize);
    };
    state.PointsX.assign(static_cast<std::size_t>(d), 0.0L);
    state.PointsY.assign(static_cast<std::size_t>(d), 0.0L);
    // A count of 1 is the record's last point. With d = 3 and m = 2, point 0 lies 2·2·2 + 1 = 9
    // from the end, the fourth of the pass's 12 points.
    for (std::int32_t j = 0; j < d; ++j)
        pointBeforeEnd(2 * std::int64_t{d - 1 - j} * m + 1, state.PointsX[static_cast<std::size_t>(j)],
                       state.PointsY[static_cast<std::size_t>(j)]);
    state.ImagesX.assign(static_cast<std::size_t>(m), 0.0L);
    state.ImagesY.assign(static_cast<std::size_t>(m), 0.0L);
    for (std::int32_t k = 0; k < m; ++k)
        pointBeforeEnd(2 * std::int64_t{m - 1 - k} + 1, state.ImagesX[static_cast<std::size_t>(k)],
                       state.ImagesY[static_cast<std::size_t>(k)]);
}

std::int32_t SeparatrixProgress(std::int32_t j, std::int64_t pass, std::int32_t d, std::int32_t passes) {
    // With d = 4 and 2 passes, point 0 of pass 1 gives 300 / 8 = 37.5, so 38.
    return RoundRatio((std::int64_t{j + 1} * passes + pass) * 100, std::int64_t{passes} * d);
}

} // namespace tv
