// The program's string table: every user-interface text of both languages under its numeric id.
// The entries come from resources/texts/*.txt, compiled into the program at build time.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace tv {

struct StringTableEntry {
    int id;
    const char* text; // UTF-8
};

// All entries, in the order of the text files (defined in the generated source).
std::span<const StringTableEntry> StringTableEntries();

// The text at `id`, or nothing when the table has no such entry.
std::optional<std::string_view> LoadStringResource(int id);

} // namespace tv
