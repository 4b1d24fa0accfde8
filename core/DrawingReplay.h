// Drawings read back: the records of the drawing store, byte by byte, and the [Drawing] lines of a slide,
// field by field and line by line. Every family of systems replays its stored drawings and its slides
// through these, so that a record or a line is read one way and a failure ends a replay one way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class TSaver;

// ---- Records of the drawing store ----

// The little-endian 32-bit value at p.
std::int32_t Int32At(const unsigned char* p);

// Sequential reading of one record of the drawing store, straight from its bytes.
class TRecordReader {
public:
    TRecordReader(const TSaver& saver, std::int32_t index);

    std::size_t Size() const { return Size_; }
    std::size_t Position() const { return Pos_; }
    std::size_t Remaining() const { return Size_ - Pos_; }
    bool AtEnd() const { return Pos_ >= Size_; }
    // Each reads the next value; false (value unchanged, position unchanged) when fewer bytes remain.
    bool Extended(long double& value);
    bool Int32(std::int32_t& value);
    bool Byte(std::uint8_t& value);
    bool Skip(std::size_t bytes);
    // Moves to an absolute position (at most the size).
    void SeekTo(std::size_t position) { Pos_ = position < Size_ ? position : Size_; }

private:
    const unsigned char* Bytes_;
    std::size_t Size_;
    std::size_t Pos_ = 0;
};

// Every whole 10-byte value of record `index` from byte `from` on is a finite number.
bool RecordValuesFinite(const TSaver& saver, std::int32_t index, std::size_t from);

// The 10-byte value at `offset` of record `index` (the caller checked the size).
long double RecordExtended(const TSaver& saver, std::int32_t index, std::size_t offset);
std::int32_t RecordInt32(const TSaver& saver, std::int32_t index, std::size_t offset);

// ---- [Drawing] lines ----

// The comma-separated fields of a [Drawing] value, read by position or one after the other.
// Field(i) is the i-th field (0-based, empty beyond the last), Rest(i) the text from field i to the end
// of the line, so that a last field keeps any further commas. Next() reads the field at the cursor and
// moves on, but only up to a comma: at the last field it gives an empty text (which then fails to
// convert) and stays; Last() gives the rest from the cursor.
class TSlideFields {
public:
    explicit TSlideFields(std::string value);

    std::string Field(std::size_t i) const;
    std::string Rest(std::size_t i) const;
    std::string Next();
    std::string Last();

private:
    std::string Value_;
    std::vector<std::size_t> Starts_;
    std::size_t Cursor_ = 0;
};

// Replays the [Drawing] lines of a slide in order. For each line, `apply` reads its fields into the
// system and tells whether it is to be drawn; then the load gauge shows Trunc(k / (N + 1) · 100) for
// line k of N, and `draw` computes the drawing anew, telling whether the replay goes on.
//
// The one policy for what ends a replay: Esc (EStopDrawing), a formula that does not compile
// (ECouldnotCompile) and a formula that fails at run time (EFormulaRuntime) end it and pass to the
// caller, since they would come back with every further line and the main window shows them once. Any
// other exception (a field that does not convert, a count beyond what memory holds, an arithmetic fault
// the drawing did not handle) passes over that one line: the fields read before it keep their values.
void ReplayDrawingLines(const std::vector<std::string>& lines,
                        const std::function<bool(const std::string&)>& apply,
                        const std::function<bool()>& draw);

} // namespace tv
