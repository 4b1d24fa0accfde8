/*
 * Keeps records as growable byte streams and builds a stack of axis ranges on top of them. Writes
 * go to the current stream and reads to the stream named in the call, but a stream has a single
 * position for both; its Repositioned flag sends the next write back to the end. Every change of a
 * stream's memory goes through Reallocate, and Size stays within Capacity. The scale part stores
 * one stream per saved scale and parses only the last one back.
 */
#include "core/Saver.h"

#include "core/Axis.h"
#include "platform/Errors.h"
#include "platform/NumText.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <string>

namespace tv {

std::unique_ptr<TSaver> DrawingSaver;

TSaver::TSaver() = default;
TSaver::~TSaver() = default;

void TSaver::IndexError(std::int32_t index) {
    throw EListError(Format("List index out of bounds (%d)", index));
}

TSaver::Stream& TSaver::At(std::int32_t index) const {
    if (index < 0 || index >= Count())
        IndexError(index);
    return *Streams_[static_cast<std::size_t>(index)];
}

bool TSaver::AddStream(std::int32_t size) {
    auto stream = std::make_unique<Stream>();
    // Sized before it joins the list, so a failed allocation leaves the store as it was. Position
    // stays 0, which makes the first writes overwrite these zero bytes.
    Resize(*stream, static_cast<std::size_t>(std::max(size, 0)));
    Streams_.push_back(std::move(stream));
    Current_ = Streams_.back().get();
    CurrentIndex_ = Count() - 1;
    return true;
}

void TSaver::Reallocate(Stream& s, std::size_t capacity) {
    // The new block is obtained before the old one is released; if this throws, the stream keeps
    // its bytes.
    auto bytes = std::make_unique_for_overwrite<unsigned char[]>(capacity);
    if (s.Size > 0)
        std::memcpy(bytes.get(), s.Bytes.get(), s.Size);
    s.Bytes = std::move(bytes);
    s.Capacity = capacity;
}

void TSaver::Resize(Stream& s, std::size_t size) {
    if (size > MaxStreamSize)
        throw std::bad_alloc();
    // Growth at least doubles, from a minimum of 256: capacity 0 and size 4 give 256, capacity 256
    // and size 260 give 512, capacity 256 and size 2000 give 2000.
    if (size > s.Capacity)
        Reallocate(s, std::max(size, std::min(MaxStreamSize, std::max<std::size_t>(2 * s.Capacity, 256))));
    // Needed because fresh memory is uninitialized and an earlier shrink leaves old bytes behind
    // the end.
    if (size > s.Size)
        std::memset(s.Bytes.get() + s.Size, 0, size - s.Size);
    s.Size = size;
}

// Takes the writes AppendRoom turned down: after a reposition, in the middle of a stream, or
// beyond its capacity.
bool TSaver::WriteSlow(Stream& s, const unsigned char* bytes, std::size_t size) {
    // With 10 bytes stored and a Seek to 0, the next 4 bytes land at 10 to 13, not at 0.
    if (s.Repositioned) {
        s.Position = s.Size;
        s.Repositioned = false;
    }
    // Compares by subtraction so the sum cannot overflow; the first test keeps the subtraction
    // from wrapping.
    if (s.Position > MaxStreamSize || size > MaxStreamSize - s.Position)
        throw std::bad_alloc();
    const std::size_t end = s.Position + size;
    if (end > s.Size)
        Resize(s, end);
    std::memcpy(s.Bytes.get() + s.Position, bytes, size);
    s.Position = end;
    return true;
}

std::int32_t TSaver::Seek(std::int32_t index, std::int32_t offset, std::int16_t origin) {
    Stream& s = At(index);
    ReadStream_ = &s;
    s.Repositioned = true;
    long long base = 0;
    switch (origin) {
    case 0:
        base = 0;
        break;
    case 1:
        base = static_cast<long long>(s.Position);
        break;
    case 2:
        base = static_cast<long long>(s.Size);
        break;
    // An unknown origin leaves the position alone, yet the stream is already selected and its next
    // write goes to the end.
    default:
        return static_cast<std::int32_t>(s.Position);
    }
    // Added in 64 bits, so no offset overflows. With 10 bytes, offset -3 from the end gives 7 and
    // -20 gives 0; a target past the end is kept, and reads there deliver nothing.
    const long long target =
        std::clamp<long long>(base + offset, 0, std::numeric_limits<std::int32_t>::max());
    s.Position = static_cast<std::size_t>(target);
    return static_cast<std::int32_t>(target);
}

std::int32_t TSaver::ReadBytes(std::int32_t index, void* buffer, std::int32_t size) {
    Stream& s = At(index);
    ReadStream_ = &s;
    s.Repositioned = true;
    // Also guards the unsigned subtraction below, since Seek can leave the position past the end.
    if (size <= 0 || s.Position >= s.Size)
        return 0;
    const std::size_t n = std::min(static_cast<std::size_t>(size), s.Size - s.Position);
    std::memcpy(buffer, s.Bytes.get() + s.Position, n);
    s.Position += n;
    return static_cast<std::int32_t>(n);
}

bool TSaver::AtEnd() const {
    return !ReadStream_ || ReadStream_->Position >= ReadStream_->Size;
}

bool TSaver::DeleteLast() {
    if (Streams_.empty())
        return true;
    // Both raw pointers must let go of the last stream before it is freed, or they would dangle.
    if (ReadStream_ == Streams_.back().get())
        ReadStream_ = nullptr;
    // Writing falls back to the stream before: index 2 of three becomes 1, and the only stream's 0
    // becomes -1.
    if (CurrentIndex_ == Count() - 1)
        CurrentIndex_ = Count() - 2;
    Streams_.pop_back();
    Current_ = CurrentIndex_ >= 0 ? Streams_[static_cast<std::size_t>(CurrentIndex_)].get() : nullptr;
    return true;
}

void TSaver::Clear() {
    Streams_.clear();
    ReadStream_ = nullptr;
    Current_ = nullptr;
    CurrentIndex_ = -1;
}

std::int32_t TSaver::StreamSize(std::int32_t index) const {
    return static_cast<std::int32_t>(At(index).Size);
}

void TSaver::SetStreamSize(std::int32_t index, std::int32_t size) {
    Stream& s = At(index);
    Resize(s, static_cast<std::size_t>(std::max(size, 0)));
    // After growth the position stays put, so unless the stream was repositioned the next write
    // fills the new zero bytes.
    s.Position = std::min(s.Position, s.Size);
}

void TSaver::Reserve(std::int32_t index, std::size_t bytes) {
    if (bytes > MaxStreamSize)
        throw std::bad_alloc();
    Stream& s = At(index);
    if (bytes > s.Capacity)
        Reallocate(s, bytes);
}

void TSaver::Trim(std::int32_t index, std::size_t slack) {
    Stream& s = At(index);
    const std::size_t spare = s.Capacity - s.Size;
    // With slack 1024 and capacity 5000, a size of 1000 leaves 4000 spare and is trimmed; a size
    // of 3000 leaves 2000, less than the size, and stays.
    if (spare > slack && spare > s.Size)
        Reallocate(s, s.Size);
}

// Null for a stream that has never been given memory.
unsigned char* TSaver::StreamMemory(std::int32_t index) {
    return At(index).Bytes.get();
}
const unsigned char* TSaver::StreamMemory(std::int32_t index) const {
    return At(index).Bytes.get();
}
std::int32_t TSaver::Position(std::int32_t index) const {
    return static_cast<std::int32_t>(At(index).Position);
}

namespace {

// Axis names are kept to 255 characters, as the record's name field holds (whole UTF-8 characters).
std::string RecordName(const std::string& name) {
    constexpr int kMaxChars = 255;
    std::size_t i = 0;
    for (int c = 0; c < kMaxChars && i < name.size(); ++c) {
        ++i;
        // UTF-8 continuation bytes have the form 10xxxxxx, so a two-byte letter counts once and is
        // never split; the result can exceed 255 bytes.
        while (i < name.size() && (static_cast<unsigned char>(name[i]) & 0xC0) == 0x80)
            ++i;
    }
    return name.substr(0, i);
}

struct ScaleEntry {
    std::string Name;
    long double Min = 0, Max = 0, Mark = 0;
};

struct ScaleRecord {
    std::uint8_t DrawType = 0;
    std::int32_t AxisCount = 0;
    std::vector<ScaleEntry> Entries;
};

// Reads fields in the order SaveScale writes them and needs a non-empty store. On false the record
// may be partly filled.
bool ReadTopRecord(TSaver& saver, ScaleRecord& record) {
    const std::int32_t index = saver.Count() - 1;
    saver.Seek(index, 0, 0);
    if (!ReadByte(saver, index, record.DrawType) || !ReadInt32(saver, index, record.AxisCount) ||
        record.AxisCount < 0)
        return false;
    for (std::int32_t i = 0; i < record.AxisCount; ++i) {
        ScaleEntry e;
        std::int32_t length = 0;
        // The stream's size bounds the length before the name is resized, so a damaged length
        // cannot demand a huge allocation.
        if (!ReadInt32(saver, index, length) || length < 0 || length > saver.StreamSize(index))
            return false;
        e.Name.resize(static_cast<std::size_t>(length));
        if (saver.ReadBytes(index, e.Name.data(), length) != length)
            return false;
        if (!ReadExtended(saver, index, e.Min) || !ReadExtended(saver, index, e.Max) ||
            !ReadExtended(saver, index, e.Mark))
            return false;
        record.Entries.push_back(std::move(e));
    }
    return true;
}

TAxis& AxisAt(std::span<TAxis* const> axes, std::int32_t i) {
    if (i < 0 || static_cast<std::size_t>(i) >= axes.size() || !axes[static_cast<std::size_t>(i)])
        throw EListError(Format("List index out of bounds (%d)", i));
    return *axes[static_cast<std::size_t>(i)];
}

} // namespace

void TScaleSaver::SaveScale(std::uint8_t drawType, std::int32_t axisCount, std::span<TAxis* const> axes) {
    if (axisCount < 0)
        throw EListError(Format("List index out of bounds (%d)", axisCount));
    std::vector<std::string> names;
    // Collected before the store is touched: a missing or null axis raises with the stack intact.
    // Names are shortened here because the stored ones they are compared with were too.
    for (std::int32_t i = 0; i < axisCount; ++i)
        names.push_back(RecordName(AxisAt(axes, i).Name));

    if (Count() > 0) {
        ScaleRecord top;
        // An unreadable top record counts as changed. Once the counts match, the loop below can
        // index Entries up to axisCount.
        bool changed = !ReadTopRecord(*this, top) || top.DrawType != drawType || top.AxisCount != axisCount ||
                       axes.size() != 3;
        for (std::int32_t i = 0; !changed && i < axisCount; ++i)
            changed = top.Entries[static_cast<std::size_t>(i)].Name != names[static_cast<std::size_t>(i)];
        if (changed)
            Clear();
    }

    AddStream(0);
    WriteByte(*this, drawType);
    WriteInt32(*this, axisCount);
    for (std::int32_t i = 0; i < axisCount; ++i) {
        const TAxis& axis = AxisAt(axes, i);
        const std::string& name = names[static_cast<std::size_t>(i)];
        // Length in bytes, not characters; an empty name stores just this zero.
        WriteInt32(*this, static_cast<std::int32_t>(name.size()));
        Write(name.data(), static_cast<std::int32_t>(name.size()));
        WriteExtended(*this, axis.Min);
        WriteExtended(*this, axis.Max);
        WriteExtended(*this, axis.Mark);
    }
}

void TScaleSaver::RestoreScale(std::span<TAxis* const> axes) {
    if (Count() == 0)
        return;
    ScaleRecord top;
    if (!ReadTopRecord(*this, top))
        return;
    for (std::int32_t i = 0; i < top.AxisCount; ++i)
        AxisAt(axes, i); // check every axis before changing any
    for (std::int32_t i = 0; i < top.AxisCount; ++i) {
        TAxis& axis = AxisAt(axes, i);
        const ScaleEntry& e = top.Entries[static_cast<std::size_t>(i)];
        axis.Name = e.Name;
        axis.Min = e.Min;
        axis.Max = e.Max;
        axis.Mark = e.Mark;
    }
}

void TScaleSaver::DropTopScale() {
    // The first record stays, so RestoreScale still has a scale to return to.
    if (Count() >= 2)
        DeleteLast();
}

} // namespace tv
