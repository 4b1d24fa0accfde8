#include "colour/ColorCnv.h"

#include <algorithm>
#include <cmath>

#include "platform/Errors.h"

namespace tv {

namespace {

// The conversions were designed for an x87 that evaluates every expression in extended precision
// and rounds only when a value is stored into a double: long double for the arithmetic and
// explicit double stores keep the last bit of every Trunc the same.
std::int32_t TruncToInt(long double v) {
    return static_cast<std::int32_t>(std::trunc(v));
}

double StoreDouble(long double v) {
    return static_cast<double>(v);
}

} // namespace

std::uint8_t MaxOf3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::max({a, b, c});
}

std::uint8_t MinOf3(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    return std::min({a, b, c});
}

TRGBBytes ColorToRGBBytes(TColor color) {
    return {static_cast<std::uint8_t>(color & 0xFF), static_cast<std::uint8_t>((color >> 8) & 0xFF),
            static_cast<std::uint8_t>((color >> 16) & 0xFF)};
}

TColor RGBBytesToColor(const TRGBBytes& rgb) {
    return rgb.R + 256 * rgb.G + 65536 * rgb.B;
}

THSV RGBToHSV(const TRGBBytes& rgb) {
    const int r = rgb.R, g = rgb.G, b = rgb.B;
    const int v = MaxOf3(rgb.R, rgb.G, rgb.B);
    const int m = MinOf3(rgb.R, rgb.G, rgb.B);
    THSV out;
    out.Value = static_cast<std::uint8_t>(v);
    const int s = v == 0 ? 0 : TruncToInt(static_cast<long double>(v - m) / v * 255);
    out.Saturation = static_cast<std::uint8_t>(s);
    if (s == 0) {
        out.Hue = -1;
        return out;
    }
    // s > 0 implies v > m, so the divisions below are safe.
    const double rc = StoreDouble(static_cast<long double>(v - r) / (v - m));
    const double gc = StoreDouble(static_cast<long double>(v - g) / (v - m));
    const double bc = StoreDouble(static_cast<long double>(v - b) / (v - m));
    double h = 0;
    // Later matches win: blue over green over red when components tie.
    if (r == v)
        h = StoreDouble(static_cast<long double>(bc) - gc);
    if (g == v)
        h = StoreDouble(2.0L + rc - bc);
    if (b == v)
        h = StoreDouble(4.0L + gc - rc);
    h = StoreDouble(static_cast<long double>(h) * 60);
    out.Hue = h >= 0 ? TruncToInt(h) : TruncToInt(static_cast<long double>(h) + 360);
    return out;
}

TRGBBytes HSVToRGB(const THSV& hsv) {
    const int s = hsv.Saturation;
    const int v = hsv.Value;
    const auto byte = [](int x) { return static_cast<std::uint8_t>(x); };
    if (s == 0) {
        if (hsv.Hue == -1)
            return {byte(v), byte(v), byte(v)};
        throw EConvertError("Invalid conversion");
    }
    int hue = hsv.Hue;
    if (hue < 0 || hue > 360)
        hue = ((hue % 360) + 360) % 360;
    const double h = hue == 360 ? 0.0 : StoreDouble(static_cast<long double>(hue) / 60);
    const int i = TruncToInt(h);
    const double f = StoreDouble(static_cast<long double>(h) - i);
    const int p = TruncToInt(static_cast<long double>((255 - s) * v) / 255);
    const int q = TruncToInt((255 - s * static_cast<long double>(f)) * v / 255);
    const int t = TruncToInt((255 - s * (1 - static_cast<long double>(f))) * v / 255);
    switch (i) {
    case 0:
        return {byte(v), byte(t), byte(p)};
    case 1:
        return {byte(q), byte(v), byte(p)};
    case 2:
        return {byte(p), byte(v), byte(t)};
    case 3:
        return {byte(p), byte(q), byte(v)};
    case 4:
        return {byte(t), byte(p), byte(v)};
    default:
        return {byte(v), byte(p), byte(q)};
    }
}

TColor HSVToColor(const THSV& hsv) {
    return RGBBytesToColor(HSVToRGB(hsv));
}

THSV ColorToHSV(TColor color) {
    return RGBToHSV(ColorToRGBBytes(color));
}

} // namespace tv
