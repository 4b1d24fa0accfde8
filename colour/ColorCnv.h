// Conversions between packed colours, red-green-blue bytes and hue-saturation-value.
// The palette editor shares this module, so it depends on nothing but the standard library,
// the TColor type and the exception classes.
#pragma once

#include <cstdint>

#include "platform/Canvas.h"

namespace tv {

struct TRGBBytes {
    std::uint8_t R = 0;
    std::uint8_t G = 0;
    std::uint8_t B = 0;
    friend bool operator==(const TRGBBytes&, const TRGBBytes&) = default;
};

struct THSV {
    std::int32_t Hue = -1; // degrees 0..359; -1 for a grey
    std::uint8_t Saturation = 0;
    std::uint8_t Value = 0;
    friend bool operator==(const THSV&, const THSV&) = default;
};

std::uint8_t MaxOf3(std::uint8_t a, std::uint8_t b, std::uint8_t c);
std::uint8_t MinOf3(std::uint8_t a, std::uint8_t b, std::uint8_t c);

// The three components of a colour. System colours are already resolved on this platform
// (clBtnFace and the like are plain values), so the low three bytes are the components.
TRGBBytes ColorToRGBBytes(TColor color);
// red + 256 * green + 65536 * blue
TColor RGBBytesToColor(const TRGBBytes& rgb);

// Hexcone model. A grey gives hue -1 and saturation 0.
THSV RGBToHSV(const TRGBBytes& rgb);
// Raises EConvertError "Invalid conversion" for saturation 0 with a hue other than -1.
// A hue outside 0..360 with saturation is taken modulo 360.
TRGBBytes HSVToRGB(const THSV& hsv);

TColor HSVToColor(const THSV& hsv);
THSV ColorToHSV(TColor color);

} // namespace tv
