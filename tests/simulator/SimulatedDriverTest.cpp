// The simulated sensor on its own, called as the plug-in calls a driver.
#include "SimulatorTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

namespace {

// Fixture adding two helpers to SimulatorTest; each test starts from that SetUp's environment
// (seed 3, no noise, -10 dBm) and opens sessions through its open().
class SimulatedDriverTest : public SimulatorTest {
protected:
    // Starts a measurement and fetches its first value, in watts.
    double readOnce(RsnrpzSession session)
    {
        // Four slots match the trigger count of 4 that open() sets; the count written back is not
        // checked, and only the first value is returned.
        double values[4] = {0.0, 0.0, 0.0, 0.0};
        int32_t count = -1;
        EXPECT_EQ(rsnrpz_chan_initiate(session, 1), 0);
        EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);
        return values[0];
    }

    std::string message(RsnrpzStatus status)
    {
        // Asks with session 0, since status texts are looked up without any open session, as in
        // the absent-sensor test where none could be opened.
        char text[RSNRPZ_TEXT_LENGTH] = {0};
        EXPECT_EQ(rsnrpz_error_message(0, status, text), 0);
        return text;
    }
};

TEST_F(SimulatedDriverTest, OpenIssuesANewNonzeroHandleEachTime)
{
    // A second open of the same resource must still succeed and get a handle of its own.
    RsnrpzSession first = open();
    RsnrpzSession second = open();
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);
}

TEST_F(SimulatedDriverTest, OpenAcceptsOnlyThisSensor)
{
    // Matching ignores case ("usb", "0x0AAD") and takes the wildcard or a matching last field;
    // another product ID or last field means no sensor, and a non-USB resource is refused as
    // invalid.
    struct Case {
        const char *resource;
        RsnrpzStatus status;
    } cases[] = {
        {"USB::0x0aad::0x000c::*", 0},
        {"usb::0x0AAD::0x000C::100001", 0},
        {"USB::0x0aad::0x0003::*", SimStatusNoSensor},
        {"USB::0x0aad::0x000c::999", SimStatusNoSensor},
        {"GPIB0::20::INSTR", SimStatusInvalidResource},
    };
    for (const Case &c : cases) {
        // Preset to a nonzero value so the check below sees the driver write 0 on every failure,
        // not an untouched variable.
        RsnrpzSession session = 1234;
        EXPECT_EQ(rsnrpz_init(c.resource, 1, 1, &session), c.status) << c.resource;
        EXPECT_EQ(session != 0, c.status == 0) << c.resource;
    }
}

TEST_F(SimulatedDriverTest, AbsentSensorCannotBeOpened)
{
    EnvironmentSet(SIM_ENV_ABSENT, "1");
    // Preset to 99 so that a zero afterwards proves the failed open cleared it.
    RsnrpzSession session = 99;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusNoSensor);
    EXPECT_EQ(session, 0u);
    EXPECT_EQ(message(SimStatusNoSensor), "No NRP-Z sensor found on USB");
}

TEST_F(SimulatedDriverTest, HandlesNeverIssuedAreRefused)
{
    RsnrpzSession session = open();
    RsnrpzBoolean complete = 0;
    // Handle 0 and a handle 100 past a valid one were never issued; channel 2 is refused even on a
    // valid session.
    EXPECT_EQ(rsnrpz_chan_initiate(0, 1), SimStatusInvalidSession);
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session + 100, 1, &complete), SimStatusInvalidSession);
    EXPECT_EQ(rsnrpz_chan_reset(session, 2), SimStatusInvalidChannel);
}

TEST_F(SimulatedDriverTest, MeasurementIsIncompleteUntilItsTimeHasPassed)
{
    // An aperture of 100000 ms keeps the measurement running through the whole test, so both the
    // check and the fetch see it unfinished.
    EnvironmentSet(SIM_ENV_APERTURE_MS, "100000");
    RsnrpzSession session = open();
    RsnrpzBoolean complete = 1;
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    EXPECT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), 0);
    EXPECT_EQ(complete, 0);
    double values[4];
    int32_t count = -1;
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), SimStatusNotComplete);
}

TEST_F(SimulatedDriverTest, FetchGivesTriggerCountValuesAroundTheLevel)
{
    // With 0.1 dB of noise, each value lies well inside the 1 dB tolerance below.
    EnvironmentSet(SIM_ENV_NOISE_DB, "0.1");
    RsnrpzSession session = open();
    RsnrpzBoolean complete = 0;
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    ASSERT_EQ(rsnrpz_chan_isMeasurementComplete(session, 1, &complete), 0);
    ASSERT_NE(complete, 0);

    // The 1024 slots preset to -1 show that only the four triggered values are written, not the
    // whole buffer.
    std::vector<double> values(1024, -1.0);
    int32_t count = -1;
    ASSERT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 1024, values.data(), &count), 0);
    ASSERT_EQ(count, 4);
    // Watts to dBm: -10 dBm is 1e-4 W, times 1000 is 0.1, log10 gives -1, times 10 gives -10.
    for (int i = 0; i < count; ++i)
        EXPECT_NEAR(10.0 * std::log10(values[i] * 1000.0), -10.0, 1.0);
    EXPECT_EQ(values[4], -1.0);
}

