#include "platform/Pump.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tv {
namespace {

class Receiver : public QObject {
public:
    int delivered = 0;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::User) {
            ++delivered;
            return true;
        }
        return QObject::event(e);
    }
};

constexpr std::int64_t kMs = 1'000'000;

// The pump runs on a clock that the test moves by hand.
class PumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetPumpClock([this] {
            ++reads;
            now += autoStep;
            return now;
        });
    }
    void TearDown() override { SetPumpClock({}); }
    void Post() { QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User)); }

    std::int64_t now = 1000 * kMs;
    std::int64_t autoStep = 0;
    std::int64_t reads = 0;
    Receiver receiver;
};

TEST_F(PumpTest, NoPassBeforeTheIntervalOneAfterIt) {
    Post();
    const std::uint64_t passes = PumpPasses();
    for (int i = 0; i < 1'000'000; ++i)
        ProcessMessages();
    EXPECT_EQ(receiver.delivered, 0) << "the clock stood still";
    EXPECT_EQ(PumpPasses(), passes);
    EXPECT_LE(reads, 1'000'000 / PumpMaxStride + 10) << "fast steps look at the clock only now and then";

    now += 16 * kMs;
    for (int i = 0; i < 1'000'000 && receiver.delivered == 0; ++i)
        ProcessMessages();
    EXPECT_EQ(receiver.delivered, 1);
    EXPECT_EQ(PumpPasses(), passes + 1);
}

TEST_F(PumpTest, PassesFollowTheClockNotTheCalls) {
    autoStep = 1000; // one microsecond per look at the clock
    const std::uint64_t passes = PumpPasses();
    for (int i = 0; i < 1'000'000; ++i)
        ProcessMessages();
    const std::int64_t elapsed = reads * autoStep;
    EXPECT_LE(PumpPasses() - passes, std::uint64_t(elapsed / (15 * kMs) + 1));

    // Then slow steps of 2 ms each, as long integration steps: within PumpMaxStride calls the pump
    // notices, and from then on it passes every 8 calls (16 ms >= 15 ms).
    autoStep = 0;
    const std::uint64_t before = PumpPasses();
    int firstPass = -1;
    for (int i = 0; i < 300; ++i) {
        now += 2 * kMs;
        ProcessMessages();
        if (firstPass < 0 && PumpPasses() > before)
            firstPass = i;
    }
    ASSERT_GE(firstPass, 0);
    EXPECT_LT(firstPass, PumpMaxStride);
    const std::uint64_t slow = PumpPasses() - before;
    EXPECT_EQ(slow, std::uint64_t(1 + (300 - 1 - firstPass) / 8));
}

// The painting kept back runs before every pass and only then, before the events are delivered, and
// the innermost one in force runs.
TEST_F(PumpTest, PaintingBeforeEventPassesRunsRightBeforeEachPass) {
    std::vector<std::string> log;
    const auto paint = [&](std::string name) {
        return [&log, &receiver = receiver, name] {
            log.push_back(name + " with " + std::to_string(receiver.delivered) + " delivered");
        };
    };
    {
        const PaintBeforeEventPasses outer(paint("outer"));
        Post();
        for (int i = 0; i < 1000; ++i)
            ProcessMessages();
        EXPECT_TRUE(log.empty()) << "no pass, no painting";
        now += 16 * kMs;
        for (int i = 0; i < 1000 && receiver.delivered == 0; ++i)
            ProcessMessages();
        {
            const PaintBeforeEventPasses inner(paint("inner"));
            Post();
            ProcessMessagesNow();
        }
        Post();
        ProcessMessagesNow();
    }
    ProcessMessagesNow();
    EXPECT_EQ(log, (std::vector<std::string>{"outer with 0 delivered", "inner with 1 delivered",
                                             "outer with 2 delivered"}));
    EXPECT_EQ(receiver.delivered, 3);
}

TEST_F(PumpTest, ProcessMessagesNowDoesNotWait) {
    Post();
    ProcessMessagesNow();
    EXPECT_EQ(receiver.delivered, 1);
}

// On the real clock: a loop that only calls the pump gets its posted event delivered.
TEST(Pump, DeliversOnTheSystemClock) {
    Receiver receiver;
    QCoreApplication::postEvent(&receiver, new QEvent(QEvent::User));
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    long calls = 0;
    while (receiver.delivered == 0 && std::chrono::steady_clock::now() < giveUp)
        for (int i = 0; i < 1'000'000 && receiver.delivered == 0; ++i, ++calls)
            ProcessMessages();
    EXPECT_EQ(receiver.delivered, 1) << calls << " calls";
}

} // namespace
} // namespace tv
