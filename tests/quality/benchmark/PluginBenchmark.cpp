// The plug-in's own cost per call: the driver answers at once from
// ByteDriver and the pause returns at once, so what is left is the
// plug-in's work (its calls, checks, buffers and the dBm conversion).
#include "ByteDriver.h"
#include "RohdeSchwarzNRPZ.h"
#include "Sensor.h"
#include "StdoutCapture.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

namespace {

void openSession()
{
    SensorSession = 0;
    ByteDriverExpectSession(0);
    ByteDriverStart(nullptr, 0);
    EquipmentSetup();
}

// Complete at the first poll, four values, the last one read.
void BM_Reading(benchmark::State &state)
{
    openSession();
    for (auto _ : state) {
        ByteDriverClearRecord();
        benchmark::DoNotOptimize(PowerMeterPower());
    }
}
BENCHMARK(BM_Reading);

// The measurement completes at the tenth poll: ten polls and pauses.
void BM_ReadingTenPolls(benchmark::State &state)
{
    openSession();
    static const uint8_t tenPolls[] = {0, 9};
    for (auto _ : state) {
        ByteDriverStart(tenPolls, sizeof tenPolls);
        ByteDriverClearRecord();
        benchmark::DoNotOptimize(PowerMeterPower());
    }
}
BENCHMARK(BM_ReadingTenPolls);

// A failed fetch: the driver's text fetched and one "Error: " line printed
// and flushed, into the capture's file (emptied now and then), as a host
// that captures the plug-in's lines has it.
void BM_ReadingFailedFetch(benchmark::State &state)
{
    openSession();
    static const uint8_t failedFetch[] = {0, 0, 0, 0, 1, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 21, 'N',
                                          'o', ' ', 's', 'e', 'n', 's', 'o', 'r', ' ', 'r', 'e', 's', 'p',
                                          'o', 'n', 'd', 'i', 'n', 'g', '.'};
    StdoutCapture output;
    std::string error;
    if (!output.open(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    output.begin();
    long calls = 0;
    for (auto _ : state) {
        ByteDriverStart(failedFetch, sizeof failedFetch);
        ByteDriverClearRecord();
        benchmark::DoNotOptimize(PowerMeterPower());
        if (++calls % 4096 == 0)
            output.take();
    }
    output.close();
}
BENCHMARK(BM_ReadingFailedFetch);

// Opening and setting up: seven driver calls.
void BM_Setup(benchmark::State &state)
{
    openSession();
    for (auto _ : state) {
        ByteDriverClearRecord();
        benchmark::DoNotOptimize(PowerMeterReset());
    }
}
BENCHMARK(BM_Setup);

// The eleven entry points with fixed answers, one round of all of them.
void BM_IdentityEntryPoints(benchmark::State &state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(EquipmentName());
        benchmark::DoNotOptimize(PowerMeterModel());
        benchmark::DoNotOptimize(PowerMeterPowerMinimum());
        benchmark::DoNotOptimize(PowerMeterPowerMaximum());
        benchmark::DoNotOptimize(PowerMeterFrequencyMinimum());
        benchmark::DoNotOptimize(PowerMeterFrequencyMaximum());
        benchmark::DoNotOptimize(PowerMeterDurationMinimum());
        benchmark::DoNotOptimize(PowerMeterDurationMaximum());
        benchmark::DoNotOptimize(PowerMeterFrequencySet());
        benchmark::DoNotOptimize(PowerMeterPowerLevelSet());
        benchmark::DoNotOptimize(PowerMeterDurationSet());
    }
}
BENCHMARK(BM_IdentityEntryPoints);

} // namespace

BENCHMARK_MAIN();
