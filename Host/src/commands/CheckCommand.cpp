/*
 * Runs the check command: loads a plug-in, reports which driver it brought in and which entry
 * points it exports, and asks each identity and limit entry point for its answer. When asked, it
 * also sets up the sensor and takes a few live readings. Every step fills a CheckReport; in text
 * mode each step is also printed at once, while CheckPrintJson builds JSON from the report only at
 * the end. The exit code reflects a load failure, missing entry points, a failed set-up or a
 * failed reading. Output that cannot be written overrides all of them.
 */
#include "LoadedDriver.h"
#include "PowerMeterPlugin.h"
#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "messages/Messages.h"
#include "formats/JsonWriter.h"
#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"
#include "files/StandardStreams.h"
#include "run/PluginCalls.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// How many readings the live test takes; CheckLive takes all of them even after one fails.
constexpr int CheckLiveReadings = 3;

/* An entry point's answer or a live step's result: a text, a number (in
 * its printf format), or nothing (missing, a null pointer, not a number). */
struct CheckValue {
    enum { Null, Text, Number } kind = Null;
    std::string text;
    double number = 0.0;
    // The printf format used when the number goes into JSON: a set-up code uses "%.0f", a reading
    // "%.6f".
    const char *format = "%.17g";
};

/* What the probe found, step by step. In text each step is printed as soon
 * as it is done, so that a plug-in that hangs or crashes still leaves the
 * steps before it on the screen; JSON is written at the end. */
struct CheckReport {
    // False for JSON output. Then CheckRow and the other printers stay silent, and everything is
    // kept for CheckPrintJson.
    bool text = true;
    std::string plugin;
    std::string loadError; /* empty: loaded */
    DriverIdentity driver;
    bool driverBeside = false;
    // Entry point names that PowerMeterBind could not bind. In JSON each listed name is marked
    // false under entry_points.
    std::vector<std::string> missing;
    std::vector<std::pair<std::string, CheckValue>> identity; /* entry point, its answer */
    bool live = false;
    std::vector<std::pair<std::string, CheckValue>> liveSteps; /* step, its result */
    std::vector<std::string> printed;                           /* the plug-in's lines during --live */
    std::string liveError;
    std::string result;
};

void CheckRow(const CheckReport &report, const std::string &label, const std::string &value)
{
    // Labels are padded to 28 columns, wider than the longest entry point name shown here.
    if (report.text)
        std::printf("  %-28s %s\n", label.c_str(), value.c_str());
}

/* A text entry point's answer: for people, and as JSON. */
void CheckText(CheckReport &report, const char *name, PowerMeterTextFunction function)
{
    // A missing entry point is never called. The text row tells missing from null pointer, but in
    // JSON both come out as null.
    const char *text = function != nullptr ? function() : nullptr;
    std::string shown = function == nullptr ? "(missing)" : text == nullptr ? "(null pointer)" : "\"" + std::string(text) + "\"";
    CheckRow(report, name, shown);
    CheckValue value;
    if (text != nullptr)
        value = {CheckValue::Text, text, 0.0, ""};
    report.identity.emplace_back(name, value);
}

void CheckLimit(CheckReport &report, const char *name, PowerMeterLimitFunction function)
{
    double value = function != nullptr ? function() : 0.0;
    CheckRow(report, name, function != nullptr ? FormatNumber("%g", value) : "(missing)");
    CheckValue answer;
    // NaN and infinities stay Null because JSON cannot write them; the text row still shows them
    // as %g prints them.
    if (function != nullptr && std::isfinite(value))
        answer = {CheckValue::Number, "", value, "%.17g"};
    report.identity.emplace_back(name, answer);
}

/* Which driver file the plug-in brought in: the one beside it, or where
 * the system found it. */
