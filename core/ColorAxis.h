// An axis whose values are shown as colours: the range Min..Max maps onto a table of up to 256 colours,
// for colour-plane and surface pictures.
#pragma once

#include <array>
#include <cstdint>

#include "core/Axis.h"
#include "platform/Canvas.h"

namespace tv {

class TColorAxis : public TAxis {
public:
    static constexpr int MaxHues = 256;
    // Below three colours the step and the ramp increments would divide by zero.
    static constexpr int MinHues = 3;

    TColor MinColor = clBlack; // values at or below Min
    TColor MaxColor = clBlack; // values at or above Max
    long double Step = 0;      // value width of one table colour
    std::array<TColor, MaxHues> Colors{};
    std::uint16_t Hues = 0; // table colours in use

    // Builds the colour table for the current Min and Max (set them first). Count comes from dialogs and
    // slides unchecked, so it is clamped to MinHues..MaxHues. The ramp runs in red-green-blue when either
    // end is grey, else in hue-saturation-value directly from one hue to the other.
    void SetColorRange(TColor minColor, TColor maxColor, long long count);

    // MinColor at or below Min, MaxColor at or above Max, otherwise a table colour between the two ends.
    // A NaN raises EInvalidOp.
    TColor ColorOf(long double v) const;
};

} // namespace tv
