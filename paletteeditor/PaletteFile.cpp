#include "paletteeditor/PaletteFile.h"

#include "colour/ColorCnv.h"
#include "colour/PaletteText.h"
#include "paletteeditor/EditorTexts.h"

#include <array>

namespace tv::editor {

namespace {

constexpr std::size_t MaxTokenLength = 32;

int DigitValue(char c, int base) {
    int d = -1;
    if (c >= '0' && c <= '9')
        d = c - '0';
    else if (c >= 'a' && c <= 'f')
        d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
        d = c - 'A' + 10;
    return d < base ? d : -1;
}

// A record of three tokens; false for a bad record. Missing tokens at the end of the text read as 0.
bool ReadRecord(TPaletteScanner& scanner, TColor& color) {
    std::array<std::uint8_t, 3> bytes{};
    bool good = true;
    for (std::uint8_t& b : bytes) {
        const std::string_view token = scanner.NextToken();
        if (token.empty())
            break;
        const std::optional<std::int32_t> value = ParseInteger(token);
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
    std::size_t pos = 0;
    bool negative = false;
    if (token[0] == '+' || token[0] == '-') {
        negative = token[0] == '-';
        pos = 1;
    }
    int base = 10;
    const std::string_view rest = token.substr(pos);
    if (rest.starts_with("0x") || rest.starts_with("0X")) {
        base = 16;
        pos += 2;
    } else if (rest.starts_with("$") || rest.starts_with("x") || rest.starts_with("X")) {
        base = 16;
        pos += 1;
    }
    if (pos == token.size())
        return std::nullopt;
    // Decimal may reach 2^31 for a negative number; hexadecimal gives the 32 bits as written.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull : (negative ? 2147483648ull : 2147483647ull);
    std::uint64_t value = 0;
    for (; pos < token.size(); ++pos) {
        const int d = DigitValue(token[pos], base);
        if (d < 0)
            return std::nullopt;
        value = value * std::uint64_t(base) + std::uint64_t(d);
        if (value > limit)
            return std::nullopt;
    }
    const auto bits = static_cast<std::uint32_t>(negative ? (~value + 1) : value);
    return static_cast<std::int32_t>(bits);
}

TPaletteReadResult ReadPaletteText(std::string_view text) {
    TPaletteReadResult result;
    TPaletteScanner scanner(text);
    // One pass does for the editor's two: only the count of good records would differ, and it is
    // capped at the palette's size anyway.
    while (scanner.SkipToToken()) {
        TColor color = clBlack;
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
    text.reserve(colors.size() * 13);
    for (TColor c : colors) {
        const TRGBBytes rgb = ColorToRGBBytes(c);
        text += std::to_string(rgb.R) + ' ' + std::to_string(rgb.G) + ' ' + std::to_string(rgb.B) + "\r\n";
    }
    return text;
}

} // namespace tv::editor
