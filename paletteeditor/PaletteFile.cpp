/*
 * Turns palette text into colours and back. Reading goes record by record: ReadRecord takes up to
 * three tokens through ParseInteger, and ReadPaletteText keeps the good records. A refusal travels
 * in the result's Error field, so callers must test that before they use the colours.
 */
#include "paletteeditor/PaletteFile.h"

#include "colour/ColorCnv.h"
#include "colour/PaletteText.h"
#include "paletteeditor/EditorTexts.h"
#include "platform/NumText.h"

#include <array>
#include <charconv>

namespace tv::editor {

namespace {

constexpr std::size_t MaxTokenLength = 32;

// A record of three tokens; false for a bad record. Missing tokens at the end of the text read as 0.
bool ReadRecord(TPaletteScanner& scanner, TColor& color) {
    std::array<std::uint8_t, 3> bytes{};
    bool good = true;
    for (std::uint8_t& b : bytes) {
        const std::string_view token = scanner.NextToken();
        // The text has ended, and the numbers left keep their 0: a last line of "10 20" gives 10,
        // 20, 0.
        if (token.empty())
            break;
        const std::optional<std::int32_t> value = ParseInteger(token);
        // Only the low 8 bits are kept, so 256 becomes 0 and -1 becomes 255. A bad token does not
        // end the loop: it still uses up its place among the three.
        if (value)
            b = static_cast<std::uint8_t>(*value & 0xFF);
        else
            good = false;
    }
    scanner.SkipLine();
    color = RGBBytesToColor({bytes[0], bytes[1], bytes[2]});
    return good;
}

} // namespace

std::optional<std::int32_t> ParseInteger(std::string_view token) {
    if (token.empty() || token.size() > MaxTokenLength)
        return std::nullopt;
    const bool signed_ = token[0] == '+' || token[0] == '-';
    std::string_view digits = token.substr(signed_ ? 1 : 0);
    std::size_t prefix = 0;
    if (digits.starts_with("0x") || digits.starts_with("0X"))
        prefix = 2;
    else if (digits.starts_with("$") || digits.starts_with("x") || digits.starts_with("X"))
        prefix = 1;
    if (prefix == 0) {
        std::int32_t value = 0;
        return TryStrToInt(token, value) ? std::optional(value) : std::nullopt;
    }
    // Hexadecimal gives the 32 bits as written, negated after a minus.
    digits.remove_prefix(prefix);
    std::uint32_t bits = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    // Every character must be a digit that was used: "$" alone, "$1G" and a value of nine
    // significant digits are refused.
    if (digits.empty() || error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    // Two's complement negation: "-$10" gives the bits FFFFFFF0, which is -16.
    if (token[0] == '-')
        bits = ~bits + 1;
    return static_cast<std::int32_t>(bits);
}

TPaletteReadResult ReadPaletteText(std::string_view text) {
    TPaletteReadResult result;
    TPaletteScanner scanner(text);
    // The colours are collected as they are read, so the text need not be walked twice (once to count).
    while (scanner.SkipToToken()) {
        TColor color = clBlack;
        // ReadRecord stands first so that the scanner moves on even when the palette is full; with
        // the size tested first, the loop would stay at the same token.
        if (ReadRecord(scanner, color) && result.Colors.size() < std::size_t(MaxColors))
            result.Colors.push_back(color);
    }
    if (result.Colors.empty())
        result.Error = SNotPaletteFile;
    return result;
}

TPaletteReadResult ReadPaletteFromFile(const std::string& fileName) {
    std::string text;
    std::string error;
    if (!ReadPaletteFile(fileName, text, &error))
        return {{}, error};
    return ReadPaletteText(text);
}

std::string PaletteFileText(const std::vector<TColor>& colors) {
    std::string text;
    // The longest line, "255 255 255" with CR LF, takes 13 characters.
    text.reserve(colors.size() * 13);
    for (TColor c : colors) {
        const TRGBBytes rgb = ColorToRGBBytes(c);
        text += std::to_string(rgb.R) + ' ' + std::to_string(rgb.G) + ' ' + std::to_string(rgb.B) + "\r\n";
    }
    return text;
}

} // namespace tv::editor
