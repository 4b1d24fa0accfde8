// The drawing store's streams and records, and the undo-scale stack.
#include "core/Saver.h"
#include "core/Axis.h"
#include "platform/Errors.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <limits>
#include <new>
#include <vector>

namespace tv {
namespace {

// Exercises the byte store behind the drawings and the history of axis ranges. A TSaver is a list
// of streams: writes go to the current one, the last in the list, while reading names its stream
// and uses that stream's position, and AtEnd speaks of the stream selected by Seek. Many tests
// therefore add a stream, write, seek back and read, comparing raw bytes or decoded numbers. A
// TScaleSaver keeps records of the plotted axes as long as the picture stays the same, and starts
// over when it changes. Its tests save, overwrite the axes with other numbers and restore, so the
// values can come only from the stack.
std::vector<unsigned char> Bytes(TSaver& s, std::int32_t index) {
    const unsigned char* p = s.StreamMemory(index);
    return std::vector<unsigned char>(p, p + s.StreamSize(index));
}

// The text is compared as well as the type, since it carries the rejected index and so shows which
// index the store really used. An exception of another type is not caught here and fails the test
// by itself.
void ExpectListError(const std::function<void()>& f, const char* message) {
    try {
        f();
        ADD_FAILURE() << "no error, expected " << message;
    } catch (const EListError& e) {
        EXPECT_STREQ(e.what(), message);
    }
}

TEST(Saver, EmptyStoreEdgeCases) {
    TSaver s;
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.CurrentIndex(), -1);
    EXPECT_TRUE(s.DeleteLast());
    s.Clear();
    EXPECT_EQ(s.CurrentIndex(), -1);
    EXPECT_TRUE(s.AtEnd());
    const int v = 1;
    // Write takes no index; the -1 in the message is the current index of an empty store.
    ExpectListError([&] { s.Write(&v, 4); }, "List index out of bounds (-1)");
    ExpectListError([&] { s.Seek(0, 0, 0); }, "List index out of bounds (0)");
    ExpectListError([&] { s.StreamSize(-1); }, "List index out of bounds (-1)");
}

TEST(Saver, StreamsAreNumberedAndIndexesChecked) {
    TSaver s;
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(s.AddStream(0));
        EXPECT_EQ(s.CurrentIndex(), i);
        WriteInt32(s, i * 100);
    }
    EXPECT_EQ(s.Count(), 3);
    ExpectListError([&] { s.Seek(3, 0, 0); }, "List index out of bounds (3)");
    char c;
    ExpectListError([&] { s.Read(7, &c, 1); }, "List index out of bounds (7)");
    ExpectListError([&] { s.SetStreamSize(-2, 1); }, "List index out of bounds (-2)");
    std::int32_t v = 0;
    for (int i = 0; i < 3; ++i) {
        s.Seek(i, 0, 0);
        ASSERT_TRUE(ReadInt32(s, i, v));
        EXPECT_EQ(v, i * 100);
    }
    // Selects the stream that is about to be deleted, so that the selection has to be dropped
    // along with it.
    s.Seek(2, 0, 0);
    EXPECT_TRUE(s.DeleteLast());
    EXPECT_EQ(s.CurrentIndex(), 1);
    EXPECT_TRUE(s.AtEnd()) << "the read selection went with the deleted stream";
    WriteInt32(s, 7);
    // Stream 1 is current again after the deletion, so the new number joins the old one there: 4 +
    // 4 bytes.
    EXPECT_EQ(s.StreamSize(1), 8);
    s.Clear();
    EXPECT_EQ(s.Count(), 0);
    EXPECT_EQ(s.CurrentIndex(), -1);
}

TEST(Saver, PresizedStreamIsOverwrittenFirst) {
    TSaver s;
    // A stream created with a size holds that many zero bytes and has its position at the start.
    // The first write therefore fills them instead of adding to them, and after writing 2 of 4
    // bytes two zeros remain.
    s.AddStream(4);
    EXPECT_EQ(s.StreamSize(0), 4);
    const unsigned char four[4] = {1, 2, 3, 4};
    s.Write(four, 4);
    EXPECT_EQ(Bytes(s, 0), (std::vector<unsigned char>{1, 2, 3, 4}));
    s.AddStream(4);
    s.Write(four, 2);
    EXPECT_EQ(Bytes(s, 1), (std::vector<unsigned char>{1, 2, 0, 0}));
}

