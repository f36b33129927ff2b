/*
 * rsnrpz_check: checks the built plug-in, unchanged, against the scripted
 * driver. It loads the plug-in copy in its own folder through the host's
 * loader, so the plug-in finds the scripted driver beside it, and plays
 * one scenario file.
 *
 *   rsnrpz_check <scenario.txt>     exit 0 when every step holds
 */
#include "AllocationCounter.h"
#include "DriverExchange.h"
#include "ExecutablePath.h"
#include "PauseWatch.h"
#include "PowerMeterPlugin.h"
#include "Scenario.h"
#include "ScenarioRun.h"
#include "StdoutCapture.h"
#include "Utf8Path.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#endif

namespace {

/* Lives as long as the process: the driver writes into it. */
DriverExchange exchange;

/* Larger than anything a scenario prints, so the C library never writes on
 * its own: what reaches the capture was flushed by the plug-in. */
char StdoutBuffer[1 << 16];

std::string ScenarioName(const std::string &path)
{
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    return name.substr(0, name.find_last_of('.'));
}

int Fail(const std::string &message)
{
    std::fprintf(stderr, "rsnrpz_check: %s\n", message.c_str());
    return 1;
}

/* Gives stdout a fixed buffer of its own (so printing allocates nothing and
 * only an explicit flush writes), binary mode on Windows, and prints the
 * title through it once, so that the C library has set stdout up before
 * anything is counted. */
void PrepareStdout(const std::string &title)
{
#if defined(_WIN32)
    /* "\r\n" must reach the capture as printed, not as "\r\r\n". */
    _setmode(1, _O_BINARY);
#endif
    std::setvbuf(stdout, StdoutBuffer, _IOFBF, sizeof StdoutBuffer);
    std::printf("%s\n", title.c_str());
    std::fflush(stdout);
}

/* The plug-in's entry points in the order of PluginEntryPoints(). */
std::vector<void *> EntryAddresses(const PowerMeterPlugin &plugin)
{
#define CHECK_ENTRY_ADDRESS(name, type) reinterpret_cast<void *>(plugin.name),
    return {POWERMETER_ENTRY_POINTS(CHECK_ENTRY_ADDRESS)};
#undef CHECK_ENTRY_ADDRESS
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: rsnrpz_check <scenario.txt>\n");
        return 2;
    }
    const std::string name = ScenarioName(argv[1]);
    PrepareStdout("scenario " + name);

    Scenario scenario;
    std::string error;
    if (!ReadScenario(argv[1], scenario, error))
        return Fail(error);
    ScriptDriver(scenario, exchange);
    if (!PublishExchange(exchange))
        return Fail("cannot set " CHECK_EXCHANGE_VARIABLE);

    namespace fs = std::filesystem;
    const fs::path folder = PathFromUtf8(ExecutableFolder());
    PluginLibrary library;
    PowerMeterPlugin plugin;
    if (!PowerMeterOpen(Utf8FromPath(folder / POWERMETER_DEFAULT_PLUGIN), library, plugin, error))
        return Fail(error);
    std::fprintf(stderr, "plug-in loaded from %s, all %zu entry points found\n", Utf8FromPath(folder).c_str(),
                 PowerMeterEntryPointNames().size());

    /* The plug-in must have found the scripted driver, never the simulator. */
    const std::string driver = PluginLibraryLoadedPath(POWERMETER_DRIVER_FILE);
    std::error_code ignored;
    if (driver.empty() || !fs::equivalent(PathFromUtf8(driver).parent_path(), folder, ignored))
        return Fail("the plug-in loaded its driver from '" + driver + "', not from " + Utf8FromPath(folder));
    std::fprintf(stderr, "driver: %s\n", driver.c_str());

    Observation observation{AllocationCounterAvailable(), PauseWatchAvailable() != 0};
    if (!observation.heap)
        std::fprintf(stderr, "note: heap allocations are not observed on this platform; "
                             "the import-table check covers them here\n");
    if (!observation.pauses)
        std::fprintf(stderr, "note: pauses are not observed on this platform; "
                             "bounded time is checked by the number of polls, 'pause' log lines are skipped\n");

    StdoutCapture output;
    if (!output.open(error, name + ".stdout"))
        return Fail(error);
    output.begin();
    int failedSteps = RunScenario(scenario, EntryAddresses(plugin), exchange, output, observation);
    output.close();

    std::fprintf(stderr, "%s: %zu steps, %d failed\n", name.c_str(), scenario.steps.size(), failedSteps);
    return failedSteps == 0 ? 0 : 1;
}
