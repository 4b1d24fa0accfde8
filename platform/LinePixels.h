// The pixels of a one-pixel line, as every canvas of the program lights them.
#pragma once

#include <algorithm>
#include <cstdint>

namespace tv {

// Calls visit(x, y) for every pixel of the line from (x1, y1) to (x2, y2) that lies in
// 0 <= x < width, 0 <= y < height, in order from the start. The start pixel is lit, the end pixel only
// when includeEnd is set (the cosmetic pen leaves it out, so that consecutive lines meet without
// overlapping); a zero-length line without its end lights nothing.
//
// Along the longer axis every column (or row) gets one pixel; |dx| = |dy| steps diagonally. When the exact
// line passes halfway between two pixels the one with the smaller coordinate is lit, so a line and its
// reverse light the same pixels apart from the excluded end. The walk is clipped to the picture first,
// so lines with far-away ends cost no more than the picture is wide.
template <typename Visit>
void ForEachLinePixel(int x1, int y1, int x2, int y2, int width, int height, bool includeEnd, Visit&& visit) {
    if (width <= 0 || height <= 0)
        return;
    const std::int64_t dx = std::int64_t(x2) - x1;
    const std::int64_t dy = std::int64_t(y2) - y1;
    const std::int64_t adx = dx < 0 ? -dx : dx;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    if (adx == 0 && ady == 0) {
        if (includeEnd && x1 >= 0 && x1 < width && y1 >= 0 && y1 < height)
            visit(x1, y1);
        return;
    }
    // Walk along the major axis a; the minor axis b follows.
    const bool xMajor = adx >= ady;
    const std::int64_t a1 = xMajor ? x1 : y1;
    const std::int64_t b1 = xMajor ? y1 : x1;
    const std::int64_t da = xMajor ? adx : ady;
    const std::int64_t db = xMajor ? ady : adx;
    const int sa = (xMajor ? dx : dy) < 0 ? -1 : 1;
    const int sb = (xMajor ? dy : dx) < 0 ? -1 : 1;
    const std::int64_t extentA = xMajor ? width : height;
    const std::int64_t extentB = xMajor ? height : width;
    if (db == 0 && (b1 < 0 || b1 >= extentB))
        return;

    const std::int64_t last = includeEnd ? da : da - 1;
    std::int64_t kLo, kHi;
    if (sa > 0) {
        kLo = std::max<std::int64_t>(0, -a1);
        kHi = std::min<std::int64_t>(last, extentA - 1 - a1);
    } else {
        kLo = std::max<std::int64_t>(0, a1 - (extentA - 1));
        kHi = std::min<std::int64_t>(last, a1);
    }
    if (kLo > kHi)
        return;

    // n = minor steps taken at step k: db*k/da rounded, halves towards the smaller coordinate
    // (down when b grows, up when it shrinks). e = 2*(db*k - n*da) is the rounding error.
    const bool halvesUp = sb < 0;
    // A line that starts inside the picture starts with n = 0 and e = 0; the products of a clipped start
    // fit 64 bits unless the ends lie beyond 2^30 pixels.
    std::int64_t n = 0, e = 0;
    if (kLo != 0) {
        constexpr std::int64_t Narrow = std::int64_t{1} << 30;
        if (db < Narrow && kLo < Narrow && da < Narrow) {
            const std::int64_t twiceDbK = 2 * db * kLo;
            const std::int64_t twiceDa = 2 * da;
            n = halvesUp ? (twiceDbK + da) / twiceDa : (twiceDbK + da - 1) / twiceDa;
            e = twiceDbK - 2 * n * da;
        } else {
            __extension__ using Wide = __int128;
            const Wide twiceDbK = Wide(2) * db * kLo;
            const Wide twiceDa = Wide(2) * da;
            n = std::int64_t(halvesUp ? (twiceDbK + da) / twiceDa : (twiceDbK + da - 1) / twiceDa);
            e = std::int64_t(twiceDbK - Wide(2) * n * da);
        }
    }

    for (std::int64_t k = kLo; k <= kHi; ++k) {
        const std::int64_t a = a1 + sa * k;
        const std::int64_t b = b1 + sb * n;
        if (b >= 0 && b < extentB) {
            if (xMajor)
                visit(int(a), int(b));
            else
                visit(int(b), int(a));
        } else if ((sb > 0) == (b >= extentB)) {
            break; // moving away from the picture for good
        }
        e += 2 * db;
        if (halvesUp ? e >= da : e > da) {
            ++n;
            e -= 2 * da;
        }
    }
}

} // namespace tv
