// The axes of a built-in system, written as a table: name, plot role and range of each axis of a row,
// in row order. The quantity each one shows follows from its position (BuiltInData.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "core/System.h"

namespace tv {

struct TAxisSpec {
    const char* Name;
    std::int32_t Role; // 1 horizontal, 2 vertical, 3 depth, 0 none
    long double Min;
    long double Max;
    std::int32_t Shows = 0; // k for X[k]; 0 for the next coordinate of the row
};

// CurAxis[1], CurAxis[2], ... := the axes at the given positions of the row of `drawType`.
inline void SetPlottedAxes(TSystem& system, std::uint8_t drawType, std::initializer_list<int> positions) {
    std::size_t i = 1;
    for (const int j : positions)
        system.CurAxis[i++] = &system.Axis(drawType, j);
}

} // namespace tv
