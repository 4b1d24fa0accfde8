// Map slides: [Count] and [Drawing] written exactly, drawings rebuilt from them or from [Data] byte for
// byte, the writer's own output read and written again unchanged, Esc while saving full data, and
// broken [Count], [Drawing] and [Data] sections.
#include <gtest/gtest.h>

#include <functional>

#include "MapTestSupport.h"
#include "core/SeparatrixLimits.h"
#include "core/Slide.h"
#include "core/TvConsts.h"

namespace tv::testing {
namespace {

// A Henon map computed in native code that counts its iterations, so a test can tell records
// restored from a slide from records computed again: after a plain restore Calls is still 0.
class TCountingHenon : public THenonMap {
public:
    void ApplyMap(std::span<const long double, MaxDimension> x,
                  std::span<long double, MaxDimension> y) override {
        // Both results are formed before x[0] could be overwritten: nx is held back and y[0] is
        // stored last, so the step stays right even when x and y refer to the same array.
        const long double nx = 1 - Params[1] * (x[0] * x[0]) + x[1];
        y[1] = Params[2] * x[0];
        y[0] = nx;
        ++Calls;
    }
    int Calls = 0;
};

using Records = std::vector<std::vector<unsigned char>>;

class MapSlideTest : public MapFixture {
public:
    // An orbit, a separatrix with two continuations, an orbit of no iterate.
    void DrawPicture(TMapSystem& s) {
        // The ASSERT macros below return from this helper only, not from the calling test, so a
        // failed drawing shows up there as a wrong number of records.
        Install(s);
        Prepare(s);
        s.Iterations = 50;
        s.X[1] = 0.1L;
        s.X[2] = 0.1L;
        GraphSettings.DrawColor = clRed;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        SetSeparatrixMode(s, true);
        // Set for the first separatrix drawing only. The two Draw calls after it leave the flag
        // alone and come out as C records, so they depend on Draw having cleared it.
        s.StartNewSeparatrix = true;
        s.Division = 5;
        s.SeparIterations = 2;
        s.X[1] = 0.63L;
        s.X[2] = 0.19L;
        GraphSettings.DrawColor = clGreen;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        // Differs from the 2 passes of the first drawing, so the S line (5,2,1) and the C lines
        // (5,1,1) show that each record keeps its own pass count.
        s.SeparIterations = 1;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
        SetSeparatrixMode(s, false);
        // With no iterate the orbit record holds just its 5-byte header and the start point, the
        // shortest orbit that can still be rebuilt.
        s.Iterations = 0;
        s.X[1] = -0.25L;
        s.X[2] = 0.5L;
        ASSERT_EQ(s.Draw(&screen, &picture), 1);
    }

    // Loads a slide into a fresh system as the main window does: the store cleared, the items lent.
    Records Load(TMapSystem& s, const std::string& file, std::int16_t expected = 1) {
        // AllRecords returns the whole store, so drawings left by the test itself would otherwise
        // be mixed with those of the slide.
        DrawingSaver->Clear();
        Install(s);
        // Raised before the load so that a lowered flag afterwards can only come from LoadSlide
        // having met a separatrix.
        s.StartNewSeparatrix = true;
        // EXPECT rather than ASSERT, because an ASSERT macro needs a function returning void and
        // this one returns the records.
        EXPECT_EQ(s.LoadSlide(file, &screen, &picture), expected);
        return AllRecords();
    }

    // The kinds of the records that a slide of `frame` and the lines D1, D2, ... ("" leaves a number
    // out) loads.
    std::string LoadedKinds(const std::string& file, const std::string& frame,
                            const std::vector<std::string>& lines) {
        std::string text = frame;
        // An empty string writes nothing but still uses up its number: {orbit, "", orbit} gives D1
        // and D3 with no D2.
        for (std::size_t k = 0; k < lines.size(); ++k)
            if (!lines[k].empty())
                text += "D" + std::to_string(k + 1) + "=" + lines[k] + "\r\n";
        WriteText(file, text);
        auto loaded = MakeUserHenon();
        std::string kinds;
        // Bytes 0 to 3 of a record are the colour and byte 4 is the kind letter, so an orbit
        // followed by a separatrix gives "PS".
        for (const auto& r : Load(*loaded, file))
            kinds += static_cast<char>(r[4]);
        loadedDivision = loaded->Division;
        loadedSubHarmonic = loaded->SubHarmonic;
        return kinds;
    }
    // Division and SubHarmonic as the latest LoadedKinds call left them, copied out because the
    // loaded system is destroyed when that call returns.
    std::int32_t loadedDivision = 0, loadedSubHarmonic = 0;

