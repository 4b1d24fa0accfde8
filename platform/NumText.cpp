/*
 * Turns numbers into text and text into numbers without consulting the process locale, and rounds
 * floating values to integers. The floating formatters share one path: the absolute value becomes
 * a string of decimal digits with an exponent, is rounded in that form, and is then laid out with
 * sign, point and exponent. FormatText scans a template and passes each placeholder's argument to
 * those formatters or to the integer and string helpers. The Try parsers report bad input by
 * returning false and leave the output untouched; their plain counterparts throw EConvertError
 * instead.
 */
#include "platform/NumText.h"

#include "platform/Errors.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <locale.h>

namespace tv {

namespace {

// Significant decimal digits of a non-negative finite value: value = 0.d1 d2 d3 ... x 10^(Exponent + 1),
// i.e. Exponent is the decimal exponent of the first digit. An empty Digits means zero.
struct Decimal {
    // For example, 1234.5 is held as "12345" with Exponent 3, and 0.05 as "5" with Exponent -2,
    // apart from trailing zeros.
    std::string Digits;
    int Exponent = 0;
};

// The exact binary value rounded correctly to n significant digits (no locale involved).
Decimal ExactDigits(long double a, int n) {
    Decimal d;
    if (a == 0)
        return d;
    // Requires a finite, non-negative value and n of at least 1. The largest n comes from
    // FormatFixed: 18 integer digits plus 36 decimals, 54 in all, which fits the buffer together
    // with the point and the exponent.
    char buf[160];
    const auto res = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::scientific, n - 1);
    const char* p = buf;
    const char* end = res.ptr;
    d.Digits.push_back(*p++);
    if (p < end && *p == '.') {
        ++p;
        while (p < end && *p != 'e')
            d.Digits.push_back(*p++);
    }
    // Reads the tail of text such as "1.25e+03"; the digits before it have been collected without
    // the point, here "125".
    if (p < end && *p == 'e') {
        ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        int e = 0;
        while (p < end)
            e = e * 10 + (*p++ - '0');
        d.Exponent = negative ? -e : e;
    }
    return d;
}

// Keeps `keep` leading digits, rounding the dropped part half away from zero; keep may be 0 or negative.
void RoundDigits(Decimal& d, int keep) {
    if (d.Digits.empty() || keep >= static_cast<int>(d.Digits.size()))
        return;
    // The cut lies at least one place above the first digit, so the value is below a tenth of the
    // last kept unit and becomes zero: 0.09 with no decimals has keep = -1.
    if (keep < 0) {
        d.Digits.clear();
        return;
    }
    const bool up = d.Digits[static_cast<std::size_t>(keep)] >= '5';
    d.Digits.resize(static_cast<std::size_t>(keep));
    if (!up) {
        if (d.Digits.find_first_not_of('0') == std::string::npos)
            d.Digits.clear();
        return;
    }
    // Carries through trailing nines. "996" kept to 2 digits becomes "99", then "00", and the
    // branch below makes it "10" with the exponent one higher, so 9.96 gives 10. With keep = 0 the
    // loop does not run and 0.7 becomes "1" with Exponent 0.
    int i = keep - 1;
    while (i >= 0 && d.Digits[static_cast<std::size_t>(i)] == '9')
        d.Digits[static_cast<std::size_t>(i--)] = '0';
    if (i >= 0) {
        ++d.Digits[static_cast<std::size_t>(i)];
    } else {
        // 999.. (or nothing kept) rounded up to the next power of ten.
        d.Digits.insert(d.Digits.begin(), '1');
        if (d.Digits.size() > 1)
            d.Digits.pop_back();
        ++d.Exponent;
    }
}

// Digits are taken as the extended-precision run-time does: the value is first rounded to 18 significant
// digits, and fewer digits are then rounded half away from zero, the way people round by hand.
// From 18 digits on the binary value is rounded correctly.
constexpr int kRunTimeDigits = 18;

// The two steps matter for ties: a long double 2.675 may be stored slightly below the tie, but its
// 18 digits read 2.67500000000000000, so three digits give 2.68. Rounding the binary value
// directly could give 2.67.
Decimal SignificantDigits(long double a, int precision) {
    if (precision >= kRunTimeDigits)
        return ExactDigits(a, precision);
    Decimal d = ExactDigits(a, kRunTimeDigits);
    RoundDigits(d, precision);
    return d;
}

std::string NonFinite(long double value) {
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// Digit i of d (0 is the first), '0' beyond the digits held.
char Digit(const Decimal& d, int i) {
    return i >= 0 && i < static_cast<int>(d.Digits.size()) ? d.Digits[static_cast<std::size_t>(i)] : '0';
}

// A comma goes in wherever the number of digits still to come is a multiple of three, so "1234567"
// becomes "1,234,567". The input must be digits only; the caller writes the sign beforehand.
void AppendThousands(std::string& out, const std::string& integer) {
    const std::size_t n = integer.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out.push_back(',');
        out.push_back(integer[i]);
    }
}

// Always writes the full number of digits and at least three exponent digits: 1234.5 with
// precision 3 gives "1.23E+003". Larger exponents are written whole, and zero gets exponent 000.
std::string FormatExponent(long double value, int precision) {
    if (!std::isfinite(value))
        return NonFinite(value);
    precision = std::clamp(precision, 1, 36);
    const Decimal d = SignificantDigits(std::fabs(value), precision);
    std::string out = (value < 0 && !d.Digits.empty()) ? "-" : "";
    out.push_back(Digit(d, 0));
    if (precision > 1) {
        out.push_back('.');
        for (int i = 1; i < precision; ++i)
            out.push_back(Digit(d, i));
    }
    const int e = d.Digits.empty() ? 0 : d.Exponent;
    out += e < 0 ? "E-" : "E+";
    std::string exp = std::to_string(std::abs(e));
    if (exp.size() < 3)
        exp.insert(0, 3 - exp.size(), '0');
    return out + exp;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The "C" locale for strtold_l, made once; the process locale is never consulted.
locale_t CLocale() {
    // Initialised on first use and kept for the life of the process, so later calls reuse the same
    // handle.
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}

} // namespace

std::string FormatG(long double value, int precision) {
    if (!std::isfinite(value))
        return NonFinite(value);
    precision = std::clamp(precision, 1, 36);
    if (value == 0)
        return "0";
    // Trailing zeros go before the layout is chosen. Where the integer part needs them, Digit
    // supplies them again: 100 is held as "1" with exponent 2 and still prints as "100".
    Decimal d = SignificantDigits(std::fabs(value), precision);
    while (!d.Digits.empty() && d.Digits.back() == '0')
        d.Digits.pop_back();
    if (d.Digits.empty())
        return "0";
    std::string out = value < 0 ? "-" : "";
    const int e = d.Exponent;
    const int n = static_cast<int>(d.Digits.size());
    // The rounded exponent decides the form. With precision 15, 0.0001 (exponent -4) prints as
    // "0.0001", while 0.00001 prints as "1E-5" and 1e15 as "1E15".
    if (e >= -4 && e < precision) {
        if (e >= 0) {
            for (int i = 0; i <= e; ++i)
                out.push_back(Digit(d, i));
            if (n > e + 1)
                out += "." + d.Digits.substr(static_cast<std::size_t>(e + 1));
        } else {
            out += "0.";
            out.append(static_cast<std::size_t>(-e - 1), '0');
            out += d.Digits;
        }
    } else {
        out += d.Digits.substr(0, 1);
        if (n > 1)
            out += "." + d.Digits.substr(1);
        out += "E" + std::to_string(e);
    }
    return out;
}

std::string FormatFixed(long double value, int decimals, bool thousands) {
    if (!std::isfinite(value))
        return NonFinite(value);
    decimals = std::clamp(decimals, 0, 36);
    const long double a = std::fabs(value);
    // From here on the integer part has more than 18 digits, so the general form is used; decimals
    // and thousands then have no effect, and 1e18 prints as "1E18".
    if (a >= 1e18L)
        return FormatG(value, kRunTimeDigits);
    Decimal d;
    if (a != 0) {
        d = ExactDigits(a, kRunTimeDigits);
        // Counts the significant digits down to the last decimal: 1234.5 with 2 decimals has
        // Exponent 3 and needs 6. It can be zero or negative for small values, which RoundDigits
        // accepts. Above 18 the digits are taken again from the binary value, because the first 18
        // do not reach far enough.
        const int needed = d.Exponent + 1 + decimals;
        if (needed <= kRunTimeDigits)
            RoundDigits(d, needed);
        else
            d = ExactDigits(a, needed);
    }
    std::string integer;
    if (!d.Digits.empty() && d.Exponent >= 0) {
        for (int i = 0; i <= d.Exponent; ++i)
            integer.push_back(Digit(d, i));
    } else {
        integer = "0";
    }
    // The sign is tested after rounding, so -0.004 with 2 decimals gives "0.00" and not "-0.00".
    std::string out = (value < 0 && !d.Digits.empty()) ? "-" : "";
    if (thousands)
        AppendThousands(out, integer);
    else
        out += integer;
    if (decimals > 0) {
        out.push_back('.');
        // Index Exponent + k is the k-th decimal. For 0.05 the first decimal is index -1, which
        // Digit answers with '0', and the second is index 0, the '5'.
        for (int k = 1; k <= decimals; ++k)
            out.push_back(d.Digits.empty() ? '0' : Digit(d, d.Exponent + k));
    }
    return out;
}

bool TryStrToFloat(std::string_view text, long double& value) {
    const std::string_view s = TrimBlanks(text);
    // Check the whole grammar first, so that strtold never sees "inf", "nan", hex forms or a comma.
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t intStart = i;
    while (i < s.size() && IsDigit(s[i]))
        ++i;
    std::size_t mantissaDigits = i - intStart;
    if (i < s.size() && s[i] == '.') {
        ++i;
        const std::size_t fracStart = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        mantissaDigits += i - fracStart;
    }
    // Digits on either side of the point are enough, so "5." and ".5" pass, while an empty text, a
    // lone sign or "." is refused.
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        const std::size_t expStart = i;
        while (i < s.size() && IsDigit(s[i]))
            ++i;
        if (i == expStart)
            return false;
    }
    if (i != s.size())
        return false;

