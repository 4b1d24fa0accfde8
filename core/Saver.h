// The drawing store: every picture is rebuilt from records kept here, one growable byte stream per
// drawing, never from the screen. The byte layout of the records is the [Data] layout of slides.
// TScaleSaver reuses the store as the stack of axis ranges behind Undo Scale.
#pragma once

#include "platform/Extended.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <vector>

namespace tv {

class TAxis;

class TSaver {
public:
    TSaver();
    ~TSaver();
    TSaver(const TSaver&) = delete;
    TSaver& operator=(const TSaver&) = delete;

    // Number of streams; streams are numbered from 0 in the order they were added.
    std::int32_t Count() const { return static_cast<std::int32_t>(Streams_.size()); }
    // The stream Write writes to; -1 when the store is empty.
    std::int32_t CurrentIndex() const { return CurrentIndex_; }

    // Appends a stream of size zero bytes at position 0 (the first writes overwrite them) and makes it
    // the write stream. Always true.
    bool AddStream(std::int32_t size);
    // Writes size bytes to the write stream at its position. A stream that Seek or Read positioned since
    // its last write is written at its end, so reading back the current record never makes a later
    // write overwrite it. Raises EListError on an empty store. Always true.
    bool Write(const void* buffer, std::int32_t size);
    // The room for `size` more bytes at the end of the write stream where Write would copy them without
    // moving anything, to be filled in place and then stored with Appended(size); null where Write
    // would take another way (no room, a repositioned stream, an empty store), and for a size of zero.
    unsigned char* AppendRoom(std::int32_t size);
    // Stores the `size` bytes filled in the room AppendRoom(size) gave, as Write stores them.
    void Appended(std::int32_t size);
    // As Write of the size bytes (at most Max) that fill(out) puts at out: straight into the stream's
    // room when it has room for them, else through a buffer.
    template <std::size_t Max, class Fill> bool WriteInPlace(std::int32_t size, Fill&& fill);
    // As Write (which never stores fewer bytes than asked).
    bool WriteBuffer(const void* buffer, std::int32_t size) { return Write(buffer, size); }
    // Selects stream index for reading and moves its position: origin 0 from the beginning, 1 from the
    // current position, 2 from the end. A position before the beginning stops at 0. Returns the new
    // position.
    std::int32_t Seek(std::int32_t index, std::int32_t offset, std::int16_t origin);
    // Selects stream index for reading and copies up to size bytes from its position. Always true; a
    // read that meets the end delivers fewer bytes (ReadBytes tells how many).
    bool Read(std::int32_t index, void* buffer, std::int32_t size) {
        ReadBytes(index, buffer, size);
        return true;
    }
    std::int32_t ReadBytes(std::int32_t index, void* buffer, std::int32_t size);
    // True when the position of the stream selected by Seek or Read is at or beyond its end (and when
    // no stream is selected).
    bool AtEnd() const;
    // Frees the last stream (nothing when empty). Always true.
    bool DeleteLast();
    // Frees every stream.
    void Clear();

    std::int32_t StreamSize(std::int32_t index) const;
    // Resizes stream index; new bytes are zero, a position beyond the new end moves to the end.
    void SetStreamSize(std::int32_t index, std::int32_t size);
    // Sets aside memory for stream index to grow to `bytes` without moving; its size stays as it is.
    // Raises std::bad_alloc (or std::length_error) when the memory is not there, and for more than
    // MaxStreamSize bytes.
    void Reserve(std::int32_t index, std::size_t bytes);
    // Gives back what stream index has set aside beyond its size when that is more than `slack` bytes
    // and more than the size itself (a drawing that reserved for many points and ended early).
    void Trim(std::int32_t index, std::size_t slack);
    // Direct access to the bytes of stream index (valid until the stream next grows or is trimmed).
    unsigned char* StreamMemory(std::int32_t index);
    const unsigned char* StreamMemory(std::int32_t index) const;
    // Current position of stream index.
    std::int32_t Position(std::int32_t index) const;

private:
    // The bytes of a stream with room to grow: appending copies into the room, and only growing beyond
    // it moves the bytes (to at least twice the room), so a record written point by point is copied a
    // handful of times in all. Capacity never exceeds MaxStreamSize.
    struct Stream {
        std::unique_ptr<unsigned char[]> Bytes;
        std::size_t Size = 0;
        std::size_t Capacity = 0;
        std::size_t Position = 0;
        bool Repositioned = false; // Seek or Read moved the position since the last write
    };