TEST_F(SimulatedDriverTest, FetchNeedsBufferedModeAndAStartedMeasurement)
{
    RsnrpzSession session = open();
    double values[4];
    int32_t count = -1;
    // Fetching before any initiate is refused as not initiated.
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), SimStatusNotInitiated);
    // Mode 0 replaces the buffered mode 1 that open() set, so even a started measurement cannot be
    // fetched, and the failure leaves count at -1.
    ASSERT_EQ(rsnrpz_chan_mode(session, 1, 0), 0);
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    EXPECT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), SimStatusWrongMode);
    EXPECT_EQ(count, -1);
}

TEST_F(SimulatedDriverTest, FetchNeverWritesPastTheCountItIsGiven)
{
    RsnrpzSession session = open();
    double values[4] = {-1.0, -1.0, -1.0, -1.0};
    int32_t count = -1;
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    // Asking for 2 of the 4 triggered values writes exactly 2 and leaves the third slot at its
    // preset -1.
    ASSERT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 2, values, &count), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(values[2], -1.0);
}

TEST_F(SimulatedDriverTest, RemovedSensorFailsEveryCallUntilPluggedBack)
{
    // With one reading allowed, the fetch below uses it up, after which the sensor counts as
    // unplugged.
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, "1");
    RsnrpzSession session = open();
    double values[4];
    int32_t count = -1;
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    ASSERT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);

    // From then on the old session fails as removed and a fresh open finds no sensor.
    EXPECT_EQ(rsnrpz_chan_initiate(session, 1), SimStatusSensorRemoved);
    RsnrpzSession again = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &again), SimStatusNoSensor);

    // Removing the variable plugs the sensor back in, so a new open and initiate succeed.
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, nullptr);
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &again), 0);
    EXPECT_EQ(rsnrpz_chan_initiate(again, 1), 0);
}

TEST_F(SimulatedDriverTest, PulledSensorComesBackOnItsOwnWhenAskedTo)
{
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, "1");
    // The sensor returns 200 ms after being pulled: the open right after the fetch falls inside
    // that time, and the 250 ms sleep leaves 50 ms of margin.
    EnvironmentSet(SIM_ENV_BACK_AFTER_MS, "200");
    RsnrpzSession session = open();
    double values[4];
    int32_t count = -1;
    ASSERT_EQ(rsnrpz_chan_initiate(session, 1), 0);
    ASSERT_EQ(rsnrpz_meass_fetchBufferMeasurement(session, 1, 4, values, &count), 0);

    RsnrpzSession again = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &again), SimStatusNoSensor) << "still away";
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &again), 0) << "back";
    EXPECT_EQ(rsnrpz_chan_initiate(again, 1), 0);
    EnvironmentSet(SIM_ENV_BACK_AFTER_MS, nullptr);
}

TEST_F(SimulatedDriverTest, SeedRepeatsTheNoiseAndNoSeedDoesNot)
{
    // 0.5 dB of noise makes two readings differ unless the noise repeats; SetUp's seed 3 makes the
    // first two opens read alike.
    EnvironmentSet(SIM_ENV_NOISE_DB, "0.5");
    double seeded = readOnce(open());
    EXPECT_EQ(readOnce(open()), seeded);

    // Without a seed, reopening must not restart the noise: a host that
    // resets before every reading would otherwise read one value forever.
    EnvironmentSet(SIM_ENV_SEED, nullptr);
    double first = readOnce(open());
    EXPECT_NE(readOnce(open()), first);
}

// A value it cannot read fails the open with a text that names the
// variable and the value: a user who typed "-30dBm" must not read -20 dBm.
TEST_F(SimulatedDriverTest, VariablesItCannotReadFailTheOpenNamingTheValue)
{
    struct Case {
        const char *name;
        const char *value;
    } const cases[] = {
        {SIM_ENV_LEVEL_DBM, "-30dBm"},   {SIM_ENV_LEVEL_DBM, "0x10"},     {SIM_ENV_LEVEL_DBM, "inf"},
        {SIM_ENV_NOISE_DB, "-0.5"},      {SIM_ENV_NOISE_DB, "lots"},      {SIM_ENV_SEED, "99999999999"},
        {SIM_ENV_SEED, "-1"},            {SIM_ENV_REMOVE_AFTER, "1e30"},  {SIM_ENV_REMOVE_AFTER, "3 readings"},
        {SIM_ENV_BACK_AFTER_MS, "-5"},   {SIM_ENV_APERTURE_MS, "20ms"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        // The former value is copied before being overwritten, so each case restores it and only
        // one bad variable is in force per open.
        const char *before = std::getenv(c.name);
        std::string kept = before != nullptr ? before : "";
        EnvironmentSet(c.name, c.value);
        RsnrpzSession session = 1234;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusBadSetting);
        EXPECT_EQ(session, 0u);
        // rfind from position 0 matches only at the start, so the text must begin with
        // "NAME=value: not ".
        EXPECT_EQ(message(SimStatusBadSetting).rfind(std::string(c.name) + "=" + c.value + ": not ", 0), 0u)
            << message(SimStatusBadSetting);
        EnvironmentSet(c.name, before != nullptr ? kept.c_str() : nullptr);
    }
    // Good values, an empty one among them, open as ever.
    EnvironmentSet(SIM_ENV_LEVEL_DBM, "-30.5");
    // 4294967295, the largest 32-bit unsigned value, is accepted where 99999999999 above is
    // refused; an empty count of readings counts as unset.
    EnvironmentSet(SIM_ENV_SEED, "4294967295");
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, "");
    RsnrpzSession session = open();
    // With SetUp's zero noise the reading is -30.5 dBm to within rounding.
    EXPECT_NEAR(10.0 * std::log10(readOnce(session) * 1000.0), -30.5, 1e-9);
}

