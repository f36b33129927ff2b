/*
 * Prints what a plug-in tells of its instrument: the path it was loaded from, its name and model,
 * the driver found, and its power, frequency and duration limits. The result goes to stdout as an
 * aligned text table or as one JSON object. Standard output is checked before the plug-in is
 * opened and finished after printing, so a closed or failing stdout ends with exit code 5, and a
 * plug-in that cannot be opened ends with 3. Only describe() is asked of the plug-in here; no
 * reading is taken.
 */
#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "messages/Messages.h"
#include "formats/JsonWriter.h"
#include "formats/ReadingFormat.h"
#include "files/StandardStreams.h"
#include "commands/CommandSupport.h"
#include "run/PluginCalls.h"

#include <cstdio>

namespace {

void InfoPrintJson(const std::string &path, const PowerMeterDescription &d, const DriverIdentity &driver)
{
    rapidjson::StringBuffer buffer;
    JsonWriter json(buffer);
    json.StartObject();
    json.Key("plugin");
    JsonWriteText(json, path);
    json.Key("name");
    JsonWriteText(json, d.name);
    json.Key("model");
    JsonWriteText(json, d.model);
    const std::pair<const char *, double> limits[] = {
        {"power_min_dbm", d.powerMinimum},         {"power_max_dbm", d.powerMaximum},
        {"frequency_min", d.frequencyMinimum},     {"frequency_max", d.frequencyMaximum},
        {"duration_min", d.durationMinimum},       {"duration_max", d.durationMaximum},
    };
    for (const auto &limit : limits) {
        json.Key(limit.first);
        // %.17g keeps enough significant digits for any double to read back exactly.
        JsonWriteNumber(json, "%.17g", limit.second);
    }
    json.Key("driver");
    JsonWriteTextOrNull(json, driver.path);
    json.Key("driver_identity");
    JsonWriteTextOrNull(json, driver.description);
    json.EndObject();
    std::fputs(buffer.GetString(), stdout);
    std::fputs("\n", stdout);
}

} // namespace

int InfoCommandRun(const InfoOptions &options)
{
    if (!StandardOutputReady())
        return ExitOutputFailed;
    PluginLibrary library;
    PowerMeterPlugin entries;
    if (!CommandOpenPlugin(options.plugin, library, entries))
        return ExitPluginUnusable;
    DriverIdentity driver = CommandDriver(options.plugin, false);
    PluginCalls calls(entries);
    // Plug-in lines printed during start and describe are passed on as plug-in messages; the
    // lambda ignores its second argument.
    calls.start(false, [](const std::string &line, bool) { Say(MessageKind::Plugin, line); });
    PowerMeterDescription d = calls.describe();
    // Both outputs show the path actually used, which is the default one when none was given.
    std::string path = options.plugin.empty() ? PowerMeterDefaultPluginPath() : options.plugin;
    if (options.format == OutputFormat::Json) {
        InfoPrintJson(path, d, driver);
    } else {
        std::printf("plug-in    %s\n", path.c_str());
        std::printf("name       %s\n", d.name.c_str());
        std::printf("model      %s\n", d.model.c_str());
        if (driver.kind == DriverKind::None)
            std::printf("driver     (" POWERMETER_DRIVER_FILE " not loaded)\n");
        else
            std::printf("driver     %s\n           %s\n", CommandDriverPlace(driver, options.plugin).c_str(),
                        driver.description.c_str());
        std::printf("\n%-12s %14s %14s\n", "limit", "minimum", "maximum");
        std::printf("%-12s %14g %14g\n", "power", d.powerMinimum, d.powerMaximum);
        std::printf("%-12s %14g %14g\n", "frequency", d.frequencyMinimum, d.frequencyMaximum);
        std::printf("%-12s %14g %14g\n", "duration", d.durationMinimum, d.durationMaximum);
    }
    // The exit code depends on finishing stdout, so a write that fails at the very end still
    // reports 5.
    return StandardOutputFinish() ? ExitSuccess : ExitOutputFailed;
}
