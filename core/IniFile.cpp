/*
 * Reads and writes single keys of ini-style files through TIniDocument. ReadIniString asks
 * IniDocumentOf, which takes the document of a live TIniReadScope for that file name or else loads
 * the file into the caller's own document. The scopes own the readings; the static list holds only
 * weak references to them. WriteIniString bypasses that list, loads the file afresh and replaces
 * it whole.
 */
#include "core/IniFile.h"

#include "core/IniDocument.h"
#include "platform/SafeFile.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace tv {

namespace {

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

} // namespace

// One reading of a file, shared by the scopes of that file.
struct TIniReading {
    std::string FileName;
    TIniDocument Document;
    // Stays false after a failed load, so readers inside the scope get the failure without trying
    // the disk again.
    bool Loaded = false;
};

namespace {

// The live scopes, innermost last.
std::vector<std::weak_ptr<TIniReading>>& LiveReadings() {
    static std::vector<std::weak_ptr<TIniReading>> readings;
    return readings;
}

// File names compare as plain text, so "a.ini" and "./a.ini" count as two files.
std::shared_ptr<TIniReading> LiveReading(const std::string& fileName) {
    const auto& readings = LiveReadings();
    for (auto it = readings.rbegin(); it != readings.rend(); ++it)
        if (auto reading = it->lock(); reading && reading->FileName == fileName)
            return reading;
    return nullptr;
}

} // namespace

TIniReadScope::TIniReadScope(const std::string& fileName) : Reading_(LiveReading(fileName)) {
    if (!Reading_) {
        Reading_ = std::make_shared<TIniReading>();
        Reading_->FileName = fileName;
        Reading_->Loaded = LoadIniDocument(fileName, MaxSlideFileBytes, Reading_->Document);
    }
    // Pushed even when the reading is shared, so that each scope has one entry for its destructor
    // to remove.
    LiveReadings().push_back(Reading_);
}

TIniReadScope::~TIniReadScope() {
    auto& readings = LiveReadings();
    for (auto it = readings.rbegin(); it != readings.rend(); ++it)
        if (it->lock() == Reading_) {
            // base() of a reverse iterator points one element past it, hence the step forward: for
            // the last of three entries, next(rbegin()).base() is index 2.
            readings.erase(std::next(it).base());
            break;
        }
}

const TIniDocument* IniDocumentOf(const std::string& fileName, TIniDocument& own) {
    if (const auto reading = LiveReading(fileName))
        return reading->Loaded ? &reading->Document : nullptr;
    return LoadIniDocument(fileName, MaxSlideFileBytes, own) ? &own : nullptr;
}

bool ReadIniLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::int32_t ReadIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                           std::string& value) {
    TIniDocument own;
    const TIniDocument* document = IniDocumentOf(fileName, own);
    if (!document)
        return 0;
    const std::optional<std::string_view> found = document->Find(sectionLine, key);
    if (!found)
        return -1;
    value.assign(*found);
    return 1;
}

bool WriteIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                    std::string_view value) {
    if (HasLineBreak(sectionLine) || HasLineBreak(key) || HasLineBreak(value))
        return false;
    TIniDocument document;
    std::error_code ec;
    const bool exists = std::filesystem::exists(fileName, ec);
    // A missing file leaves ec clear and starts an empty document. Going on after a failed check
    // could replace an existing file with one holding just this key.
    if (ec)
        return false;
    if (exists && !LoadIniDocument(fileName, MaxSlideFileBytes, document))
        return false;
    document.SetKey(sectionLine, key, value, TIniLayout::FromSection);
    return WriteFileSafely(fileName, document.Source());
}

std::string TempFileName() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        return "";
    std::string name = (dir / "tvXXXXXX").string();
    // mkstemp writes the final name over the X's and creates the file.
    const int fd = mkstemp(name.data());
    if (fd < 0)
        return "";
    close(fd);
    return name;
}

bool CopyFileLZ(const std::string& source, const std::string& dest, std::string* error) {
    return CopyFileSafely(source, dest, error);
}

} // namespace tv
