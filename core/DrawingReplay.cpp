/*
 * Reads drawings back from two forms: binary records, through a checked cursor or at fixed
 * offsets, and slide lines, split at commas whose places are found once. Record access works on
 * the store's own bytes without a copy. The replay driver leaves the meaning of a line to its two
 * callbacks and itself decides which exceptions end the run.
 */
#include "core/DrawingReplay.h"

#include <cmath>
#include <cstring>
#include <exception>
#include <utility>

#include "core/FormulaProgram.h"
#include "core/ProgressGauge.h"
#include "core/Saver.h"
#include "platform/Errors.h"
#include "platform/Extended.h"

namespace tv {

// ---- Records ----

std::int32_t Int32At(const unsigned char* p) {
    // Copied bytewise because p may be unaligned, as after a 10-byte value; the result takes the
    // host's byte order.
    std::int32_t v = 0;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Holds a pointer into the store, so the record must stay in place and unchanged while the reader
// is used.
TRecordReader::TRecordReader(const TSaver& saver, std::int32_t index)
    : Bytes_(saver.StreamMemory(index)), Size_(static_cast<std::size_t>(saver.StreamSize(index))) {}

bool TRecordReader::Extended(long double& value) {
    // Pos_ never passes Size_, since reads test first and SeekTo clamps; the unsigned subtraction
    // in Remaining therefore cannot wrap.
    if (Remaining() < ExtendedSize)
        return false;
    value = GetExtended(Bytes_ + Pos_);
    Pos_ += ExtendedSize;
    return true;
}

bool TRecordReader::Int32(std::int32_t& value) {
    if (Remaining() < sizeof value)
        return false;
    value = Int32At(Bytes_ + Pos_);
    Pos_ += sizeof value;
    return true;
}

bool TRecordReader::Byte(std::uint8_t& value) {
    if (Remaining() < 1)
        return false;
    value = Bytes_[Pos_++];
    return true;
}

bool TRecordReader::Skip(std::size_t bytes) {
    if (Remaining() < bytes)
        return false;
    Pos_ += bytes;
    return true;
}

bool RecordValuesFinite(const TSaver& saver, std::int32_t index, std::size_t from) {
    const unsigned char* bytes = saver.StreamMemory(index);
    const auto size = static_cast<std::size_t>(saver.StreamSize(index));
    // A tail shorter than one value goes untested: from 4 in 30 bytes, the values at 4 and 14 are
    // checked and the last 6 bytes are not.
    for (std::size_t at = from; at + ExtendedSize <= size; at += ExtendedSize)
        if (!std::isfinite(GetExtended(bytes + at)))
            return false;
    return true;
}

long double RecordExtended(const TSaver& saver, std::int32_t index, std::size_t offset) {
    return GetExtended(saver.StreamMemory(index) + offset);
}

std::int32_t RecordInt32(const TSaver& saver, std::int32_t index, std::size_t offset) {
    return Int32At(saver.StreamMemory(index) + offset);
}

// ---- [Drawing] lines ----

TSlideFields::TSlideFields(std::string value) : Value_(std::move(value)) {
    std::size_t start = 0;
    while (true) {
        // Stored before the search, so even an empty text has one field; "a,,b" gives the starts
        // 0, 2 and 3.
        Starts_.push_back(start);
        const std::size_t comma = Value_.find(',', start);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
}

std::string TSlideFields::Field(std::size_t i) const {
    if (i >= Starts_.size())
        return {};
    // One before the next start is the comma, which is left out; two adjacent commas give length
    // 0.
    const std::size_t end = i + 1 < Starts_.size() ? Starts_[i + 1] - 1 : Value_.size();
    return Value_.substr(Starts_[i], end - Starts_[i]);
}

std::string TSlideFields::Rest(std::size_t i) const {
    return i < Starts_.size() ? Value_.substr(Starts_[i]) : std::string();
}

std::string TSlideFields::Next() {
    if (Cursor_ + 1 >= Starts_.size())
        return {};
    return Field(Cursor_++);
}

std::string TSlideFields::Last() {
    std::string rest = Rest(Cursor_);
    // Past the end, so that further calls of Next and Last return empty text.
    Cursor_ = Starts_.size();
    return rest;
}

void ReplayDrawingLines(const std::vector<std::string>& lines,
                        const std::function<bool(const std::string&)>& apply,
                        const std::function<bool()>& draw) {
    const auto count = static_cast<std::int64_t>(lines.size());
    for (std::int64_t k = 1; k <= count; ++k) {
        try {
            if (!apply(lines[static_cast<std::size_t>(k - 1)]))
                continue;
            // Dividing by count + 1 keeps the gauge below 100 during the replay: 4 lines show 20,
            // 40, 60, 80.
            LoadProgressGauge->SetProgress(static_cast<std::int32_t>(k * 100 / (count + 1)));
            if (!draw())
                return;
        } catch (const EStopDrawing&) {
            // Rethrown here, ahead of the general handler below, which would otherwise pass over
            // it as one bad line.
            throw;
        } catch (const ECouldnotCompile&) {
            throw;
        } catch (const EFormulaRuntime&) {
            throw;
        } catch (const std::exception&) {
            // The line can not be read or drawn; the others still are.
        }
    }
}

} // namespace tv