void CheckDriver(CheckReport &report)
{
    namespace fs = std::filesystem;
    // An empty driver path is read below as "not loaded".
    report.driver = DriverIdentityLoaded(POWERMETER_DRIVER_FILE);
    const std::string &path = report.driver.path;
    std::error_code ignored;
    // The plug-in's folder is made absolute so a relative plug-in path can be compared with the
    // driver's folder. Errors are ignored; they make equivalent return false, so the driver is not
    // called beside.
    fs::path pluginFolder = fs::absolute(PathFromUtf8(report.plugin), ignored).parent_path();
    report.driverBeside = !path.empty() && fs::equivalent(PathFromUtf8(path).parent_path(), pluginFolder, ignored);
    if (!report.text)
        return;
    if (path.empty())
        std::printf("driver    (" POWERMETER_DRIVER_FILE " not loaded)\n");
    else if (report.driverBeside)
        std::printf("driver    %s (beside the plug-in)\n", Utf8FromPath(PathFromUtf8(path).filename()).c_str());
    else
        std::printf("driver    %s\n", path.c_str());
    if (!path.empty())
        std::printf("          %s\n", report.driver.description.c_str());
}

/* Set-up and a few readings; returns the exit code they earn. What the
 * plug-in prints meanwhile is shown under the step that printed it. */
int CheckLive(CheckReport &report, const PowerMeterPlugin &plugin, bool passThrough)
{
    report.live = true;
    if (report.text)
        std::printf("live\n");
    // Both are needed before any call. Without them nothing is run and the plug-in counts as
    // unusable.
    if (plugin.EquipmentSetup == nullptr || plugin.PowerMeterPower == nullptr) {
        report.liveError = "EquipmentSetup or PowerMeterPower is missing";
        CheckRow(report, "(not run)", report.liveError);
        return ExitPluginUnusable;
    }
    std::vector<std::string> printed;
    PluginCalls calls(plugin);
    // Lines the plug-in prints during a call are collected here, and showPrinted moves them under
    // the step that made them. The callback's second argument is ignored.
    calls.start(passThrough, [&](const std::string &line, bool) { printed.push_back(line); });
    auto showPrinted = [&] {
        for (const std::string &line : printed) {
            if (report.text)
                std::printf("    %s\n", MessageLine(MessageKind::Plugin, line).c_str());
            report.printed.push_back(line);
        }
        printed.clear();
    };
    // stdout is flushed before every plug-in call so that rows already printed survive a call that
    // hangs or crashes.
    std::fflush(stdout);
    int32_t setup = calls.equipmentSetup();
    CheckRow(report, "EquipmentSetup", std::to_string(setup) + (setup == 0 ? " (sensor ready)" : " (failed)"));
    report.liveSteps.emplace_back("EquipmentSetup", CheckValue{CheckValue::Number, "", static_cast<double>(setup), "%.0f"});
    showPrinted();
    // With set-up failed, no reading is attempted.
    if (setup != 0)
        return ExitSetupFailed;
    int result = ExitSuccess;
    for (int i = 1; i <= CheckLiveReadings; ++i) {
        std::fflush(stdout);
        double dbm = calls.powerMeterPower();
        // Each reading is formatted as a text reading in dBm, numbered by i, against default
        // PowerLimits.
        std::string reading = FormatTextReading({i, "", 0.0, dbm, LimitFlag::Inside}, PowerUnit::Dbm, PowerLimits());
        reading.pop_back();
        std::string step = "PowerMeterPower #" + std::to_string(i);
        CheckRow(report, step, reading);
        CheckValue value;
        // A non-finite reading is stored as null in JSON.
        if (std::isfinite(dbm))
            value = {CheckValue::Number, "", dbm, "%.6f"};
        report.liveSteps.emplace_back(step, value);
        showPrinted();
        // A failed reading sets the result, but the loop goes on, so all three readings are shown.
        if (ReadingStatusOf(dbm) == ReadingStatus::Failed)
            result = ExitReadingFailed;
    }
    return result;
}

void CheckJsonValue(JsonWriter &json, const CheckValue &value)
{
    switch (value.kind) {
    case CheckValue::Text:
        JsonWriteText(json, value.text);
        break;
    case CheckValue::Number:
        JsonWriteNumber(json, value.format, value.number);
        break;
    case CheckValue::Null:
        json.Null();
        break;
    }
}

void CheckJsonObject(JsonWriter &json, const std::vector<std::pair<std::string, CheckValue>> &members)
{
    // Members are written as a name followed by its value, in the order the steps ran.
    json.StartObject();
    for (const auto &member : members) {
        JsonWriteText(json, member.first);
        CheckJsonValue(json, member.second);
    }
    json.EndObject();
}

void CheckJsonList(JsonWriter &json, const std::vector<std::string> &items)
{
    json.StartArray();
    for (const std::string &item : items)
        JsonWriteText(json, item);
    json.EndArray();
}

