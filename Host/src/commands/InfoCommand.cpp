#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "formats/JsonText.h"
#include "formats/Numbers.h"
#include "formats/ReadingFormat.h"
#include "formats/StandardStreams.h"
#include "run/CommandSupport.h"
#include "run/PluginCalls.h"

#include <cstdio>

int InfoCommandRun(const InfoOptions &options)
{
    if (!StandardOutputReady())
        return ExitOutputFailed;
    PluginLibrary library;
    PowerMeterPlugin entries;
    if (!CommandOpenPlugin(options.plugin, library, entries))
        return ExitPluginUnusable;
    PluginCalls calls(entries);
    std::string error;
    auto onLine = [](const std::string &line) { std::fprintf(stderr, "%s\n", FormatPluginLine(line).c_str()); };
    if (!calls.start(false, onLine, error)) {
        std::fprintf(stderr, "powermeter: %s\n", error.c_str());
        return ExitOutputFailed;
    }
    PowerMeterDescription d = calls.describe();
    std::string path = options.plugin.empty() ? PowerMeterDefaultPluginPath() : options.plugin;
    if (options.format == OutputFormat::Json) {
        auto number = [](double value) { return FormatJsonNumber("%.17g", value); };
        std::string json = "{\"plugin\":" + FormatJsonString(path) + ",\"name\":" + FormatJsonString(d.name) +
                           ",\"model\":" + FormatJsonString(d.model) +
                           ",\"power_min_dbm\":" + number(d.powerMinimum) + ",\"power_max_dbm\":" + number(d.powerMaximum) +
                           ",\"frequency_min\":" + number(d.frequencyMinimum) +
                           ",\"frequency_max\":" + number(d.frequencyMaximum) +
                           ",\"duration_min\":" + number(d.durationMinimum) +
                           ",\"duration_max\":" + number(d.durationMaximum) + "}\n";
        std::fputs(json.c_str(), stdout);
    } else {
        std::printf("plug-in    %s\n", path.c_str());
        std::printf("name       %s\n", d.name.c_str());
        std::printf("model      %s\n", d.model.c_str());
        std::printf("\n%-12s %14s %14s\n", "limit", "minimum", "maximum");
        std::printf("%-12s %14g %14g\n", "power", d.powerMinimum, d.powerMaximum);
        std::printf("%-12s %14g %14g\n", "frequency", d.frequencyMinimum, d.frequencyMaximum);
        std::printf("%-12s %14g %14g\n", "duration", d.durationMinimum, d.durationMaximum);
    }
    return StandardOutputFinish() ? ExitSuccess : ExitOutputFailed;
}