TEST_F(SimulatedDriverTest, AnyAbsentValueButZeroUnplugsTheSensor)
{
    struct Case {
        const char *value;
        bool present;
    } cases[] = {{"1", false}, {"yes", false}, {"true", false}, {"0", true}, {"", true}};
    // Only "0" and the empty value leave the sensor present; any other text, not just "1", unplugs
    // it.
    for (const Case &c : cases) {
        EnvironmentSet(SIM_ENV_ABSENT, c.value);
        RsnrpzSession session = 0;
        EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session) == 0, c.present) << '"' << c.value << '"';
    }
}

TEST_F(SimulatedDriverTest, RemovedAfterNoReadingsMeansNoSensorAtTheOpen)
{
    // A count of zero readings removes the sensor before any reading, so even the open finds none.
    EnvironmentSet(SIM_ENV_REMOVE_AFTER, "0");
    RsnrpzSession session = 0;
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, &session), SimStatusNoSensor);
}

TEST_F(SimulatedDriverTest, EveryStatusHasAText)
{
    // All twelve named statuses must have a non-empty text.
    const RsnrpzStatus statuses[] = {SimStatusNoSensor,        SimStatusInvalidSession, SimStatusSensorRemoved,
                                     SimStatusInvalidResource, SimStatusInvalidChannel, SimStatusInvalidArgument,
                                     SimStatusNullPointer,     SimStatusNotInitiated,   SimStatusNotComplete,
                                     SimStatusWrongMode,       SimStatusBadTrace,       SimStatusBadSetting};
    for (RsnrpzStatus status : statuses)
        EXPECT_FALSE(message(status).empty()) << status;
    // An unknown status is shown as its 32-bit two's-complement pattern: -12345 becomes 4294967296
    // - 12345 = 4294954951, which is 0xFFFFCFC7.
    EXPECT_EQ(message(-12345), "Unknown status code 0xFFFFCFC7");
}

TEST_F(SimulatedDriverTest, TextsOfUnknownStatusesAreRightFromTwoThreadsAtOnce)
{
    // Each thread asks for its own unknown status; a shared buffer would
    // hand one thread the other's text now and then (and ThreadSanitizer
    // reports the race at once).
    auto ask = [](RsnrpzStatus status, const std::string &expected, int &wrong) {
        // 20000 calls per thread give the two threads many chances to overlap.
        for (int i = 0; i < 20000; ++i) {
            char text[RSNRPZ_TEXT_LENGTH] = {0};
            if (rsnrpz_error_message(0, status, text) != 0 || expected != text)
                ++wrong;
        }
    };
    int wrongA = 0;
    int wrongB = 0;
    // std::ref passes the counters by reference, because std::thread copies its arguments and a
    // copy cannot bind to the lambda's int&; 777 is 0x309.
    std::thread a(ask, -12345, "Unknown status code 0xFFFFCFC7", std::ref(wrongA));
    std::thread b(ask, 777, "Unknown status code 0x00000309", std::ref(wrongB));
    a.join();
    b.join();
    EXPECT_EQ(wrongA, 0);
    EXPECT_EQ(wrongB, 0);
}

TEST_F(SimulatedDriverTest, ArgumentsOutOfRangeAreRefused)
{
    RsnrpzSession session = open();
    // A buffer size of 0, a trigger count of 5000 and mode -1 are refused as invalid arguments;
    // null output pointers get a status of their own, in init too.
    EXPECT_EQ(rsnrpz_chan_setContAvBufferSize(session, 1, 0), SimStatusInvalidArgument);
    EXPECT_EQ(rsnrpz_trigger_setCount(session, 1, 5000), SimStatusInvalidArgument);
    EXPECT_EQ(rsnrpz_chan_mode(session, 1, -1), SimStatusInvalidArgument);
    EXPECT_EQ(rsnrpz_revision_query(session, nullptr, nullptr), SimStatusNullPointer);
    EXPECT_EQ(rsnrpz_init(Resource, 1, 1, nullptr), SimStatusNullPointer);
}

} // namespace
