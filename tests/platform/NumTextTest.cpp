// Number text: the 15-digit general form, fixed forms, the strict readers, placeholder texts and the
// checked Round and Trunc.
#include "platform/NumText.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

namespace tv {
namespace {

// Checks the conversions between numbers and text in both directions, and the checked conversions
// to 64-bit integers, mostly by running tables of inputs against exact results. The tables use
// long double throughout, and their extreme rows expect its 80-bit extended format. Non-fatal
// checks let a table run on after a failing row, while fatal ones stop where the next step would
// have nothing to work on. The tests are independent of each other except that the locale fixture
// changes a process-wide setting, which it has to put back.
constexpr long double kInf = std::numeric_limits<long double>::infinity();
constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();

// A double literal put into Value keeps its double rounding error: 0.1 and 0.1L print alike at 15
// digits, but at 19 the former gives 0.1000000000000000056.
struct GCase {
    long double Value;
    int Precision;
    const char* Text;
};

// The form depends on the decimal exponent after rounding: fixed from -4 up to one below the
// precision, exponent form outside that. So 0.0001 stays fixed and 1e-5 becomes 1E-5; 1e14 is
// fixed at 15 digits and 1e15 is not. Trailing zeros go, the exponent has neither plus sign nor
// padding, and negative zero loses its sign.
TEST(FormatG, ShortestFixedOrExponentForm) {
    const GCase cases[] = {
        {0, 15, "0"},
        {-0.0L, 15, "0"},
        {1, 15, "1"},
        {-1.5L, 15, "-1.5"},
        {100, 15, "100"},
        {2.5L, 15, "2.5"},
        {12345.6789L, 15, "12345.6789"},
        {0.1L, 15, "0.1"},
        {0.1, 15, "0.1"}, // a double's 0.1 widened: its binary tail lies beyond 15 digits
        {1.0L / 3, 15, "0.333333333333333"},
        {2.0L / 3, 15, "0.666666666666667"},
        {3.14159265358979323846L, 15, "3.14159265358979"},
        {0.001L, 15, "0.001"},
        {0.0001L, 15, "0.0001"},
        {0.00012345L, 15, "0.00012345"},
        {1e-5L, 15, "1E-5"},
        {1.5e-7L, 15, "1.5E-7"},
        {-2.5e-10L, 15, "-2.5E-10"},
        {1e14L, 15, "100000000000000"},
        {123456789012345.0L, 15, "123456789012345"},
        {1e15L, 15, "1E15"},
        {1e20L, 15, "1E20"},
        {1234567890123456789.0L, 15, "1.23456789012346E18"},
        {999999999999999.5L, 15, "1E15"}, // rounds up into the next decade
        {1e-300L, 15, "1E-300"},
        {1e4000L, 15, "1E4000"},
        {LDBL_MAX, 15, "1.18973149535723E4932"},
        {std::numeric_limits<long double>::denorm_min(), 15, "3.64519953188247E-4951"},
        {kNaN, 15, "NAN"},
        {kInf, 15, "INF"},
        {-kInf, 15, "-INF"},
        // Other precisions ("%.6g", "%.19g"): fixed while the exponent is below the precision.
        {123456, 6, "123456"},
        {1234567, 6, "1.23457E6"},
        {0.5L, 6, "0.5"},
        {1.0L / 3, 19, "0.3333333333333333333"},
        {0.1L, 19, "0.1"},
        {0.1, 19, "0.1000000000000000056"},
        {18446744073709551616.0L, 19, "1.844674407370955162E19"},
        {1e18L, 19, "1000000000000000000"},
        // Fewer digits than 18 round the dropped half away from zero, as by hand.
        {0.125L, 2, "0.13"},
        {2.5L, 1, "3"},
        {-2.5L, 1, "-3"},
        {1.5L, 1, "2"},
    };
    // The precision is in the message because some values, such as 0.1L, occur with more than one.
    for (const auto& c : cases)
        EXPECT_EQ(FormatG(c.Value, c.Precision), c.Text) << "precision " << c.Precision;
    EXPECT_EQ(FloatToStr(1e20L), "1E20");
}

// A 64-bit mantissa needs up to 21 significant decimal digits to be told from its neighbours, so
// at this precision reading must give back the very same value.
TEST(FormatG, TwentyOneDigitsReadBackExactly) {
    // The fixed seed makes a failing value come up again on the next run with the same library.
    std::mt19937_64 rng(12345);
    std::uniform_real_distribution<double> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-4900, 4900);
    for (int i = 0; i < 2000; ++i) {
        // One double draw fills only 53 bits; the second, scaled by 1e-17, reaches the lower bits
        // of the mantissa. Multiplying by 3 spreads the binary exponents to -14700 and 14700,
        // about 4425 decimal places either way, still inside the range of long double.
        const long double v =
            std::ldexp(static_cast<long double>(mantissa(rng)) + mantissa(rng) * 1e-17L, exponent(rng) * 3);
        if (!std::isfinite(v) || v == 0)
            continue;
        long double back = 0;
        ASSERT_TRUE(TryStrToFloat(FormatG(v, 21), back)) << FormatG(v, 21);
        EXPECT_EQ(back, v) << FormatG(v, 21);
    }
}

struct FixedCase {
    long double Value;
    int Decimals;
    bool Thousands;
    const char* Text;
};

// Halves go away from zero, so 2.5 gives 3 and 0.5 gives 1. Even 0.05, which binary cannot hold
// exactly, rounds to 0.1 as on paper. Rounding comes before grouping: 999999.5 carries into a
// seventh digit and then gets two commas. At 1e18 the fixed form gives way to the exponent form,
// whatever the decimals asked for.
TEST(FormatFixed, DecimalsAndThousands) {
    const FixedCase cases[] = {
        {0, 3, false, "0.000"},
        {123.456L, 1, false, "123.5"},
        {3.14159265L, 4, false, "3.1416"},
        {2.5L, 0, false, "3"},
        {0.5L, 0, false, "1"},
        {0.05L, 1, false, "0.1"},
        {-0.001L, 2, false, "0.00"}, // no "-0.00"
        {1e-20L, 2, false, "0.00"},
        {-1234.5L, 0, true, "-1,235"},
        {999999.5L, 0, true, "1,000,000"},
        {1234567.891L, 2, true, "1,234,567.89"},
        {123, 0, true, "123"},
        {123456789012345678.0L, 0, true, "123,456,789,012,345,678"},
        {1e18L, 0, false, "1E18"},
        {-kInf, 2, false, "-INF"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatFixed(c.Value, c.Decimals, c.Thousands), c.Text);
}

struct ParseCase {
    const char* Text;
    long double Value;
};

// Blanks and tabs may lead, blanks may follow, and one side of the point may be empty. The two
// longest texts must round to the largest and smallest positive long double, not to infinity or
// zero.
TEST(StrToFloat, AcceptsPlainDecimalNumbers) {
    const ParseCase cases[] = {
        {"1.5", 1.5L},
        {" -2e3 ", -2000},
        {"\t+.5", 0.5L},
        {"5.", 5},
        {"1E-5", 1e-5L},
        {"007", 7},
        {"0.1", 0.1L},
        {"1e-5000", 0}, // underflow is an ordinary result
        {"1.18973149535723176502e+4932", LDBL_MAX},
        {"3.64519953188247460253e-4951", std::numeric_limits<long double>::denorm_min()},
    };
    for (const auto& c : cases) {
        // No row expects -99, so a reader that reports success without storing a result is caught.
        long double v = -99;
        EXPECT_TRUE(TryStrToFloat(c.Text, v)) << c.Text;
        EXPECT_EQ(v, c.Value) << c.Text;
    }
    long double z = 1;
    ASSERT_TRUE(TryStrToFloat("-0", z));
    // Negative zero compares equal to zero, so only the sign bit shows that the reader kept the
    // minus.
    EXPECT_TRUE(z == 0 && std::signbit(z));
}

// The C library's strtod takes infinities, NaN and hexadecimal; this reader must not. Overflow is
// refused although underflow is accepted, and a leading newline is refused although a tab is not.
TEST(StrToFloat, RefusesEverythingElse) {
    const char* refused[] = {"",       " ",       "inf",  "-inf",  "nan", "NAN", "infinity", "0x1p3", "0x10",
                             "1,5",    "1.5.2",   "1e",   "1e+",   "e5",  ".",   "+",        "-",     "1 2",
                             "1e5000", "-1e5000", "1.5f", "1_000", "1d5", "١",   "+-1",      "1e5.0", "\n1"};
    for (const char* text : refused) {
        // A refused text must leave the caller's variable as it was.
        long double v = 42;
        EXPECT_FALSE(TryStrToFloat(text, v)) << text;
        EXPECT_EQ(v, 42) << text;
    }
    // EXPECT_THROW would check only the type; catching the exception by hand also lets the test
    // compare its message, which quotes the text.
    try {
        StrToFloat("1,5");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'1,5' is not a valid floating point value");
    }
}

TEST(StrToInt, ThirtyTwoBitDecimal) {
    // The lower limit has a magnitude, 2147483648, that is refused without its minus, so the range
    // check has to take the sign into account.
    const std::pair<const char*, std::int32_t> accepted[] = {
        {"0", 0},    {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX}, {" 42 ", 42}, {"+7", 7},
        {"0012", 12}};
    for (const auto& [text, value] : accepted) {
        std::int32_t v = -1;
        EXPECT_TRUE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(v, value) << text;
    }
    // The twenty-digit number exceeds even 64 bits, so a wider accumulator alone would not be
    // enough to detect overflow.
    const char* refused[] = {
        "2147483648", "-2147483649", "99999999999999999999", "1.0", "", "-", "0x10", "1e3", "12a", "$FF"};
    for (const char* text : refused) {
        std::int32_t v = 5;
        EXPECT_FALSE(TryStrToInt(text, v)) << text;
        EXPECT_EQ(v, 5);
    }
    EXPECT_THROW(StrToInt("x"), EConvertError);
    try {
        StrToInt("12a");
        FAIL();
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
}

// The literal decides the kind of argument: 5LL is an integer, 1.5L a floating value. An integer
// serves %g, but a floating value does not serve %d.
struct TextCase {
    const char* Text;
    std::vector<FormatArg> Args;
    const char* Expected;
};

TEST(FormatText, PlaceholdersOfTheTextTable) {
    using S = std::string;
    // A known placeholder with an argument of the wrong kind still uses it up: "%g|%d" with a text
    // and 4 gives "%g|4". An unknown letter uses up none, so "%z %d" with 5 gives "%z 5". For %e
    // the precision counts significant digits, hence -1.23E-004 from "%.3e". With %x, -1 shows as
    // 32 bits. The two Cyrillic letters take four bytes but get six blanks at width 8.
    const TextCase cases[] = {
        {"%s=%d", {S("P"), 5LL}, "P=5"},
        {"%.0n bytes", {1234567.0L}, "1,234,567 bytes"},
        {"%.0n", {999.5L}, "1,000"},
        {"%n", {1234.5L}, "1,234.50"},
        {"%.6g", {1234567.0L}, "1.23457E6"},
        {"%g", {0.1L}, "0.1"},
        {"%g", {5LL}, "5"}, // an integer serves a float placeholder
        {"err = %.19g", {0.1L}, "err = 0.1"},
        {"err = %.19g", {1e-25L / 3}, "err = 3.333333333333333333E-26"},
        {"100%%", {}, "100%"},
        {"50% off", {}, "50% off"},
        {"%", {}, "%"},
        {"%5d|%-5d|", {42LL, 42LL}, "   42|42   |"},
        {"%.3d %.0d", {7LL, 0LL}, "007 0"},
        {"p%1d", {3LL}, "p3"},
        {"%d", {-9223372036854775807LL - 1}, "-9223372036854775808"},
        {"%.6x %x", {255LL, -1LL}, "0000FF FFFFFFFF"},
        {"%.4f", {3.14159265L}, "3.1416"},
        {"%.0f", {2.5L}, "3"},
        {"%.3s|%S", {S("abcdef"), S("x")}, "abc|x"},
        {"%e", {1234.5L}, "1.23450000000000E+003"},
        {"%.3e", {-0.000123456L}, "-1.23E-004"},
        {" %s=%.5f\r\n", {S("x"), 0.5L}, " x=0.50000\r\n"},
        // Placeholders that do not fit are written as they stand, never interpreted further.
        {"%s %s", {S("a")}, "a %s"},
        {"%n%n%n%p%s", {}, "%n%n%n%p%s"},
        {"%d", {1.5L}, "%d"},
        {"%g|%d", {S("text"), 4LL}, "%g|4"},
        {"%z %d", {5LL}, "%z 5"},
        {"%99999999999d", {1LL}, "%99999999999d"},
        {"%-", {}, "%-"},
        {"%8s|", {S("\xD0\xB0\xD0\xB1")}, "      \xD0\xB0\xD0\xB1|"}, // widths count characters
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatText(c.Text, c.Args), c.Expected) << c.Text;
    // Format takes the values directly, so this covers plain int, double and character pointer
    // arguments.
    EXPECT_EQ(Format("%s has %d points at %g", "orbit", 3, 0.25), "orbit has 3 points at 0.25");
}

// The process locale must not change how numbers look or read.
class DecimalCommaLocale : public ::testing::Test {
protected:
    void SetUp() override {
        // A later setlocale call may overwrite the string returned here, so it is copied. It is
        // saved before the possible skip because TearDown runs even then.
        Saved_ = std::setlocale(LC_ALL, nullptr);
        if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
            GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    }
    void TearDown() override {
        std::setlocale(LC_ALL, Saved_.c_str());
        // This has to follow the restore, which sets every category, the numeric one included.
        std::setlocale(LC_NUMERIC, "C");
    }
    std::string Saved_;
};

TEST_F(DecimalCommaLocale, NumbersKeepTheirPoint) {
    char probe[32];
    // snprintf follows the process locale, so it shows whether the decimal comma is really in
    // force.
    std::snprintf(probe, sizeof probe, "%.1f", 1.5);
    ASSERT_STREQ(probe, "1,5") << "the locale does not use a decimal comma, so this test proves nothing";

    EXPECT_EQ(FormatG(1.5L), "1.5");
    EXPECT_EQ(FormatG(1234.5e-20L), "1.2345E-17");
    EXPECT_EQ(FormatFixed(1234.5L, 1, true), "1,234.5");
    EXPECT_EQ(Format("%g;%.2f;%.0n", 2.5, 0.125, 1e6), "2.5;0.13;1,000,000");
    long double v = 0;
    EXPECT_TRUE(TryStrToFloat("1.5", v));
    EXPECT_EQ(v, 1.5L);
    // Under this locale strtod would read the comma as a decimal point; the reader still has to
    // refuse it.
    EXPECT_FALSE(TryStrToFloat("1,5", v));
    EXPECT_EQ(v, 1.5L);
}

struct RoundCase {
    long double Value;
    std::int64_t Round, Trunc;
};

// Round sends halves to the even neighbour, so 2.5 gives 2 where the text forms give 3. The
// nextafter rows rule out adding 0.5 and truncating: for the value just below 0.5 that sum itself
// rounds up to 1. The last row needs all 63 bits, which a double could not hold.
TEST(RoundTrunc, HalvesToEvenAndTowardZero) {
    const RoundCase cases[] = {
        {0.5L, 0, 0},
        {1.5L, 2, 1},
        {2.5L, 2, 2},
        {3.5L, 4, 3},
        {-0.5L, 0, 0},
        {-1.5L, -2, -1},
        {-2.5L, -2, -2},
        {3.7L, 4, 3},
        {-3.7L, -4, -3},
        {0, 0, 0},
        {std::nextafter(0.5L, 0.0L), 0, 0},
        {std::nextafter(0.5L, 1.0L), 1, 0},
        {std::nextafter(-0.5L, -1.0L), -1, 0},
        {std::nextafter(-0.5L, 0.0L), 0, 0},
        {9.2e18L, 9200000000000000000LL, 9200000000000000000LL},
        {-0x1p63L, INT64_MIN, INT64_MIN},
        {0x1p63L - 1, INT64_MAX, INT64_MAX},
    };
    for (const auto& c : cases) {
        // With 15 digits the neighbours of 0.5 would print as 0.5 too; 21 digits tell them apart
        // in the message.
        EXPECT_EQ(Round(c.Value), c.Round) << FormatG(c.Value, 21);
        EXPECT_EQ(Trunc(c.Value), c.Trunc) << FormatG(c.Value, 21);
    }
    // 2^63 - 0.5 is exact in 64 bits; its even neighbour 2^63 is out of range, its truncation is not.
    EXPECT_THROW(Round(0x1p63L - 0.5L), EInvalidOp);
    EXPECT_EQ(Trunc(0x1p63L - 0.5L), INT64_MAX);
}

TEST(RoundTrunc, NonFiniteAndOutOfRangeRaise) {
    // 2^63 is the first value above INT64_MAX. A plain cast of these values is undefined in C++,
    // so both functions have to raise before converting.
    for (const long double v : {kNaN, kInf, -kInf, 1e19L, -1e19L, 0x1p63L, 1e4000L}) {
        EXPECT_THROW(Round(v), EInvalidOp) << FormatG(v);
        EXPECT_THROW(Trunc(v), EInvalidOp) << FormatG(v);
    }
}

} // namespace
} // namespace tv
