// Pixels of world points without a call per point: the plane view's affine map read once, and the
// rounding of a position to its pixel inline. Both give what TSystem::GetScreenPointF and the checked
// roundings give, to the last bit.
#pragma once

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/Axis.h"
#include "core/GraphSettings.h"
#include "core/System.h"
#include "platform/Canvas.h"
#include "platform/Extended.h"
#include "platform/Pump.h"

namespace tv {

// The pixel of a position: rounded with halves to even (the rounding mode is never changed), a finite
// position beyond the int range held at its end. False, with `pixel` unchanged, for a position that is
// not a finite number.
inline bool PixelOfPosition(long double v, int& pixel) {
    constexpr long double Low = std::numeric_limits<int>::min();
    constexpr long double High = std::numeric_limits<int>::max();
    constexpr long double Largest = std::numeric_limits<long double>::max();
    if (v >= Low && v <= High) [[likely]] {
#if defined(__x86_64__) || defined(__i386__)
        // The x87 store rounds in the current mode (to nearest, halves to even) without a library call.
        std::int32_t r;
        asm("fistpl %0" : "=m"(r) : "t"(v) : "st");
        pixel = r;
#else
        pixel = static_cast<int>(std::lrint(v));
#endif
        return true;
    }
    if (v > High && v <= Largest) {
        pixel = std::numeric_limits<int>::max();
        return true;
    }
    if (v < Low && v >= -Largest) {
        pixel = std::numeric_limits<int>::min();
        return true;
    }
    return false;
}

// The plane view's map from the plotted values to positions, read from the plotted axes, the scale and
// the plot rectangle: the same operations in the same order as GetScreenPointF. Read it again after
// anything that may rescale the picture (an event pass).
struct TPlaneTransform {
    long double Min1 = 0, Scale1 = 0, Left = 0;
    long double Max2 = 0, Scale2 = 0, Top = 0;

    static TPlaneTransform Of(const TSystem& system) {
        const TAxis& a1 = system.PlottedAxis(1);
        const TAxis& a2 = system.PlottedAxis(2);
        return {a1.Min, system.Scale[1], static_cast<long double>(GraphSettings.PlotRect.Left),
                a2.Max, system.Scale[2], static_cast<long double>(GraphSettings.PlotRect.Top)};
    }

    long double PositionX(long double v1) const { return (v1 - Min1) * Scale1 + Left; }
    long double PositionY(long double v2) const { return (Max2 - v2) * Scale2 + Top; }
    // The pixel of the point (v1, v2); false when a position is not a finite number.
    bool Pixel(long double v1, long double v2, TPoint& pixel) const {
        const bool x = PixelOfPosition(PositionX(v1), pixel.X);
        const bool y = PixelOfPosition(PositionY(v2), pixel.Y);
        return x && y;
    }
};

// Where a point lands on the picture.
enum class TPointPixel {
    Outside, // outside the plotted ranges: not painted
    Inside,  // painted at its pixel
    Unsure,  // a value or a position that is no plain finite number: the checked way decides
};

// The two words of an extended number: its 64-bit mantissa (integer bit on top) and its sign and exponent;
// true when it is finite in an encoding that arithmetic gives (no infinity or NaN, no pseudo-denormal or
// unnormal).
inline bool PlainExtendedParts(const long double& value, std::uint64_t& mantissa,
                               std::uint16_t& signExponent) {
    std::memcpy(&mantissa, &value, sizeof mantissa);
    std::memcpy(&signExponent, reinterpret_cast<const unsigned char*>(&value) + sizeof mantissa,
                sizeof signExponent);
    const unsigned exponent = signExponent & 0x7FFFu;
    return exponent != 0x7FFFu && ((mantissa >> 63) != 0) == (exponent != 0);
}

// An extended number's place in the order of the numbers, as an integer: the bits of its magnitude,
// negated for a negative number (so -0 and +0 meet). False for an infinity or a NaN, and for the
// encodings that arithmetic never gives (pseudo-denormals, unnormals).
__extension__ using TExtendedKey = __int128;
inline bool ExtendedOrderKey(const long double& value, TExtendedKey& key) {
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    if (!PlainExtendedParts(value, mantissa, signExponent))
        return false;
    const TExtendedKey magnitude = (static_cast<TExtendedKey>(signExponent & 0x7FFFu) << 64) | mantissa;
    // Without a branch: the signs of an orbit's points come in no order a prediction could follow.
    const TExtendedKey sign = -static_cast<TExtendedKey>(signExponent >> 15);
    key = (magnitude ^ sign) - sign;
    return true;
}

// Whether an extended number is finite in an encoding that arithmetic gives.
inline bool PlainNumber(const long double& value) {
    std::uint64_t mantissa = 0;
    std::uint16_t signExponent = 0;
    return PlainExtendedParts(value, mantissa, signExponent);
}

// The pixels of the points of a plane view inside the open plotted ranges (Min, Max) of both axes, for
// many points at a time: the range test on the numbers' bits, and where the whole ranges land inside
// the int range (checked once), the rounding without the checks. Gives what the range test with the
// numbers, GetScreenPointF and RoundPixel give.
class TPlanePixels {
public:
    TPlanePixels() = default;
    explicit TPlanePixels(const TSystem& system) : Transform_(TPlaneTransform::Of(system)) {
        const TAxis& a1 = system.PlottedAxis(1);
        const TAxis& a2 = system.PlottedAxis(2);
        Ranges_ = ExtendedOrderKey(a1.Min, Min1_) && ExtendedOrderKey(a1.Max, Max1_) &&
                  ExtendedOrderKey(a2.Min, Min2_) && ExtendedOrderKey(a2.Max, Max2_);
        Range1_[0] = a1.Min;
        Range1_[1] = a1.Max;
        Range2_[0] = a2.Min;
        Range2_[1] = a2.Max;
        // Rounding to nearest is monotonic, so the positions of the ends bound those of every point
        // between; the look at the ends leaves the fault flags as they were.
        std::fexcept_t flags{};
        std::fegetexceptflag(&flags, FE_ALL_EXCEPT);
        const auto held = [](long double v) {
            return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
        };
        Unchecked_ = Ranges_ && held(Transform_.PositionX(a1.Min)) && held(Transform_.PositionX(a1.Max)) &&
                     held(Transform_.PositionY(a2.Min)) && held(Transform_.PositionY(a2.Max));
        std::fesetexceptflag(&flags, FE_ALL_EXCEPT);
    }

