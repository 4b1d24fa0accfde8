// The axes of a built-in system, written as a table: name, plot role and range of each axis of a row,
// in row order. The quantity each one shows follows from its position.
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
};

// Fills axes 1, 2, ... of the row of `drawType`. With a time cell, axis 1 shows it and the following axes
// show X[1], X[2], ...; without one, axis j shows X[j]. Marks stay automatic.
inline void SetBuiltInAxes(TSystem& system, std::uint8_t drawType, std::initializer_list<TAxisSpec> specs,
                           long double* time = nullptr, long double* timePrev = nullptr) {
    int j = 1;
    std::size_t state = 1;
    for (const TAxisSpec& spec : specs) {
        TAxis& axis = system.Axis(drawType, j);
        axis.Name = spec.Name;
        axis.Role = spec.Role;
        axis.Min = spec.Min;
        axis.Max = spec.Max;
        if (j == 1 && time) {
            axis.Value = time;
            axis.PrevValue = timePrev;
        } else {
            axis.Value = &system.X[state];
            axis.PrevValue = &system.XPrev[state];
            ++state;
        }
        ++j;
    }
}

// CurAxis[1], CurAxis[2], ... := the axes at the given positions of the row of `drawType`.
inline void SetPlottedAxes(TSystem& system, std::uint8_t drawType, std::initializer_list<int> positions) {
    std::size_t i = 1;
    for (const int j : positions)
        system.CurAxis[i++] = &system.Axis(drawType, j);
}

} // namespace tv