    // strtold_l needs a terminating zero, which a string_view does not promise.
    const std::string copy(s);
    char* end = nullptr;
    const long double v = strtold_l(copy.c_str(), &end, CLocale());
    if (end != copy.c_str() + copy.size())
        return false;
    // Overflow is refused; an underflow to a denormal or zero is an ordinary result.
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

long double StrToFloat(std::string_view text) {
    long double v = 0;
    if (!TryStrToFloat(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

bool TryStrToInt(std::string_view text, std::int32_t& value) {
    const std::string_view s = TrimBlanks(text);
    std::size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        negative = s[i++] == '-';
    if (i == s.size())
        return false;
    std::int64_t v = 0;
    for (; i < s.size(); ++i) {
        if (!IsDigit(s[i]))
            return false;
        v = v * 10 + (s[i] - '0');
        // The limit is one above the largest positive value so that "-2147483648" can pass; the
        // same digits without the minus fail the range test below. Testing after each digit also
        // keeps the 64-bit sum from overflowing on long input.
        if (v > 2147483648LL)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        return false;
    value = static_cast<std::int32_t>(v);
    return true;
}

std::int32_t StrToInt(std::string_view text) {
    std::int32_t v = 0;
    if (!TryStrToInt(text, v))
        throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
    return v;
}

namespace {

std::string IntegerText(long long v, int minDigits) {
    const bool negative = v < 0;
    // The magnitude is formed in unsigned arithmetic because the lowest long long has no positive
    // counterpart. minDigits counts digits without the sign, so -5 with 3 gives "-005".
    unsigned long long u =
        negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    std::string digits = std::to_string(u);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

std::string HexText(long long v, int minDigits) {
    // -1 therefore gives "FFFFFFFF", while a value below the 32-bit range keeps its 64-bit pattern
    // of 16 digits. The loop runs at least once, so 0 gives "0".
    unsigned long long u = static_cast<unsigned long long>(v);
    if (v < 0 && v >= std::numeric_limits<std::int32_t>::min())
        u &= 0xFFFFFFFFULL; // a negative 32-bit integer shows as its 32-bit pattern
    static const char hex[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), hex[u & 15]);
        u >>= 4;
    } while (u != 0);
    if (static_cast<int>(digits.size()) < minDigits)
        digits.insert(0, static_cast<std::size_t>(minDigits) - digits.size(), '0');
    return digits;
}

// First `count` characters of a UTF-8 string (never cutting a character in two).
std::string FirstChars(const std::string& s, int count) {
    std::size_t i = 0;
    for (int c = 0; c < count && i < s.size(); ++c) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    return s.substr(0, i);
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), which is the number of
// characters in well-formed text. FormatText pads by this count, not by bytes.
std::size_t CharCount(const std::string& s) {
    std::size_t n = 0;
    for (const char c : s)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++n;
    return n;
}

// Lets the floating types take an integer argument as well. The reverse does not hold: 'd' and 'x'
// refuse a floating argument.
bool AsFloat(const FormatArg& arg, long double& v) {
    if (const auto* f = std::get_if<long double>(&arg)) {
        v = *f;
        return true;
    }
    if (const auto* i = std::get_if<long long>(&arg)) {
        v = static_cast<long double>(*i);
        return true;
    }
    return false;
}

// Renders one placeholder; false when the argument does not suit the type.
bool RenderPlaceholder(char type, int precision, const FormatArg& arg, std::string& out) {
    // A negative precision means that the placeholder gave none, and each type then applies its
    // own default. For 'd' and 'x' precision is a minimum digit count, for 's' a maximum character
    // count.
    long double f = 0;
    switch (type) {
    case 'd':
    case 'x': {
        const auto* i = std::get_if<long long>(&arg);
        if (!i)
            return false;
        const int minDigits = precision < 0 ? 0 : precision;
        out = type == 'd' ? IntegerText(*i, minDigits) : HexText(*i, minDigits);
        return true;
    }
    case 's': {
        const auto* s = std::get_if<std::string>(&arg);
        if (!s)
            return false;
        out = precision < 0 ? *s : FirstChars(*s, precision);
        return true;
    }
    case 'g':
        if (!AsFloat(arg, f))
            return false;
        out = FormatG(f, precision < 0 ? 15 : std::max(precision, 1));
        return true;
    case 'f':
    case 'n':
        if (!AsFloat(arg, f))
            return false;
        out = FormatFixed(f, precision < 0 ? 2 : precision, type == 'n');
        return true;
    case 'e':
        if (!AsFloat(arg, f))
            return false;
        out = FormatExponent(f, precision < 0 ? 15 : precision);
        return true;
    default:
        return false;
    }
}

} // namespace

// Placeholders have the form %[-][width][.precision]type and take the arguments in order; surplus
// arguments are ignored. One that cannot be rendered is copied to the output as written. For
// example, "%8.2f" with 3.14159 gives four spaces and "3.14".
std::string FormatText(std::string_view text, const std::vector<FormatArg>& args) {
    // Widths and precisions beyond this are taken as text, not as a request for a huge string.
    constexpr int kMaxField = 1000;
    std::string out;
    std::size_t next = 0;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        if (text[i] != '%') {
            out.push_back(text[i++]);
            continue;
        }
        const std::size_t start = i;
        std::size_t j = i + 1;
        if (j < n && text[j] == '%') {
            out.push_back('%');
            i = j + 1;
            continue;
        }
        bool left = false;
        if (j < n && text[j] == '-') {
            left = true;
            ++j;
        }
        int width = 0;
        bool valid = true;
        while (j < n && IsDigit(text[j])) {
            width = width * 10 + (text[j++] - '0');
            // Clamping instead of stopping consumes the remaining digits, so the whole placeholder
            // is copied as text, and keeps the int from overflowing.
            if (width > kMaxField)
                valid = false, width = kMaxField;
        }
        int precision = -1;
        if (j < n && text[j] == '.') {
            ++j;
            precision = 0;
            while (j < n && IsDigit(text[j])) {
                precision = precision * 10 + (text[j++] - '0');
                if (precision > kMaxField)
                    valid = false, precision = kMaxField;
            }
        }
        // The text ended before a type letter, so the rest is copied unchanged; "100%" keeps its
        // percent sign this way.
        if (j >= n) {
            out.append(text.substr(start));
            break;
        }
        char type = text[j];
        if (type >= 'A' && type <= 'Z')
            type = static_cast<char>(type - 'A' + 'a');
        const std::string_view placeholder = text.substr(start, j + 1 - start);
        i = j + 1;
        const bool known = type == 'd' || type == 'x' || type == 's' || type == 'g' || type == 'f' ||
                           type == 'n' || type == 'e';
        // A placeholder refused here leaves its argument for the next one. An argument of the
        // wrong kind, refused below, has already been consumed.
        if (!known || !valid || next >= args.size()) {
            out.append(placeholder);
            continue;
        }
        std::string field;
        if (!RenderPlaceholder(type, precision, args[next++], field)) {
            out.append(placeholder);
            continue;
        }
        const std::size_t chars = CharCount(field);
        // Width is only a minimum, so a longer field is not cut.
        if (static_cast<std::size_t>(width) > chars) {
            const std::string pad(static_cast<std::size_t>(width) - chars, ' ');
            field = left ? field + pad : pad + field;
        }
        out += field;
    }
    return out;
}

// Rounds to the nearest integer, with ties going to the even one: 2.5 gives 2, 3.5 gives 4 and
// -2.5 gives -2. Throws EInvalidOp for NaN, infinity and results outside 64 bits.
std::int64_t Round(long double value) {
    if (!std::isfinite(value))
        throw EInvalidOp();
    long double r = 0;
    if (std::fabs(value) < 1) {
        // value + 1 could round onto 0.5 here, so compare with the halves directly.
        r = value > 0.5L ? 1 : value < -0.5L ? -1 : 0;
    } else {
        r = std::floor(value);
        const long double frac = value - r; // exact for |value| >= 1
        // floor makes the fraction non-negative for negative values too: -2.5 has r = -3 and
        // fraction 0.5, and since -3 is odd, r moves up to -2.
        if (frac > 0.5L || (frac == 0.5L && std::fmod(r, 2.0L) != 0))
            r += 1;
    }
    // The bounds are uneven because -2^63 fits in std::int64_t and 2^63 does not. The test must
    // precede the cast, whose behaviour is undefined outside that range.
    if (!(r >= -0x1p63L && r < 0x1p63L))
        throw EInvalidOp();
    return static_cast<std::int64_t>(r);
}

// Drops the fraction towards zero, so -2.7 gives -2, with the same refusals as Round.
std::int64_t Trunc(long double value) {
    if (!std::isfinite(value))
        throw EInvalidOp();
    const long double r = std::trunc(value);
    if (!(r >= -0x1p63L && r < 0x1p63L))
        throw EInvalidOp();
    return static_cast<std::int64_t>(r);
}

} // namespace tv