TEST(Saver, RecordBytesAreTheSlideLayout) {
    TSaver s;
    s.AddStream(0);
    WriteInt32(s, 0x00FF8040);
    WriteByte(s, 'P');
    WriteExtended(s, 1.0L);
    WriteExtended(s, -2.0L);
    // All numbers are stored low byte first, so the colour begins with 0x40. In 1.0 the mantissa
    // has only its top bit set, seven zeros and 0x80, followed by the exponent 0x3FFF. In -2.0 the
    // exponent is 0x4000, which with the sign bit becomes 0xC000. The total is 4 + 1 + 10 + 10 =
    // 25 bytes.
    const std::vector<unsigned char> expected = {0x40, 0x80, 0xFF, 0x00, 'P',  0,    0,   0, 0,
                                                 0,    0,    0,    0x80, 0xFF, 0x3F, 0,   0, 0,
                                                 0,    0,    0,    0,    0x80, 0x00, 0xC0};
    EXPECT_EQ(Bytes(s, 0), expected);

    // Replay: the walk of Redraw and EPS export.
    s.Seek(0, 0, 0);
    std::int32_t colour = 0;
    std::uint8_t kind = 0;
    ASSERT_TRUE(ReadInt32(s, 0, colour));
    ASSERT_TRUE(ReadByte(s, 0, kind));
    EXPECT_EQ(colour, 0x00FF8040);
    EXPECT_EQ(kind, 'P');
    std::vector<long double> points;
    long double x = 0;
    while (!s.AtEnd() && ReadExtended(s, 0, x))
        points.push_back(x);
    EXPECT_EQ(points, (std::vector<long double>{1.0L, -2.0L}));
    EXPECT_FALSE(ReadExtended(s, 0, x)) << "a read past the end delivers nothing";
}

TEST(Saver, ShortReadDeliversWhatIsThere) {
    TSaver s;
    s.AddStream(0);
    s.Write("abcdef", 6);
    char buf[8] = {};
    // Origin 2 counts from the end, so the position is 6 - 2 = 4. Asking for 8 bytes there gives 2
    // and still counts as success; the zeros already in buf end the string.
    s.Seek(0, -2, 2);
    EXPECT_TRUE(s.Read(0, buf, 8));
    EXPECT_EQ(std::string(buf), "ef");
    s.Seek(0, 1, 0);
    // ReadBytes reports how many bytes came, 5 from position 1 of 6, and then 0 at the end, so a
    // caller that must know of a short read has to use it instead of Read.
    EXPECT_EQ(s.ReadBytes(0, buf, 8), 5);
    EXPECT_EQ(s.ReadBytes(0, buf, 8), 0);
}

TEST(Saver, SeekOriginsAndAtEnd) {
    TSaver s;
    s.AddStream(0);
    s.Seek(0, 0, 0);
    EXPECT_TRUE(s.AtEnd()) << "an empty stream is at its end";
    s.Write("0123456789", 10);
    EXPECT_EQ(s.Seek(0, 0, 2), 10);
    EXPECT_TRUE(s.AtEnd());
    EXPECT_EQ(s.Seek(0, 3, 0), 3);
    EXPECT_FALSE(s.AtEnd());
    // Origin 1 counts from the present position: 3 + 4 = 7. The next call would reach 7 - 20 = -13
    // and is held at 0. At the other end nothing is held: 5 past the end of 10 gives 15, which
    // counts as being at the end.
    EXPECT_EQ(s.Seek(0, 4, 1), 7);
    EXPECT_EQ(s.Seek(0, -20, 1), 0) << "a position before the start stops at 0";
    EXPECT_FALSE(s.AtEnd());
    EXPECT_EQ(s.Seek(0, 5, 2), 15);
    EXPECT_TRUE(s.AtEnd());
}

