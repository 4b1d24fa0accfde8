// The arithmetic of the interpreter that the standard library does not give as such: whole-number powers,
// int and the inverse hyperbolic functions.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace tv::fml {

// Powers up to this exponent multiply step by step, as the program always did, so their results keep every
// bit; larger ones square and multiply.
constexpr uint32_t StepwisePowerLimit = 1024;

inline bool isZeroInfOrNan(long double v) {
    return !(v != 0 && std::fabs(v) <= std::numeric_limits<long double>::max());
}

// A product that reached 0, infinity or NaN stays there (up to its sign) whatever is multiplied in later.
inline long double settledPower(long double product, long double base, uint32_t n) {
    if (std::isnan(product))
        return product;
    return std::signbit(base) && (n & 1) != 0 ? -std::fabs(product) : std::fabs(product);
}

inline long double wholePower(long double a, uint32_t n) {
    if (n <= StepwisePowerLimit) {
        long double r = a;
        for (uint32_t k = 1; k < n; ++k) {
            r *= a;
            if (isZeroInfOrNan(r))
                return settledPower(r, a, n);
        }
        return r;
    }
    long double result = 1;
    long double square = a;
    for (uint32_t m = n;;) {
        if ((m & 1) != 0)
            result *= square;
        m >>= 1;
        if (m == 0)
            return result;
        square *= square;
        if (isZeroInfOrNan(square))
            return settledPower(result * square, a, n);
    }
}

// a raised to b: exponents 1 to 2^31 - 1 that are whole numbers are multiplied out, every other exponent
// goes to the library's power function.
inline long double power(long double a, long double b) {
    if (b >= 1 && b <= 2147483647.0L) {
        // Adding 2^63 rounds b to a whole number held in the low bits of the 64-bit mantissa, without the
        // slow change of the x87 rounding mode that a conversion to an integer needs.
        const long double shifted = b + 0x1p63L;
        if (shifted - 0x1p63L == b) {
            uint64_t mantissa;
            std::memcpy(&mantissa, &shifted, sizeof mantissa);
            const auto n = static_cast<uint32_t>(mantissa - (uint64_t{1} << 63));
            if (n == 2)
                return a * a;
            return wholePower(a, n);
        }
    }
    return std::pow(a, b);
}

// int: truncation to a 64-bit integer whose low 32 bits are read as a signed number; values beyond the
// 64-bit range (and NaN) give 0.
inline long double truncateToInt(long double a) {
    if (!(std::fabs(a) < 0x1p63L))
        return 0;
    const auto wide = static_cast<int64_t>(a);
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(wide)));
}

constexpr long double Ln2 = 0.693147180559945309417232121458176568L;

inline long double arcSinh(long double x) {
    if (x == 0)
        return 0;
    const long double a = std::fabs(x);
    const long double r =
        a > 1e10L ? Ln2 + std::log(a) : std::log(1 + a + a * a / (1 + std::sqrt(1 + a * a)));
    return x < 0 ? -r : r;
}

inline long double arcCosh(long double x) {
    if (!(x > 1))
        return 0;
    if (x > 1e10L)
        return Ln2 + std::log(x);
    return std::log(x + std::sqrt((x - 1) * (x + 1)));
}

inline long double arcTanh(long double x) {
    if (x == 0)
        return 0;
    const long double a = std::fabs(x);
    const long double r =
        a >= 1 ? std::numeric_limits<long double>::infinity() : 0.5L * std::log(1 + 2 * a / (1 - a));
    return x < 0 ? -r : r;
}

} // namespace tv::fml
