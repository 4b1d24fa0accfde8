// The palette file as the palette editor writes and reads it.
//
// Written: exactly one line "R G B" per colour (decimal, single blanks), each ending with CR LF.
// Read: tolerantly. A record is the next three integer tokens, after which the rest of
// the line is skipped, so a record may spread over lines and remarks may follow it; a token that is not
// an integer makes the record bad, and bad records are skipped; a number missing at the very end of the
// file reads as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Canvas.h"

namespace tv::editor {

constexpr int MaxColors = 256;

// An integer token as the editor reads it: an optional sign, then decimal digits, or hexadecimal digits
// after "$", "x", "X", "0x" or "0X"; at most 32 characters, and within 32 bits (hexadecimal up to eight
// digits, taken as the bits of the value).
std::optional<std::int32_t> ParseInteger(std::string_view token);

struct TPaletteReadResult {
    std::vector<TColor> Colors; // the good records, at most MaxColors; empty when Error is set
    std::string Error;          // empty on success
};

// Reads palette text. A text of blanks only, or one without a single good record, is refused with
// "The file is not valid RGB palette file". Records after the 256th good one are ignored.
TPaletteReadResult ReadPaletteText(std::string_view text);

// Reads the file named: an unreadable file (missing, a device, a pipe, far too large) is refused with its
// reason, a readable one as ReadPaletteText.
TPaletteReadResult ReadPaletteFromFile(const std::string& fileName);

// The text of a palette file for the colours given.
std::string PaletteFileText(const std::vector<TColor>& colors);

} // namespace tv::editor
