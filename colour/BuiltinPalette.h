// The palette that stands in when no palette file can be read.
#pragma once

#include <array>

#include "colour/ColorCnv.h"

namespace tv {

// The built-in palette: 256 triples, element k - 1 holding triple k. Only triples 1..254 are used;
// they become entries 2..255.
const std::array<TRGBBytes, 256>& BuiltinPalette();

} // namespace tv
