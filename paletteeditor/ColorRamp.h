// The colour ramps of the Apply command: n colours from a first to a last colour, written into the
// palette from a start cell on.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "paletteeditor/PaletteFile.h"
#include "platform/Canvas.h"

namespace tv::editor {

using TPaletteColors = std::array<TColor, MaxColors>; // element k - 1 is colour k

// The number of colours typed into the number field, and the text the field shows afterwards: trimmed;
// anything that is not an integer becomes 10, anything above 256 becomes 256.
struct TColorCount {
    int Count = 10;
    std::string Text;
};
TColorCount ReadColorCount(std::string_view typed);

// Writes colours 0..n-1 of the ramp into cells start, start + 1, ... (1-based), stopping after cell 256.
// When either end is grey the ramp is linear in red, green and blue, otherwise in hue, saturation and
// value (the hue running straight from the first to the last, never across 0/360). n of 1 writes the
// first colour only; n of 0 or less writes nothing. Returns the number of cells written.
int ApplyColorRamp(TPaletteColors& colors, int start, int n, TColor first, TColor last);

} // namespace tv::editor
