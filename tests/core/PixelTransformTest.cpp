// The inline pixel of a position against the checked rounding of the axes painter (halves to even,
// beyond the int range held at its end), the order of extended numbers on their bits against their
// order as numbers, and the plane transform against GetScreenPointF.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/Axes2D.h"
#include "core/MapTestSupport.h"
#include "core/PixelTransform.h"
#include "platform/Errors.h"

namespace tv::testing {
namespace {

// Runs the fast pixel and ordering routines next to slower references and demands equal results,
// with no tolerance. PixelOfPosition is held against RoundToPixel, whose EInvalidOp is turned into
// the nearest end of the int range. ExtendedOrderKey is held against the built-in comparisons of
// long double for each pair of a list of awkward values. The plane tests set up a THenonMap, call
// SetScale, and only then build TPlaneTransform and TPlanePixels from it, because these work with
// the scale the system has by then. The batch routine OfPoints is judged last, against the
// one-point routine Of that the test before it has checked.
constexpr long double IntMax = std::numeric_limits<int>::max();
constexpr long double IntMin = std::numeric_limits<int>::min();
constexpr long double Largest = std::numeric_limits<long double>::max();
constexpr long double Infinity = std::numeric_limits<long double>::infinity();
const long double Denormal = std::numeric_limits<long double>::denorm_min();

TEST(PixelOfPosition, GivesTheCheckedRoundingForEveryFiniteValue) {
    // The halves have even and odd neighbours, so a tie rounded the wrong way shows: 1.5 and 2.5
    // both give 2, 639.5 and 640.5 both give 640. The nextafter values lie one step beside a tie,
    // where adding 0.5 and truncating could go wrong. At the int ends the tie decides as well:
    // IntMax + 0.5 goes to the even 2147483648 and is held at 2147483647, while IntMin - 0.5 goes
    // to the even -2147483648, which still fits.
    const std::vector<long double> values{0.0L,
                                          -0.0L,
                                          0.5L,
                                          -0.5L,
                                          1.5L,
                                          -1.5L,
                                          2.5L,
                                          -2.5L,
                                          3.5L,
                                          639.5L,
                                          640.5L,
                                          -640.5L,
                                          0.49999999999L,
                                          std::nextafter(0.5L, 0.0L),
                                          std::nextafter(0.5L, 1.0L),
                                          std::nextafter(-0.5L, -1.0L),
                                          std::nextafter(-0.5L, 0.0L),
                                          1e-10L,
                                          Denormal,
                                          -Denormal,
                                          8 * Denormal,
                                          std::numeric_limits<long double>::min(),
                                          IntMax,
                                          IntMax - 0.5L,
                                          IntMax + 0.5L,
                                          IntMax + 1,
                                          std::nextafter(IntMax + 0.5L, 0.0L),
                                          IntMin,
                                          IntMin - 0.5L,
                                          IntMin + 0.5L,
                                          IntMin - 1.5L,
                                          std::nextafter(IntMin - 0.5L, 0.0L),
                                          1e18L,
                                          -1e18L,
                                          0x1p62L,
                                          -0x1p62L,
                                          0x1p63L,
                                          -0x1p63L,
                                          1e30L,
                                          -1e30L,
                                          Largest,
                                          -Largest};
    for (const long double v : values) {
        SCOPED_TRACE(static_cast<double>(v));
        // A start value that no entry of the list rounds to, so a call that returns true without
        // storing a pixel fails the comparison below.
        int pixel = 12345;
        ASSERT_TRUE(PixelOfPosition(v, pixel));
        int expected = 0;
        try {
            expected = RoundToPixel(v);
        } catch (const EInvalidOp&) {
            // Beyond the 64-bit range the axes painter refuses; a pixel is held at the end of the range.
            expected = v > 0 ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
        }
        EXPECT_EQ(pixel, expected);
    }
}

TEST(PixelOfPosition, NoFiniteNumberNoPixel) {
    for (const long double v : {Infinity, -Infinity, std::numeric_limits<long double>::quiet_NaN()}) {
        int pixel = 12345;
        EXPECT_FALSE(PixelOfPosition(v, pixel));
        // A refused value must leave the caller's variable as it was, not only return false.
        EXPECT_EQ(pixel, 12345);
        EXPECT_THROW(RoundToPixel(v), EInvalidOp);
    }
}

TEST(ExtendedOrderKey, OrdersAsTheNumbers) {
    // The list crosses the places where bits and numbers could part: the two zeros, which are
    // equal but differ in the sign bit; the step from the largest denormal to the smallest normal
    // number, where the exponent field leaves 0; and neighbours of 1 that differ only in the last
    // place. The magnitudes of 1e4000 need the exponent range of the 80-bit format.
    const std::vector<long double> values{0.0L,
                                          -0.0L,
                                          Denormal,
                                          -Denormal,
                                          2 * Denormal,
                                          std::numeric_limits<long double>::min(),
                                          -std::numeric_limits<long double>::min(),
                                          std::nextafter(std::numeric_limits<long double>::min(), 0.0L),
                                          1.0L,
                                          std::nextafter(1.0L, 2.0L),
                                          std::nextafter(1.0L, 0.0L),
                                          -1.0L,
                                          std::nextafter(-1.0L, 0.0L),
                                          0.1L,
                                          -0.1L,
                                          1e300L,
                                          -1e300L,
                                          1e4000L,
                                          -1e4000L,
                                          Largest,
                                          -Largest};
    for (const long double a : values) {
        // Each value meets every other in both orders and also itself, 21 * 21 = 441 pairs, so a
        // key that is right only for a < b can't pass.
        for (const long double b : values) {
            TExtendedKey ka = 0, kb = 0;
            ASSERT_TRUE(ExtendedOrderKey(a, ka));
            ASSERT_TRUE(ExtendedOrderKey(b, kb));
            EXPECT_EQ(ka < kb, a < b) << static_cast<double>(a) << " " << static_cast<double>(b);
            // Equality has to hold in both directions: 0 and -0 must share one key, and 1 and its
            // next neighbour must not, so the key may drop no bit of the mantissa.
            EXPECT_EQ(ka == kb, a == b) << static_cast<double>(a) << " " << static_cast<double>(b);
        }
    }
    TExtendedKey k = 0;
    for (const long double v : {Infinity, -Infinity, std::numeric_limits<long double>::quiet_NaN()})
        EXPECT_FALSE(ExtendedOrderKey(v, k));
    // Encodings that no arithmetic gives: a pseudo-denormal (exponent 0, integer bit set) and an
    // unnormal (exponent set, integer bit clear).
    const auto encoded = [](std::uint64_t mantissa, std::uint16_t signExponent) {
        long double v = 0;
        // An x87 extended number keeps its 64-bit mantissa in bytes 0 to 7 and the sign with the
        // 15-bit exponent in bytes 8 and 9. Writing the bytes is the way to these encodings, since
        // arithmetic would deliver a normalised value.
        std::memcpy(&v, &mantissa, 8);
        std::memcpy(reinterpret_cast<unsigned char*>(&v) + 8, &signExponent, 2);
        return v;
    };
    EXPECT_FALSE(ExtendedOrderKey(encoded(0x8000000000000001u, 0), k));
    // 0x3FFF is the exponent field of 1, but with the integer bit clear the mantissa stands for
    // one half. Ordered by its bits this value would land above the regular encoding of 0.5, so it
    // gets no key.
    EXPECT_FALSE(ExtendedOrderKey(encoded(0x4000000000000000u, 0x3FFF), k));
}

class PlaneTransformTest : public MapFixture {};

TEST_F(PlaneTransformTest, PositionsAreThoseOfGetScreenPointF) {
    THenonMap s;
    GraphSettings.PlotRect = TRect{37, 11, 601, 467};
    s.PlottedAxis(1).Min = -1.3L;
    s.PlottedAxis(1).Max = 1.7L;
    // The rectangle and the ranges have to be in place before SetScale, and SetScale has to run
    // before the two helpers are built from the system.
    s.SetScale();
    const TPlaneTransform transform = TPlaneTransform::Of(s);
    const TPlanePixels pixels(s);
    for (int i = -40; i <= 40; ++i) {
        for (int j = -25; j <= 25; ++j) {
            // The thirds and sevenths have no finite binary form, so the products carry rounding
            // in their last bits and the exact comparison below notices a different order of
            // operations. The grid also crosses the left end of the range: i = -36 gives about
            // -1.302, outside -1.3, and i = -35 gives about -1.265, inside.
            s.X[1] = i * 0.0371L + 0.1L / 3;
            s.X[2] = j * 0.0213L - 0.1L / 7;
            long double x = 0, y = 0;
            // The reference takes the point from s.X, whereas the transform gets it as arguments.
            // The cells must therefore be set before this call and stay unchanged until
            // GetScreenPoint below.
            s.GetScreenPointF(x, y);
            ASSERT_EQ(transform.PositionX(s.X[1]), x);
            ASSERT_EQ(transform.PositionY(s.X[2]), y);
            // Inside the open ranges the pixel is the rounded position; elsewhere none.
            const bool inside = s.PlottedAxis(1).Min < s.X[1] && s.X[1] < s.PlottedAxis(1).Max &&
                                s.PlottedAxis(2).Min < s.X[2] && s.X[2] < s.PlottedAxis(2).Max;
            TPoint p{-7, -7};
            const TPointPixel where = pixels.Of(s.X[1], s.X[2], p);
            ASSERT_EQ(where, inside ? TPointPixel::Inside : TPointPixel::Outside) << i << " " << j;
            if (inside) {
                std::int32_t px = 0, py = 0;
                s.GetScreenPoint(px, py);
                ASSERT_EQ(p, TPoint({px, py}));
            }
        }
    }
    // The ends of the ranges are outside; the next numbers in are inside.
    const TAxis& a1 = s.PlottedAxis(1);
    TPoint p;
    EXPECT_EQ(pixels.Of(a1.Min, 0.0L, p), TPointPixel::Outside);
    EXPECT_EQ(pixels.Of(a1.Max, 0.0L, p), TPointPixel::Outside);
    // Stepping towards 0 is stepping inwards at both ends, because Min is negative and Max
    // positive.
    EXPECT_EQ(pixels.Of(std::nextafter(a1.Min, 0.0L), 0.0L, p), TPointPixel::Inside);
    EXPECT_EQ(pixels.Of(std::nextafter(a1.Max, 0.0L), 0.0L, p), TPointPixel::Inside);
    // A NaN fails every ordered comparison, so a plain range test would report it as outside; it
    // has to be told apart as unsure.
    EXPECT_EQ(pixels.Of(std::numeric_limits<long double>::quiet_NaN(), 0.0L, p), TPointPixel::Unsure);
}

TEST_F(PlaneTransformTest, PixelsOfManyPointsAreThoseOfOnePointAtATime) {
    // Points of three numbers with the plotted values at 2 and 0, on a picture whose ranges land inside
    // the int range and on one stretched beyond it (where the rounding is checked).
    constexpr long double Huge = std::numeric_limits<long double>::max();
    constexpr long double Tiny = std::numeric_limits<long double>::denorm_min();
    for (const long double stretch : {1.0L, 1e12L}) {
        SCOPED_TRACE(static_cast<double>(stretch));
        THenonMap s;
        GraphSettings.PlotRect = TRect{37, 11, 601, 467};
        s.PlottedAxis(1).Min = -1.3L;
        s.PlottedAxis(1).Max = 1.7L;
        s.SetScale();
        // Only the scale grows, after SetScale, while the ranges stay. The same points therefore
        // remain inside, but their horizontal positions leave the int range when the factor is
        // 1e12.
        s.Scale[1] *= stretch;
        const TAxis& a1 = s.PlottedAxis(1);
        const TAxis& a2 = s.PlottedAxis(2);
        std::vector<long double> values;
        const auto add = [&values](long double v1, long double v2) {
            // The first plotted value sits at offset 2 and the second at offset 0. The 7 between
            // them lies outside the horizontal range, so a reader that takes the wrong offset for
            // it loses points.
            values.insert(values.end(), {v2, 7, v1});
        };
        for (int i = -40; i <= 40; ++i)
            add(i * 0.0371L + 0.1L / 3, (40 - i) * 0.0213L - 0.7L);
        for (const long double v : {a1.Min, a1.Max, std::nextafter(a1.Min, 0.0L),
                                    std::nextafter(a1.Max, 0.0L), 0.0L, -0.0L, Tiny, -Tiny, Huge, -Huge})
            add(v, 0.1L);
        for (const long double v :
             {a2.Min, a2.Max, std::nextafter(a2.Min, 0.0L), std::nextafter(a2.Max, 0.0L), -0.0L, Tiny, -Huge})
            add(0.1L, v);
        const TPlanePixels pixels(s);
        const std::ptrdiff_t count = static_cast<std::ptrdiff_t>(values.size()) / 3;
        std::vector<TPoint> expected, got(values.size());
        for (std::ptrdiff_t k = 0; k < count; ++k) {
            TPoint p{};
            const TPointPixel where = pixels.Of(values[3 * k + 2], values[3 * k], p);
            // Huge and the denormals are finite, so each point so far must get a definite answer;
            // only then is a packed list of the inside points a fair expectation for the batch.
            ASSERT_NE(where, TPointPixel::Unsure) << k;
            if (where == TPointPixel::Inside)
                expected.push_back(p);
        }
        std::vector<std::int32_t> places(values.size());
        // The return value counts the inside points, which are packed at the front of got in the
        // order of the input, with no gaps for those outside. The list has 81 + 10 + 7 = 98
        // points, and both buffers have 294 entries.
        ASSERT_EQ(pixels.OfPoints(values.data(), 3, 2, 0, count, got.data(), places.data()),
                  static_cast<std::ptrdiff_t>(expected.size()));
        got.resize(expected.size());
        EXPECT_EQ(got, expected);
        // A value that is no finite number makes the whole batch unsure.
        for (const long double bad :
             {std::numeric_limits<long double>::quiet_NaN(), -std::numeric_limits<long double>::infinity()}) {
            // Index 15 is offset 0 of the sixth point, its second plotted value. The answer is -1
            // and not 0, since 0 is a valid count for a batch with no point inside.
            values[3 * 5] = bad;
            EXPECT_EQ(pixels.OfPoints(values.data(), 3, 2, 0, count, got.data(), places.data()), -1);
        }
    }
}

} // namespace
} // namespace tv::testing
