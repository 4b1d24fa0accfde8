/*
 * Steps one shared 32-bit seed and scales it to a fraction or a bounded integer; equal seeds
 * replay equal sequences.
 */
#include "core/SharedRandom.h"

#include <chrono>

namespace tv {

long double TSharedRandom::Next() {
    // A full-period linear congruential step modulo 2^32; the seed itself is the value.
    Seed = Seed * 134775813u + 1u;
    return static_cast<long double>(Seed) / 4294967296.0L;
}

std::int32_t TSharedRandom::Below(std::int32_t bound) {
    if (bound <= 0)
        return 0;
    Seed = Seed * 134775813u + 1u;
    // The high half of the 64-bit product scales the seed to 0..bound-1: seed 2^31 with bound 10
    // gives 5.
    return static_cast<std::int32_t>((std::uint64_t(Seed) * std::uint64_t(bound)) >> 32);
}

void TSharedRandom::Randomize() {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    Seed = static_cast<std::uint32_t>(ticks ^ (ticks >> 32));
}

TSharedRandom& SharedRandom() {
    static TSharedRandom generator;
    return generator;
}

} // namespace tv
