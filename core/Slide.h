// Slides: the text file from which a picture is rebuilt. Here is the frame that every branch shares:
// the writer the sections go through, the safe replacement of the file, the [Data] section (every
// record of the drawing store as text) and the sequential readers of the [Drawing] lines and [Data].
// The [System] and [Graph] sections are TSystem's own (ReadSystemAndGraph, WriteSystemAndGraph).
//
// Saving, as every branch's SaveSlide does it:
//
//     return SaveSlideFile(fileName, fullData, [&] {
//         WriteSystemAndGraph();
//         WriteCountParams();
//         SlideFile->WriteLine("[Drawing]");
//         ... one SlideFile->WriteLine per D line ...
//     });
//
// Loading, as every branch's LoadSlide does it: ReadDrawingLines, ReadSystemAndGraph (refused: show
// SInvalidSlideFile, return 0), ReadCountParams, SetScale, DrawAxes, ReadSlideData (1: done), otherwise
// replay the D lines.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSaver;
class TSafeFileWriter;

// The slide being written. Its text is collected here and reaches the target file only when the whole
// slide was written (SaveSlideFile), so a failed save never leaves a truncated slide behind.
class TSlideWriter {
public:
    TSlideWriter();
    ~TSlideWriter();
    TSlideWriter(const TSlideWriter&) = delete;
    TSlideWriter& operator=(const TSlideWriter&) = delete;

    // Appends text as it stands / followed by CR LF.
    void Write(std::string_view text);
    void WriteLine(std::string_view line = {});

    // Everything written so far.
    const std::string& Text() const { return Text_; }

private:
    std::string Text_;
};

// The writer of the slide that SaveSlideFile is writing; null at any other time. WriteSystemAndGraph,
// WriteCountParams and the branches' own section writers write through it and raise when it is null.
extern TSlideWriter* SlideFile;

// The frame of every branch's SaveSlide. 0 for an empty file name. Otherwise SlideFile is opened,
// writeSections writes [System] .. [Drawing] through it, and, when fullData is set and the drawing store
// holds records, the [Data] section follows (WriteSlideData). The file is replaced only when all of it
// was written: an exception of writeSections, a file that cannot be created, a failed write or rename
// return 0 and leave the old file as it was (SlideSaveError tells why). Esc while [Data] is written
// (StopSavingFlag) saves the slide without [Data] (it is then rebuilt from [Drawing] when loaded),
// clears the flag, shows "Saving canceled" and returns 1.
std::int16_t SaveSlideFile(const std::string& fileName, bool fullData,
                           const std::function<void()>& writeSections);

// The reason of the last failed SaveSlideFile, for the main window's message; empty after a success.
const std::string& SlideSaveError();

// Writes CR LF "[Data]" CR LF and every record of saver as text to out, processing pending window
// messages after each record. Nothing is written for an empty store. False when Esc (StopSavingFlag)
// stopped it; the flag is then cleared and out holds a partial section.
bool WriteSlideData(TSafeFileWriter& out, const TSaver& saver);

// ---- The [Data] text codec ----

// The text lines of one record: three characters "$".."c" per pair of bytes (two for a last single
// byte), 25 pairs per line, the first line starting with '#', each line ending in CR LF.
std::string EncodeSlideRecord(const unsigned char* bytes, std::size_t size);

// Decodes one [Data] line (without its line end and without the leading '#') and appends its bytes to
// out. False for an empty line, a line of more than 60 bytes, a character below '$' or a group whose
// value does not fit a byte; out may then hold part of the line.
bool DecodeSlideDataLine(std::string_view line, std::vector<unsigned char>& out);

// Reads the [Data] section of fileName and appends its records to saver. Each decoded record is checked
// with recordOk (given the store index of the new record; none = every record is fine). Returns true
// when the section was found and every line and record was good. Otherwise (no file, no section, an
// unreadable line, a refused record, no record at all) it returns false and the store holds exactly the
// records it held before, so that the caller can rebuild the drawings from [Drawing] without duplicates.
bool ReadSlideDataRecords(const std::string& fileName, TSaver& saver,
                          const std::function<bool(std::int32_t index)>& recordOk = {});

// ---- Sequential readers ----

// The values of the keys D1, D2, ... of [Drawing] up to the first missing number, read in one pass;
// each key is the one ReadIniString would find (the first "D<k>=" line of the first [Drawing] section).
std::vector<std::string> ReadDrawingLines(const std::string& fileName);

} // namespace tv
