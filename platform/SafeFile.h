// Whole-file replacement that never leaves a half-written file: the new content goes to a temporary
// file in the target's folder, which is renamed over the target only when everything was written.
// A failure at any point keeps the previous file exactly as it was.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class QSaveFile;

namespace tv {

// Called once at start: a write past the process's file-size limit then fails with "File too large"
// and is reported like a full disk, instead of the kernel ending the program.
void IgnoreFileSizeSignal();

// Replaces (or creates) fileName with content. False on failure, with the reason in *error when given.
bool WriteFileSafely(const std::string& fileName, std::string_view content, std::string* error = nullptr);

// Reads the whole file as bytes. False when it cannot be opened or read.
bool ReadWholeFile(const std::string& fileName, std::string& content, std::string* error = nullptr);

// Reads a file that the user named (slide, palette, user-systems file) as a whole. Anything that is
// not a regular file (a device, a pipe, a folder) is refused, and so is a file longer than maxBytes,
// so /dev/zero or a never-ending pipe gets a message instead of hanging the program or eating memory.
bool ReadInputFile(const std::string& fileName, std::uint64_t maxBytes, std::string& content,
                   std::string* error = nullptr);

// Replaces dest by a copy of source, through WriteFileSafely.
bool CopyFileSafely(const std::string& source, const std::string& dest, std::string* error = nullptr);

// Streaming form for writers that produce a file piece by piece (slides, palettes, EPS). Nothing is
// visible at the target before Commit; Cancel, a failed write or destruction without Commit drops the
// new content. After a failed write further writes do nothing and Commit reports the failure.
class TSafeFileWriter {
public:
    TSafeFileWriter();
    explicit TSafeFileWriter(const std::string& fileName); // Open(fileName); check IsOpen()
    ~TSafeFileWriter();
    TSafeFileWriter(const TSafeFileWriter&) = delete;
    TSafeFileWriter& operator=(const TSafeFileWriter&) = delete;

    // Starts a new file (cancelling one still open). False when the temporary file cannot be created.
    bool Open(const std::string& fileName);
    bool IsOpen() const;

    bool Write(std::string_view text);
    // Writes line followed by CR LF.
    bool WriteLine(std::string_view line = {});

    // Moves the complete file over the target. False when a write failed, when the file read back differs
    // from what was written (a short or lost write that the system did not report), or when the rename did
    // not succeed; the target is then unchanged. The writer is closed afterwards in both cases.
    bool Commit();
    // Drops what was written; the target stays as it was.
    void Cancel();

    // True after a failed write since Open.
    bool Failed() const { return Failed_; }
    // The reason of the last failure, for the user's message.
    const std::string& ErrorText() const { return ErrorText_; }
    const std::string& FileName() const { return FileName_; }

private:
    void Fail(const std::string& reason);
    // Hands the collected bytes to the file; false (and failed) when they do not all go.
    bool Flush();

    std::unique_ptr<QSaveFile> File_;
    std::string FileName_;
    std::string ErrorText_;
    bool Failed_ = false;
    std::string Buffer_;
    std::int64_t Written_ = 0; // bytes the file took since Open
    std::uint64_t Digest_ = 0; // of those bytes, to check them when read back
};

} // namespace tv