TEST(Saver, ReadingTheCurrentRecordThenWritingAppends) {
    TSaver s;
    s.AddStream(0);
    WriteExtended(s, 1.0L);
    WriteExtended(s, 2.0L);
    // Fetch the last point of the current record, as continuing drawings do.
    s.Seek(0, -ExtendedSize, 2);
    long double last = 0;
    ASSERT_TRUE(ReadExtended(s, 0, last));
    EXPECT_EQ(last, 2.0L);
    s.Seek(0, 0, 0);
    ASSERT_TRUE(ReadExtended(s, 0, last));
    // The read before this left the position at 10, between the two numbers. The write must go to
    // byte 20 all the same, or it would replace the 2.0 that a continued drawing still needs.
    WriteExtended(s, 3.0L);
    EXPECT_EQ(s.StreamSize(0), 3 * ExtendedSize);
    s.Seek(0, 0, 0);
    std::vector<long double> all;
    while (ReadExtended(s, 0, last))
        all.push_back(last);
    EXPECT_EQ(all, (std::vector<long double>{1.0L, 2.0L, 3.0L}));
}

TEST(Saver, ReadingAnotherRecordBetweenDoesNotOverwrite) {
    TSaver s;
    s.AddStream(0);
    WriteInt32(s, 11);
    s.AddStream(0);
    WriteInt32(s, 21);
    WriteInt32(s, 22);
    s.Seek(1, 0, 0); // the current record is positioned at its start...
    std::int32_t v = 0;
    ReadInt32(s, 0, v); // ...and then the previous record is read
    // Writes go to stream 1, the current one, although stream 0 was the last one read. Had the
    // position set by Seek counted, 23 would have replaced 21.
    WriteInt32(s, 23);
    s.Seek(1, 0, 0);
    std::vector<std::int32_t> values;
    while (ReadInt32(s, 1, v))
        values.push_back(v);
    EXPECT_EQ(values, (std::vector<std::int32_t>{21, 22, 23}));
}

TEST(Saver, ManySmallWritesKeepEveryValue) {
    TSaver s;
    s.AddStream(0);
    constexpr int n = 200000;
    for (int i = 0; i < n; ++i)
        WriteExtended(s, i * 0.5L);
    ASSERT_EQ(s.StreamSize(0), n * ExtendedSize);
    s.Seek(0, 0, 0);
    long double x = 0;
    for (int i = 0; i < n; ++i) {
        ASSERT_TRUE(ReadExtended(s, 0, x));
        // Halves of whole numbers are exact in the extended format, so plain equality is a fair
        // test. The assertion stops at the first wrong value instead of reporting up to 200000 of
        // them.
        ASSERT_EQ(x, i * 0.5L);
    }
    EXPECT_TRUE(s.AtEnd());
}

TEST(Saver, StreamSizeAndMemory) {
    TSaver s;
    s.AddStream(0);
    s.Write("abc", 3);
    s.SetStreamSize(0, 6);
    EXPECT_EQ(Bytes(s, 0), (std::vector<unsigned char>{'a', 'b', 'c', 0, 0, 0}));
    // StreamMemory gives the stream's own bytes and not a copy, so a change made through it is
    // seen by the next read.
    s.StreamMemory(0)[5] = 'z';
    s.Seek(0, 5, 0);
    char c = 0;
    s.Read(0, &c, 1);
    EXPECT_EQ(c, 'z');
    s.SetStreamSize(0, 2);
    // Reading the last byte had left the position at 6, beyond the new size of 2.
    EXPECT_EQ(s.Position(0), 2) << "a position beyond the new end moves to the end";
    EXPECT_TRUE(s.AtEnd());
}

