// How large a separatrix may be. One pass of a separatrix writes 40·D·m bytes to its record and keeps
// 16·(D + m) bytes of points beside it, D being the number of division points and m the sub-harmonic
// order; any value that a slide, a stored record or the counting dialog hands over is held to what the
// machine can keep in memory, so that a hostile slide can not exhaust it before Esc can act.
#pragma once

#include <cstdint>

namespace tv {

// D·m at most: a pass then writes at most 320 MB to its record, well inside a record's 2 GB.
inline constexpr std::int64_t MaxSeparatrixWork = std::int64_t{1} << 23;

// Whether a separatrix of `division` points and sub-harmonic order `subHarmonic` can be drawn.
inline constexpr bool SeparatrixCountsFit(std::int64_t division, std::int64_t subHarmonic) {
    return division >= 1 && subHarmonic >= 1 && division <= MaxSeparatrixWork &&
           subHarmonic <= MaxSeparatrixWork / division;
}

// Whether a count can serve as D or as m at all (the other being 1).
inline constexpr bool SeparatrixCountFits(std::int64_t count) {
    return SeparatrixCountsFit(count, 1);
}

} // namespace tv
