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
        std::string error;
        ASSERT_TRUE(calls.start(true, nullptr, error)) << error;
    }

    void TearDown() override { InterruptResetForTest(); }

    // Recovers after reading 7 with these answers from PowerMeterReset;
    // returns what it said of the sensor, a word a piece.
    std::vector<std::string> recover(std::deque<int32_t> results, bool &carriedOn)
    {
        ResetResults = std::move(results);
        std::vector<std::string> news;
        carriedOn = RecoverSensor(
            calls, 7,
            [&](const SensorNews &item) {
                EXPECT_EQ(item.index, 7);
                switch (item.state) {
                case SensorState::SetUpAgain: news.push_back("set up again"); break;
                case SensorState::Lost: news.push_back("lost " + std::to_string(item.setupResult)); break;
                case SensorState::Back: news.push_back("back"); break;
                }
            },
            std::chrono::milliseconds(1));
        return news;
    }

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
