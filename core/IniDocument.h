// An ini-style text held in memory: the one reader behind slides and the user-systems file, and the editor
// of the latter. A line "[Name]" (any line that begins with '[') opens a section; lines "Key=Value" follow.
//
// Reading follows the rules of ReadIniString: a section is found by its exact header line and only its first
// occurrence counts; it extends to the next line that begins with '['; a key is found on the first line of
// that section that begins with the key immediately followed by '='. Lines end in LF or CR LF when read.
//
// A document is read once and then looked up many times, so the lookups are indexed: the headers in one pass
// when the first section is asked for, the keys of a section in one pass when its first key is asked for.
// The indexes hold views into the text and never more than MaxIndexEntries entries each; what lies beyond
// that (only hostile files get there) is scanned when a lookup misses, so memory stays near the text's size.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tv {

// How a key writer lays out the text it rewrites. The two writers of the program differ only here.
enum class TIniLayout {
    // WriteIniString: what precedes the section line stays byte for byte; from the section line on, blank
    // lines go and one empty line precedes each later section; a missing section is appended after one
    // empty line.
    FromSection,
    // The user-systems file: the whole text in the writer's layout (TIniDocument::Text).
    Whole,
};

class TIniDocument {
public:
    // Lookups stop indexing after this many headers, or keys of one section.
    static constexpr std::size_t MaxIndexEntries = std::size_t{1} << 18;

    TIniDocument();
    explicit TIniDocument(std::string text);
    ~TIniDocument();
    TIniDocument(const TIniDocument& other);
    TIniDocument(TIniDocument&& other) noexcept;
    TIniDocument& operator=(const TIniDocument& other);
    TIniDocument& operator=(TIniDocument&& other) noexcept;

    // The text as read, or as the last edit left it.
    const std::string& Source() const { return Text_; }
    // The text in the writer's layout: the lines before the first section as they are; every section its
    // header line and its non-blank lines, preceded by one empty line (the first section only when the lines
    // before it do not end in a blank one); CR LF after every line.
    std::string Text() const;

    // ---- Reading by header line, as ReadIniString does ----

    // The value of key in the first section whose header equals sectionLine.
    std::optional<std::string_view> Find(std::string_view sectionLine, std::string_view key) const;
    // The lines after the first line equal to sectionLine, up to the next line that begins with '['.
    std::optional<std::string_view> SectionBody(std::string_view sectionLine) const;
    // The lines after the first line equal to sectionLine, to the end of the text.
    std::optional<std::string_view> TextAfter(std::string_view sectionLine) const;

    // ---- Reading by section name ("[" + name + "]") ----

    bool HasSection(std::string_view name) const;
    std::optional<std::string> Value(std::string_view name, std::string_view key) const;
    // The non-blank lines of the first section of that name, without its header.
    std::optional<std::vector<std::string>> SectionLines(std::string_view name) const;

    // ---- Editing ----

    // Sets every line of the key in the first section sectionLine, or adds the key at the section's end, or
    // appends the section; the layout says what else changes.
    void SetKey(std::string_view sectionLine, std::string_view key, std::string_view value,
                TIniLayout layout);
    // SetKey of the section of that name in the whole-text layout.
    void SetValue(std::string_view name, std::string_view key, std::string_view value);
    // Removes every section of that name.
    void RemoveSection(std::string_view name);
    // Appends a section with these keys at the end, after removing every section of that name.
    void PutSection(std::string_view name, const std::vector<std::pair<std::string, std::string>>& keys);
    // Replaces the lines of the first section of that name (blank ones are dropped), or appends the section.
    void SetSectionLines(std::string_view name, const std::vector<std::string>& lines);

private:
    struct TIndex;
    TIndex& Index() const;
    void Replace(std::string text);

    std::string Text_;
    mutable std::unique_ptr<TIndex> Index_; // views into Text_, built on demand
};

// Calls fn(line) for every line of text, without its LF or CR LF, exactly as ReadIniLine would read them;
// stops early when fn returns false.
template <class F> void ForEachIniLine(std::string_view text, F&& fn) {
    while (!text.empty()) {
        const std::size_t lf = text.find('\n');
        std::string_view line = text.substr(0, lf);
        text = lf == std::string_view::npos ? std::string_view() : text.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!fn(line))
            return;
    }
}

// The section header of a name: "[" + name + "]".
std::string IniHeader(std::string_view name);

// Reads fileName into doc through the reader of user-named files: anything that is not a regular file, or
// is longer than maxBytes, is refused. False with the reason in *error when given; doc is then unchanged.
bool LoadIniDocument(const std::string& fileName, std::uint64_t maxBytes, TIniDocument& doc,
                     std::string* error = nullptr);

} // namespace tv
