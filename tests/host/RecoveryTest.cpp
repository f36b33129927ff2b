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

// Results that ScriptedReset hands out in order, one per call; once they run out, each further
// call returns 0.
std::deque<int32_t> ResetResults;
int ResetCalls = 0;

// Stands in for the plug-in's PowerMeterReset. It counts each call and pops the next scripted
// result, so a test can tell exactly how many set-ups a recovery tried.
int32_t POWERMETER_CALL ScriptedReset(void)
{
    ++ResetCalls;
    int32_t result = ResetResults.empty() ? 0 : ResetResults.front();
    if (!ResetResults.empty())
        ResetResults.pop_front();
    return result;
}

// Runs RecoverSensor over a plug-in whose only call is the scripted reset, and turns what it
// reports about the sensor into short words that a test can compare with a list.
class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The interrupt state is shared by the whole process, so it is cleared before and after
        // each test; a signal left over from an earlier test would stop the recovery before its
        // first set-up.
        InterruptResetForTest();
        ResetCalls = 0;
        plugin.PowerMeterReset = ScriptedReset;
        calls.start(true, nullptr);
    }

    void TearDown() override { InterruptResetForTest(); }

    // Recovers after reading 7 with these answers from PowerMeterReset;
    // returns what it said of the sensor, a word a piece (retries only
    // when asked for).
    std::vector<std::string> recover(std::deque<int32_t> results, bool &carriedOn)
    {
        // A 1 ms period keeps each retry short, so an outage scripted over several set-ups ends
        // within a few milliseconds.
        RecoveryBounds bounds;
        bounds.period = std::chrono::milliseconds(1);
        return recover(std::move(results), bounds, carriedOn);
    }

    std::vector<std::string> recover(std::deque<int32_t> results, const RecoveryBounds &bounds, bool &carriedOn,
                                     bool withRetries = false)
    {
        ResetResults = std::move(results);
        std::vector<std::string> news;
        // Index 7 goes in, and every news item must carry it back, whatever its state.
        ended = RecoverSensor(
            calls, 7,
            [&](const SensorNews &item) {
                EXPECT_EQ(item.index, 7);
                std::string retries = withRetries ? " " + std::to_string(item.retries) : std::string();
                switch (item.state) {
                case SensorState::SetUpAgain: news.push_back("set up again"); break;
                case SensorState::Lost: news.push_back("lost " + std::to_string(item.setupResult)); break;
                case SensorState::Back: news.push_back("back" + retries); break;
                // Retrying is dropped unless it is asked for, so the plain cases see only when the
                // sensor was lost and when it came back.
                case SensorState::Retrying:
                    if (withRetries)
                        news.push_back("retrying" + retries);
                    break;
                case SensorState::StillLost: news.push_back("still lost" + retries); break;
                }
            },
            bounds);
        // Only Recovered counts as carrying on; WaitOver and RunOver both stop the run.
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
    // With {0}, the first set-up succeeds and is only reported as set up again. With {1, -1, 0}, a
    // result of 1 is reported as lost 1, so a positive result counts as a failure too, and three
    // set-ups are made in all.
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
    // The first set-up fails and is reported as lost, the next two fail as retries 1 and 2, and
    // the fourth succeeds, so back carries the 3 retries it took.
    EXPECT_EQ(recover({-1, -1, -1, 0}, bounds, carriedOn, true),
              (std::vector<std::string>{"lost -1", "retrying 1", "retrying 2", "back 3"}));
    EXPECT_TRUE(carriedOn);
}

// A sensor that never comes back: the wait for it ends the recovery, and
// so does the run's own end, whichever comes first.
TEST_F(RecoveryTest, ALostSensorIsWaitedForNoLongerThanTheRunAllows)
{
    // A thousand failures, more than any of these cases can use, so the sensor does not come back
    // during the test.
    const std::deque<int32_t> gone(1000, -1);
    struct Case {
        const char *what;
        double waitSeconds;
        bool runOverAlready;
        RecoveryEnd end;
        std::vector<std::string> news;
        int resets;
    };
    // A zero wait ends after the single first set-up, with still lost reporting 0 retries. A
    // negative wait and an hour-long wait both give way to a run that is already over, which ends
    // the recovery before any set-up or news.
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
    // The first failed set-up is the loss itself, so the retries are ResetCalls - 1; for example,
    // 20 set-ups in the 20 ms would end with still lost 19.
    EXPECT_EQ(news.back(), "still lost " + std::to_string(ResetCalls - 1)) << "every set-up after the first counted";
}

TEST_F(RecoveryTest, TheRunsEndStopsTheRetriesOfALostSensor)
{
    RecoveryBounds bounds;
    bounds.period = std::chrono::milliseconds(1);
    // waitSeconds keeps its default here, and the expected RunOver shows that the run's end, 20 ms
    // away, is what stops the 1 ms retries.
    bounds.runEnds = std::chrono::steady_clock::now() + std::chrono::milliseconds(20);
    bool carriedOn = true;
    std::vector<std::string> news = recover(std::deque<int32_t>(100000, -1), bounds, carriedOn, true);
    EXPECT_EQ(ended, RecoveryEnd::RunOver);
    EXPECT_EQ(news.back(), "still lost " + std::to_string(ResetCalls - 1));
}

