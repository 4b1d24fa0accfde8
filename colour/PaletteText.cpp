/*
 * Reads a palette file under a size limit and takes colours from its text one at a time. The
 * scanner holds only a view and a position, so the text must outlive it, and each read goes on
 * where the last one stopped.
 */
#include "colour/PaletteText.h"

#include "platform/NumText.h"
#include "platform/SafeFile.h"

namespace tv {

namespace {

// A signed decimal integer within 32 bits, as its low 8 bits.
bool DecimalByte(std::string_view token, std::uint8_t& out) {
    std::int32_t value = 0;
    if (token.empty() || !TryStrToInt(token, value))
        return false;
    // Values outside a byte wrap: 256 gives 0, 300 gives 44 and -1 gives 255.
    out = static_cast<std::uint8_t>(value & 0xFF);
    return true;
}

} // namespace

bool ReadPaletteFile(const std::string& fileName, std::string& content, std::string* error) {
    return ReadInputFile(fileName, MaxPaletteFileBytes, content, error);
}

bool TPaletteScanner::SkipToToken() {
    while (pos_ < text_.size() && IsBlank(text_[pos_]))
        ++pos_;
    return pos_ < text_.size();
}

std::string_view TPaletteScanner::NextToken() {
    SkipToToken();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsBlank(text_[pos_]))
        ++pos_;
    return text_.substr(start, pos_ - start);
}

void TPaletteScanner::SkipLine() {
    const std::size_t lf = text_.find('\n', pos_);
    pos_ = lf == std::string_view::npos ? text_.size() : lf + 1;
}

bool ReadDecimalColour(TPaletteScanner& scanner, TRGBBytes& colour) {
    // The numbers are read strictly in order and reading stops at the first bad one. The
    // components before it are then already overwritten, and the rest of the line is not skipped.
    if (!DecimalByte(scanner.NextToken(), colour.R) || !DecimalByte(scanner.NextToken(), colour.G) ||
        !DecimalByte(scanner.NextToken(), colour.B))
        return false;
    scanner.SkipLine();
    return true;
}

} // namespace tv
