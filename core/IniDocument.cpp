/*
 * Holds an INI file as one text, searches it through views and edits it by building a new text.
 * Lookups pass through SectionBody and Find, which use an index of headers and keys that is built
 * when first needed and limited in size; what lies beyond the limit is searched line by line.
 * Edits split the text into a TModel or rewrite it by lines, then hand the result to Replace,
 * which drops the index with the old text. Views obtained before an edit must not be used after
 * it. Headers and keys are compared exactly, case included.
 */
#include "core/IniDocument.h"

#include "platform/SafeFile.h"

#include <deque>
#include <unordered_map>

namespace tv {

namespace {

constexpr std::string_view CRLF = "\r\n";

// The '=' must follow at once: the key Size matches "Size=3" but neither "Size2=3" nor "Size =3".
// Requiring a line longer than the key keeps the last index in range.
bool StartsWithKey(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=';
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

// Looks at the first character alone: a closing bracket is not required, and a '[' after a space
// starts no section.
bool IsHeader(std::string_view line) {
    return !line.empty() && line.front() == '[';
}

// The line that starts at pos (without its line end) and the position of the line after it.
std::string_view LineAt(std::string_view text, std::size_t pos, std::size_t& next) {
    const std::size_t lf = text.find('\n', pos);
    const std::size_t end = lf == std::string_view::npos ? text.size() : lf;
    // Without a line feed, next becomes the text's size, which ends the callers' loops.
    next = lf == std::string_view::npos ? text.size() : lf + 1;
    std::string_view line = text.substr(pos, end - pos);
    // A CR before the line feed is part of the line end, so CR LF and plain LF texts give the same
    // lines.
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

// The start of the next line at or after pos that begins with '[', or the text's size.
std::size_t NextHeader(std::string_view text, std::size_t pos) {
    while (pos < text.size()) {
        pos = text.find('[', pos);
        if (pos == std::string_view::npos)
            return text.size();
        // A '[' inside a line, as in "a=[1]", is passed over; it counts at the start of the text
        // or right after a line feed.
        if (pos == 0 || text[pos - 1] == '\n')
            return pos;
        ++pos;
    }
    return text.size();
}

std::optional<std::string_view> ScanForKey(std::string_view body, std::string_view key) {
    std::optional<std::string_view> value;
    ForEachIniLine(body, [&](std::string_view line) {
        if (!StartsWithKey(line, key))
            return true;
        // The value is all that follows the '=', spaces included. Returning false ends the scan,
        // so the first of several equal keys counts.
        value = line.substr(key.size() + 1);
        return false;
    });
    return value;
}

// The text split into its parts, for the edits and the writer's layout. New lines live in Owned.
struct TModel {
    struct Section {
        std::string_view Header;
        std::vector<std::string_view> Lines; // non-blank
    };
    std::vector<std::string_view> Head;
    std::vector<Section> Sections;
    // A deque because appending leaves its strings where they are; a growing vector would move
    // short strings and leave the views in Lines dangling.
    std::deque<std::string> Owned;

    // The model holds views, so the text passed in has to outlive it. Lines before the first
    // header go to Head, blank ones included; inside sections blank lines are dropped, since
    // Render sets its own.
    explicit TModel(std::string_view text) {
        ForEachIniLine(text, [this](std::string_view line) {
            if (IsHeader(line))
                Sections.push_back({line, {}});
            else if (!Sections.empty()) {
                if (!IsBlankLine(line))
                    Sections.back().Lines.push_back(line);
            } else
                Head.push_back(line);
            return true;
        });
    }

    std::string_view Own(std::string text) { return Owned.emplace_back(std::move(text)); }

    std::string Render() const {
        std::size_t size = 0;
        for (const std::string_view line : Head)
            size += line.size() + 2;
        for (const Section& s : Sections) {
            // Four for two line ends: the header's own and that of the empty line that may precede
            // it.
            size += s.Header.size() + 4;
            for (const std::string_view line : s.Lines)
                size += line.size() + 2;
        }
        std::string out;
        out.reserve(size);
        const auto put = [&out](std::string_view line) {
            out.append(line);
            out.append(CRLF);
        };
        for (const std::string_view line : Head)
            put(line);
        for (std::size_t k = 0; k < Sections.size(); ++k) {
            // An empty line separates sections. Before the first one it is added only when Head
            // has lines and does not already end in a blank one.
            if (k > 0 || (!Head.empty() && !IsBlankLine(Head.back())))
                out.append(CRLF);
            put(Sections[k].Header);
            for (const std::string_view line : Sections[k].Lines)
                put(line);
        }
        return out;
    }
};

// The rewrite of one key line by line: see TIniLayout::FromSection. blankBeforeNew: the empty line before a
// section that has to be appended.
std::string RewriteKey(std::string_view text, std::string_view sectionLine, std::string_view key,
                       std::string_view value, bool blankBeforeNew) {
    std::vector<std::string_view> lines;
    ForEachIniLine(text, [&lines](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    std::string keyLine;
    keyLine.append(key).append("=").append(value);
    std::string out;
    out.reserve(text.size() + keyLine.size() + sectionLine.size() + 8);
    const auto put = [&out](std::string_view line) {
        out.append(line);
        out.append(CRLF);
    };

    std::size_t i = 0;
    bool sectionFound = false;
    // Copies up to and including the section's line with blank lines kept; the layout changes only
    // after it.
    for (; i < lines.size(); ++i) {
        put(lines[i]);
        if (lines[i] == sectionLine) {
            sectionFound = true;
            ++i;
            break;
        }
    }
    bool inSection = sectionFound;
    bool keyWritten = false;
    for (; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Blank lines are dropped and a single one is put back before each header. Skipping them
        // also ensures that line.front() below has a character to read.
        if (IsBlankLine(line))
            continue;
        // Each line of the section with this key is replaced, so duplicates end up with the same
        // value.
        if (inSection && StartsWithKey(line, key)) {
            put(keyLine);
            keyWritten = true;
        } else if (line.front() == '[') {
            // The section ends without the key, so it is added there: setting y to 2 in the lines
            // [A], x=1, [B] gives [A], x=1, y=2, an empty line, [B].
            if (inSection && !keyWritten) {
                put(keyLine);
                keyWritten = true;
            }
            // Never set again, so a later section with the same header is copied with its keys
            // unchanged.
            inSection = false;
            put("");
            put(line);
        } else {
            put(line);
        }
    }
    // No header followed the section, so a missing key goes at the end of the text.
    if (inSection && !keyWritten)
        put(keyLine);
    if (!sectionFound) {
        if (blankBeforeNew)
            put("");
        put(sectionLine);
        put(keyLine);
    }
    return out;
}

} // namespace

// Lookup tables over the document's text. Headers, keys, values and bodies are views into it, so
// an index fits only the string it was built from, and only until that string changes.
struct TIniDocument::TIndex {
    struct Keys {
        std::unordered_map<std::string_view, std::string_view> First;
        std::string_view Rest; // the part of the section not indexed
    };
    struct Section {
        std::string_view Body;
        // Null until Find first looks for a key in this section.
        std::unique_ptr<Keys> KeyIndex;
    };
    bool Built = false;
    std::unordered_map<std::string_view, Section> Sections; // the first section of each header
    std::string_view Rest;                                  // from the first header not indexed on

    void Build(std::string_view text) {
        Built = true;
        // The section whose end is not known yet; its body is set when the next header turns up.
        // The pointer stays valid while the map grows, since an unordered_map does not move its
        // elements on a rehash.
        Section* open = nullptr;
        std::size_t bodyBegin = 0;
        for (std::size_t pos = NextHeader(text, 0); pos < text.size(); pos = NextHeader(text, pos)) {
            std::size_t next = 0;
            const std::string_view header = LineAt(text, pos, next);
            // Done before the limit is tested, so the previous body is complete even when indexing
            // stops at this header.
            if (open)
                open->Body = text.substr(bodyBegin, pos - bodyBegin);
            open = nullptr;
            // A full index still passes headers it knows, as they add no entry. The first unknown
            // one starts Rest, so a header missing from Sections can occur only from there on.
            if (Sections.size() >= MaxIndexEntries && !Sections.contains(header)) {
                Rest = text.substr(pos);
                return;
            }
            const auto [it, inserted] = Sections.try_emplace(header);
            // A repeated header opens nothing: its lines belong to no indexed body, and lookups
            // see the first section.
            if (inserted)
                open = &it->second;
            bodyBegin = next;
            pos = next;
        }
        if (open)
            open->Body = text.substr(bodyBegin);
    }

    static std::unique_ptr<Keys> BuildKeys(std::string_view body) {
        auto keys = std::make_unique<Keys>();
        std::size_t pos = 0;
        while (pos < body.size()) {
            std::size_t next = 0;
            const std::string_view line = LineAt(body, pos, next);
            // The key ends at the first '=', so "a=b=c" is the key a with the value b=c. Lines
            // without '=' are left out.
            const std::size_t eq = line.find('=');
            if (eq != std::string_view::npos) {
                const std::string_view key = line.substr(0, eq);
                // As with the headers, a key missing from First cannot occur before Rest, so Find
                // has to scan only that part.
                if (keys->First.size() >= MaxIndexEntries && !keys->First.contains(key)) {
                    keys->Rest = body.substr(pos);
                    break;
                }
                keys->First.try_emplace(key, line.substr(eq + 1));
            }
            pos = next;
        }
        return keys;
    }
};

TIniDocument::TIniDocument() = default;
TIniDocument::TIniDocument(std::string text) : Text_(std::move(text)) {}
TIniDocument::~TIniDocument() = default;
// Copies the text alone: the other index refers to the other string, and this object builds its
// own when needed.
TIniDocument::TIniDocument(const TIniDocument& other) : Text_(other.Text_) {}
// The index is not taken over, because the characters of a short string get a new address when it
// is moved; the source loses its index since its text is gone.
TIniDocument::TIniDocument(TIniDocument&& other) noexcept : Text_(std::move(other.Text_)) {
    other.Index_.reset();
}

TIniDocument& TIniDocument::operator=(const TIniDocument& other) {
    if (this != &other)
        Replace(other.Text_);
    return *this;
}

TIniDocument& TIniDocument::operator=(TIniDocument&& other) noexcept {
    if (this != &other) {
        Text_ = std::move(other.Text_);
        Index_.reset();
        other.Index_.reset();
    }
    return *this;
}

// Index and text must change together, or the index would keep views into the old characters.
void TIniDocument::Replace(std::string text) {
    Index_.reset();
    Text_ = std::move(text);
}

TIniDocument::TIndex& TIniDocument::Index() const {
    // Reached from const lookups, so the first lookup after a change pays for the building.
    if (!Index_)
        Index_ = std::make_unique<TIndex>();
    if (!Index_->Built)
        Index_->Build(Text_);
    return *Index_;
}

std::string TIniDocument::Text() const {
    // Lays the text out anew, so the result can differ from the stored text in blank lines and
    // line ends.
    return TModel(Text_).Render();
}

std::optional<std::string_view> TIniDocument::SectionBody(std::string_view sectionLine) const {
    const std::string_view text = Text_;
    if (IsHeader(sectionLine)) {
        TIndex& index = Index();
        if (const auto it = index.Sections.find(sectionLine); it != index.Sections.end())
            return it->second.Body;
        // An empty Rest means that all headers are indexed, so the section does not exist.
        if (index.Rest.empty())
            return std::nullopt;
    }
    // Headers beyond the index, and section lines that are no header (which may match any line).
    const std::string_view from = IsHeader(sectionLine) ? Index().Rest : text;
    std::size_t pos = 0;
    while (pos < from.size()) {
        std::size_t next = 0;
        // The body runs from the next line to the next header, the same extent as in the index.
        if (LineAt(from, pos, next) == sectionLine)
            return from.substr(next, NextHeader(from, next) - next);
        pos = next;
    }
    return std::nullopt;
}

std::optional<std::string_view> TIniDocument::TextAfter(std::string_view sectionLine) const {
    const std::optional<std::string_view> body = SectionBody(sectionLine);
    if (!body)
        return std::nullopt;
    // The body is a view into Text_; the rest of the text follows it.
    const std::size_t begin = static_cast<std::size_t>(body->data() - Text_.data());
    // An empty body still has its position in Text_, so the subtraction holds for it too.
    return std::string_view(Text_).substr(begin);
}

std::optional<std::string_view> TIniDocument::Find(std::string_view sectionLine, std::string_view key) const {
    const std::optional<std::string_view> body = SectionBody(sectionLine);
    if (!body)
        return std::nullopt;
    // The index cuts at the first '=', so it cannot hold a key that contains one, and it has no
    // entry for a section line that is no header.
    if (key.find('=') != std::string_view::npos || !IsHeader(sectionLine))
        return ScanForKey(*body, key);
    TIndex& index = Index();
    const auto section = index.Sections.find(sectionLine);
    if (section == index.Sections.end())
        return ScanForKey(*body, key); // a section beyond the header index
    std::unique_ptr<TIndex::Keys>& keys = section->second.KeyIndex;
    if (!keys)
        keys = TIndex::BuildKeys(*body);
    if (const auto it = keys->First.find(key); it != keys->First.end())
        return it->second;
    return ScanForKey(keys->Rest, key);
}

std::string IniHeader(std::string_view name) {
    std::string header;
    header.reserve(name.size() + 2);
    header.append("[").append(name).append("]");
    return header;
}

bool TIniDocument::HasSection(std::string_view name) const {
    return SectionBody(IniHeader(name)).has_value();
}

std::optional<std::string> TIniDocument::Value(std::string_view name, std::string_view key) const {
    // The header is a temporary, but the view found points into the document's text; copying it
    // makes the result independent of later edits.
    if (const std::optional<std::string_view> value = Find(IniHeader(name), key))
        return std::string(*value);
    return std::nullopt;
}

std::optional<std::vector<std::string>> TIniDocument::SectionLines(std::string_view name) const {
    const std::optional<std::string_view> body = SectionBody(IniHeader(name));
    // A missing section gives nullopt, one without lines an empty list.
    if (!body)
        return std::nullopt;
    std::vector<std::string> lines;
    ForEachIniLine(*body, [&lines](std::string_view line) {
        if (!IsBlankLine(line))
            lines.emplace_back(line);
        return true;
    });
    return lines;
}

void TIniDocument::SetKey(std::string_view sectionLine, std::string_view key, std::string_view value,
                          TIniLayout layout) {
    // With Whole, Render separates the sections itself, so RewriteKey need not add the empty line.
    std::string text = RewriteKey(Text_, sectionLine, key, value, layout == TIniLayout::FromSection);
    if (layout == TIniLayout::Whole)
        text = TModel(text).Render();
    Replace(std::move(text));
}

void TIniDocument::SetValue(std::string_view name, std::string_view key, std::string_view value) {
    SetKey(IniHeader(name), key, value, TIniLayout::Whole);
}

void TIniDocument::RemoveSection(std::string_view name) {
    TModel model(Text_);
    const std::string header = IniHeader(name);
    // Removes all sections with this header; if there is none, the text is still laid out anew.
    std::erase_if(model.Sections, [&header](const TModel::Section& s) { return s.Header == header; });
    Replace(model.Render());
}

void TIniDocument::PutSection(std::string_view name,
                              const std::vector<std::pair<std::string, std::string>>& keys) {
    TModel model(Text_);
    const std::string header = IniHeader(name);
    // Removing and appending moves an existing section to the end of the text and leaves a single
    // one with this header.
    std::erase_if(model.Sections, [&header](const TModel::Section& s) { return s.Header == header; });
    TModel::Section& section = model.Sections.emplace_back();
    section.Header = header;
    // The joined line is a temporary, so the model has to own it; header is only viewed and must
    // live until Render has copied it.
    for (const auto& [key, value] : keys)
        section.Lines.push_back(model.Own(key + "=" + value));
    Replace(model.Render());
}

// Unlike PutSection, keeps an existing section in its place and leaves later ones with the same
// header alone; a missing one is appended.
void TIniDocument::SetSectionLines(std::string_view name, const std::vector<std::string>& lines) {
    TModel model(Text_);
    const std::string header = IniHeader(name);
    TModel::Section* section = nullptr;
    for (TModel::Section& s : model.Sections)
        if (s.Header == header) {
            section = &s;
            break;
        }
    if (!section) {
        section = &model.Sections.emplace_back();
        section->Header = header;
    }
    section->Lines.clear();
    // The views refer to the caller's strings, which have to last until Render below.
    for (const std::string& line : lines)
        if (!IsBlankLine(line))
            section->Lines.push_back(line);
    Replace(model.Render());
}

bool LoadIniDocument(const std::string& fileName, std::uint64_t maxBytes, TIniDocument& doc,
                     std::string* error) {
    std::string content;
    // On failure doc keeps its former content.
    if (!ReadInputFile(fileName, maxBytes, content, error))
        return false;
    doc = TIniDocument(std::move(content));
    return true;
}

} // namespace tv
