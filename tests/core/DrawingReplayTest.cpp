// The one reading of [Drawing] lines: fields by position and in sequence, and the replay loop's policy
// for bad lines and for failures that end a replay.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/DrawingReplay.h"
#include "core/FormulaProgram.h"
#include "core/ProgressGauge.h"
#include "platform/Errors.h"

namespace tv {
namespace {

TEST(SlideFields, ByPositionAndInSequence) {
    const struct {
        const char* value;
        std::vector<std::string> fields; // Field(0), Field(1), ...
        std::string rest2;               // Rest(2)
        std::vector<std::string> next;   // Next() three times
        std::string last;                // Last() after them
    } cases[] = {
        {"255,P,10,0.1,0.2",
         {"255", "P", "10", "0.1", "0.2", ""},
         "10,0.1,0.2",
         {"255", "P", "10"},
         "0.1,0.2"},
        {"1,2", {"1", "2", ""}, "", {"1", "", ""}, "2"}, // no comma after the last field: Next stays
        {"", {"", ""}, "", {"", "", ""}, ""},
        {"a,,b,", {"a", "", "b", ""}, "b,", {"a", "", "b"}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TSlideFields f(c.value);
        for (std::size_t i = 0; i < c.fields.size(); ++i)
            EXPECT_EQ(f.Field(i), c.fields[i]) << i;
        EXPECT_EQ(f.Rest(2), c.rest2);
        for (const std::string& expected : c.next)
            EXPECT_EQ(f.Next(), expected);
        EXPECT_EQ(f.Last(), c.last);
        EXPECT_EQ(f.Last(), "") << "nothing is left after the rest";
    }
}

// Lines "<what>" replayed: "ok" is drawn, "skip" is passed over, "bad" does not convert, "fail" and
// "stop" and "compile" raise what ends a replay, "end" is drawn and ends it.
struct Replay {
    std::vector<std::string> applied, drawn;
    std::vector<std::int32_t> progress;
    void Run(const std::vector<std::string>& lines) {
        ReplayDrawingLines(
            lines,
            [this](const std::string& line) {
                applied.push_back(line);
                if (line == "bad")
                    throw EConvertError("'bad' is not a number");
                if (line == "fail")
                    throw EFormulaRuntime("Error: division by zero");
                if (line == "stop")
                    throw EStopDrawing("Drawing canceled");
                if (line == "compile")
                    throw ECouldnotCompile("Error: Could not compile formula");
                return line != "skip";
            },
            [this] {
                drawn.push_back(applied.back());
                progress.push_back(LoadProgressGauge->Progress());
                return applied.back() != "end";
            });
    }
};

TEST(ReplayDrawingLines, BadLinesArePassedOverAndRepeatingFailuresEndTheReplay) {
    {
        Replay r;
        r.Run({"ok", "bad", "skip", "ok"});
        EXPECT_EQ(r.applied.size(), 4u);
        EXPECT_EQ(r.drawn, (std::vector<std::string>{"ok", "ok"}));
        EXPECT_EQ(r.progress, (std::vector<std::int32_t>{20, 80}));
    }
    const struct {
        const char* line;
        bool raises;
    } enders[] = {{"fail", true}, {"stop", true}, {"compile", true}, {"end", false}};
    for (const auto& e : enders) {
        SCOPED_TRACE(e.line);
        Replay r;
        if (e.raises)
            EXPECT_ANY_THROW(r.Run({"ok", e.line, "ok"}));
        else
            EXPECT_NO_THROW(r.Run({"ok", e.line, "ok"}));
        EXPECT_EQ(r.applied.size(), 2u) << "nothing after the line that ends the replay";
    }
}

TEST(ReplayDrawingLines, GaugeShowsTheTruncatedShareOfTheLinesDone) {
    // Trunc(k / (N + 1) · 100) exactly: 53 of 100 is 53 %, which a product of rounded quotients can
    // miss by one.
    std::vector<std::string> lines(99, "ok");
    Replay r;
    r.Run(lines);
    ASSERT_EQ(r.progress.size(), 99u);
    for (std::size_t k = 1; k <= 99; ++k)
        EXPECT_EQ(r.progress[k - 1], static_cast<std::int32_t>(k)) << k;
}

} // namespace
} // namespace tv
