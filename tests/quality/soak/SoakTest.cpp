// A long run of readings over a sensor that misbehaves at random: pulled
// and plugged in again, failing polls and fetches, counts that make no
// sense, warnings, measurements that never finish. ByteDriver answers as
// each fault has it, nothing waits, and PluginScript checks every call's
// result and lines against what the driver did (stopping the process on
// any breach). This test checks on top that each fault has the effect it
// must have, that every recovery reads right again, and that the run
// leaves nothing behind (the sanitizer runs watch for leaks).
#include "ByteDriver.h"
#include "PluginScript.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int Readings = 100000;

constexpr int32_t SensorRemoved = -1073807194;

enum class Fault {
    None,
    Removal,
    FailedPolls,
    ThreeFailedPolls,
    FailedFetch,
    BadCount,
    Warnings,
    NeverCompletes,
};

const char *FaultName(Fault fault)
{
    switch (fault) {
    case Fault::None: return "none";
    case Fault::Removal: return "removal";
    case Fault::FailedPolls: return "failed polls";
    case Fault::ThreeFailedPolls: return "three failed polls";
    case Fault::FailedFetch: return "failed fetch";
    case Fault::BadCount: return "bad count";
    case Fault::Warnings: return "warnings";
    case Fault::NeverCompletes: return "never completes";
    }
    return "?";
}

// The driver's answers for one entry point, in ByteDriver's layout (see
// ByteDriver.h): status selectors, texts, raw values.
class Answers {
public:
    // Status selectors.
    static constexpr uint8_t Success = 0;
    static constexpr uint8_t Failure = 1; // -1
    static constexpr uint8_t Warning = 2; // 1
    static constexpr uint8_t NoSensor = 5; // a VISA-style error

    Answers &byte(uint8_t value)
    {
        bytes_.push_back(value);
        return *this;
    }

    template <typename Value> Answers &raw(Value value)
    {
        uint8_t copy[sizeof value];
        std::memcpy(copy, &value, sizeof value);
        bytes_.insert(bytes_.end(), copy, copy + sizeof value);
        return *this;
    }

    Answers &status(int32_t value) { return byte(6).raw(value); }

    // What rsnrpz_error_message writes after a failure.
    Answers &text(const std::string &value)
    {
        byte(static_cast<uint8_t>(value.size()));
        bytes_.insert(bytes_.end(), value.begin(), value.end());
        return byte(Success);
    }

    // rsnrpz_chan_initiate: the measurement completes at poll `poll`.
    Answers &initiate(uint8_t selector, int poll) { return byte(selector).byte(static_cast<uint8_t>(poll - 1)); }
    Answers &initiateNeverCompleting() { return byte(Success).byte(255); }

    Answers &poll(uint8_t selector) { return byte(selector).byte(0); }

    // rsnrpz_meass_fetchBufferMeasurement: four values, the count as given.
    Answers &fetch(uint8_t selector, const double (&watts)[4])
    {
        byte(selector).byte(4);
        for (double value : watts)
            raw(value);
        return *this;
    }

    const std::vector<uint8_t> &bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

bool SameReading(double actual, double expected)
{
    return std::isnan(expected) ? std::isnan(actual) : actual == expected;
}

class SoakTest : public ::testing::Test {
protected:
    void SetUp() override { PluginScriptBegin(); }
    void TearDown() override { PluginScriptEnd(); }

    Fault pickFault()
    {
        int roll = std::uniform_int_distribution<int>(0, 999)(random);
        if (roll < 600) return Fault::None;
        if (roll < 680) return Fault::Removal;
        if (roll < 760) return Fault::FailedPolls;
        if (roll < 810) return Fault::ThreeFailedPolls;
        if (roll < 880) return Fault::FailedFetch;
        if (roll < 950) return Fault::BadCount;
        if (roll < 995) return Fault::Warnings;
        return Fault::NeverCompletes;
    }

    int pickPoll() { return std::uniform_int_distribution<int>(1, 4)(random); }

    // A power between -100 and +30 dBm as the fetch's last value; returns
    // it in dBm.
    double pickWatts(double (&watts)[4])
    {
        double dbm = std::uniform_real_distribution<double>(-100.0, 30.0)(random);
        double last = std::pow(10.0, dbm / 10.0) / 1000.0;
        watts[0] = last * 0.5;
        watts[1] = last * 0.7;
        watts[2] = last * 0.9;
        watts[3] = last;
        return 10.0 * std::log10(last * 1000.0);
    }