const char *CheckDriverKindName(DriverKind kind)
{
    switch (kind) {
    case DriverKind::Simulated:
        return "simulated";
    case DriverKind::Tracer:
        return "tracer";
    case DriverKind::Other:
        return "other";
    case DriverKind::None:
        // None, and any value outside the listed kinds, falls through to "none" after the switch.
        break;
    }
    return "none";
}

void CheckPrintJson(const CheckReport &report)
{
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("plugin");
    JsonWriteText(json, report.plugin);
    json.Key("loaded");
    json.Bool(report.loadError.empty());
    json.Key("load_error");
    JsonWriteTextOrNull(json, report.loadError);
    // Driver, entry point and live details are written only when the plug-in loaded. Otherwise the
    // object holds just plugin, loaded, load_error and result.
    if (report.loadError.empty()) {
        json.Key("driver");
        JsonWriteTextOrNull(json, report.driver.path);
        json.Key("driver_beside_plugin");
        json.Bool(report.driverBeside);
        json.Key("driver_kind");
        json.String(CheckDriverKindName(report.driver.kind));
        json.Key("driver_identity");
        JsonWriteTextOrNull(json, report.driver.description);
        json.Key("entry_points");
        json.StartObject();
        for (const std::string &name : PowerMeterEntryPointNames()) {
            JsonWriteText(json, name);
            json.Bool(std::find(report.missing.begin(), report.missing.end(), name) == report.missing.end());
        }
        json.EndObject();
        json.Key("missing");
        CheckJsonList(json, report.missing);
        json.Key("identity");
        CheckJsonObject(json, report.identity);
        json.Key("live");
        if (report.live) {
            json.StartObject();
            json.Key("steps");
            CheckJsonObject(json, report.liveSteps);
            json.Key("plugin_lines");
            CheckJsonList(json, report.printed);
            json.Key("error");
            JsonWriteTextOrNull(json, report.liveError);
            json.EndObject();
        } else {
            // live is null when no live test was asked for. A live test that could not run still
            // gets an object, with no steps and an error.
            json.Null();
        }
    }
    json.Key("result");
    JsonWriteText(json, report.result);
    json.EndObject();
    std::fputs(buffer.GetString(), stdout);
    std::fputs("\n", stdout);
}

} // namespace

int CheckCommandRun(const CheckOptions &options)
{
    CheckReport report;
    report.text = options.format != OutputFormat::Json;
    report.plugin = options.plugin.empty() ? PowerMeterDefaultPluginPath() : options.plugin;
    // finish ends every path once output is ready. It stores the result line, prints it or the
    // whole JSON, then returns ExitOutputFailed instead of the code if standard output cannot be
    // finished.
    auto finish = [&](const std::string &result, int code) {
        report.result = result;
        if (report.text)
            std::printf("result    %s\n", result.c_str());
        else
            CheckPrintJson(report);
        return StandardOutputFinish() ? code : ExitOutputFailed;
    };
    // Checked before anything is printed or the plug-in is loaded.
    if (!StandardOutputReady())
        return ExitOutputFailed;

    if (report.text)
        std::printf("plug-in   %s\n", report.plugin.c_str());
    PluginLibrary library;
    if (!library.load(report.plugin, report.loadError)) {
        if (report.text)
            std::printf("load      failed: %s\n", report.loadError.c_str());
        return finish("not loaded", ExitPluginUnusable);
    }
    if (report.text)
        std::printf("load      ok\n");
    CheckDriver(report);

    PowerMeterPlugin plugin;
    // The names returned are those that could not be bound; checking goes on with the rest.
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

    // The live test runs even with some entry points missing, as long as the two it needs are
    // there.
    int result = options.live ? CheckLive(report, plugin, options.passThrough) : ExitSuccess;

    // Missing entry points win over the live test's outcome: the code is ExitPluginUnusable either
    // way.
    if (!report.missing.empty()) {
        std::string list;
        for (const std::string &name : report.missing)
            list += (list.empty() ? "" : ", ") + name;
        return finish(std::to_string(report.missing.size()) + " missing: " + list, ExitPluginUnusable);
    }
    return finish(result == ExitSuccess ? "ok: all 14 entry points found" : "all 14 entry points found; live test failed",
                  result);
}
