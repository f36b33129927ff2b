// What a run does between a failed reading and the next one, and what a
// Ctrl-C does to it.
#include "run/Interrupt.h"
#include "run/Recovery.h"

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <string>
#include <vector>

namespace {

std::deque<int32_t> ResetResults;
int ResetCalls = 0;

int32_t POWERMETER_CALL FakeReset(void)
{
    ++ResetCalls;
    int32_t result = ResetResults.empty() ? 0 : ResetResults.front();
    if (!ResetResults.empty())
        ResetResults.pop_front();
    return result;
}

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InterruptResetForTest();
        ResetCalls = 0;
        plugin.PowerMeterReset = FakeReset;
        calls.start(true, nullptr);
    }

    void TearDown() override { InterruptResetForTest(); }

    // Recovers after reading 7 with these answers from PowerMeterReset;
    // returns what it said of the sensor, a word a piece (retries only
    // when asked for).
    std::vector<std::string> recover(std::deque<int32_t> results, bool &carriedOn)
    {
        RecoveryBounds bounds;
        bounds.period = std::chrono::milliseconds(1);
        return recover(std::move(results), bounds, carriedOn);
    }

    std::vector<std::string> recover(std::deque<int32_t> results, const RecoveryBounds &bounds, bool &carriedOn,
                                     bool withRetries = false)
    {
        ResetResults = std::move(results);
        std::vector<std::string> news;
        ended = RecoverSensor(
            calls, 7,
            [&](const SensorNews &item) {
                EXPECT_EQ(item.index, 7);
                std::string retries = withRetries ? " " + std::to_string(item.retries) : std::string();
                switch (item.state) {
                case SensorState::SetUpAgain: news.push_back("set up again"); break;
                case SensorState::Lost: news.push_back("lost " + std::to_string(item.setupResult)); break;
                case SensorState::Back: news.push_back("back" + retries); break;
                case SensorState::Retrying:
                    if (withRetries)
                        news.push_back("retrying" + retries);
                    break;
                case SensorState::StillLost: news.push_back("still lost" + retries); break;
                }
            },
            bounds);
        carriedOn = ended == RecoveryEnd::Recovered;
        return news;
    }

    RecoveryEnd ended = RecoveryEnd::Recovered;

    PowerMeterPlugin plugin;
    PluginCalls calls{plugin};
};

struct RecoveryCase {
    std::deque<int32_t> resets;
    std::vector<std::string> news;
};

TEST_F(RecoveryTest, SaysOnceWhenTheSensorIsLostAndOnceWhenItIsBack)
{
    const RecoveryCase cases[] = {
        {{0}, {"set up again"}},
        {{-1, 0}, {"lost -1", "back"}},
        {{-1, -1, -1, -1, 0}, {"lost -1", "back"}},
        {{1, -1, 0}, {"lost 1", "back"}},
    };
    for (const RecoveryCase &c : cases) {
        SCOPED_TRACE(c.resets.size());
        ResetCalls = 0;
        bool carriedOn = false;
        EXPECT_EQ(recover(c.resets, carriedOn), c.news);
        EXPECT_TRUE(carriedOn);
        EXPECT_EQ(ResetCalls, static_cast<int>(c.resets.size())) << "one set-up a period, none after success";
    }
}

TEST_F(RecoveryTest, CountsTheRetriesOfAnOutage)
{
    RecoveryBounds bounds;
    bounds.period = std::chrono::milliseconds(1);
    bool carriedOn = false;
    EXPECT_EQ(recover({-1, -1, -1, 0}, bounds, carriedOn, true),
              (std::vector<std::string>{"lost -1", "retrying 1", "retrying 2", "back 3"}));
    EXPECT_TRUE(carriedOn);
}

// A sensor that never comes back: the wait for it ends the recovery, and
// so does the run's own end, whichever comes first.
TEST_F(RecoveryTest, ALostSensorIsWaitedForNoLongerThanTheRunAllows)
{
    const std::deque<int32_t> gone(1000, -1);
    struct Case {
        const char *what;
        double waitSeconds;
        bool runOverAlready;
        RecoveryEnd end;
        std::vector<std::string> news;
        int resets;
    };
    const Case cases[] = {
        {"no wait: the first failed set-up ends it", 0.0, false, RecoveryEnd::WaitOver, {"lost -1", "still lost 0"}, 1},
        {"the run is over: no set-up starts", -1.0, true, RecoveryEnd::RunOver, {}, 0},
        {"the run is over before the wait is", 3600.0, true, RecoveryEnd::RunOver, {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ResetCalls = 0;
        RecoveryBounds bounds;
        bounds.period = std::chrono::milliseconds(1);
        bounds.waitSeconds = c.waitSeconds;
        if (c.runOverAlready)
            bounds.runEnds = std::chrono::steady_clock::now();
        bool carriedOn = true;
        EXPECT_EQ(recover(gone, bounds, carriedOn, true), c.news);
        EXPECT_FALSE(carriedOn);
        EXPECT_EQ(ended, c.end);
        EXPECT_EQ(ResetCalls, c.resets);
    }
}

TEST_F(RecoveryTest, AWaitThatRunsOutSaysHowLongAndHowOftenItTried)
{
    RecoveryBounds bounds;
    bounds.period = std::chrono::milliseconds(1);
    bounds.waitSeconds = 0.02;
    bool carriedOn = true;
    std::vector<std::string> news = recover(std::deque<int32_t>(100000, -1), bounds, carriedOn, true);
    EXPECT_EQ(ended, RecoveryEnd::WaitOver);
    ASSERT_GE(news.size(), 2u);
    EXPECT_EQ(news.front(), "lost -1");
    EXPECT_EQ(news.back(), "still lost " + std::to_string(ResetCalls - 1)) << "every set-up after the first counted";
}

TEST_F(RecoveryTest, TheRunsEndStopsTheRetriesOfALostSensor)
{
    RecoveryBounds bounds;
    bounds.period = std::chrono::milliseconds(1);
    bounds.runEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    bool carriedOn = true;
    std::vector<std::string> news = recover(std::deque<int32_t>(100000, -1), bounds, carriedOn, true);
    EXPECT_EQ(ended, RecoveryEnd::RunOver);
    EXPECT_EQ(news.back(), "still lost " + std::to_string(ResetCalls - 1));
}

void NoQuit(int) {}
int Restored = 0;
void CountRestore()
{
    ++Restored;
}
int QuitStatus = 0;
void RecordQuit(int status)
{
    QuitStatus = status;
}

TEST_F(RecoveryTest, NoSetUpStartsOnceCtrlCWasPressed)
{
    InterruptDeliverForTest(NoQuit);
    ASSERT_TRUE(InterruptRequested());
    bool carriedOn = true;
    EXPECT_EQ(recover({0}, carriedOn), std::vector<std::string>{});
    EXPECT_FALSE(carriedOn);
    EXPECT_EQ(ResetCalls, 0);
}

TEST(InterruptTest, FirstCtrlCAsksToStopTheSecondRestoresTheTerminalAndQuits)
{
    InterruptResetForTest();
    Restored = 0;
    QuitStatus = 0;
    InterruptOnExit(CountRestore);
    InterruptDeliverForTest(RecordQuit);
    EXPECT_TRUE(InterruptRequested());
    EXPECT_EQ(Restored, 0);
    EXPECT_EQ(QuitStatus, 0) << "the first one only asks";
    InterruptDeliverForTest(RecordQuit);
    EXPECT_EQ(Restored, 1);
    EXPECT_NE(QuitStatus, 0);
    InterruptResetForTest();
}

} // namespace