    // Builds the section by hand from any records, broken ones included, in the layout SaveSlide
    // uses: a blank line, the section name, then the encoded records.
    static std::string DataSection(const Records& records) {
        std::string text = "\r\n[Data]\r\n";
        for (const auto& r : records)
            text += EncodeSlideRecord(r.data(), r.size());
        return text;
    }
};

TEST_F(MapSlideTest, SlideWithoutDataRebuildsEveryDrawingByteForByte) {
    auto s = MakeUserHenon();
    DrawPicture(*s);
    const Records drawn = AllRecords();
    ASSERT_EQ(drawn.size(), 5u);
    const std::string file = Path("henon.ini");
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string text = ReadText(file);
    // [Count] holds the values current at saving, hence Iterations=0 from the last orbit, while
    // each D line carries those of its own drawing. S lines list Division, passes, SubHarmonic and
    // the start point; C lines stop after SubHarmonic, since a continuation takes its points from
    // the drawing before it.
    const std::string tail =
        "\r\n[Count]\r\nIterations=0\r\nDivision=5\r\nSeparIterations=1\r\nSubHarmonic=1\r\n\r\n"
        "[Drawing]\r\nD1=255,P,50,0.1,0.1\r\nD2=32768,S,5,2,1,0.63,0.19\r\n"
        "D3=32768,C,5,1,1\r\nD4=32768,C,5,1,1\r\nD5=32768,P,0,-0.25,0.5\r\n";
    // Guards the subtraction below: with a text shorter than the tail the unsigned difference
    // would wrap and substr would throw.
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    EXPECT_EQ(text.find("[Data]"), std::string::npos);

    auto loaded = MakeUserHenon();
    EXPECT_EQ(Load(*loaded, file), drawn);
    EXPECT_FALSE(loaded->SeparatrixChecked()) << "the last line is an orbit";
    EXPECT_EQ(loaded->Iterations, 0);
    EXPECT_EQ(loaded->X[1], -0.25L);

    // The writer's own output reads back and is written again unchanged.
    const std::string again = Path("again.ini");
    ASSERT_EQ(loaded->SaveSlide(again, false), 1);
    EXPECT_EQ(ReadText(again), text);
}

TEST_F(MapSlideTest, SlideWithFullDataRestoresTheRecordsWithoutRecomputing) {
    TCountingHenon s;
    DrawPicture(s);
    const Records drawn = AllRecords();
    // A deep copy is needed because Load paints on the same picture.
    const QImage drawnPicture = picture.Image().copy();
    const std::string file = Path("full.ini");
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    const std::string text = ReadText(file);
    EXPECT_NE(text.find("D5=32768,P,0,-0.25,0.5\r\n\r\n[Data]\r\n#"), std::string::npos);

    TCountingHenon loaded;
    EXPECT_EQ(Load(loaded, file), drawn);
    EXPECT_EQ(loaded.Calls, 0) << "nothing is computed again";
    EXPECT_EQ(GraphSettings.DrawColor, clGreen);
    EXPECT_EQ(loaded.X[1], -0.25L);
    EXPECT_EQ(DrawingSaver->Count(), 5);
    // The picture is replayed: orbits as drawn (the start pixel of each separatrix drawing aside).
    int differing = 0;
    for (int y = 0; y < 480; ++y)
        for (int x = 0; x < 640; ++x)
            differing += drawnPicture.pixel(x, y) != picture.Image().pixel(x, y);
    // One start pixel for each of the three separatrix drawings, the first and its two
    // continuations.
    EXPECT_LE(differing, 3);

    const std::string again = Path("again.ini");
    ASSERT_EQ(loaded.SaveSlide(again, true), 1);
    EXPECT_EQ(ReadText(again), text);
}

TEST_F(MapSlideTest, LoadedSeparatrixIsContinuedFromItsLastRecord) {
    TCountingHenon s;
    DrawPicture(s);
    // Leaves S, C, C in the store. The system being saved is still in orbit mode, so the mode
    // checked after loading must come from the records.
    DrawingSaver->DeleteLast(); // the separatrix is the last drawing now
    const std::string file = Path("sep.ini");
    ASSERT_EQ(s.SaveSlide(file, true), 1);
    TCountingHenon loaded;
    Load(loaded, file);
    EXPECT_TRUE(loaded.SeparatrixChecked());
    EXPECT_FALSE(loaded.StartNewSeparatrix);
    // A value that disagrees with the stored 5. The continuation must take its Division from the
    // last record, or the points it goes on from would not match the count.
    loaded.Division = 99;
    ASSERT_EQ(loaded.Draw(&screen, &picture), 1);
    const auto next = RecordBytes(DrawingSaver->Count() - 1);
    EXPECT_EQ(next[4], 'C');
    EXPECT_EQ(Int32In(next, 5), 5);
}

TEST_F(MapSlideTest, EscWhileSavingFullDataKeepsASlideThatRebuildsEverything) {
    auto s = MakeUserHenon();
    DrawPicture(*s);
    const Records drawn = AllRecords();
    const std::string file = Path("esc.ini");
    // Raised before the call, so the save is already cancelled when it reaches the full data. The
    // result is still 1, because the D lines alone are enough to rebuild the drawings.
    StopSavingFlag = true;
    EXPECT_EQ(s->SaveSlide(file, true), 1);
    EXPECT_EQ(ui.Messages, std::vector<std::string>{"Saving canceled"});
    EXPECT_EQ(ReadText(file).find("[Data]"), std::string::npos);
    auto loaded = MakeUserHenon();
    EXPECT_EQ(Load(*loaded, file), drawn);
}

TEST_F(MapSlideTest, BadCountValuesAreIgnored) {
    THenonMap s;
    s.Iterations = 11;
    s.Division = 12;
    s.SeparIterations = 13;
    s.SubHarmonic = 14;
    const std::string file = Path("count.ini");
    WriteText(file, "[Count]\r\nIterations=abc\r\nDivision=0\r\nSeparIterations=-2\r\nSubHarmonic=-1\r\n");
    s.ReadCountParams(file);
    EXPECT_EQ(s.Iterations, 11);
    EXPECT_EQ(s.Division, 12);
    // Only Division and SubHarmonic are refused here for their range; a negative SeparIterations
    // parses and is taken.
    EXPECT_EQ(s.SeparIterations, -2);
    EXPECT_EQ(s.SubHarmonic, 14);
    WriteText(file, "[Count]\r\nIterations=7\r\nDivision=3\r\nSubHarmonic=2\r\n");
    s.ReadCountParams(file);
    EXPECT_EQ(s.Iterations, 7);
    EXPECT_EQ(s.Division, 3);
    // The second file has no SeparIterations key, so the value from the first read stays.
    EXPECT_EQ(s.SeparIterations, -2);
    EXPECT_EQ(s.SubHarmonic, 2);
}

TEST_F(MapSlideTest, BadDrawingLinesAreSkipped) {
    auto s = MakeUserHenon();
    Install(*s);
    const std::string file = Path("frame.ini");
    // Saved while the store is still empty, so the text ends right after the [Drawing] header and
    // the D lines can simply be appended.
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string frame = ReadText(file); // [System] .. "[Drawing]" without lines

    const std::string orbit = "255,P,10,0.1,0.1";
    const std::string separatrix = "32768,S,4,1,1,0.63,0.19";
    // A skipped line leaves no record, and a C line needs a separatrix as the drawing before it.
    // In the last case the broken S line is passed over, so the continuation attaches to the first
    // separatrix and the result is "SC".
    const struct {
        const char* fault;
        std::vector<std::string> lines; // D1, D2, ... ("" leaves a number out)
        std::string kinds;              // of the records after loading
    } cases[] = {
        {"good", {orbit, separatrix, "32768,C,4,1,1"}, "PSC"},
        {"continuation first", {"32768,C,4,1,1", orbit}, "P"},
        {"continuation after an orbit", {orbit, "32768,C,4,1,1"}, "P"},
        {"more fields than the kind has", {"255,P,10,0.1,0.2,9"}, ""},
        {"no division point", {"32768,S,0,1,1,0.6,0.2", "32768,C,4,1,1"}, ""},
        {"subharmonic 0", {"32768,S,4,1,0,0.6,0.2"}, ""},
        {"subharmonic 0 in a continuation", {separatrix, "32768,C,4,1,0"}, "S"},
        {"unknown kind", {"255,Q,1", orbit}, "P"},
        {"colour not a number", {"red,P,10,0.1,0.1", orbit}, "P"},
        {"numbers missing", {"255,S,4", orbit}, "P"},
        {"a gap ends the list", {orbit, "", orbit}, "P"},
        {"continuation of a separatrix that could not be drawn",
         {separatrix, "255,S,4,1,1,0.6", "32768,C,4,1,1"},
         "SC"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(LoadedKinds(file, frame, c.lines), c.kinds);
        // Bad lines are dropped silently; the user sees no message for them.
        EXPECT_TRUE(ui.Messages.empty());
    }

    // The fields read before a bad one keep their new values.
    WriteText(file, frame + "D1=255,P,10,0.1,0.2,9\r\n");
    auto loaded = MakeUserHenon();
    Load(*loaded, file);
    // Skipping a line means that nothing is drawn, not that the system is restored: the sixth
    // field is refused after 10, 0.1 and the colour were already stored.
    EXPECT_EQ(loaded->Iterations, 10);
    EXPECT_EQ(loaded->X[1], 0.1L);
    EXPECT_EQ(GraphSettings.DrawColor, 255);
}

TEST_F(MapSlideTest, SeparatrixCountsBeyondMemoryAreRefusedLikeBadNumbers) {
    // A separatrix of D points and order m keeps 16·(D + m) bytes of points and writes 40·D·m bytes per
    // pass: counts that no machine holds make a line that is skipped, as one that does not parse.
    auto s = MakeUserHenon();
    Install(*s);
    const std::string file = Path("huge.ini");
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string frame = ReadText(file);
    const std::string separatrix = "32768,S,4,1,1,0.63,0.19";
    // The limit applies to the product as well as to each count. 65536·65536 is 2^32, which would
    // wrap to 0 in 32 bits and pass a narrow check, and 4097·2048 = 8390656 is just above the
    // permitted 4096·2048 = 8388608.
    const struct {
        const char* fault;
        std::vector<std::string> lines;
        std::string kinds;
    } cases[] = {
        {"D of 2^31 - 1", {"32768,S,2147483647,1,1,0.63,0.19"}, ""},
        {"D of 2·10^9", {"32768,S,2000000000,1,1,0.63,0.19", separatrix}, "S"},
        {"m of 2^31 - 1", {"32768,S,4,1,2147483647,0.63,0.19"}, ""},
        {"D·m of 2^32", {"32768,S,65536,1,65536,0.63,0.19"}, ""},
        {"D·m of 2^23 + 2^12", {"32768,S,4097,1,2048,0.63,0.19"}, ""},
        {"continuation with a D of 2·10^9", {separatrix, "32768,C,2000000000,1,1"}, "S"},
        {"continuation with an m of 2^31 - 1", {separatrix, "32768,C,4,1,2147483647"}, "S"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        EXPECT_EQ(LoadedKinds(file, frame, c.lines), c.kinds);
        EXPECT_TRUE(ui.Messages.empty());
        // Refused counts must not stay behind in the system either, where a later drawing would
        // use them. The product is taken in 64 bits so that the check itself cannot overflow.
        EXPECT_LE(std::int64_t{loadedDivision} * loadedSubHarmonic, MaxSeparatrixWork);
    }
}

TEST_F(MapSlideTest, SeparatrixCountsBeyondMemoryInCountAreIgnored) {
    // Each count is judged on its own, so one can be taken while the other is refused: 4096 with
    // 4096 exceeds the limit, yet Division becomes 4096 and SubHarmonic keeps its 14.
    const struct {
        const char* count;
        std::int32_t division, subHarmonic;
    } cases[] = {
        {"Division=2147483647\r\nSubHarmonic=2\r\n", 12, 2},
        {"Division=3\r\nSubHarmonic=2147483647\r\n", 3, 14},
        {"Division=4096\r\nSubHarmonic=4096\r\n", 4096, 14},
        {"Division=4096\r\nSubHarmonic=2048\r\n", 4096, 2048}, // exactly the most memory holds
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        THenonMap s;
        // Start values that occur in none of the files, so a refused count is recognised by its
        // old value.
        s.Division = 12;
        s.SubHarmonic = 14;
        const std::string file = Path("count.ini");
        WriteText(file, std::string("[Count]\r\n") + c.count);
        s.ReadCountParams(file);
        EXPECT_EQ(s.Division, c.division);
        EXPECT_EQ(s.SubHarmonic, c.subHarmonic);
    }
}

TEST_F(MapSlideTest, FailedFormulaRunEndsTheLoadingWithOneMessage) {
    // x1 = 0 divides by zero at the first application of the map, on every line alike.
    const char* formula = "y1=x1-1; y2=1/x1";
    auto s = MakeUserHenon(formula);
    Install(*s);
    const std::string file = Path("failing.ini");
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string frame = ReadText(file);
    // A failed drawing keeps what was written before the first iterate: 5 header bytes and a
    // 20-byte start point for an orbit, 13 + 20 = 33 bytes for a separatrix, whose header also
    // holds Division and SubHarmonic.
    const struct {
        const char* kind;
        std::string line;
        std::size_t recordSize; // what the failed drawing keeps
    } cases[] = {
        {"orbits", "255,P,10,0,0.5", 5 + 20},
        {"separatrices", "255,S,2,1,1,0,0.5", 33},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Three identical failing lines: going on after the first failure would give three
        // messages and three records instead of one of each.
        WriteText(file, frame + "D1=" + c.line + "\r\nD2=" + c.line + "\r\nD3=" + c.line + "\r\n");
        // The list belongs to the fixture and grows over the passes of this loop, so it is emptied
        // before each count.
        formulaMessages.clear();
        auto loaded = MakeUserHenon(formula);
        const Records records = Load(*loaded, file);
        EXPECT_EQ(formulaMessages.size(), 1u);
        EXPECT_TRUE(ui.Messages.empty());
        ASSERT_EQ(records.size(), 1u) << "the loading ends at the first failure";
        EXPECT_EQ(records[0].size(), c.recordSize);
    }
}

TEST_F(MapSlideTest, BrokenDataIsRebuiltFromDrawingLinesWithoutDuplicates) {
    auto s = MakeUserHenon();
    DrawPicture(*s);
    const Records drawn = AllRecords();
    const std::string file = Path("data.ini");
    ASSERT_EQ(s->SaveSlide(file, false), 1);
    const std::string slide = ReadText(file);

    // Edits a fresh copy of the drawn records, so each case carries just its own fault.
    const auto edited = [&drawn](const std::function<void(Records&)>& edit) {
        Records r = drawn;
        edit(r);
        return r;
    };
    // Records 0 and 4 are orbits, 1 is the separatrix, 2 and 3 its continuations; bytes 5 to 8
    // hold Division and 9 to 12 SubHarmonic, so four 0xFF bytes read as -1. A full record 3 has 13
    // + 40·5 = 213 bytes; cut to 13 + 40·2 = 93 it is still whole steps and is taken as it is.
    const struct {
        const char* fault;
        std::string data;
        bool rebuilt; // false: the [Data] records are taken as they are
        Records expected;
    } cases[] = {
        {"unreadable character", DataSection(drawn).insert(40, " "), true, drawn},
        {"empty line", DataSection(drawn) + "\r\n", true, drawn},
        {"division 0",
         DataSection(edited([](Records& r) { std::fill(r[1].begin() + 5, r[1].begin() + 9, 0); })), true,
         drawn},
        {"subharmonic -1",
         DataSection(edited([](Records& r) { std::fill(r[2].begin() + 9, r[2].begin() + 13, 0xFF); })), true,
         drawn},
        {"orbit without its start point", DataSection(edited([](Records& r) { r[0].resize(20); })), true,
         drawn},
        {"separatrix header cut", DataSection(edited([](Records& r) { r[1].resize(11); })), true, drawn},
        {"separatrix cut short by Esc", DataSection(edited([](Records& r) { r[3].resize(13 + 40 * 2); })),
         false, edited([](Records& r) { r[3].resize(13 + 40 * 2); })},
        {"kind of another branch", DataSection(edited([](Records& r) { r[4][4] = 'B'; })), false,
         edited([](Records& r) { r[4][4] = 'B'; })},
        {"colour only", DataSection(edited([](Records& r) {
             // Four bytes are a colour with no kind after it; such a record is kept rather than
             // treated as broken data.
             r.push_back({1, 2, 3, 4});
         })),
         false, edited([](Records& r) {
             r.push_back({1, 2, 3, 4});
         })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        WriteText(file, slide + c.data);
        auto loaded = MakeUserHenon();
        // Compares the whole store: records read before the fault must be dropped before the D
        // lines are drawn, or they would appear twice.
        EXPECT_EQ(Load(*loaded, file), c.expected);
        EXPECT_TRUE(ui.Messages.empty());
    }
}

} // namespace
} // namespace tv::testing
