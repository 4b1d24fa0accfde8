/*
 * Fills a table with a colour ramp between two end colours and looks values up in it. Lookups use
 * the step worked out when the table was filled, so a changed range needs the table built again.
 * Values at or beyond the ends bypass the table.
 */
#include "core/ColorAxis.h"

#include <algorithm>

#include "colour/ColorCnv.h"
#include "platform/NumText.h"

namespace tv {

namespace {

bool IsGrey(const TRGBBytes& c) {
    return c.R == c.G && c.G == c.B;
}

std::uint8_t ByteOf(std::int64_t v) {
    return static_cast<std::uint8_t>(v);
}

} // namespace

void TColorAxis::SetColorRange(TColor minColor, TColor maxColor, long long count) {
    MinColor = minColor;
    MaxColor = maxColor;
    Hues = static_cast<std::uint16_t>(std::clamp<long long>(count, MinHues, MaxHues));
    // Lookup gives values inside the range the entries 1 to Hues - 2, hence the divisor: for 0..10
    // in 12 colours the step is 1, and 3.5 finds entry 4.
    Step = (Max - Min) / (Hues - 2);

    const TRGBBytes c1 = ColorToRGBBytes(minColor);
    const TRGBBytes c2 = ColorToRGBBytes(maxColor);
    const long double steps = Hues - 1;
    // A grey has no hue to ramp from or to; black to white in 3 colours gives channels 0, 127 and
    // 255.
    if (IsGrey(c1) || IsGrey(c2)) {
        const long double dR = (c2.R - c1.R) / steps;
        const long double dG = (c2.G - c1.G) / steps;
        const long double dB = (c2.B - c1.B) / steps;
        for (int i = 1; i <= Hues; ++i)
            Colors[i - 1] =
                RGBBytesToColor({ByteOf(Trunc((i - 1) * dR + c1.R)), ByteOf(Trunc((i - 1) * dG + c1.G)),
                                 ByteOf(Trunc((i - 1) * dB + c1.B))});
        return;
    }
    const THSV h1 = ColorToHSV(minColor);
    const THSV h2 = ColorToHSV(maxColor);
    // The difference is signed and not wrapped: 300 to 60 in 5 colours passes 240, 180 and 120.
    const long double dH = (h2.Hue - h1.Hue) / steps;
    const long double dS = (h2.Saturation - h1.Saturation) / steps;
    const long double dV = (h2.Value - h1.Value) / steps;
    for (int i = 1; i <= Hues; ++i) {
        THSV hsv;
        hsv.Hue = static_cast<std::int32_t>(Trunc((i - 1) * dH + h1.Hue));
        hsv.Saturation = ByteOf(Trunc((i - 1) * dS + h1.Saturation));
        if (hsv.Saturation == 0)
            hsv.Hue = -1;
        hsv.Value = ByteOf(Trunc((i - 1) * dV + h1.Value));
        Colors[i - 1] = HSVToColor(hsv);
    }
}

TColor TColorAxis::ColorOf(long double v) const {
    if (v <= Min)
        return MinColor;
    if (v >= Max)
        return MaxColor;
    const std::int64_t index = Trunc((v - Min) / Step) + 1;
    // Rounding at the top of the range must not reach past the table.
    return Colors[static_cast<std::size_t>(std::clamp<std::int64_t>(index, 0, std::max(Hues - 1, 0)))];
}

} // namespace tv
