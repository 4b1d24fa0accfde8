/*
 * Stores user-defined systems in a sectioned text file and loads them into the program's
 * catalogue. One section lists the names as Count, S1, S2 and so on, and each name has its own
 * section of keys. ReadUserSystem and UserSystemFileKeys are the two directions of that entry
 * format, so they have to change together. Loading gathers problems and goes on to the next entry.
 * Append, rewrite and replace all end in UpdateUserSystemsFile, which edits the whole text in
 * memory and writes it once, after the write guard has agreed.
 */
#include "ui/UserSysFile.h"

#include "core/ForcedSystem.h"
#include "core/IniFile.h"
#include "core/SysList.h"
#include "core/System.h"
#include "core/TvConsts.h"
#include "core/UserSystems.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/NumText.h"
#include "platform/SafeFile.h"
#include "ui/UserSystemTypes.h"

#include <QFileInfo>
#include <algorithm>
#include <filesystem>
#include <map>
#include <unordered_set>

namespace tv {

namespace {

constexpr const char* CRLF = "\r\n";
// The formula library gets at most this many characters of formula text.
constexpr std::size_t MaxFormulaChars = FormulaTextCapacity - 1;
// Missing list entries named in a report.
constexpr std::size_t MissingShown = 5;

// A function-local static exists from its first use, whatever the order in which other static
// objects start. Until a guard is set it is empty, and writing is not refused.
TUserSystemsWriteGuard& WriteGuard() {
    static TUserSystemsWriteGuard guard;
    return guard;
}

// True for an empty string too. Line breaks do not count as blank, so callers test for them
// separately.
bool IsBlank(std::string_view s) {
    return s.find_first_not_of(" \t") == std::string_view::npos;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

std::string Trim(std::string_view s) {
    const std::size_t first = s.find_first_not_of(" \t");
    if (first == std::string_view::npos)
        return {};
    const std::size_t last = s.find_last_not_of(" \t");
    return std::string(s.substr(first, last - first + 1));
}

// The '=' must follow the key at once: "Count=3" matches "Count", while "Counter=3" and "Count =3"
// do not.
bool StartsWithKey(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=';
}

// The index i of a line "S<i>=..." written the way the writer writes it (no sign, no leading zero), else 0.
std::int32_t ListingIndex(std::string_view line) {
    // "S12=abc" gives 12; "S0=abc", "S012=abc" and "Size=1" give 0.
    if (line.size() < 3 || line[0] != 'S' || line[1] < '1' || line[1] > '9')
        return 0;
    std::size_t k = 1;
    std::int64_t i = 0;
    while (k < line.size() && line[k] >= '0' && line[k] <= '9') {
        // The sum is 64 bits wide, so the digit that passes the 32-bit limit is still added
        // correctly and the next test can reject it.
        i = i * 10 + (line[k] - '0');
        if (i > 0x7FFFFFFF)
            return 0;
        ++k;
    }
    // The digits must end at '=': "S12" and "S1a=" are no list entries.
    return k < line.size() && line[k] == '=' ? static_cast<std::int32_t>(i) : 0;
}

std::string ReadFailure(const std::string& detail = {}) {
    return detail.empty() ? SCannotReadConfig : SCannotReadConfig + CRLF + detail;
}

std::int32_t ReadInteger(const std::string& text) {
    try {
        // A conversion error is thrown again with the general cannot-read message in front, so
        // callers report one kind of failure.
        return StrToInt(text);
    } catch (const std::exception& e) {
        throw Exception(ReadFailure(e.what()));
    }
}

// Refuses a definition that would not read back as written.
void CheckWritable(const TSystem& system) {
    // The name serves as a section heading and as the value of a list line. A line break would
    // split either one, and the list section's own name would make the entry overwrite the list.
    if (IsBlank(system.Name) || HasLineBreak(system.Name) || system.Name == UserSystemsSection)
        throw Exception(SNonUniqueName + ": " + system.Name);
    if (system.Dimension < 1 || system.Dimension > TSystem::MaxDimension || system.NParam < 0 ||
        system.NParam > TSystem::MaxParams)
        throw ERangeError();
}

// Checks first, changes after: a system that cannot be written leaves text and names as they were.
void PutEntry(TIniDocument& text, std::vector<std::string>& names, const TSystem& system) {
    CheckWritable(system);
    // Values are checked as well, because each must fit on one line.
    auto keys = UserSystemFileKeys(system);
    for (const auto& [key, value] : keys)
        if (HasLineBreak(value))
            throw Exception(SInvalidSystemNotation + ": " + key);
    // Erasing first keeps the name unique and moves it to the end: putting B into A, B, C gives A,
    // C, B.
    std::erase(names, system.Name);
    names.push_back(system.Name);
    text.PutSection(system.Name, keys);
}

// The file as the readers take it; false with the reason when it cannot be read.
bool ReadUserSystemsText(const std::string& fileName, TIniDocument& text, std::string* error = nullptr) {
    // The size limit MaxUserSystemsFileBytes holds for each reader that comes through here.
    return LoadIniDocument(fileName, MaxUserSystemsFileBytes, text, error);
}

// The file is replaced through the safe writer, which checks that every byte reached the disk before the
// old file goes. A read-only file is the user's wish to keep it as it is.
bool ReplaceUserSystemsFile(const std::string& fileName, const std::string& content, std::string& error) {
    const QFileInfo target(QString::fromStdString(fileName));
    // A file that does not exist yet passes this test, so the first save can create it.
    if (target.exists() && !target.isWritable()) {
        error = fileName + ": read-only";
        return false;
    }
    return WriteFileSafely(fileName, content, &error);
}

// The one way the file changes: read it, drop the entry of `remove`, add the one of `add`, add the
// catalogue's user systems that it lacks, and write it back in one piece.
bool UpdateUserSystemsFile(TSystem* remove, TSystem* add) {
    // Asked before the file is even read.
    if (const std::string reason = UserSystemsWriteRefusal(); !reason.empty()) {
        ShowUserSystemsWriteFailure(reason);
        return false;
    }
    try {
        const std::string& fileName = UserSystemsFileName;
        std::error_code ec;
        const bool exists = std::filesystem::exists(fileName, ec);
        std::string error;
        TIniDocument text;
        if (exists && !ReadUserSystemsText(fileName, text, &error))
            throw Exception(error);
        if (text.Source().find_first_not_of(" \t\r\n") == std::string::npos) {
            // No file yet (or an empty one): start the layout.
            text = TIniDocument(std::string(UserSystemsComment) + CRLF + CRLF);
            // The count is needed at once, since ReadUserSystemsList throws when the key is
            // absent.
            text.SetValue(UserSystemsSection, "Count", "0");
        }
        std::vector<std::string> names = ReadUserSystemsList(text).Names;

        // The list section's name is excluded because removing that section would throw away the
        // list itself.
        if (remove && !HasLineBreak(remove->Name) && remove->Name != UserSystemsSection) {
            std::erase(names, remove->Name);
            text.RemoveSection(remove->Name);
        }
        // Adding comes after removing, so when both pointers name the same system its old section
        // is gone before the new one is put in. An exception here abandons the whole change.
        if (add)
            PutEntry(text, names, *add);
        if (SystemList) {
            // Built after the addition, so it holds the new name too. A system already listed
            // keeps the entry in the file, even if the one in memory differs.
            std::unordered_set<std::string> listed(names.begin(), names.end());
            for (std::int32_t i = 0; i < SystemList->Count(); ++i) {
                TSystem* system = SystemList->Objects(i);
                // Skipping `remove` matters: it may still be in SystemList and would otherwise be
                // written straight back.
                if (!system->IsUser || system == remove || system == add || listed.contains(system->Name))
                    continue;
                try {
                    PutEntry(text, names, *system);
                    // A second system of the same name is then skipped instead of replacing the
                    // first.
                    listed.insert(system->Name);
                } catch (const std::exception&) {
                    // A system that cannot be written stays out; it must not block this change.
                }
            }
        }
        // Written last, when the names are final, so that Count and the numbering agree with them.
        WriteUserSystemsList(text, names);
        if (!ReplaceUserSystemsFile(fileName, text.Text(), error))
            throw Exception(error);
    } catch (const std::exception& e) {
        ShowUserSystemsWriteFailure(e.what());
        return false;
    }
    return true;
}

} // namespace

// ---- The list ----

TUserSystemsList ReadUserSystemsList(const TIniDocument& text) {
    TUserSystemsList list;
    const std::optional<std::string> count = text.Value(UserSystemsSection, "Count");
    // Without a count the list is treated as unreadable, not as empty.
    if (!count)
        throw Exception(ReadFailure());
    list.Count = ReadInteger(*count);
    // No entry can be listed under a negative count, so all of them would be passed over unseen.
    if (list.Count < 0)
        throw Exception(ReadFailure("Count=" + *count));
    // Sorted by index, so the names come out in list order whatever the order of the lines. For a
    // repeated index the first line wins, and indices above Count are ignored.
    std::map<std::int32_t, std::string> found;
    for (const std::string& line :
         text.SectionLines(UserSystemsSection).value_or(std::vector<std::string>{})) {
        const std::int32_t i = ListingIndex(line);
        if (i >= 1 && i <= list.Count && !found.contains(i))
            found.emplace(i, line.substr(line.find('=') + 1));
    }
    // 64 bits, because the index after the largest possible Count does not fit in 32. With Count=5
    // and only S1 and S4 present, the gap before 4 notes 2 and 3, and the closing call notes 5:
    // MissingCount is 3 and Missing holds 2, 3, 5.
    std::int64_t expected = 1;
    // Indices from `expected` up to, not including, `upTo` have no entry.
    auto noteMissing = [&](std::int64_t upTo) {
        if (upTo <= expected)
            return;
        list.MissingCount += upTo - expected;
        // The total comes from a subtraction and the loop stops at MissingShown numbers, so a huge
        // Count costs no long loop.
        for (std::int64_t i = expected; i < upTo && list.Missing.size() < MissingShown; ++i)
            list.Missing.push_back(static_cast<std::int32_t>(i));
        expected = upTo;
    };
    for (auto& [i, name] : found) {
        noteMissing(i);
        expected = std::int64_t{i} + 1;
        list.Names.push_back(std::move(name));
    }
    // Covers the gap after the last entry found, or the whole range when none was found.
    noteMissing(std::int64_t{list.Count} + 1);
    return list;
}

// Numbers the names from 1 without gaps, so a list read with S1 and S3 is written as S1 and S2.
void WriteUserSystemsList(TIniDocument& text, const std::vector<std::string>& names) {
    std::vector<std::string> lines;
    lines.reserve(names.size() + 1);
    lines.push_back("Count=" + std::to_string(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i)
        lines.push_back("S" + std::to_string(i + 1) + "=" + names[i]);
    // Other keys of the list section stay, after the list.
    for (std::string& line : text.SectionLines(UserSystemsSection).value_or(std::vector<std::string>{}))
        if (!StartsWithKey(line, "Count") && ListingIndex(line) == 0)
            lines.push_back(std::move(line));
    text.SetSectionLines(UserSystemsSection, lines);
}

// ---- One system ----

std::unique_ptr<TSystem> ReadUserSystem(const TUserKeyReader& readKey) {
    // A value holding a line break could not be written back as one line.
    const auto read = [&readKey](std::string_view key) {
        // An absent key stays an empty optional, which lets each caller choose between a default
        // and a refusal.
        std::optional<std::string> value = readKey(key);
        if (value && HasLineBreak(*value))
            throw Exception(ReadFailure(std::string(key)));
        return value;
    };
    const std::optional<std::string> type = read("Type");
    if (!type)
        throw Exception(ReadFailure());
    bool fixed = false;
    std::int32_t fixedValue = -1;
    std::unique_ptr<TSystem> system;
    try {
        // Sets `fixed`, which decides below whether the Dimension key is read at all.
        system = NewUserSystemOfType(*type, fixed, fixedValue);
    } catch (const std::exception& e) {
        throw Exception(ReadFailure(e.what()));
    }
    const TUserFamily family = UserSystemFamily(*system);

    const std::optional<std::string> category = read("Category");
    if (!category || IsBlank(*category))
        throw Exception(ReadFailure());
    system->Category = *category;

    // The value 2 stands for types with a fixed dimension and for a map without a Dimension key;
    // other types must state it.
    std::int32_t dimension = 2;
    if (!fixed) {
        const std::optional<std::string> text = read("Dimension");
        if (!text) {
            if (UserSystemTypeRow(*type) != UserTypeRows::Map)
                throw Exception(ReadFailure());
        } else {
            dimension = ReadInteger(*text);
            // A one-dimensional map is allowed here although the editor does not make one.
            if (dimension < 1 || dimension > TSystem::MaxDimension)
                throw Exception(ReadFailure("Dimension=" + *text));
        }
    }
    system->SetDimension(dimension);

    const bool diffusion = family == TUserFamily::Diffusion;
    const char resultLetter = diffusion ? 'V' : 'y';
    const char variableLetter = diffusion ? 'U' : 'x';
    std::string formula;
    // Emptied so that it holds just the lines read below, one per dimension.
    system->Text.clear();
    for (std::int32_t i = 1; i <= dimension; ++i) {
        const std::string index = std::to_string(i);
        const std::optional<std::string> value = read("Text" + index);
        if (!value)
            throw Exception(ReadFailure(SInvalidSystemNotation));
        // Each equation is kept in two forms: one for the formula library and one for display. For
        // a system that is neither map nor diffusion, Text1 = "-x2" adds "y1=-x2;" to the formula
        // and shows "x1' = -x2". Diffusion uses V and U in place of y and x, and a map shows the y
        // form without the prime.
        formula += resultLetter + index + "=" + *value + ";";
        if (family == TUserFamily::Map)
            system->Text.push_back(resultLetter + index + " = " + Trim(*value));
        else
            system->Text.push_back(variableLetter + index + "' = " + Trim(*value));
    }
    // Checked before SetFormulaText below, so an overlong formula is refused rather than passed
    // on.
    if (formula.size() > MaxFormulaChars)
        throw Exception(ReadFailure(SInvalidSystemNotation));

    // Stays 0 when the key is absent.
    system->NParam = 0;
    if (const std::optional<std::string> text = read("NParam")) {
        const std::int32_t n = ReadInteger(*text);
        if (n < 0 || n > TSystem::MaxParams)
            throw Exception(ReadFailure("NParam=" + *text));
        system->NParam = n;
        for (std::int32_t j = 1; j <= n; ++j) {
            // Parameters count from 1. A missing P key means 0, but one that is present and
            // unreadable rejects the whole system.
            system->Params[std::size_t(j)] = 0;
            if (const std::optional<std::string> p = read("P" + std::to_string(j))) {
                try {
                    system->Params[std::size_t(j)] = StrToFloat(*p);
                } catch (const std::exception& e) {
                    throw Exception(ReadFailure(e.what()));
                }
            }
        }
    }

    // Just systems with a forced equation read this key. "P3" ties the frequency to parameter 3,
    // and a P number outside 1 to MaxParams is refused, except that "P0" leaves the frequency as
    // constructed. A plain number is the value itself; an absent key, an unreadable number or
    // "Pabc" gives 1.
    if (TDiffEq3_2System* forced = system->ForcedEquation()) {
        const std::optional<std::string> text = read("Frequency");
        long double w = 1.0L;
        std::int32_t k = 0;
        if (!text) {
            forced->SetFrequencyValue(1.0L);
        } else if (!text->empty() && text->front() == 'P') {
            if (!TryStrToInt(std::string_view(*text).substr(1), k)) {
                forced->SetFrequencyValue(1.0L);
            } else if (k != 0) {
                if (k < 1 || k > TSystem::MaxParams)
                    throw Exception(ReadFailure("Frequency=" + *text));
                forced->SetFrequencyParam(k);
            }
        } else {
            forced->SetFrequencyValue(TryStrToFloat(*text, w) ? w : 1.0L);
        }
    }

    // A blank value leaves the slide name the new system came with.
    if (const std::optional<std::string> slide = read("DefaultSlide"); slide && !IsBlank(*slide))
        system->DefaultSlide = *slide;
    system->SetFormulaText(formula, FormulaTextCapacity);
    return system;
}

std::unique_ptr<TSystem> ReadUserSystem(const std::string& fileName, const std::string& sectionLine) {
    // Lives until the function returns, so it spans each key read below.
    const TIniReadScope reading(fileName);
    return ReadUserSystem([&](std::string_view key) -> std::optional<std::string> {
        std::string value;
        // Any result other than 1 counts as an absent key.
        if (ReadIniString(fileName, sectionLine, key, value) == 1)
            return value;
        return std::nullopt;
    });
}

std::vector<std::pair<std::string, std::string>> UserSystemFileKeys(const TSystem& system) {
    std::vector<std::pair<std::string, std::string>> keys;
    keys.emplace_back("Type", system.TypeName);
    keys.emplace_back("Category", system.Category);
    keys.emplace_back("Dimension", std::to_string(system.Dimension));
    for (std::size_t i = 0; i < system.Text.size(); ++i) {
        const std::string& line = system.Text[i];
        // Only the part after the first '=' is stored: "x1' = -x2" becomes " -x2". Reading trims
        // the blank and puts the left side back.
        const std::size_t eq = line.find('=');
        keys.emplace_back("Text" + std::to_string(i + 1),
                          eq == std::string::npos ? line : line.substr(eq + 1));
    }
    keys.emplace_back("NParam", std::to_string(system.NParam));
    // Params.at throws if NParam exceeds the array. PutEntry checks the range before it calls this
    // function.
    for (std::int32_t j = 1; j <= system.NParam; ++j)
        keys.emplace_back("P" + std::to_string(j), FloatToStr(system.Params.at(std::size_t(j))));
    // Optional keys are left out when empty, and the reader then falls back to its defaults.
    if (std::string frequency = system.FrequencyText(); !frequency.empty())
        keys.emplace_back("Frequency", std::move(frequency));
    if (!system.DefaultSlide.empty())
        keys.emplace_back("DefaultSlide", system.DefaultSlide);
    return keys;
}

// ---- Loading at start ----

std::vector<std::string> LoadUserSystemsFile(const std::string& fileName) {
    std::vector<std::string> problems;
    std::error_code ec;
    // A missing file is the normal state before the first save and gives no problem.
    if (!std::filesystem::exists(fileName, ec))
        return problems;
    TIniDocument text;
    std::string error;
    if (!ReadUserSystemsText(fileName, text, &error)) {
        problems.push_back(ReadFailure(error));
        return problems;
    }
    TUserSystemsList list;
    try {
        list = ReadUserSystemsList(text);
    } catch (const std::exception& e) {
        problems.emplace_back(e.what());
        return problems;
    }
    // Gaps are reported, but the names that were found still load. The text lists at most
    // MissingShown numbers and ends in ", ..." when more are missing.
    if (list.MissingCount > 0) {
        std::string names;
        for (std::int32_t i : list.Missing)
            names += (names.empty() ? "S" : ", S") + std::to_string(i);
        if (list.MissingCount > static_cast<std::int64_t>(list.Missing.size()))
            names += ", ...";
        problems.push_back(ReadFailure("Count=" + std::to_string(list.Count) + ": " + names));
    }
    for (const std::string& name : list.Names) {
        const std::string entry = "[" + name + "]: ";
        if (IsBlank(name) || HasLineBreak(name) || name == UserSystemsSection) {
            problems.push_back(entry + ReadFailure());
            continue;
        }
        // A name already in the catalogue keeps its present system; the entry from the file is
        // reported and skipped.
        if (SystemList && SystemList->IndexOf(name) >= 0) {
            problems.push_back(entry + SNonUniqueName + ": " + name);
            continue;
        }
        const std::optional<std::string> type = text.Value(name, "Type");
        // A known type that this program cannot build is passed over without a report. A missing
        // or unknown type goes on to ReadUserSystem.
        if (type && UserSystemTypeRow(*type) != UserTypeRows::None && !UserSystemTypeAvailable(*type))
            continue; // kept in the file for a program that can build it
        try {
            std::unique_ptr<TSystem> system =
                ReadUserSystem([&](std::string_view key) { return text.Value(name, key); });
            SetUserDefaultAxes(*system);
            // Copied first, because the system is moved away in the same call that needs both
            // strings.
            const std::string category = system->Category;
            const std::string slide = system->DefaultSlide;
            RegisterSystem(name, category, slide, std::move(system));
        } catch (const std::exception& e) {
            // One bad entry adds a line to the report and the loop goes on.
            problems.push_back(entry + e.what());
        }
    }
    return problems;
}

// ---- Names ----

std::vector<std::string> ListedUserSystems() {
    // An absent or unreadable file gives an empty list, without a message.
    TIniDocument text;
    std::error_code ec;
    if (!std::filesystem::exists(UserSystemsFileName, ec) || !ReadUserSystemsText(UserSystemsFileName, text))
        return {};
    try {
        return ReadUserSystemsList(text).Names;
    } catch (const std::exception&) {
        return {};
    }
}

// Returns the text of the objection, or an empty string when the name is free.
std::string UserSystemNameProblem(const std::string& name) {
    if (IsBlank(name) || HasLineBreak(name))
        return ReadFailure();
    const std::string taken = SNonUniqueName + ": " + name;
    if (SameCatalogueName(name, UserSystemsSection))
        return taken;
    if (SystemList && SystemList->IndexOf(name) >= 0)
        return taken;
    // The file is searched as well as the catalogue, since it can list systems that were not
    // loaded. It is read again on each call.
    for (const std::string& listed : ListedUserSystems())
        if (SameCatalogueName(listed, name))
            return taken;
    return {};
}

// ---- Writing ----

bool AppendUserSystem(TSystem& system) {
    // An entry of the same name in the file is replaced, because PutEntry erases the old listing
    // first.
    return UpdateUserSystemsFile(nullptr, &system);
}

// Drops the entry of `except` and adds catalogue systems that the file lacks. A null pointer drops
// nothing.
bool RewriteUserSystems(TSystem* except) {
    return UpdateUserSystemsFile(except, nullptr);
}

bool ReplaceUserSystem(TSystem& system) {
    // The same pointer in both roles removes the old entry and writes the new one in a single
    // replacement of the file. The name moves to the end of the list.
    return UpdateUserSystemsFile(&system, &system);
}

// An empty guard lifts the restriction.
void SetUserSystemsWriteGuard(TUserSystemsWriteGuard guard) {
    WriteGuard() = std::move(guard);
}

std::string UserSystemsWriteRefusal() {
    const TUserSystemsWriteGuard& guard = WriteGuard();
    // An empty result means that writing may go ahead; any other text is the reason shown to the
    // user.
    return guard ? guard() : std::string();
}

void ShowUserSystemsWriteFailure(const std::string& reason) {
    Messages().ShowMessage(SCannotWriteConfig + ":" + CRLF + reason);
}

} // namespace tv
