#include "platform/SafeFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tv {

namespace {

QString ToQt(const std::string& fileName) {
    return QString::fromStdString(fileName);
}

void SetError(std::string* error, const std::string& text) {
    if (error)
        *error = text;
}

// FNV-1a over the bytes, in any number of pieces.
std::uint64_t AddToDigest(std::uint64_t digest, const char* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        digest ^= static_cast<unsigned char>(data[i]);
        digest *= 0x100000001b3ULL;
    }
    return digest;
}

constexpr std::uint64_t EmptyDigest = 0xcbf29ce484222325ULL;

// Reads the open file behind fd from its start through a descriptor of its own (the writer's one is
// write-only) and tells whether it holds exactly `size` bytes of the given digest.
bool HoldsWhatWasWritten(int fd, std::int64_t size, std::uint64_t digest, std::string& error) {
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) {
        error = std::strerror(errno);
        return false;
    }
    std::vector<char> buffer(std::size_t{1} << 20);
    std::uint64_t got = EmptyDigest;
    std::int64_t total = 0;
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            ::close(in);
            return false;
        }
        if (n == 0)
            break;
        got = AddToDigest(got, buffer.data(), static_cast<std::size_t>(n));
        total += n;
    }
    ::close(in);
    if (total != size || got != digest) {
        error = "incomplete write";
        return false;
    }
    return true;
}

// What the writer collects before it hands bytes to the file.
constexpr std::size_t BufferSize = 64 * 1024;

// Qt's text for the last failure of `file`, or the system's own when Qt only knows "Unknown error", in
// any language (`systemError` is errno right after the failing call).
std::string ReasonOf(const QFileDevice& file, int systemError) {
    const QString qt = file.errorString();
    const bool unknown = qt.isEmpty() || qt == QLatin1String("Unknown error") ||
                         qt == QCoreApplication::translate("QIODevice", "Unknown error");
    if (!unknown)
        return qt.toStdString();
    return systemError != 0 ? std::strerror(systemError) : std::string();
}

} // namespace

void IgnoreFileSizeSignal() {
    std::signal(SIGXFSZ, SIG_IGN);
}

bool WriteFileSafely(const std::string& fileName, std::string_view content, std::string* error) {
    TSafeFileWriter writer;
    if (!writer.Open(fileName) || !writer.Write(content) || !writer.Commit()) {
        SetError(error, writer.ErrorText());
        return false;
    }
    return true;
}

bool ReadWholeFile(const std::string& fileName, std::string& content, std::string* error) {
    QFile file(ToQt(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        SetError(error, file.errorString().toStdString());
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        SetError(error, file.errorString().toStdString());
        return false;
    }
    content.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

bool ReadInputFile(const std::string& fileName, std::uint64_t maxBytes, std::string& content,
                   std::string* error) {
    // O_NONBLOCK keeps open() of a FIFO without a writer from blocking before we can refuse it.
    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetError(error, std::strerror(errno));
        return false;
    }
    struct Closer {
        int Fd;
        ~Closer() { ::close(Fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        SetError(error, std::strerror(errno));
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        SetError(error, "Not a regular file");
        return false;
    }
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        SetError(error, "File is too large");
        return false;
    }
    std::string bytes;
    bytes.resize(static_cast<std::size_t>(info.st_size));
    std::size_t got = 0;
    // The size may change under us (a file still being written): read to the end, never past the cap.
    for (;;) {
        if (got == bytes.size()) {
            if (bytes.size() > maxBytes) {
                SetError(error, "File is too large");
                return false;
            }
            bytes.resize(std::max<std::size_t>(bytes.size() * 2, 4096));
        }
        const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            SetError(error, std::strerror(errno));
            return false;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes) {
        SetError(error, "File is too large");
        return false;
    }
    bytes.resize(got);
    content = std::move(bytes);
    return true;
}

bool CopyFileSafely(const std::string& source, const std::string& dest, std::string* error) {
    std::string content;
    if (!ReadWholeFile(source, content, error))
        return false;
    return WriteFileSafely(dest, content, error);
}

TSafeFileWriter::TSafeFileWriter() = default;

TSafeFileWriter::TSafeFileWriter(const std::string& fileName) {
    Open(fileName);
}

TSafeFileWriter::~TSafeFileWriter() {
    Cancel();
}

bool TSafeFileWriter::Open(const std::string& fileName) {
    Cancel();
    FileName_ = fileName;
    ErrorText_.clear();
    Failed_ = false;
    Written_ = 0;
    Digest_ = EmptyDigest;
    Buffer_.clear();
    auto file = std::make_unique<QSaveFile>(ToQt(fileName));
    // Writing in place would defeat the purpose: a folder where no temporary file can be made fails.
    file->setDirectWriteFallback(false);
    // Unbuffered: Qt's own buffer reports a short write at flush as "Unknown error"; our buffer writes
    // the rest again, and that write fails with the system's reason ("No space left on device").
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        Fail(file->errorString().toStdString());
        return false;
    }
    File_ = std::move(file);
    return true;
}

bool TSafeFileWriter::IsOpen() const {
    return File_ != nullptr;
}

bool TSafeFileWriter::Write(std::string_view text) {
    if (!File_ || Failed_)
        return false;
    Buffer_.append(text);
    return Buffer_.size() < BufferSize || Flush();
}

bool TSafeFileWriter::Flush() {
    qint64 done = 0;
    while (done < static_cast<qint64>(Buffer_.size())) {
        errno = 0;
        const qint64 n = File_->write(Buffer_.data() + done, static_cast<qint64>(Buffer_.size()) - done);
        if (n <= 0) {
            Fail(ReasonOf(*File_, errno));
            Buffer_.clear();
            return false;
        }
        done += n;
    }
    Written_ += done;
    Digest_ = AddToDigest(Digest_, Buffer_.data(), Buffer_.size());
    Buffer_.clear();
    return true;
}

bool TSafeFileWriter::WriteLine(std::string_view line) {
    return Write(line) && Write("\r\n");
}

bool TSafeFileWriter::Commit() {
    if (!File_) {
        if (ErrorText_.empty())
            ErrorText_ = "No file is open";
        return false;
    }
    if (!Failed_)
        Flush();
    std::unique_ptr<QSaveFile> file = std::move(File_);
    if (Failed_)
        return false; // the temporary file goes with the object
    // The temporary file must hold every byte before it may replace the target.
    errno = 0;
    if (!file->flush() || file->size() != Written_) {
        Fail(ReasonOf(*file, errno));
        return false;
    }
    // Read back before the old file goes: what reached the disk must be what was written.
    if (std::string reason; !HoldsWhatWasWritten(file->handle(), Written_, Digest_, reason)) {
        Fail(FileName_ + ": " + reason);
        return false;
    }
    errno = 0;
    if (!file->commit()) {
        Fail(ReasonOf(*file, errno));
        return false;
    }
    return true;
}

// A QSaveFile destroyed without a commit removes its temporary file.
void TSafeFileWriter::Cancel() {
    File_.reset();
    Buffer_.clear();
}

void TSafeFileWriter::Fail(const std::string& reason) {
    Failed_ = true;
    ErrorText_ = reason.empty() ? "Can not write " + FileName_ : reason;
}

} // namespace tv
