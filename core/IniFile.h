// Small routines for the ini-style text files of the program (slides, the user-systems file): a line
// "[Name]" opens a section, lines "Key=Value" follow. Lines end in LF or CR LF when read and are
// written with CR LF. The files are read through TIniDocument.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <string_view>

namespace tv {

class TIniDocument;
struct TIniReading;

// No slide comes near this size, not even one with all its data; a bigger file (or a device) is refused.
inline constexpr std::uint64_t MaxSlideFileBytes = std::uint64_t{1} << 30;

// While alive, the readers of fileName below (and the slide readers built on them) are served from one
// reading of the file, taken when the scope began: loading a slide reads it once instead of once per key.
// Scopes nest; an inner scope of the same file shares the outer one's reading.
class TIniReadScope {
public:
    explicit TIniReadScope(const std::string& fileName);
    ~TIniReadScope();
    TIniReadScope(const TIniReadScope&) = delete;
    TIniReadScope& operator=(const TIniReadScope&) = delete;

private:
    std::shared_ptr<TIniReading> Reading_;
};

// The text of fileName as the readers see it: the reading of a live TIniReadScope for that file, otherwise
// the file read now into own. Null when the file cannot be read (missing, not a regular file, too large).
const TIniDocument* IniDocumentOf(const std::string& fileName, TIniDocument& own);

// Reads the next line (without its LF or CR LF) into line; false at the end of the stream.
bool ReadIniLine(std::istream& in, std::string& line);

// Fetches the value of Key in the first section whose line equals sectionLine exactly ("[System]").
// A line matches when it begins with key immediately followed by '='; the first such line wins.
// Returns 1 when found (value set), -1 when the section or the key is missing, 0 when the file cannot
// be opened (or is no regular file, or is larger than MaxSlideFileBytes); value is unchanged unless 1 is
// returned.
std::int32_t ReadIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                           std::string& value);

// Sets Key=Value in the section sectionLine, creating the file, the section or the key as needed.
// After the section line, blank lines are dropped and exactly one empty line precedes each later
// section; what comes before the section line is kept line by line. The new file replaces the old one
// only when it was written completely, so a failure never loses the old content. False when the file
// cannot be read or written, or when an argument holds a line break (it would corrupt the file). This is
// TIniDocument::SetKey with TIniLayout::FromSection.
bool WriteIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                    std::string_view value);

// The full name of a new empty file in the user's temporary folder; "" when none can be made.
std::string TempFileName();

// Replaces dest by a copy of source; the old dest stays whole when the copy fails. False on failure,
// with the reason in *error when given.
bool CopyFileLZ(const std::string& source, const std::string& dest, std::string* error = nullptr);

} // namespace tv
