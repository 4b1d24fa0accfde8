#include "core/IniFile.h"

#include "platform/SafeFile.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace tv {

namespace {

bool StartsWithKey(std::string_view line, std::string_view key) {
    return line.size() > key.size() && line.substr(0, key.size()) == key && line[key.size()] == '=';
}

bool IsBlankLine(std::string_view line) {
    return line.find_first_not_of(" \t") == std::string_view::npos;
}

bool HasLineBreak(std::string_view s) {
    return s.find_first_of("\r\n") != std::string_view::npos;
}

void SplitLines(const std::string& content, std::vector<std::string_view>& lines) {
    std::string_view rest(content);
    while (!rest.empty()) {
        const std::size_t lf = rest.find('\n');
        std::string_view line = rest.substr(0, lf);
        rest = lf == std::string_view::npos ? std::string_view() : rest.substr(lf + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
    }
}

} // namespace

bool ReadIniLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line))
        return false;
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    return true;
}

std::int32_t ReadIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                           std::string& value) {
    std::error_code ec;
    if (std::filesystem::is_directory(fileName, ec))
        return 0;
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return 0;
    std::string line;
    while (true) {
        if (!ReadIniLine(in, line))
            return -1;
        if (line == sectionLine)
            break;
    }
    while (ReadIniLine(in, line)) {
        if (!line.empty() && line.front() == '[')
            return -1; // the section ended; only its first occurrence counts
        if (StartsWithKey(line, key)) {
            value = line.substr(key.size() + 1);
            return 1;
        }
    }
    return -1;
}

bool WriteIniString(const std::string& fileName, std::string_view sectionLine, std::string_view key,
                    std::string_view value) {
    if (HasLineBreak(sectionLine) || HasLineBreak(key) || HasLineBreak(value))
        return false;

    std::string old;
    std::error_code ec;
    const bool exists = std::filesystem::exists(fileName, ec);
    if (ec)
        return false;
    if (exists && !ReadWholeFile(fileName, old))
        return false;
    std::vector<std::string_view> lines;
    SplitLines(old, lines);

    const std::string keyLine = std::string(key) + "=" + std::string(value);
    std::string out;
    out.reserve(old.size() + keyLine.size() + sectionLine.size() + 8);
    auto put = [&out](std::string_view line) {
        out.append(line);
        out.append("\r\n");
    };

    std::size_t i = 0;
    bool sectionFound = false;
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
        if (IsBlankLine(line))
            continue;
        if (inSection && StartsWithKey(line, key)) {
            put(keyLine);
            keyWritten = true;
        } else if (line.front() == '[') {
            if (inSection && !keyWritten) {
                put(keyLine);
                keyWritten = true;
            }
            inSection = false;
            put("");
            put(line);
        } else {
            put(line);
        }
    }
    if (inSection && !keyWritten)
        put(keyLine);
    if (!sectionFound) {
        put("");
        put(sectionLine);
        put(keyLine);
    }
    return WriteFileSafely(fileName, out);
}

std::string TempFileName() {
    std::error_code ec;
    const std::filesystem::path dir = std::filesystem::temp_directory_path(ec);
    if (ec)
        return "";
    std::string name = (dir / "tvXXXXXX").string();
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
