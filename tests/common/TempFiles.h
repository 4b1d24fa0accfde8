// A temporary folder for tests that write files and read them back; removed with the object.
#pragma once

#include <QTemporaryDir>
#include <fstream>
#include <sstream>
#include <string>

namespace tv::test {

class TTempFiles {
public:
    bool IsValid() const { return dir_.isValid(); }

    std::string Path(const std::string& name) const {
        return dir_.filePath(QString::fromStdString(name)).toStdString();
    }

    // Writes the bytes to name in the folder; the full path.
    std::string Write(const std::string& name, const std::string& content) const {
        const std::string path = Path(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    static std::string ReadAll(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    QTemporaryDir dir_;
};

} // namespace tv::test