    TPointPixel Of(const long double& v1, const long double& v2, TPoint& pixel) const {
        TExtendedKey k1 = 0, k2 = 0;
        if (!Ranges_ || !ExtendedOrderKey(v1, k1) || !ExtendedOrderKey(v2, k2)) [[unlikely]]
            return TPointPixel::Unsure;
        if (!(Min1_ < k1 && k1 < Max1_ && Min2_ < k2 && k2 < Max2_))
            return TPointPixel::Outside;
        if (Unchecked_) [[likely]] {
            pixel = {Round(Transform_.PositionX(v1)), Round(Transform_.PositionY(v2))};
            return TPointPixel::Inside;
        }
        return Transform_.Pixel(v1, v2, pixel) ? TPointPixel::Inside : TPointPixel::Unsure;
    }

    // Of for `count` points at once, the plotted values of point k at values[k * stride + j1] and
    // values[k * stride + j2]: the pixels of the points inside, in their order, written to `pixels`
    // (room for count), their number returned; -1 when a point is Unsure. `places` is room for count
    // indexes. The range test and the rounding go in passes of their own, each with few values to hold.
    std::ptrdiff_t OfPoints(const long double* values, std::ptrdiff_t stride, std::ptrdiff_t j1,
                            std::ptrdiff_t j2, std::ptrdiff_t count, TPoint* pixels,
                            std::int32_t* places) const {
        return OfPointsAt([&](std::ptrdiff_t k, std::ptrdiff_t j) { return values[k * stride + j]; }, j1, j2,
                          count, pixels, places);
    }

    // OfPoints for points stored as a record stores them: point k's `components` numbers from
    // bytes + k * components * ExtendedSize on, ten bytes each.
    std::ptrdiff_t OfStoredPoints(const unsigned char* bytes, std::ptrdiff_t components, std::ptrdiff_t j1,
                                  std::ptrdiff_t j2, std::ptrdiff_t count, TPoint* pixels,
                                  std::int32_t* places) const {
        return OfPointsAt(
            [&](std::ptrdiff_t k, std::ptrdiff_t j) {
                return GetExtended(bytes + (k * components + j) * ExtendedSize);
            },
            j1, j2, count, pixels, places);
    }

    // Whether the pixels may be taken point by point as the iterates come (Put): both plotted ranges
    // land inside the int range.
    bool Direct() const { return Unchecked_; }

