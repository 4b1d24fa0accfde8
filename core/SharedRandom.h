// The program's one pseudo-random generator: a 32-bit seed, uniform values in [0, 1) and integers below
// a bound. Whoever needs repeatable values sets the seed; Randomize takes it from the clock.
#pragma once

#include <cstdint>

namespace tv {

class TSharedRandom {
public:
    std::uint32_t Seed = 0;
    // The next value, uniform in [0, 1).
    long double Next();
    // The next integer, uniform in 0..bound-1 (0 when bound <= 0).
    std::int32_t Below(std::int32_t bound);
    void Randomize();
};

TSharedRandom& SharedRandom();

} // namespace tv