    // The driver's answers for one reading with `fault`; returns the
    // reading it must give.
    double script(Fault fault, Answers &answers)
    {
        const double nan = std::nan("");
        double watts[4];
        double good = pickWatts(watts);
        int poll = pickPoll();
        switch (fault) {
        case Fault::None:
            answers.initiate(Answers::Success, poll);
            for (int i = 0; i < poll; ++i)
                answers.poll(Answers::Success);
            answers.fetch(Answers::Success, watts).byte(0);
            return good;
        case Fault::Removal:
            answers.status(SensorRemoved).byte(0).text("Connection to the sensor lost: the sensor was removed");
            return nan;
        case Fault::FailedPolls: {
            // One or two failures in a row: the reading carries on.
            int failures = std::uniform_int_distribution<int>(1, 2)(random);
            answers.initiate(Answers::Success, failures + 1);
            for (int i = 0; i < failures; ++i)
                answers.poll(Answers::Failure).text("Sensor not responding");
            answers.poll(Answers::Success).fetch(Answers::Success, watts).byte(0);
            return good;
        }
        case Fault::ThreeFailedPolls:
            answers.initiateNeverCompleting();
            for (int i = 0; i < 3; ++i)
                answers.poll(Answers::Failure).text("Sensor not responding");
            return nan;
        case Fault::FailedFetch:
            answers.initiate(Answers::Success, 1).poll(Answers::Success);
            answers.fetch(Answers::Failure, watts).byte(0).text("Buffer fetch failed");
            return nan;
        case Fault::BadCount: {
            // 0, -1, 1025, INT32_MIN, INT32_MAX (ByteDriver's table), or unwritten.
            static const uint8_t picks[] = {0, 1, 5, 6, 7};
            int pick = std::uniform_int_distribution<int>(0, 5)(random);
            answers.initiate(Answers::Success, 1).poll(Answers::Success).fetch(Answers::Success, watts);
            if (pick == 5)
                answers.byte(1);
            else
                answers.byte(2).byte(picks[pick]);
            return nan;
        }
        case Fault::Warnings:
            answers.initiate(Answers::Warning, poll);
            for (int i = 0; i < poll; ++i)
                answers.poll(Answers::Warning);
            answers.fetch(Answers::Warning, watts).byte(0);
            return good;
        case Fault::NeverCompletes:
            // Every poll after these bytes succeeds and finds it incomplete.
            answers.initiateNeverCompleting();
            return nan;
        }
        return nan;
    }

    // Runs one entry point over these answers.
    double step(PluginScriptEntry entry, const Answers &answers)
    {
        ByteDriverStart(answers.bytes().data(), answers.bytes().size());
        double result = PluginScriptStep(entry);
        lastLeftOver = !ByteDriverExhausted();
        return result;
    }

    // The sensor is plugged in again after some failed attempts to open it;
    // it gets a new handle. Returns "" or what went wrong.
    std::string recover()
    {
        int failedOpens = std::uniform_int_distribution<int>(0, 3)(random);
        for (int i = 0; i < failedOpens; ++i) {
            Answers noSensor;
            noSensor.byte(Answers::NoSensor).byte(0).text("No NRP-Z sensor found on USB");
            double result = step(PluginScriptEntry::Reset, noSensor);
            if (result != -1)
                return "a reset without a sensor gave " + std::to_string(result);
        }
        Answers pluggedIn;
        pluggedIn.byte(Answers::Success).byte(3).raw<uint32_t>(++lastSession);
        double result = step(PluginScriptEntry::Reset, pluggedIn);
        if (result != 0)
            return "the reset after plugging in gave " + std::to_string(result);
        ++recoveries;
        return "";
    }

    // Checks one reading against its script. Returns "" or what went wrong.
    std::string takeReading(Fault fault)
    {
        Answers answers;
        double expected = script(fault, answers);
        double reading = step(PluginScriptEntry::Reading, answers);
        std::ostringstream problem;
        if (!SameReading(reading, expected))
            problem << "read " << reading << " instead of " << expected << "; ";
        if (lastLeftOver)
            problem << "the driver was not called as often as scripted; ";
        ++taken[fault];
        return problem.str();
    }

    std::mt19937 random{20240611};
    uint32_t lastSession = 7;
    bool lastLeftOver = false;
    int recoveries = 0;
    std::map<Fault, int> taken;
};

TEST_F(SoakTest, HundredThousandReadingsWithRandomFaultsAndRecoveries)
{
    Answers open;
    open.byte(Answers::Success).byte(3).raw<uint32_t>(lastSession);
    ASSERT_EQ(step(PluginScriptEntry::Setup, open), 0);

    for (int i = 0; i < Readings; ++i) {
        Fault fault = pickFault();
        std::string problem = takeReading(fault);
        ASSERT_EQ(problem, "") << "reading " << i << ", fault: " << FaultName(fault);
        if (fault == Fault::Removal) {
            ASSERT_EQ(recover(), "") << "after reading " << i;
            // The first reading after a recovery must be right.
            ++i;
            ASSERT_EQ(takeReading(Fault::None), "") << "first reading after the recovery at " << i;
        }
    }

    std::ostringstream summary;
    int total = 0;
    for (const auto &[fault, count] : taken) {
        summary << FaultName(fault) << ": " << count << ", ";
        total += count;
    }
    summary << "recoveries: " << recoveries;
    std::fprintf(stderr, "soak: %d readings (%s)\n", total, summary.str().c_str());
    RecordProperty("readings", total);
    RecordProperty("recoveries", recoveries);
    EXPECT_GE(total, Readings);
    EXPECT_GT(recoveries, 1000);
}

} // namespace