    // Where Direct(): the pixel of the point (v1, v2) as its iterate comes, written to `pixel`, and 1 when
    // the point is inside the open ranges, else 0 (`pixel` then holds the pixel of a corner of the
    // ranges). Without a branch: an orbit's points fall inside and outside in no order a prediction could
    // follow. All four comparisons of the step by step drawing are made, as it makes them (a value that
    // is no number raises the invalid flag), so a batch that holds such a value is found faulty and drawn
    // again step by step.
    int Put(long double v1, long double v2, TPoint& pixel) const {
        const bool inside = (Range1_[0] < v1) & (v1 < Range1_[1]) & (Range2_[0] < v2) & (v2 < Range2_[1]);
        const long double u1 = inside ? v1 : Range1_[0];
        const long double u2 = inside ? v2 : Range2_[0];
        RoundTo(Transform_.PositionX(u1), pixel.X);
        RoundTo(Transform_.PositionY(u2), pixel.Y);
        return inside;
    }

private:
    // OfPoints with the plotted value j of point k read as value(k, j).
    template <class Value>
    std::ptrdiff_t OfPointsAt(Value value, std::ptrdiff_t j1, std::ptrdiff_t j2, std::ptrdiff_t count,
                              TPoint* pixels, std::int32_t* places) const {
        std::ptrdiff_t inside = 0;
        if (!Unchecked_) [[unlikely]] {
            for (std::ptrdiff_t k = 0; k < count; ++k) {
                const TPointPixel where = Of(value(k, j1), value(k, j2), pixels[inside]);
                if (where == TPointPixel::Unsure)
                    return -1;
                inside += where == TPointPixel::Inside;
            }
            return inside;
        }
        // Between finite numbers in plain encodings the comparisons of the numbers give what those of
        // their keys give, and raise no fault (a batch found unsure puts the flags back anyway).
        const long double min1 = Range1_[0], max1 = Range1_[1], min2 = Range2_[0], max2 = Range2_[1];
        for (std::ptrdiff_t k = 0; k < count; ++k) {
            const long double v1 = value(k, j1), v2 = value(k, j2);
            if (!(PlainNumber(v1) && PlainNumber(v2))) [[unlikely]]
                return -1;
            places[inside] = static_cast<std::int32_t>(k);
            inside += (min1 < v1) & (v1 < max1) & (min2 < v2) & (v2 < max2);
        }
        for (std::ptrdiff_t i = 0; i < inside; ++i) {
            RoundTo(Transform_.PositionX(value(places[i], j1)), pixels[i].X);
            RoundTo(Transform_.PositionY(value(places[i], j2)), pixels[i].Y);
        }
        return inside;
    }

    // A position known to be within the int range, rounded with halves to even.
    static int Round(long double v) {
        int r;
        RoundTo(v, r);
        return r;
    }
    static void RoundTo(long double v, int& pixel) {
#if defined(__x86_64__) || defined(__i386__)
        asm("fistpl %0" : "=m"(pixel) : "t"(v) : "st");
#else
        pixel = static_cast<int>(std::lrint(v));
#endif
    }

    TPlaneTransform Transform_;
    TExtendedKey Min1_ = 0, Max1_ = 0, Min2_ = 0, Max2_ = 0;
    long double Range1_[2] = {0, 0}, Range2_[2] = {0, 0}; // the same ends as numbers
    bool Ranges_ = false;
    bool Unchecked_ = false;
};

// The plane view's pixels for a drawing of `system`: read at the first use and again at the first use
// after every event pass, the only thing that can zoom, resize or change the plotted ranges while a
// drawing runs. (Each read saves and restores the floating-point environment: too slow for every point.)
class TPlaneView {
public:
    explicit TPlaneView(const TSystem& system) : System_(system) {}
    const TPlanePixels& Pixels() {
        if (Passes_ != PumpPasses()) [[unlikely]] {
            Pixels_ = TPlanePixels(System_);
            Passes_ = PumpPasses();
        }
        return Pixels_;
    }

private:
    const TSystem& System_;
    TPlanePixels Pixels_;
    std::uint64_t Passes_ = PumpPasses() + 1; // the event passes it was read after
};

// The pixels of a batch's points taken as the iterates come (TPlanePixels::Put), where the plane view
// allows it: the plane view's pixels (null: none taken), the places of the plotted components in a point,
// and room for a pixel a point.
struct TIteratePixels {
    const TPlanePixels* Plane = nullptr;
    std::int32_t J1 = 0, J2 = 0;
    TPoint* Out = nullptr;
    // The pixels found with the iterates; -1 when none were taken (a pass of their own follows).
    std::ptrdiff_t Count = -1;
};

} // namespace tv
