/*
 * Loads a power-meter plug-in and prints a report on it: whether the library loaded, which driver
 * file came with it, which entry points were found, and what its identity and limit functions
 * return. With the live option, CheckLive runs the set-up once and then takes a few readings,
 * printing each line the plug-in printed under the step that printed it. A failed load ends the
 * check at once with ExitPluginUnusable. Missing entry points also give ExitPluginUnusable,
 * whatever the live test found; otherwise the live test's result is the exit code.
 */
#include "Commands.h"
#include "ExitCodes.h"
#include "PluginCalls.h"
#include "PowerMeterPlugin.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The number of readings the live test takes after a successful set-up; a failure in any one of
// them makes the exit code ExitReadingFailed.
constexpr int CheckLiveReadings = 3;

void CheckRow(const std::string &label, const std::string &value)
{
    // The label is padded to 28 columns so that the values line up in one column under each
    // indented heading.
    std::printf("  %-28s %s\n", label.c_str(), value.c_str());
}

std::string CheckLimit(PowerMeterLimitFunction function)
{
    return function != nullptr ? FormatNumber("%g", function()) : "(missing)";
}

std::string CheckText(PowerMeterTextFunction function)
{
    if (function == nullptr)
        return "(missing)";
    const char *text = function();
    // A function that exists but returns a null pointer is reported apart from a missing one, and
    // the text is quoted so that leading or trailing spaces show.
    return text != nullptr ? "\"" + std::string(text) + "\"" : "(null pointer)";
}

/* Which driver file the plug-in brought in: the one beside it, or where
 * the system found it. */
std::string CheckDriver(const std::string &plugin)
{
    namespace fs = std::filesystem;
    std::string driver = PluginLibraryLoadedPath(POWERMETER_DRIVER_FILE);
    // An empty path means the process has not loaded the driver library.
    if (driver.empty())
        return "(" POWERMETER_DRIVER_FILE " not loaded)";
    std::error_code ignored;
    // Errors are ignored: on failure, absolute gives an empty path and equivalent gives false, so
    // the driver's full path is printed instead.
    fs::path pluginFolder = fs::absolute(fs::u8path(plugin), ignored).parent_path();
    if (fs::equivalent(fs::u8path(driver).parent_path(), pluginFolder, ignored))
        return fs::u8path(driver).filename().u8string() + " (beside the plug-in)";
    return driver;
}

/* Set-up and a few readings; returns the exit code they earn. What the
 * plug-in prints meanwhile is shown under the step that printed it. */
int CheckLive(const PowerMeterPlugin &plugin, bool passThrough)
{
    std::printf("live\n");
    // Both functions must be present before anything is called, so no set-up is attempted without
    // them.
    if (plugin.EquipmentSetup == nullptr || plugin.PowerMeterPower == nullptr) {
        CheckRow("(not run)", "EquipmentSetup or PowerMeterPower is missing");
        return ExitPluginUnusable;
    }
    std::vector<std::string> printed;
    PluginCalls calls(plugin);
    std::string error;
    // The plug-in's lines are collected instead of shown at once, so that they can be printed,
    // indented, under the row of the call that produced them.
    if (!calls.start(passThrough, [&](const std::string &line) { printed.push_back(line); }, error)) {
        CheckRow("(not run)", error);
        return ExitOutputFailed;
    }
    auto showPrinted = [&] {
        for (const std::string &line : printed)
            std::printf("    %s\n", FormatPluginLine(line).c_str());
        printed.clear();
    };
    // Flushing before each call keeps the host's own output ahead of anything the plug-in writes
    // straight to stdout in pass-through mode.
    std::fflush(stdout);
    int32_t setup = calls.equipmentSetup();
    CheckRow("EquipmentSetup", std::to_string(setup) + (setup == 0 ? " (sensor ready)" : " (failed)"));
    showPrinted();
    if (setup != 0)
        return ExitSetupFailed;
    int result = ExitSuccess;
    for (int i = 1; i <= CheckLiveReadings; ++i) {
        std::fflush(stdout);
        double dbm = calls.powerMeterPower();
        std::string reading = FormatTextReading(dbm);
        // This drops the newline that FormatTextReading ends with, because CheckRow adds its own.
        reading.pop_back();
        CheckRow("PowerMeterPower #" + std::to_string(i), reading);
        showPrinted();
        // Only a failed reading fails the test; infinite readings leave the result unchanged.
        if (ReadingStatusOf(dbm) == ReadingStatus::Failed)
            result = ExitReadingFailed;
    }
    return result;
}

} // namespace

int CheckCommandRun(const CheckOptions &options)
{
    std::printf("plug-in   %s\n", options.plugin.c_str());
    PluginLibrary library;
    std::string error;
    if (!library.load(options.plugin, error)) {
        std::printf("load      failed: %s\n", error.c_str());
        std::printf("result    not loaded\n");
        return ExitPluginUnusable;
    }
    std::printf("load      ok\n");
    std::printf("driver    %s\n", CheckDriver(options.plugin).c_str());

    PowerMeterPlugin plugin;
    std::vector<std::string> missing = PowerMeterBind(library, plugin);
    const std::vector<std::string> &names = PowerMeterEntryPointNames();
    // The found count is the number of names minus the number that PowerMeterBind reported
    // missing.
    std::printf("entry points: %s of %s found\n", std::to_string(names.size() - missing.size()).c_str(),
                std::to_string(names.size()).c_str());
    for (const std::string &name : names) {
        // A name counts as found unless it is in the missing list.
        bool found = std::find(missing.begin(), missing.end(), name) == missing.end();
        CheckRow(name, found ? "found" : "MISSING");
    }

    std::printf("identity and limits\n");
    CheckRow("EquipmentName", CheckText(plugin.EquipmentName));
    CheckRow("PowerMeterModel", CheckText(plugin.PowerMeterModel));
    CheckRow("PowerMeterPowerMinimum", CheckLimit(plugin.PowerMeterPowerMinimum));
    CheckRow("PowerMeterPowerMaximum", CheckLimit(plugin.PowerMeterPowerMaximum));
    CheckRow("PowerMeterFrequencyMinimum", CheckLimit(plugin.PowerMeterFrequencyMinimum));
    CheckRow("PowerMeterFrequencyMaximum", CheckLimit(plugin.PowerMeterFrequencyMaximum));
    CheckRow("PowerMeterDurationMinimum", CheckLimit(plugin.PowerMeterDurationMinimum));
    CheckRow("PowerMeterDurationMaximum", CheckLimit(plugin.PowerMeterDurationMaximum));

    int result = ExitSuccess;
    // The live test runs even when entry points are missing; CheckLive checks for the two
    // functions it calls.
    if (options.live)
        result = CheckLive(plugin, options.passThrough);

    // Missing entry points decide the exit code over any live-test result.
    if (!missing.empty()) {
        std::string list;
        for (const std::string &name : missing)
            list += (list.empty() ? "" : ", ") + name;
        std::printf("result    %s missing: %s\n", std::to_string(missing.size()).c_str(), list.c_str());
        std::fflush(stdout);
        return ExitPluginUnusable;
    }
    std::printf("result    %s\n", result == ExitSuccess ? "ok: all 14 entry points found"
                                                         : "all 14 entry points found; live test failed");
    std::fflush(stdout);
    return result;
}
