// The slide frame: the [Data] text codec, the writer of [System] and [Graph] byte for byte, reading
// them back, refused and tolerated faults, safe replacement of the file, Esc while saving data, and the
// sequential readers of [Drawing] and [Data].
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <regex>

#include "MapTestSupport.h"
#include "SystemTestSupport.h"
#include "core/IniFile.h"
#include "core/Slide.h"
#include "core/TvConsts.h"

namespace tv::testing {
namespace {

// The same seed gives the same bytes on each run, since the sequence of std::mt19937 is fixed by
// the C++ standard, so a failing length can be repeated. The cast keeps the low eight bits of each
// draw.
std::vector<unsigned char> Bytes(std::size_t n, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<unsigned char> b(n);
    for (auto& v : b)
        v = static_cast<unsigned char>(random());
    return b;
}

// Cuts text at \r\n and drops the line ends. Every line, the last one too, must end in \r\n,
// because start moves on from the end that was found. Empty lines are kept: "a\r\n\r\nb\r\n" gives
// "a", "" and "b".
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Replaces the first line starting with `prefix` by `line`, or removes it when line is empty.
std::string ReplaceLine(const std::string& text, const std::string& prefix, const std::string& line) {
    // The prefix is searched together with the line end before it, so it matches at the start of a
    // line and not inside one. It must be present, and not on the very first line; a slide begins
    // with an empty line, so even [System] can be found.
    const std::size_t at = text.find("\r\n" + prefix) + 2;
    const std::size_t end = text.find("\r\n", at);
    // For an empty replacement the \r\n goes as well, so the line vanishes instead of staying
    // behind as an empty one.
    return text.substr(0, at) + (line.empty() ? "" : line + "\r\n") + text.substr(end + 2);
}

TEST(SlideDataCodec, PairsBecomeThreeCharactersTwentyFivePairsToALine) {
    // A pair of bytes is split into 6, 6 and 4 bits, each written as '$' plus its value. For 255,
    // 0 these are 63, 3·16 + 0 = 48 and 0, which gives 'c', 'T' and '$'. The leading '#' marks the
    // start of a record.
    const unsigned char blue[] = {0, 0, 255, 0};
    EXPECT_EQ(EncodeSlideRecord(blue, 4), "#$$$cT$\r\n");

    const auto five = Bytes(5, 1);
    const std::string fiveText = EncodeSlideRecord(five.data(), 5);
    // '#', two whole pairs of three characters, two characters for the odd byte (6 bits and the
    // remaining 2), then \r\n: 11 in all.
    EXPECT_EQ(fiveText.size(), 1u + 3u + 3u + 2u + 2u) << "the last single byte gives two characters";

    const auto fifty = Bytes(50, 2);
    const auto lines50 = SplitLines(EncodeSlideRecord(fifty.data(), 50));
    ASSERT_EQ(lines50.size(), 1u);
    // 25 pairs of three characters make 75, and the '#' of the first line makes 76.
    EXPECT_EQ(lines50[0].size(), 76u);

    const auto fiftyOne = Bytes(51, 3);
    const auto lines51 = SplitLines(EncodeSlideRecord(fiftyOne.data(), 51));
    ASSERT_EQ(lines51.size(), 2u);
    EXPECT_EQ(lines51[0].size(), 76u);
    // The 51st byte goes to a second line, which has no '#': a line without it continues the
    // record above.
    EXPECT_EQ(lines51[1].size(), 2u);
    for (const std::string& line : lines51)
        for (const char c : line.substr(line[0] == '#' ? 1 : 0)) {
            // Each character carries at most 6 bits, so the range runs from '$' (0) to 'c' (63).
            // '#' lies just below it and cannot be mistaken for data.
            EXPECT_GE(c, '$');
            EXPECT_LE(c, 'c');
        }
}

TEST(SlideDataCodec, DecodingGivesBackEveryByte) {
    // The lengths up to 160 cover the empty record, odd and even ends, and records that fill one,
    // two or three lines of 50 bytes exactly or run one byte over.
    for (std::size_t n = 0; n <= 160; ++n) {
        const auto bytes = Bytes(n, static_cast<unsigned>(n));
        const auto lines = SplitLines(EncodeSlideRecord(bytes.data(), n));
        std::vector<unsigned char> back;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            // The '#' belongs to the record and not to the data, so it is taken off the first line
            // before decoding.
            const std::string_view line = i == 0 ? std::string_view(lines[i]).substr(1) : lines[i];
            // A record of no bytes leaves nothing after its '#', and the decoder refuses an empty
            // line, so such a line is skipped.
            if (!line.empty()) {
                // The decoder appends to back, which is how the lines of one record join up again.
                ASSERT_TRUE(DecodeSlideDataLine(line, back)) << n;
            }
        }
        EXPECT_EQ(back, bytes) << n;
    }
}

TEST(SlideDataCodec, UnreadableLinesAreRefused) {
    const struct {
        std::string line;
        bool ok;
        std::size_t bytes;
    } cases[] = {
        {"", false, 0},
        {"$#$", false, 0},                // '#' lies below '$'
        {"d$$", false, 0},                // 4·64 does not fit a byte
        {"$ct", false, 0},                // 16·15 + 80 does not fit either
        {"$$t", true, 2},                 // 16·0 + 80 does
        {std::string(90, '$'), true, 60}, // 60 bytes is the longest line
        {std::string(91, '$'), true, 60}, // the last character is left over
        {std::string(92, '$'), false, 0}, // 61 bytes is too long
        {"$$$$", true, 2},                // a single character left over is ignored
        {"cT", true, 1},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(DecodeSlideDataLine(c.line, out), c.ok) << c.line;
        // The size is compared for accepted lines alone; nothing is asked of the output after a
        // refusal.
        if (c.ok) {
            EXPECT_EQ(out.size(), c.bytes) << c.line;
        }
    }
}

// Everything of a system and of the global settings that a slide may change.
struct Settings {
    // Parameters are counted from 1, as in the keys P1 and P2, hence the one extra element.
    std::array<long double, TSystem::MaxParams + 1> Params;
    std::uint8_t DrawType;
    std::int32_t WindowDim;
    std::vector<std::array<long double, 4>> Axes;
    // Compared by address, so a different axis put at a position counts as a change even when its
    // numbers are equal. Two snapshots can therefore be compared only when both come from the same
    // system.
    std::array<TAxis*, 4> CurAxis;
    TColor AxesColor, BackColor;
    bool operator==(const Settings&) const = default;
};
Settings SettingsOf(const TSystem& s) {
    Settings r{
        s.Params, s.DrawType, s.WindowDim, {}, s.CurAxis, GraphSettings.AxesColor, GraphSettings.BackColor};
    // All rows are copied, not just the current axes, so a change to an axis that is not on
    // display is noticed too. Role is turned into a long double to share one array with the
    // limits; a small integer converts exactly.
    for (const auto& row : s.Axes)
        for (const auto& a : row)
            r.Axes.push_back({static_cast<long double>(a->Role), a->Min, a->Max, a->Mark});
    return r;
}

class THenonWithRanges : public THenonMap {
public:
    // Goes through CurAxis, so i is a position in the plot and the values land on whichever axis
    // holds it at that moment.
    void SetRange(int i, long double min, long double max, long double mark) {
        CurAxis[i]->Min = min;
        CurAxis[i]->Max = max;
        CurAxis[i]->Mark = mark;
    }
};

class SlideTest : public MapFixture {
public:
    // A slide of the Hénon map with known values (A), after which the system is given other ones (B).
    std::string GoodSlide(THenonWithRanges& s) {
        // The values of A are exact in binary, so tests can compare them with EXPECT_EQ after the
        // way through text and back.
        s.Params[1] = 1.25L;
        s.Params[2] = -0.5L;
        s.SetRange(1, -2, 2, 0.5L);
        s.SetRange(2, -1, 1.5L, 0);
        GraphSettings.SetAxesColor(clRed);
        GraphSettings.BackColor = clWhite;
        const std::string file = Path("good.ini");
        // The writer runs as a callback because SlideFile, to which it writes, is set only while
        // SaveSlideFile is at work. A result of 1 means that the file was written.
        EXPECT_EQ(SaveSlideFile(file, false, [&] { s.WriteSystemAndGraph(); }), 1);
        // B differs from A in every value set here. After a read, a test can thus tell a value
        // taken from the file from one left as it was.
        s.Params[1] = 7;
        s.Params[2] = 8;
        s.SetRange(1, 10, 20, 1);
        s.SetRange(2, 30, 40, 2);
        GraphSettings.SetAxesColor(clGreen);
        GraphSettings.BackColor = clBlack;
        return ReadText(file);
    }
};

TEST_F(SlideTest, SystemAndGraphAreWrittenByteForByte) {
    THenonMap s;
    s.CurAxis[2]->Mark = 0.25L;
    GraphSettings.AxesColor = clBlack;
    GraphSettings.BackColor = clWhite;
    const std::string file = Path("a.ini");
    ASSERT_EQ(SaveSlideFile(file, false, [&] { s.WriteSystemAndGraph(); }), 1);
    // Each section follows an empty line, so the file itself starts with \r\n. Axes are written by
    // name, and colours as decimal numbers: white is 16777215, which is 255 in all three
    // components.
    EXPECT_EQ(ReadText(file),
              "\r\n[System]\r\nName=Henon\r\nP1=1.4\r\nP2=0.3\r\n\r\n[Graph]\r\nDrawType=Map\r\n"
              "WindowDim=2\r\nAxis1=x1\r\nMin1=-1.5\r\nMax1=1.5\r\nMark1=0\r\nAxis2=x2\r\n"
              "Min2=-0.5\r\nMax2=0.5\r\nMark2=0.25\r\nAxesColor=0\r\nBackColor=16777215\r\n\r\n");
    // The pointer is cleared once the save is over, and the writer then throws instead of writing
    // through it.
    EXPECT_EQ(SlideFile, nullptr);
    EXPECT_THROW(s.WriteSystemAndGraph(), Exception) << "no slide is being written";
}

TEST_F(SlideTest, UserSystemKeysDescribeTheDefinition) {
    auto s = MakeUserHenon();
    // The first character of this line does not reach the file: "weird" is expected as Text3=eird
    // below.
    s->Text.push_back("weird");
    s->DefaultSlide = "henon.ini";
    const std::string file = Path("u.ini");
    ASSERT_EQ(SaveSlideFile(file, false, [&] { s->WriteSystemAndGraph(); }), 1);
    const std::string text = ReadText(file);
    // The keys of the definition must stand between Name and P1. A search is used instead of a
    // full comparison, so the contents of [Graph] are left to the test before this one.
    EXPECT_NE(text.find("\r\n[System]\r\nName=Henon\r\nType=Map\r\nCategory=Map\r\nDimension=2\r\n"
                        "Text1=1-p1*x1^2+x2\r\nText2=p2*x1\r\nText3=eird\r\nNParam=2\r\n"
                        "DefaultSlide=henon.ini\r\nP1=1.4\r\nP2=0.3\r\n\r\n[Graph]"),
              std::string::npos)
        << text;
}

TEST_F(SlideTest, ReadingBackRestoresEverySetting) {
    for (const int windowDim : {2, 3}) {
        SCOPED_TRACE(windowDim);
        TTestSystem s(windowDim);
        s.NParam = 3;
        // 1e-30 has no exact binary form, so it comes back equal only if enough digits are written
        // for a long double.
        s.Params = {0, 1.5L, -2.25L, 1e-30L};
        s.SetRange(1, -3, 3, 0.5L);
        s.SetRange(2, 0.125L, 0.25L, -1);
        // With two dimensions this replaces the range just given to position 2; with three it
        // fills position 3.
        s.SetRange(windowDim, -7, 7, 0);
        GraphSettings.SetAxesColor(clRed);
        GraphSettings.BackColor = clGreen;
        const Settings written = SettingsOf(s);
        const std::string file = Path("t.ini");
        ASSERT_EQ(SaveSlideFile(file, false, [&] { s.WriteSystemAndGraph(); }), 1);

        s.Params = {};
        for (int i = 1; i <= windowDim; ++i)
            s.SetRange(i, 100, 200, 3);
        // Another axis holds position 1 before the read; the slide gives it back to x.
        s.CurAxis[1]->Role = 0;
        // With three dimensions this axis is also the one needed at position 3, so the read has to
        // restore two positions and not just the first.
        s.Axis(DrawTypes::Map, 3).Role = 1;
        GraphSettings.SetAxesColor(clBlack);
        GraphSettings.BackColor = clBlack;
        ASSERT_EQ(s.ReadSystemAndGraph(file), 1);
        // The snapshot holds the roles and the CurAxis pointers as well as the numbers, so both
        // have to be restored and agree.
        EXPECT_TRUE(SettingsOf(s) == written);
        EXPECT_EQ(GraphSettings.TitleFont.Color, clRed) << "the axes colour recolours the fonts";
        for (int i = 1; i <= windowDim; ++i) {
            int holders = 0;
            for (int j = 1; j <= TSystem::AxesPerRow; ++j)
                holders += s.Axis(DrawTypes::Map, j).Role == i;
            // Each position in use must belong to exactly one axis, so a read that gives a role to
            // one axis has to take it from the former holder.
            EXPECT_EQ(holders, 1) << "position " << i;
        }
    }
}

TEST_F(SlideTest, BrokenSystemOrGraphIsRefusedAndChangesNothing) {
    // Each case spoils one thing in a good slide. They also fix how strict the reader is: a
    // decimal comma is not a number, the draw type is compared with regard to case, and 2.5 is not
    // cut down to 2.
    const struct {
        const char* fault;
        std::function<std::string(const std::string&)> edit;
    } cases[] = {
        {"another system", [](const std::string& t) { return ReplaceLine(t, "Name=", "Name=Lozi"); }},
        {"no [System]", [](const std::string& t) { return ReplaceLine(t, "[System]", ""); }},
        {"parameter missing", [](const std::string& t) { return ReplaceLine(t, "P2=", ""); }},
        {"parameter not a number", [](const std::string& t) { return ReplaceLine(t, "P1=", "P1=1,25"); }},
        {"no draw type", [](const std::string& t) { return ReplaceLine(t, "DrawType=", ""); }},
        {"unknown draw type",
         [](const std::string& t) { return ReplaceLine(t, "DrawType=", "DrawType=map"); }},
        {"no window dimension", [](const std::string& t) { return ReplaceLine(t, "WindowDim=", ""); }},
        {"fractional dimension",
         [](const std::string& t) { return ReplaceLine(t, "WindowDim=", "WindowDim=2.5"); }},
        {"dimension 1", [](const std::string& t) { return ReplaceLine(t, "WindowDim=", "WindowDim=1"); }},
        {"dimension 0", [](const std::string& t) { return ReplaceLine(t, "WindowDim=", "WindowDim=0"); }},
        {"dimension 4", [](const std::string& t) { return ReplaceLine(t, "WindowDim=", "WindowDim=4"); }},
        {"dimension 3 without Axis3",
         [](const std::string& t) { return ReplaceLine(t, "WindowDim=", "WindowDim=3"); }},
        {"no Axis1", [](const std::string& t) { return ReplaceLine(t, "Axis1=", ""); }},
        {"Axis2 names no axis", [](const std::string& t) { return ReplaceLine(t, "Axis2=", "Axis2=y"); }},
        {"Axis1 empty", [](const std::string& t) { return ReplaceLine(t, "Axis1=", "Axis1="); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        THenonWithRanges s;
        Install(s);
        const std::string good = GoodSlide(s);
        const std::string file = Path("bad.ini");
        WriteText(file, c.edit(good));
        // Guards against an edit that changed nothing, which would leave a good slide under test.
        ASSERT_NE(ReadText(file), good);
        const Settings before = SettingsOf(s);
        EXPECT_EQ(s.ReadSystemAndGraph(file), 0);
        // A refusal is all or nothing. With Axis2=y, for example, the name, the parameters and
        // Axis1 before it are all readable, yet none of them may have been applied.
        EXPECT_TRUE(SettingsOf(s) == before);

        // The map's slide loader says so and draws nothing.
        ui.Messages.clear();
        // An arbitrary marker, checked below to see that the refused load did not touch the count.
        s.Iterations = 77;
        EXPECT_EQ(s.LoadSlide(file, &screen, &picture), 0);
        EXPECT_EQ(ui.Messages, std::vector<std::string>{SInvalidSlideFile});
        // The check above would pass with any wording of the constant, so the text shown to the
        // user is pinned here.
        EXPECT_EQ(SInvalidSlideFile, "Error: Invalid slide file");
        EXPECT_TRUE(SettingsOf(s) == before);
        EXPECT_EQ(s.Iterations, 77);
        EXPECT_EQ(DrawingSaver->Count(), 0);
    }
}

TEST_F(SlideTest, RangesMarksAndColoursTolerateBadValues) {
    // The state expected after the read. In the cases below, 10, 20, 30 and 40 mean that the old
    // limit was kept, since the file as written holds none of them.
    struct Expect {
        long double min1, max1, mark1, min2, max2;
    };
    // Written: x1 in [-2, 2] mark 0.5, x2 in [-1, 1.5]; before the read: [10, 20] mark 1 and [30, 40].
    const struct {
        const char* fault;
        std::function<std::string(const std::string&)> edit;
        Expect expect;
    } cases[] = {
        {"as written", [](const std::string& t) { return t; }, {-2, 2, 0.5L, -1, 1.5L}},
        {"equal texts",
         [](const std::string& t) {
             return ReplaceLine(ReplaceLine(t, "Min1=", "Min1=3"), "Max1=", "Max1=3");
         },
         {3, 4, 0.5L, -1, 1.5L}},
        {"reversed range",
         [](const std::string& t) { return ReplaceLine(t, "Max1=", "Max1=-5"); },
         {-2, -1, 0.5L, -1, 1.5L}},
        {"Max1 missing",
         [](const std::string& t) { return ReplaceLine(t, "Max1=", ""); },
         {-2, 20, 0.5L, -1, 1.5L}},
        {"Max1 not a number",
         [](const std::string& t) { return ReplaceLine(t, "Max1=", "Max1=x"); },
         {-2, 20, 0.5L, -1, 1.5L}},
        {"Min1 not a number",
         [](const std::string& t) { return ReplaceLine(t, "Min1=", "Min1=x"); },
         {10, 20, 0.5L, -1, 1.5L}},
        {"Min1 missing",
         [](const std::string& t) { return ReplaceLine(t, "Min1=", ""); },
         {10, 11, 0.5L, -1, 1.5L}},
        // The second axis behaves as the first: it never borrows the texts read for axis 1.
        {"Min2 missing",
         [](const std::string& t) { return ReplaceLine(t, "Min2=", ""); },
         {-2, 2, 0.5L, 30, 31}},
        {"Min2 and Max2 missing",
         [](const std::string& t) { return ReplaceLine(ReplaceLine(t, "Min2=", ""), "Max2=", ""); },
         {-2, 2, 0.5L, 30, 31}},
        {"Max2 missing",
         [](const std::string& t) { return ReplaceLine(t, "Max2=", ""); },
         {-2, 2, 0.5L, -1, 40}},
        {"Mark1 not a number",
         [](const std::string& t) { return ReplaceLine(t, "Mark1=", "Mark1=auto"); },
         {-2, 2, 0, -1, 1.5L}},
        {"Mark1 missing",
         [](const std::string& t) { return ReplaceLine(t, "Mark1=", ""); },
         {-2, 2, 1, -1, 1.5L}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        THenonWithRanges s;
        const std::string good = GoodSlide(s);
        const std::string file = Path("tolerant.ini");
        WriteText(file, c.edit(good));
        ASSERT_EQ(s.ReadSystemAndGraph(file), 1);
        // An unreadable Min1 leaves both limits alone, [10, 20]. A missing Min1 keeps just the old
        // minimum, 10, and the Max1=2 of the file lies below it, so the range becomes [10, 11].
        EXPECT_EQ(s.CurAxis[1]->Min, c.expect.min1);
        // A maximum that is missing or unreadable stays at 20. One that does not lie above the
        // minimum is replaced by minimum + 1: Min1=-2 with Max1=-5 gives [-2, -1].
        EXPECT_EQ(s.CurAxis[1]->Max, c.expect.max1);
        // The two faults differ here: a mark that cannot be read becomes 0, while a missing one
        // keeps its old value, 1.
        EXPECT_EQ(s.CurAxis[1]->Mark, c.expect.mark1);
        EXPECT_EQ(s.CurAxis[2]->Min, c.expect.min2);
        // With both limits missing, the axis does not stay at [30, 40] but becomes [30, 31].
        EXPECT_EQ(s.CurAxis[2]->Max, c.expect.max2);
        // A fault in one range must not stop the rest of the slide from being applied.
        EXPECT_EQ(s.Params[1], 1.25L);
        EXPECT_EQ(GraphSettings.AxesColor, clRed);
    }

    THenonWithRanges s;
    const std::string good = GoodSlide(s);
    const std::string file = Path("colours.ini");
    WriteText(file, ReplaceLine(ReplaceLine(good, "AxesColor=", "AxesColor=red"), "BackColor=", ""));
    ASSERT_EQ(s.ReadSystemAndGraph(file), 1);
    // Unreadable or missing, a colour keeps the value it had before the read, here green and black
    // from B.
    EXPECT_EQ(GraphSettings.AxesColor, clGreen);
    EXPECT_EQ(GraphSettings.BackColor, clBlack);
}

TEST_F(SlideTest, EqualLimitsAreWidenedOnlyWhereOneStillWidens) {
    // Min1 = Max1 = v: the axis becomes [v, v + 1]. Beyond 2^64 in magnitude v + 1 is v again (64-bit
    // mantissa), and an axis of no width would fail every later scale, so the slide is refused.
    const struct {
        const char* value;
        bool accepted;
        // Used for the accepted cases alone; the zeros of the others are never compared.
        long double min, max;
    } cases[] = {
        {"3", true, 3, 4},
        {"-1e19", true, -1e19L, -1e19L + 1},
        {"1e19", true, 1e19L, 1e19L + 1},
        {"1e20", false, 0, 0},
        {"-1e20", false, 0, 0},
        {"1e4000", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        THenonWithRanges s;
        const std::string good = GoodSlide(s);
        const Settings before = SettingsOf(s);
        const std::string file = Path("equal.ini");
        // Both keys get the very same text, so the two limits are equal whatever the conversion
        // makes of it.
        WriteText(file, ReplaceLine(ReplaceLine(good, "Min1=", std::string("Min1=") + c.value),
                                    "Max1=", std::string("Max1=") + c.value));
        ASSERT_EQ(s.ReadSystemAndGraph(file), c.accepted ? 1 : 0);
        if (c.accepted) {
            EXPECT_EQ(s.CurAxis[1]->Min, c.min);
            EXPECT_EQ(s.CurAxis[1]->Max, c.max);
            EXPECT_GT(s.CurAxis[1]->Max, s.CurAxis[1]->Min);
        } else {
            EXPECT_TRUE(SettingsOf(s) == before) << "a refused slide changes nothing";
        }
    }
}

TEST_F(SlideTest, EmptyNameReadsTheDefaultSlideOrNothing) {
    THenonWithRanges s;
    const std::string good = GoodSlide(s);
    const Settings before = SettingsOf(s);
    // With no name given and no default slide set, there is nothing to read, and that counts as
    // success: the result is 1 and the settings stay.
    EXPECT_EQ(s.ReadSystemAndGraph(""), 1);
    EXPECT_TRUE(SettingsOf(s) == before);
    EXPECT_EQ(s.LoadSlide("", &screen, &picture), 1);
    EXPECT_TRUE(SettingsOf(s) == before);

    // From here on an empty name stands for this file, so the same call now brings P1 from 7 to
    // 1.25.
    s.DefaultSlide = Path("default.ini");
    WriteText(s.DefaultSlide, good);
    EXPECT_EQ(s.ReadSystemAndGraph(""), 1);
    EXPECT_EQ(s.Params[1], 1.25L);
}

TEST_F(SlideTest, FailedSaveKeepsTheOldFileWhole) {
    const std::string file = Path("old.ini");
    WriteText(file, "old content\r\n");
    // Writes a line before it throws, so the save fails with output already begun; the old file
    // must not show any of it.
    const auto failing = [] {
        SlideFile->WriteLine("[System]");
        throw Exception("disk full");
    };
    // The exception does not leave SaveSlideFile: it becomes the result 0, and its text is kept
    // for SlideSaveError.
    EXPECT_EQ(SaveSlideFile(file, false, failing), 0);
    EXPECT_EQ(ReadText(file), "old content\r\n");
    EXPECT_EQ(SlideSaveError(), "disk full");
    // Cleared after a failure too, so a later write outside a save cannot reach a file that is
    // gone.
    EXPECT_EQ(SlideFile, nullptr);

    EXPECT_EQ(SaveSlideFile(Path("no/such/folder/a.ini"), false, [] { SlideFile->WriteLine("x"); }), 0);
    EXPECT_FALSE(SlideSaveError().empty());
    EXPECT_EQ(SaveSlideFile("", false, [] {}), 0);
    EXPECT_EQ(SaveSlideFile(file, false, [] { SlideFile->WriteLine("new"); }), 1);
    EXPECT_EQ(ReadText(file), "new\r\n");
    // A successful save also clears the message of the failed one before it.
    EXPECT_TRUE(SlideSaveError().empty());
}

TEST_F(SlideTest, DataSectionCarriesEveryRecordByteForByte) {
    // Even and odd lengths, one line exactly full and one byte more, and a long record: 333 bytes
    // are six lines of 50 and one of 33.
    const std::size_t sizes[] = {4, 5, 50, 51, 333};
    std::vector<std::vector<unsigned char>> records;
    for (const std::size_t n : sizes) {
        records.push_back(Bytes(n, static_cast<unsigned>(n)));
        // AddStream opens a new record and Write fills it, so each pass of the loop adds one
        // record to the store.
        DrawingSaver->AddStream(0);
        DrawingSaver->Write(records.back().data(), static_cast<std::int32_t>(n));
    }
    const std::string file = Path("data.ini");
    ASSERT_EQ(SaveSlideFile(file, true, [] { SlideFile->WriteLine("[Drawing]"); }), 1);
    const std::string text = ReadText(file);
    // Searching backwards from position 0 can match only at the start, so this tests how the file
    // begins, up to the '#' of the first record.
    EXPECT_EQ(text.rfind("[Drawing]\r\n\r\n[Data]\r\n#", 0), 0u);

    // Emptied first, so that the records compared below can have come only from the file.
    DrawingSaver->Clear();
    ASSERT_TRUE(ReadSlideDataRecords(file, *DrawingSaver));
    EXPECT_EQ(AllRecords(), records);

    // No record: no [Data] section even when asked for.
    DrawingSaver->Clear();
    ASSERT_EQ(SaveSlideFile(file, true, [] { SlideFile->WriteLine("[Drawing]"); }), 1);
    EXPECT_EQ(ReadText(file), "[Drawing]\r\n");
    // A file without a [Data] section gives false, not an empty success.
    EXPECT_FALSE(ReadSlideDataRecords(file, *DrawingSaver));
}

TEST_F(SlideTest, EscWhileSavingDataKeepsTheSlideWithoutData) {
    for (int i = 0; i < 3; ++i) {
        // Without a record there would be no [Data] section to write and so nothing to cancel.
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, i);
    }
    const std::string file = Path("esc.ini");
    WriteText(file, "old\r\n");
    // Set before the save starts, in place of a key press, so the save must heed a flag that is
    // already up and not clear it on entry.
    StopSavingFlag = true;
    // Cancelling is not a failure: the result is 1 and the old file is replaced, but by a slide
    // that lacks its data.
    EXPECT_EQ(SaveSlideFile(file, true, [] { SlideFile->WriteLine("[Drawing]"); }), 1);
    EXPECT_EQ(ReadText(file), "[Drawing]\r\n");
    EXPECT_EQ(ui.Messages, std::vector<std::string>{SSavingCanceled});
    EXPECT_EQ(SSavingCanceled, "Saving canceled");
    // Taken down again, or the next save with data would be cancelled at once.
    EXPECT_FALSE(StopSavingFlag);
}

TEST_F(SlideTest, UnreadableDataLeavesTheStoreAsItWas) {
    const auto good = Bytes(120, 7);
    // 120 bytes take three lines of 50, 50 and 20. Put before a fault, this record makes the read
    // fail after something has already been decoded.
    const std::string record = EncodeSlideRecord(good.data(), good.size());
    const std::string head = "[Drawing]\r\nD1=1\r\n\r\n[Data]\r\n";
    const struct {
        const char* fault;
        std::string data;
        // An empty function stands for no check. In the last case the first record is accepted and
        // the second, index 2, is refused.
        std::function<bool(std::int32_t)> recordOk;
    } cases[] = {
        {"character below '$'", record + "#$$ $$$\r\n", {}},
        {"empty line", record + "\r\n" + record, {}},
        {"line before any record", "$$$\r\n" + record, {}},
        {"line too long", record + "#" + std::string(92, '$') + "\r\n", {}},
        {"header only", "", {}},
        {"record refused", record + record, [](std::int32_t index) { return index != 2; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        DrawingSaver->Clear();
        // One record of four bytes is in the store before the read. It must survive, and nothing
        // decoded before the fault may stay beside it.
        DrawingSaver->AddStream(0);
        WriteInt32(*DrawingSaver, 42);
        const std::string file = Path("unreadable.ini");
        WriteText(file, head + c.data);
        EXPECT_FALSE(ReadSlideDataRecords(file, *DrawingSaver, c.recordOk));
        ASSERT_EQ(DrawingSaver->Count(), 1);
        EXPECT_EQ(DrawingSaver->StreamSize(0), 4);
    }
    EXPECT_FALSE(ReadSlideDataRecords(Path("missing.ini"), *DrawingSaver));
}

TEST_F(SlideTest, DrawingLinesAreTheOnesKeyLookupsFind) {
    const std::string texts[] = {
        "[Drawing]\r\nD1=a\r\nD2=b\r\nD3=c\r\n",
        "[Drawing]\r\nD2=b\r\nD1=a\r\nD1=again\r\nD3=c\r\n", // first line of a key wins
        "[Drawing]\r\nD1=a\r\nD3=c\r\n",                     // a gap ends the list
        "[Drawing]\r\nD10=j\r\nD1=a\r\nD1x=no\r\n",          // D10 is not D1
        "[Count]\r\nD1=count\r\n\r\n[Drawing]\r\nD1=a\r\n\r\n[Data]\r\nD2=data\r\n",
        "[Drawing]\r\nD1=a\r\n[Drawing]\r\nD2=second section\r\n", // only the first section counts
        "[Count]\r\nD1=x\r\n",
        "",
    };
    for (const std::string& text : texts) {
        const std::string file = Path("drawing.ini");
        WriteText(file, text);
        std::vector<std::string> expected;
        std::string value;
        // The lookup by key serves as the reference: it asks for D1, D2 and so on until one is not
        // found. For the second text this gives a, b, c, although D2 stands first in the file.
        for (int k = 1; ReadIniString(file, "[Drawing]", "D" + std::to_string(k), value) == 1; ++k)
            expected.push_back(value);
        // The sequential reader has to give the same values in the order of their numbers,
        // whatever the order of the lines.
        EXPECT_EQ(ReadDrawingLines(file), expected) << text;
    }
    EXPECT_TRUE(ReadDrawingLines(Path("missing.ini")).empty());
}

} // namespace
} // namespace tv::testing