    Stream& At(std::int32_t index) const;
    [[noreturn]] static void IndexError(std::int32_t index);
    bool WriteSlow(Stream& s, const unsigned char* bytes, std::size_t size);
    // Moves the bytes into exactly `capacity` bytes of memory (at least the size).
    static void Reallocate(Stream& s, std::size_t capacity);
    // New size; new bytes are zero.
    static void Resize(Stream& s, std::size_t size);

    std::vector<std::unique_ptr<Stream>> Streams_;
    Stream* ReadStream_ = nullptr; // selected by Seek or Read
    Stream* Current_ = nullptr;    // stream CurrentIndex_, kept for the fast path of Write
    std::int32_t CurrentIndex_ = -1;
};

// Streams hold at most this many bytes (their sizes are 32-bit); growing beyond raises std::bad_alloc.
inline constexpr std::size_t MaxStreamSize = 0x7FFFFFFF;

inline bool TSaver::Write(const void* buffer, std::int32_t size) {
    // The common case: a record growing by a value, a point or a batch of points into its room.
    if (unsigned char* room = AppendRoom(size)) [[likely]] {
        std::memcpy(room, buffer, static_cast<std::size_t>(size));
        Appended(size);
        return true;
    }
    if (!Current_)
        IndexError(CurrentIndex_);
    if (size <= 0)
        return true;
    return WriteSlow(*Current_, static_cast<const unsigned char*>(buffer), static_cast<std::size_t>(size));
}

inline unsigned char* TSaver::AppendRoom(std::int32_t size) {
    Stream* s = Current_;
    if (!s || size <= 0 || s->Repositioned || s->Position != s->Size ||
        static_cast<std::size_t>(size) > s->Capacity - s->Size)
        return nullptr;
    return s->Bytes.get() + s->Size;
}

inline void TSaver::Appended(std::int32_t size) {
    Current_->Size += static_cast<std::size_t>(size);
    Current_->Position = Current_->Size;
}

template <std::size_t Max, class Fill> inline bool TSaver::WriteInPlace(std::int32_t size, Fill&& fill) {
    if (unsigned char* room = AppendRoom(size)) [[likely]] {
        fill(room);
        Appended(size);
        return true;
    }
    unsigned char bytes[Max];
    if (size > 0)
        fill(bytes);
    return Write(bytes, size);
}

// Record values in their in-memory form: little-endian integers of their width, 10-byte extended floats.
inline void WriteExtended(TSaver& saver, long double value) {
    unsigned char bytes[ExtendedSize];
    PutExtended(value, bytes);
    saver.Write(bytes, ExtendedSize);
}
inline void WriteInt32(TSaver& saver, std::int32_t value) {
    saver.Write(&value, sizeof value);
}
inline void WriteByte(TSaver& saver, std::uint8_t value) {
    saver.Write(&value, sizeof value);
}

// Read the next value of stream index; false (value unchanged) when the stream ends before it.
inline bool ReadExtended(TSaver& saver, std::int32_t index, long double& value) {
    unsigned char bytes[ExtendedSize];
    if (saver.ReadBytes(index, bytes, ExtendedSize) != ExtendedSize)
        return false;
    value = GetExtended(bytes);
    return true;
}
inline bool ReadInt32(TSaver& saver, std::int32_t index, std::int32_t& value) {
    std::int32_t v = 0;
    if (saver.ReadBytes(index, &v, sizeof v) != sizeof v)
        return false;
    value = v;
    return true;
}
inline bool ReadByte(TSaver& saver, std::int32_t index, std::uint8_t& value) {
    std::uint8_t v = 0;
    if (saver.ReadBytes(index, &v, sizeof v) != sizeof v)
        return false;
    value = v;
    return true;
}

// The undo-scale stack: one record per saved scale (draw type, number of plotted axes, and each plotted
// axis's name, Min, Max and Mark).
class TScaleSaver : public TSaver {
public:
    // Pushes the scale of the given plotted axes. When the top record belongs to another picture (another
    // draw type, axis count or axis name, or an axes array not of three) the stack is emptied first, so a
    // new picture starts a new undo history. Raises EListError when axes holds fewer than axisCount axes.
    void SaveScale(std::uint8_t drawType, std::int32_t axisCount, std::span<TAxis* const> axes);
    // Copies the top record into the first axes (the record stays). Nothing when the stack is empty;
    // EListError when axes holds fewer axes than the record.
    void RestoreScale(std::span<TAxis* const> axes);
    // Drops the top record when at least two are held.
    void DropTopScale();
};

// The records of the current system's picture; the main window creates it at start and frees it at exit.
extern std::unique_ptr<TSaver> DrawingSaver;

} // namespace tv
