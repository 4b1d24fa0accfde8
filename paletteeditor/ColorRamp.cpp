/*
 * Turns a typed colour count into a number and fills palette cells with evenly stepped colours.
 * Both ramp kinds share one scheme: Step gives the increment per component, and Component computes
 * each value afresh from the first colour, so rounding does not build up from cell to cell.
 */
#include "paletteeditor/ColorRamp.h"

#include "colour/ColorCnv.h"

#include <cmath>

namespace tv::editor {

namespace {

std::string_view Trimmed(std::string_view s) {
    // Without the unsigned cast, bytes above 127 would be negative where char is signed, and would
    // be trimmed as blanks.
    while (!s.empty() && static_cast<unsigned char>(s.front()) <= ' ')
        s.remove_prefix(1);
    while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ')
        s.remove_suffix(1);
    return s;
}

// The steps are stored as doubles and every component is cut toward zero from an extended-precision
// sum, as the editor always computed them.
int Component(int first, double step, int i) {
    return static_cast<int>(std::trunc(static_cast<long double>(first) + static_cast<long double>(i) * step));
}

double Step(int first, int last, int n) {
    // There are n - 1 gaps between n colours: 0 to 255 in 4 colours steps by 85. A single colour
    // has no gap, hence the guard against dividing by zero.
    return n > 1 ? static_cast<double>(last - first) / (n - 1) : 0.0;
}

bool IsGrey(const TRGBBytes& c) {
    return c.R == c.G && c.G == c.B;
}

} // namespace

TColorCount ReadColorCount(std::string_view typed) {
    TColorCount result;
    const std::string_view text = Trimmed(typed);
    const std::optional<std::int32_t> value = ParseInteger(text);
    if (!value) {
        result.Count = 10;
        result.Text = "10";
    } else if (*value > MaxColors) {
        result.Count = MaxColors;
        result.Text = "256";
    } else {
        // Zero and negative counts pass through unchanged; ApplyColorRamp then writes nothing.
        result.Count = *value;
        result.Text = std::string(text);
    }
    return result;
}

int ApplyColorRamp(TPaletteColors& colors, int start, int n, TColor first, TColor last) {
    const TRGBBytes a = ColorToRGBBytes(first);
    const TRGBBytes b = ColorToRGBBytes(last);
    int written = 0;
    if (IsGrey(a) || IsGrey(b)) {
        const double dr = Step(a.R, b.R, n), dg = Step(a.G, b.G, n), db = Step(a.B, b.B, n);
        // Only the upper end is checked, so start must be at least 1. Steps come from the full n,
        // so a ramp that overruns is cut off, not squeezed: start 250 with n 10 writes 7 cells.
        for (int i = 0; i < n && start + i <= MaxColors; ++i, ++written)
            colors[std::size_t(start + i - 1)] =
                RGBBytesToColor({static_cast<std::uint8_t>(Component(a.R, dr, i)),
                                 static_cast<std::uint8_t>(Component(a.G, dg, i)),
                                 static_cast<std::uint8_t>(Component(a.B, db, i))});
        return written;
    }
    const THSV h = ColorToHSV(first);
    const THSV k = ColorToHSV(last);
    const double dh = Step(h.Hue, k.Hue, n), ds = Step(h.Saturation, k.Saturation, n),
                 dv = Step(h.Value, k.Value, n);
    for (int i = 0; i < n && start + i <= MaxColors; ++i, ++written) {
        THSV c;
        c.Saturation = static_cast<std::uint8_t>(Component(h.Saturation, ds, i));
        c.Value = static_cast<std::uint8_t>(Component(h.Value, dv, i));
        // Saturation is computed first because a colour cut to zero saturation has no hue, which
        // -1 marks.
        c.Hue = c.Saturation == 0 ? -1 : Component(h.Hue, dh, i);
        colors[std::size_t(start + i - 1)] = HSVToColor(c);
    }
    return written;
}

} // namespace tv::editor