// Quit callbacks for InterruptDeliverForTest: StayAfterCtrlC ignores the status so the test
// process carries on, and RecordQuit keeps the status a quit was asked for with.
void StayAfterCtrlC(int) {}
int Restored = 0;
// Counts calls to the restore callback registered with InterruptOnExit, so a test can see whether
// the terminal would have been restored.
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
    // One delivered signal is enough to set InterruptRequested, and the recovery must then give up
    // before its first set-up, even though the script's first reset would succeed.
    InterruptDeliverForTest(StayAfterCtrlC);
    ASSERT_TRUE(InterruptRequested());
    bool carriedOn = true;
    EXPECT_EQ(recover({0}, carriedOn), std::vector<std::string>{});
    EXPECT_FALSE(carriedOn);
    EXPECT_EQ(ResetCalls, 0);
}

// One pair of signals: the kinds of the first and the second, the gap between them, and whether
// the second should quit at once.
struct SecondSignalCase {
    const char *name;
    int first;
    int second;
    std::chrono::milliseconds after; /* the second, after the first */
    bool quits;
};

class SecondSignalTest : public ::testing::TestWithParam<SecondSignalCase> {
protected:
    void TearDown() override { InterruptResetForTest(); }
};

// The first signal only asks the run to stop. Only a Ctrl-C once the grace
// time has passed restores the terminal and quits at once: a second
// SIGTERM (timeout signals the program and its group) or SIGHUP (a closing
// terminal), or a Ctrl-C pressed twice in a row, lets the run finish.
TEST_P(SecondSignalTest, OnlyALateCtrlCQuitsAtOnce)
{
    const SecondSignalCase &c = GetParam();
    // Reset here as well as in TearDown, since this suite has no SetUp and all its cases share the
    // process-wide interrupt state.
    InterruptResetForTest();
    Restored = 0;
    QuitStatus = 0;
    InterruptOnExit(CountRestore);
    InterruptDeliverForTest(RecordQuit, c.first);
    EXPECT_TRUE(InterruptRequested());
    EXPECT_EQ(QuitStatus, 0) << "the first one only asks";
    // c.after is the gap between the first signal and this second one, and that gap decides
    // whether the grace time has passed.
    InterruptDeliverForTest(RecordQuit, c.second, c.after);
    EXPECT_EQ(Restored, c.quits ? 1 : 0);
    EXPECT_EQ(QuitStatus, c.quits ? c.second : 0);
    EXPECT_EQ(InterruptSignal(), c.first) << "the first names the stop";
    // Both signals are counted, whether or not the second one quits.
    EXPECT_EQ(InterruptCount(), 2);
}

using std::chrono::milliseconds;
// A Ctrl-C gap of exactly InterruptGrace already counts as late and quits, while a gap of 150 ms
// does not. A Ctrl-C after a first SIGTERM also quits once the grace has passed. Two SIGTERMs or
// two SIGHUPs do not quit in any of these cases, even 5 s apart.
const SecondSignalCase SecondSignalCases[] = {
    {"CtrlCAfterTheGrace", InterruptCtrlC, InterruptCtrlC, InterruptGrace, true},
    {"CtrlCAfterTermAndTheGrace", InterruptTerminate, InterruptCtrlC, InterruptGrace + milliseconds(500), true},
    {"CtrlCTwiceInARow", InterruptCtrlC, InterruptCtrlC, milliseconds(150), false},
    {"TermToProgramAndGroup", InterruptTerminate, InterruptTerminate, milliseconds(0), false},
    {"TermLateStill", InterruptTerminate, InterruptTerminate, milliseconds(5000), false},
    {"HangUpTwice", InterruptHangUp, InterruptHangUp, milliseconds(10), false},
};

// The last argument names each instance after its case, so a failure reads as
// Interrupt/SecondSignalTest.OnlyALateCtrlCQuitsAtOnce/CtrlCTwiceInARow.
INSTANTIATE_TEST_SUITE_P(Interrupt, SecondSignalTest, ::testing::ValuesIn(SecondSignalCases),
                         [](const ::testing::TestParamInfo<SecondSignalCase> &info) { return std::string(info.param.name); });

// A terminal gone is a hang-up even before its SIGHUP: noted quietly, and
// the signal that comes after it changes nothing.
TEST(InterruptTest, ANotedHangUpStopsTheRunAsTheSignalWould)
{
    InterruptResetForTest();
    // InterruptNote records the stop without any quit callback, so only the state changes and
    // nothing is restored.
    InterruptNote(InterruptHangUp);
    EXPECT_TRUE(InterruptRequested());
    EXPECT_EQ(InterruptSignal(), InterruptHangUp);
    QuitStatus = 0;
    // The real SIGHUP that follows the noted one counts as a second hang-up, and like any second
    // hang-up it does not quit.
    InterruptDeliverForTest(RecordQuit, InterruptHangUp, milliseconds(0));
    EXPECT_EQ(QuitStatus, 0);
    InterruptResetForTest();
}

} // namespace
