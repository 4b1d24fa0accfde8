// Numbers as text, always with '.' and never through the C library's locale:
// the "%g" formatter of slides and dialogs, the strict reader, the placeholder formatter of
// user-interface texts, and the checked Round and Trunc.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tv {

// Shortest general form with at most `precision` significant digits: fixed notation when the decimal
// exponent lies between -4 and 14 (for precision 15; generally -4 .. precision-1), otherwise mantissa,
// "E" and the exponent without leading zeros and with a sign only when negative: 1E20, 1E-5, 0.001,
// 123456789012345, 1.5E-7. "NAN", "INF" and "-INF" for the non-finite values.
std::string FormatG(long double value, int precision = 15);

// FloatToStr: the same as FormatG with 15 digits.
inline std::string FloatToStr(long double value) {
    return FormatG(value, 15);
}

// Fixed notation with `decimals` digits after the '.' ("%.2f"), with ',' between groups of three integer
// digits when `thousands` is set ("%.2n"). A value of 1E18 or more in magnitude is written as FormatG
// with 18 digits instead of as a string of hundreds of digits.
std::string FormatFixed(long double value, int decimals, bool thousands = false);

// Strict reading of a decimal number: optional sign, digits with an optional '.', optional exponent
// (e or E, optional sign, digits); surrounding blanks are allowed. "inf", "nan", hexadecimal forms,
// a decimal comma and an overflowing value are refused.
bool TryStrToFloat(std::string_view text, long double& value);
// As TryStrToFloat; raises EConvertError "'<text>' is not a valid floating point value".
long double StrToFloat(std::string_view text);

// Strict reading of a 32-bit signed decimal integer (optional sign, digits, surrounding blanks).
bool TryStrToInt(std::string_view text, std::int32_t& value);
// As TryStrToInt; raises EConvertError "'<text>' is not a valid integer value".
std::int32_t StrToInt(std::string_view text);

// Placeholder formatting of user-interface texts. The text is never a printf format:
// %s takes a string, %d an integer, %g (and %.Ng) a float in FormatG's form, %.0n a float rounded
// to an integer with ',' thousands separators, %% a percent sign. A placeholder without an argument,
// or with an argument of the wrong kind, is written as it stands (the argument is used up).
// The full placeholder form is % [-] [width] [.precision] type, with the types
//   d  integer; precision = least number of digits      x  integer in upper-case hexadecimal
//   s  string; precision = most characters               g  FormatG(value, precision or 15)
//   f  FormatFixed(value, precision or 2)                 n  as f with thousands separators
//   e  d.ddd...E+ddd with precision (or 15) digits
// An integer argument is accepted where a float is expected; a float is not accepted for d or x.
// Width pads with blanks on the left, or on the right after '-'.
using FormatArg = std::variant<std::string, long long, long double>;
std::string FormatText(std::string_view text, const std::vector<FormatArg>& args);

template <typename... Args> std::string Format(std::string_view text, Args&&... args) {
    std::vector<FormatArg> list;
    auto add = [&list](auto&& a) {
        using A = std::decay_t<decltype(a)>;
        if constexpr (std::is_floating_point_v<A>)
            list.emplace_back(static_cast<long double>(a));
        else if constexpr (std::is_integral_v<A>)
            list.emplace_back(static_cast<long long>(a));
        else
            list.emplace_back(std::string(a));
    };
    (add(std::forward<Args>(args)), ...);
    return FormatText(text, list);
}

// Round to the nearest integer, halves to even; Trunc cuts toward zero. Both raise EInvalidOp for a NaN,
// an infinity or a value outside the 64-bit range, as the extended-precision run-time does.
std::int64_t Round(long double value);
std::int64_t Trunc(long double value);

} // namespace tv
