#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/JsonText.h"
#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"
#include "formats/StandardStreams.h"
#include "PowerMeterPlugin.h"
#include "run/PluginCalls.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int CheckLiveReadings = 3;

/* What the probe found, step by step. In text each step is printed as soon
 * as it is done, so that a plug-in that hangs or crashes still leaves the
 * steps before it on the screen; JSON is written at the end. */
struct CheckReport {
    bool text = true;
    std::string plugin;
    std::string loadError; /* empty: loaded */
    std::string driver;    /* the driver file's path, or "" */
    bool driverBeside = false;
    std::vector<std::string> missing;
    std::vector<std::pair<std::string, std::string>> identity; /* entry point, its answer as JSON */
    bool live = false;
    std::vector<std::pair<std::string, std::string>> liveSteps; /* step, its result as JSON */
    std::vector<std::string> printed;                           /* the plug-in's lines during --live */
    std::string liveError;
    std::string result;
};

void CheckRow(const CheckReport &report, const std::string &label, const std::string &value)
{
    if (report.text)
        std::printf("  %-28s %s\n", label.c_str(), value.c_str());
}

/* A text entry point's answer: for people, and as JSON. */
void CheckText(CheckReport &report, const char *name, PowerMeterTextFunction function)
{
    const char *text = function != nullptr ? function() : nullptr;
    std::string shown = function == nullptr ? "(missing)" : text == nullptr ? "(null pointer)" : "\"" + std::string(text) + "\"";
    CheckRow(report, name, shown);
    report.identity.emplace_back(name, text != nullptr ? FormatJsonString(text) : "null");
}

void CheckLimit(CheckReport &report, const char *name, PowerMeterLimitFunction function)
{
    double value = function != nullptr ? function() : 0.0;
    CheckRow(report, name, function != nullptr ? FormatNumber("%g", value) : "(missing)");
    report.identity.emplace_back(name, function != nullptr ? FormatJsonNumber("%.17g", value) : "null");
}

/* Which driver file the plug-in brought in: the one beside it, or where
 * the system found it. */
void CheckDriver(CheckReport &report)
{
    namespace fs = std::filesystem;
    report.driver = PluginLibraryLoadedPath(POWERMETER_DRIVER_FILE);
    std::error_code ignored;
    fs::path pluginFolder = fs::absolute(fs::u8path(report.plugin), ignored).parent_path();
    report.driverBeside =
        !report.driver.empty() && fs::equivalent(fs::u8path(report.driver).parent_path(), pluginFolder, ignored);
    if (!report.text)
        return;
    if (report.driver.empty())
        std::printf("driver    (" POWERMETER_DRIVER_FILE " not loaded)\n");
    else if (report.driverBeside)
        std::printf("driver    %s (beside the plug-in)\n", fs::u8path(report.driver).filename().u8string().c_str());
    else
        std::printf("driver    %s\n", report.driver.c_str());
}

/* Set-up and a few readings; returns the exit code they earn. What the
 * plug-in prints meanwhile is shown under the step that printed it. */
int CheckLive(CheckReport &report, const PowerMeterPlugin &plugin, bool passThrough)
{
    report.live = true;
    if (report.text)
        std::printf("live\n");
    if (plugin.EquipmentSetup == nullptr || plugin.PowerMeterPower == nullptr) {
        report.liveError = "EquipmentSetup or PowerMeterPower is missing";
        CheckRow(report, "(not run)", report.liveError);
        return ExitPluginUnusable;
    }
    std::vector<std::string> printed;
    PluginCalls calls(plugin);
    std::string error;
    if (!calls.start(passThrough, [&](const std::string &line) { printed.push_back(line); }, error)) {
        report.liveError = error;
        CheckRow(report, "(not run)", error);
        return ExitOutputFailed;
    }
    auto showPrinted = [&] {
        for (const std::string &line : printed) {
            if (report.text)
                std::printf("    %s\n", FormatPluginLine(line).c_str());
            report.printed.push_back(line);
        }
        printed.clear();
    };
    std::fflush(stdout);
    int32_t setup = calls.equipmentSetup();
    CheckRow(report, "EquipmentSetup", std::to_string(setup) + (setup == 0 ? " (sensor ready)" : " (failed)"));
    report.liveSteps.emplace_back("EquipmentSetup", std::to_string(setup));
    showPrinted();
    if (setup != 0)
        return ExitSetupFailed;
    int result = ExitSuccess;
    for (int i = 1; i <= CheckLiveReadings; ++i) {
        std::fflush(stdout);
        double dbm = calls.powerMeterPower();
        std::string reading = FormatTextReading({i, "", 0.0, dbm, LimitFlag::Inside}, PowerUnit::Dbm, PowerLimits());
        reading.pop_back();
        std::string step = "PowerMeterPower #" + std::to_string(i);
        CheckRow(report, step, reading);
        report.liveSteps.emplace_back(step, FormatJsonNumber("%.6f", dbm));
        showPrinted();
        if (ReadingStatusOf(dbm) == ReadingStatus::Failed)
            result = ExitReadingFailed;
    }
    return result;
}

