// The 10-byte extended float of drawing records and slide data: a little-endian 64-bit mantissa with
// an explicit integer bit, then 16 bits of sign and biased exponent. In memory a long double takes 16
// bytes, of which the first 10 are exactly this layout on x86-64.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tv {

static_assert(std::numeric_limits<long double>::digits == 64,
              "long double must be the x87 80-bit extended type");
static_assert(std::endian::native == std::endian::little, "the record layout is the in-memory layout");

inline constexpr int ExtendedSize = 10;
using ExtendedBytes = std::array<unsigned char, ExtendedSize>;

// Writes the 10 bytes of value to out.
inline void PutExtended(long double value, unsigned char* out) {
    std::memcpy(out, &value, ExtendedSize);
}

// PutExtended for a number the caller holds in a register: the x87 store writes its ten bytes straight
// to `out`, without a copy through memory.
inline void StoreExtended(long double value, unsigned char* out) {
#if defined(__x86_64__) || defined(__i386__)
    struct TTen {
        unsigned char Bytes[ExtendedSize];
    };
    asm("fstpt %0" : "=m"(*reinterpret_cast<TTen*>(out)) : "t"(value) : "st");
#else
    PutExtended(value, out);
#endif
}

inline ExtendedBytes ToExtendedBytes(long double value) {
    ExtendedBytes b;
    PutExtended(value, b.data());
    return b;
}

// Reads 10 bytes. Patterns that no x87 operation produces (a non-zero exponent with the integer bit
// clear: unnormals, pseudo-infinities, pseudo-NaNs) come from damaged data; they are read as a quiet
// NaN, which is also what the processor makes of them in the first operation.
inline long double GetExtended(const unsigned char* in) {
    long double value = 0;
    std::memcpy(&value, in, ExtendedSize);
    const bool integerBit = (in[7] & 0x80) != 0;
    const bool zeroExponent = (in[8] | (in[9] & 0x7F)) == 0;
    if (!integerBit && !zeroExponent)
        return std::numeric_limits<long double>::quiet_NaN();
    return value;
}

inline long double FromExtendedBytes(const ExtendedBytes& b) {
    return GetExtended(b.data());
}

} // namespace tv
