// Reading palette files (*.plt): plain text, one colour a line, red, green and blue as integers
// separated by blanks. Both programs read them: Tavrel's loaders with ReadDecimalColour, the palette
// editor with a more tolerant record reader of its own over the same scanner.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "colour/ColorCnv.h"

namespace tv {

// A palette of 256 colours takes about 3 KB; even with long remarks after the numbers no real palette
// file comes near this. Larger files, devices and pipes are refused before anything is read.
constexpr std::uint64_t MaxPaletteFileBytes = 16u << 20;

// The whole palette file, refused (false, reason in *error) when it cannot be read, is not a regular
// file or is larger than MaxPaletteFileBytes.
bool ReadPaletteFile(const std::string& fileName, std::string& content, std::string* error = nullptr);

// Walks palette text. Blanks are the characters with codes 0 to 32, line ends included.
class TPaletteScanner {
public:
    explicit TPaletteScanner(std::string_view text) : text_(text) {}

    static bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

    // Skips blanks; true when something else follows.
    bool SkipToToken();
    // The next run of non-blank characters after any blanks; empty at the end of the text.
    std::string_view NextToken();
    // Goes past the next line feed, or to the end.
    void SkipLine();

private:
    std::string_view text_;
    std::size_t pos_ = 0;
};

// One colour as Tavrel's loaders read it: three decimal integers (an optional sign, within 32 bits),
// each taken as its low 8 bits; the rest of the line after the third is skipped. False when a number
// is missing or is not such an integer.
bool ReadDecimalColour(TPaletteScanner& scanner, TRGBBytes& colour);

} // namespace tv