TEST(Saver, ReservedRoomTakesTheWritesInPlace) {
    TSaver s;
    s.AddStream(0);
    WriteInt32(s, 7);
    // The size given to Reserve is that of the whole stream: the 4 bytes already written and 1000
    // points of two 10-byte numbers.
    s.Reserve(0, 4 + 20 * 1000);
    const unsigned char* at = s.StreamMemory(0);
    for (int i = 0; i < 1000; ++i) {
        unsigned char point[20];
        PutExtended(i, point);
        PutExtended(-i, point + 10);
        s.Write(point, 20);
    }
    // Code that keeps a pointer into the record while writing relies on this: within the reserved
    // room the memory may not be allocated anew.
    EXPECT_EQ(s.StreamMemory(0), at) << "the record did not move";
    ASSERT_EQ(s.StreamSize(0), 4 + 20 * 1000);
    for (int i = 0; i < 1000; ++i) {
        ASSERT_EQ(GetExtended(s.StreamMemory(0) + 4 + 20 * i), i);
        // The second number of a point starts 10 bytes after the first: 4 + 10 = 14.
        ASSERT_EQ(GetExtended(s.StreamMemory(0) + 14 + 20 * i), -i);
    }
    EXPECT_THROW(s.Reserve(0, MaxStreamSize + 1), std::bad_alloc);

    // Room given back keeps the bytes; a stream cut and grown again reads zeros, not its old bytes.
    s.Reserve(0, 1 << 20);
    s.Trim(0, 0);
    EXPECT_EQ(s.StreamSize(0), 4 + 20 * 1000);
    EXPECT_EQ(GetExtended(s.StreamMemory(0) + 4 + 20 * 999), 999);
    s.SetStreamSize(0, 4);
    s.SetStreamSize(0, 24);
    EXPECT_EQ(Bytes(s, 0), (std::vector<unsigned char>{7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                       0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(Saver, AppendRoomIsWhereWriteWouldCopyInPlace) {
    TSaver s;
    EXPECT_EQ(s.AppendRoom(4), nullptr) << "an empty store";
    s.AddStream(0);
    WriteInt32(s, 7);
    s.Reserve(0, 4 + 30);
    EXPECT_EQ(s.AppendRoom(0), nullptr);
    EXPECT_EQ(s.AppendRoom(std::numeric_limits<std::int32_t>::max()), nullptr) << "beyond the room";
    unsigned char* room = s.AppendRoom(30);
    ASSERT_EQ(room, s.StreamMemory(0) + 4);
    PutExtended(1.5L, room);
    PutExtended(-2.5L, room + 10);
    // Only the bytes reported here join the record. 30 were offered and 20 filled, so the size
    // becomes 4 + 20 = 24.
    s.Appended(20);
    EXPECT_EQ(s.StreamSize(0), 24);
    EXPECT_EQ(GetExtended(s.StreamMemory(0) + 4), 1.5L);
    EXPECT_EQ(GetExtended(s.StreamMemory(0) + 14), -2.5L);
    // Reading the record moves its position: Write appends at the end then, and the room is not given.
    unsigned char first[4];
    s.Read(0, first, 4);
    // The read moved the position from 24 to 4, so a write would not simply copy to where the
    // position is; the null pointer sends the caller to Write, which appends and puts the position
    // back at the end.
    EXPECT_EQ(s.AppendRoom(10), nullptr);
    WriteInt32(s, 9);
    EXPECT_EQ(s.StreamSize(0), 28);
    room = s.AppendRoom(10);
    ASSERT_EQ(room, s.StreamMemory(0) + 28);
    room[0] = 5;
    s.Appended(1);
    EXPECT_EQ(Bytes(s, 0).back(), 5);
    EXPECT_EQ(Bytes(s, 0).size(), 29u);
}

// Undo-scale stack.

struct Axes {
    TAxis X, Y, Z;
    std::array<TAxis*, 3> All{&X, &Y, &Z};
    void Set(long double min, long double max, long double mark = 0) {
        for (TAxis* a : All) {
            a->Min = min;
            a->Max = max;
            a->Mark = mark;
        }
    }
};

Axes MakeAxes() {
    Axes a;
    a.X.Name = "x";
    a.Y.Name = "y";
    a.Z.Name = "z";
    return a;
}

TEST(ScaleSaver, SamePicturePushesAndUndoGoesBack) {
    TScaleSaver stack;
    Axes a = MakeAxes();
    // One tenth and one third are inexact in binary, so the equalities after the restore hold only
    // if the stack keeps full extended precision.
    a.Set(0.1L, 1.0L / 3, -1);
    stack.SaveScale(1, 2, a.All);
    a.Set(5, 6, 0.5L);
    stack.SaveScale(1, 2, a.All);
    EXPECT_EQ(stack.Count(), 2);

    // Undo Scale: drop the top, apply the new top.
    stack.DropTopScale();
    // Overwrites all three axes; since the record covers two, the third must still read 99 after
    // the restore.
    a.Set(99, 100);
    stack.RestoreScale(a.All);
    EXPECT_EQ(a.X.Min, 0.1L);
    EXPECT_EQ(a.X.Max, 1.0L / 3);
    EXPECT_EQ(a.Y.Mark, -1);
    EXPECT_EQ(a.Z.Min, 99) << "only the record's axes change";
    EXPECT_EQ(a.X.Name, "x");

    // One record left: dropping keeps it, restoring re-applies it.
    stack.DropTopScale();
    // The oldest record stays at the bottom, so there is always a scale to go back to, however
    // often undo is used.
    EXPECT_EQ(stack.Count(), 1);
    a.Set(7, 8);
    stack.RestoreScale(a.All);
    EXPECT_EQ(a.Y.Min, 0.1L);
}

TEST(ScaleSaver, AnotherPictureStartsANewHistory) {
    struct Change {
        const char* What;
        std::function<void(std::uint8_t&, std::int32_t&, Axes&)> Apply;
    };
    // Each entry changes one of the three things that make a picture: draw type, number of axes,
    // axis names. A failure then names the one that was overlooked.
    const Change changes[] = {
        {"draw type", [](std::uint8_t& t, std::int32_t&, Axes&) { t = 2; }},
        {"axis count", [](std::uint8_t&, std::int32_t& n, Axes&) { n = 3; }},
        {"axis name", [](std::uint8_t&, std::int32_t&, Axes& a) { a.Y.Name = "Y"; }},
    };
    for (const auto& c : changes) {
        TScaleSaver stack;
        Axes a = MakeAxes();
        stack.SaveScale(1, 2, a.All);
        stack.SaveScale(1, 2, a.All);
        std::uint8_t type = 1;
        std::int32_t count = 2;
        c.Apply(type, count, a);
        stack.SaveScale(type, count, a.All);
        // Two records were there before, so a count of 1 means the old history was dropped and the
        // new scale became the first record of another.
        EXPECT_EQ(stack.Count(), 1) << c.What;
    }
    // The name of an axis beyond the count does not matter.
    TScaleSaver stack;
    Axes a = MakeAxes();
    stack.SaveScale(0, 2, a.All);
    a.Z.Name = "t";
    stack.SaveScale(0, 2, a.All);
    EXPECT_EQ(stack.Count(), 2);
}

TEST(ScaleSaver, AxesArrayOfOtherSizeAlwaysRestarts) {
    TScaleSaver stack;
    Axes a = MakeAxes();
    std::array<TAxis*, 2> two{&a.X, &a.Y};
    stack.SaveScale(1, 2, two);
    stack.SaveScale(1, 2, two);
    // Both saves are identical, yet the second doesn't add to the first: an array that hasn't
    // three axes is treated as a new picture each time.
    EXPECT_EQ(stack.Count(), 1);
}

TEST(ScaleSaver, TooFewAxesAreAnIndexError) {
    TScaleSaver stack;
    Axes a = MakeAxes();
    std::array<TAxis*, 2> two{&a.X, &a.Y};
    EXPECT_THROW(stack.SaveScale(1, 3, two), EListError);
    // The lack of a third axis is found before anything is stored, so the failed save leaves no
    // partial record.
    EXPECT_EQ(stack.Count(), 0);
    stack.SaveScale(1, 3, a.All);
    a.X.Min = 42;
    // The fit is checked before the first axis is written; otherwise X would have changed before
    // the missing third one was noticed.
    EXPECT_THROW(stack.RestoreScale(two), EListError);
    EXPECT_EQ(a.X.Min, 42) << "nothing changes when the axes do not fit";
    TScaleSaver empty;
    EXPECT_NO_THROW(empty.RestoreScale(two));
}

TEST(ScaleSaver, LongNamesAreCutTo255Characters) {
    TScaleSaver stack;
    Axes a = MakeAxes();
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += "\xCE\xB1"; // α, two bytes each
    a.X.Name = name;
    stack.SaveScale(0, 2, a.All);
    stack.SaveScale(0, 2, a.All);
    // Each name has 300 letters, and the record keeps 255 of them. The comparison has to use the
    // shortened form too, or the full name would look like another picture and restart the
    // history.
    EXPECT_EQ(stack.Count(), 2) << "the same long name is the same picture";
    stack.RestoreScale(a.All);
    // The limit counts characters and not bytes: 255 letters of two bytes are 510 bytes, and no
    // letter is cut in half.
    EXPECT_EQ(a.X.Name, name.substr(0, 510));
}

} // namespace
} // namespace tv
