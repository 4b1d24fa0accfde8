// A point of three-space in extended precision: the point of the three-dimensional fractals and of the
// stored point clouds. In a drawing record it is stored as three 10-byte values x, y, z (30 bytes).
#pragma once

namespace tv {

struct T3DPoint {
    long double x = 0;
    long double y = 0;
    long double z = 0;
    friend bool operator==(const T3DPoint&, const T3DPoint&) = default;
};

inline T3DPoint Make3DPoint(long double x, long double y, long double z) {
    return {x, y, z};
}

// The size of a point in a drawing record.
inline constexpr int StoredPointSize = 30;

} // namespace tv
