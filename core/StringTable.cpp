#include "core/StringTable.h"

namespace tv {

std::optional<std::string_view> LoadStringResource(int id) {
    // A few hundred entries, looked up only when the language changes or a menu is captioned.
    for (const StringTableEntry& entry : StringTableEntries())
        if (entry.id == id)
            return std::string_view(entry.text);
    return std::nullopt;
}

} // namespace tv