std::string CheckJsonList(const std::vector<std::string> &items)
{
    std::string json = "[";
    for (const std::string &item : items)
        json += (json.size() > 1 ? "," : "") + FormatJsonString(item);
    return json + "]";
}

std::string CheckJsonObject(const std::vector<std::pair<std::string, std::string>> &members)
{
    std::string json = "{";
    for (const auto &member : members)
        json += (json.size() > 1 ? "," : "") + FormatJsonString(member.first) + ":" + member.second;
    return json + "}";
}

void CheckPrintJson(const CheckReport &report)
{
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string &name : PowerMeterEntryPointNames()) {
        bool found = std::find(report.missing.begin(), report.missing.end(), name) == report.missing.end();
        entries.emplace_back(name, report.loadError.empty() && found ? "true" : "false");
    }
    std::string json = "{\"plugin\":" + FormatJsonString(report.plugin) +
                       ",\"loaded\":" + (report.loadError.empty() ? "true" : "false") +
                       ",\"load_error\":" + (report.loadError.empty() ? "null" : FormatJsonString(report.loadError));
    if (report.loadError.empty()) {
        json += ",\"driver\":" + (report.driver.empty() ? "null" : FormatJsonString(report.driver)) +
                ",\"driver_beside_plugin\":" + (report.driverBeside ? "true" : "false") +
                ",\"entry_points\":" + CheckJsonObject(entries) + ",\"missing\":" + CheckJsonList(report.missing) +
                ",\"identity\":" + CheckJsonObject(report.identity);
        if (report.live)
            json += ",\"live\":{\"steps\":" + CheckJsonObject(report.liveSteps) +
                    ",\"plugin_lines\":" + CheckJsonList(report.printed) + ",\"error\":" +
                    (report.liveError.empty() ? "null" : FormatJsonString(report.liveError)) + "}";
        else
            json += ",\"live\":null";
    }
    json += ",\"result\":" + FormatJsonString(report.result) + "}\n";
    std::fputs(json.c_str(), stdout);
}

} // namespace

int CheckCommandRun(const CheckOptions &options)
{
    CheckReport report;
    report.text = options.format != OutputFormat::Json;
    report.plugin = options.plugin;
    auto finish = [&](const std::string &result, int code) {
        report.result = result;
        if (report.text)
            std::printf("result    %s\n", result.c_str());
        else
            CheckPrintJson(report);
        return StandardOutputFinish() ? code : ExitOutputFailed;
    };
    if (!StandardOutputReady())
        return ExitOutputFailed;

    if (report.text)
        std::printf("plug-in   %s\n", options.plugin.c_str());
    PluginLibrary library;
    if (!library.load(options.plugin, report.loadError)) {
        if (report.text)
            std::printf("load      failed: %s\n", report.loadError.c_str());
        return finish("not loaded", ExitPluginUnusable);
    }
    if (report.text)
        std::printf("load      ok\n");
    CheckDriver(report);

    PowerMeterPlugin plugin;
    report.missing = PowerMeterBind(library, plugin);
    const std::vector<std::string> &names = PowerMeterEntryPointNames();
    if (report.text)
        std::printf("entry points: %zu of %zu found\n", names.size() - report.missing.size(), names.size());
    for (const std::string &name : names) {
        bool found = std::find(report.missing.begin(), report.missing.end(), name) == report.missing.end();
        CheckRow(report, name, found ? "found" : "MISSING");
    }

    if (report.text)
        std::printf("identity and limits\n");
    CheckText(report, "EquipmentName", plugin.EquipmentName);
    CheckText(report, "PowerMeterModel", plugin.PowerMeterModel);
    CheckLimit(report, "PowerMeterPowerMinimum", plugin.PowerMeterPowerMinimum);
    CheckLimit(report, "PowerMeterPowerMaximum", plugin.PowerMeterPowerMaximum);
    CheckLimit(report, "PowerMeterFrequencyMinimum", plugin.PowerMeterFrequencyMinimum);
    CheckLimit(report, "PowerMeterFrequencyMaximum", plugin.PowerMeterFrequencyMaximum);
    CheckLimit(report, "PowerMeterDurationMinimum", plugin.PowerMeterDurationMinimum);
    CheckLimit(report, "PowerMeterDurationMaximum", plugin.PowerMeterDurationMaximum);

    int result = options.live ? CheckLive(report, plugin, options.passThrough) : ExitSuccess;

    if (!report.missing.empty()) {
        std::string list;
        for (const std::string &name : report.missing)
            list += (list.empty() ? "" : ", ") + name;
        return finish(std::to_string(report.missing.size()) + " missing: " + list, ExitPluginUnusable);
    }
    return finish(result == ExitSuccess ? "ok: all 14 entry points found" : "all 14 entry points found; live test failed",
                  result);
}
