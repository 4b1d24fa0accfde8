// The 10-byte extended float of drawing records and slides.
#include "platform/Extended.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

namespace tv {
namespace {

using L = std::numeric_limits<long double>;

// A value and its ten bytes, lowest first: eight bytes of mantissa with an explicit integer bit on
// top, then two bytes with the exponent, biased by 16383, and the sign. For example 3.0 is 1.5 *
// 2^1, so the mantissa ends in 0xC0 and the exponent 16384 = 0x4000 is stored as 0x00, 0x40.
struct BytesCase {
    long double Value;
    ExtendedBytes Bytes;
};

TEST(Extended, ExactBytes) {
    const BytesCase cases[] = {
        {1.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}},
        {-2.0L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0x00, 0xC0}},
        {0.5L, {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFE, 0x3F}},
        {3.0L, {0, 0, 0, 0, 0, 0, 0, 0xC0, 0x00, 0x40}},
        {0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {-0.0L, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}},
        {L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F}},
        {-L::infinity(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF}},
        {L::denorm_min(), {1, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
        {L::min(), {0, 0, 0, 0, 0, 0, 0, 0x80, 0x01, 0x00}},
        {LDBL_MAX, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0x7F}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToExtendedBytes(c.Value), c.Bytes) << static_cast<double>(c.Value);
        // The store from a register writes the same ten bytes, and only them, at any alignment.
        for (const int offset : {0, 1, 6}) {
            // The largest offset, 6, plus ten bytes just fills the 16.
            unsigned char stored[16];
            std::fill(std::begin(stored), std::end(stored), 0xAA);
            StoreExtended(c.Value, stored + offset);
            EXPECT_TRUE(std::equal(c.Bytes.begin(), c.Bytes.end(), stored + offset)) << offset;
            // Bytes still holding the filler must number 16 - 10 = 6. Filler values that belong to
            // the number itself are taken off first, so they cannot hide a stray write.
            EXPECT_EQ(std::count(std::begin(stored), std::end(stored), 0xAA) -
                          std::count(c.Bytes.begin(), c.Bytes.end(), 0xAA),
                      16 - ExtendedSize);
        }
        const long double back = FromExtendedBytes(c.Bytes);
        EXPECT_EQ(back, c.Value);
        // 0.0 and -0.0 compare equal, so the sign needs a check of its own.
        EXPECT_EQ(std::signbit(back), std::signbit(c.Value));
    }
}

TEST(Extended, RoundTripsEveryKindOfValue) {
    // Values that a detour through double would spoil: 0x1p63L - 1 needs 63 bits of mantissa, and
    // 1e4931L is beyond the range of a double.
    const long double values[] = {0.1L,           1.0L / 3,     -1e-300L,
                                  6.02214076e23L, L::min() / 3, L::min() - L::denorm_min(), // denormals
                                  1e4931L,        -LDBL_MAX,    0x1p63L - 1};
    for (const long double v : values) {
        const long double back = FromExtendedBytes(ToExtendedBytes(v));
        EXPECT_EQ(back, v);
    }
    // A NaN is unequal even to itself, so it cannot stand in the list above.
    EXPECT_TRUE(std::isnan(FromExtendedBytes(ToExtendedBytes(L::quiet_NaN()))));
}

TEST(Extended, WritesExactlyTenBytes) {
    unsigned char buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), 0xAA);
    // The ten bytes go to places 1 to 10, at an odd address, with one guard byte on either side.
    PutExtended(1.0L, buffer + 1);
    EXPECT_EQ(buffer[0], 0xAA);
    EXPECT_EQ(buffer[11], 0xAA);
    EXPECT_EQ(GetExtended(buffer + 1), 1.0L);
}

TEST(Extended, DamagedPatternsReadAsNaN) {
    // A non-zero exponent with the integer bit clear is no value the processor produces.
    const ExtendedBytes unnormal = {0, 0, 0, 0, 0, 0, 0, 0x40, 0xFF, 0x3F};
    // The exponent of an infinity, but with the integer bit clear; the true infinity has 0x80 in
    // its eighth byte.
    const ExtendedBytes pseudoInfinity = {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0x7F};
    EXPECT_TRUE(std::isnan(FromExtendedBytes(unnormal)));
    EXPECT_TRUE(std::isnan(FromExtendedBytes(pseudoInfinity)));
}

} // namespace
} // namespace tv
