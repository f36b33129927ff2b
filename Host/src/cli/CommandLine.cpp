#include "cli/CommandLine.h"

#include "commands/Commands.h"
#include "commands/ExitCodes.h"

#include <CLI/CLI.hpp>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>

namespace {

const char *const CommandLineVersion = "powermeter " POWERMETER_VERSION;

const char *const CommandLinePluginHelp =
    "Plug-in library to load (default: " POWERMETER_DEFAULT_PLUGIN " beside this program, or in the folder above)";

/* --help and --version on the program and on every command, and the exit
 * codes at the end of each help text. */
void CommandLineCommon(CLI::App &app)
{
    app.set_version_flag("--version", CommandLineVersion, "Print the version and exit");
    app.footer(POWERMETER_EXIT_CODES_HELP);
}

/* A path that must name something: "" is refused, not taken for stdout or
 * the default. */
const CLI::Validator CommandLineNotEmpty(
    [](std::string &text) -> std::string { return text.empty() ? "must not be empty" : std::string(); }, "");

/* A chart's name: the chart is SVG, so a picture or document name is a
 * mistake better said now than found in a file no viewer opens. */
const CLI::Validator CommandLineChartName(
    [](std::string &text) -> std::string {
        std::string lower;
        for (char c : text)
            lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        for (const char *raster : {".png", ".jpg", ".jpeg", ".pdf"}) {
            std::string ending(raster);
            if (lower.size() >= ending.size() && lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0)
                return "the chart is SVG: name it FILE.svg, not " + text;
        }
        return std::string();
    },
    "");

const char *const CommandLineRawHelp =
    "Let the plug-in print straight to standard output, as it always has: its own lines then mix with "
    "the readings (by default each is shown on stderr as \"plugin: <line>\")";

/* The commands, for naming an unknown one. */
const char *const CommandLineCommands[] = {"info", "read", "watch", "check", "plot", "trace"};

/* A first argument that is neither an option nor a command. */
bool CommandLineUnknownCommand(int argc, const char *const *argv)
{
    if (argc < 2 || argv[1][0] == '-')
        return false;
    for (const char *command : CommandLineCommands) {
        if (std::strcmp(argv[1], command) == 0)
            return false;
    }
    // Where CLI11 says what it refuses, too.
    std::cerr << "powermeter: unknown command '" << argv[1]
              << "'; the commands are info, read, watch, check, plot and trace (powermeter --help)\n";
    return true;
}

/* A time in seconds above 0. */
const CLI::Validator CommandLineSeconds(
    [](std::string &text) -> std::string {
        char *end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (text.empty() || *end != '\0' || !(value > 0.0) || value > 1e9)
            return "must be a number of seconds above 0, not " + text;
        return std::string();
    },
    "");

/* --interval and --duration. */
void CommandLinePace(CLI::App &command, double &interval, double &duration)
{
    command.add_option("--interval", interval,
                       "Start a reading every SECONDS (one that takes longer just delays the next)")
        ->type_name("SECONDS")
        ->check(CommandLineSeconds);
    command.add_option("--duration", duration, "Start no reading after SECONDS; alone, read until then")
        ->type_name("SECONDS")
        ->check(CommandLineSeconds);
}

/* A time in seconds from 0, or "forever". */
const CLI::Validator CommandLineWait(
    [](std::string &text) -> std::string {
        char *end = nullptr;
        double value = std::strtod(text.c_str(), &end);
        if (text == "forever" || (!text.empty() && *end == '\0' && value >= 0.0 && value <= 1e9))
            return std::string();
        return "must be a number of seconds from 0, or forever, not " + text;
    },
    "");

/* --wait-for-sensor SECONDS|forever; its default depends on the run. */
CLI::Option *CommandLineWaitForSensor(CLI::App &command, std::string &wait, const char *byDefault)
{
    return command
        .add_option("--wait-for-sensor", wait,
                    std::string("How long a lost sensor is set up again, once a second, before the run ends "
                                "with exit code 4 (default: ") +
                        byDefault + ")")
        ->type_name("SECONDS|forever")
        ->check(CommandLineWait);
}

/* "forever" is below 0. */
double CommandLineWaitSeconds(const std::string &wait)
{
    return wait == "forever" ? -1.0 : std::strtod(wait.c_str(), nullptr);
}

/* --plugin PATH. */
void CommandLinePlugin(CLI::App &command, std::string &plugin)
{
    command.add_option("--plugin", plugin, CommandLinePluginHelp)->type_name("PATH")->check(CommandLineNotEmpty);
}

/* --format: text and json, and csv for readings. */
CLI::Option *CommandLineFormat(CLI::App &command, std::string &format, bool withCsv)
{
    if (withCsv)
        return command.add_option("--format", format, "text (default), csv or json (JSON Lines)")
            ->type_name("FORMAT")
            ->check(CLI::IsMember({"text", "csv", "json"}));
    return command.add_option("--format", format, "text (default) or json")
        ->type_name("FORMAT")
        ->check(CLI::IsMember({"text", "json"}));
}

OutputFormat CommandLineFormatOf(const std::string &format)
{
    return format == "csv" ? OutputFormat::Csv : format == "json" ? OutputFormat::Json : OutputFormat::Text;
}

/* A count of readings: a whole number from 1 up. */
const CLI::Validator CommandLineCount(
    [](std::string &text) -> std::string {
        long value = 0;
        std::size_t used = 0;
        try {
            value = std::stol(text, &used);
        } catch (const std::exception &) {
            used = 0;
        }
        if (used == 0 || used != text.size() || value < 1)
            return "must be a whole number of 1 or more, not " + text;
        return std::string();
    },
    "");

} // namespace

int CommandLineRun(int argc, const char *const *argv)
{
    if (CommandLineUnknownCommand(argc, argv))
        return ExitUsage;
    CLI::App app("Takes readings from a power-meter plug-in (the fourteen-entry-point interface).",
                 "powermeter");
    CommandLineCommon(app);
    app.require_subcommand(1);

    std::function<int()> command;

    InfoOptions info;
    std::string infoFormat = "text";
    CLI::App *infoCommand = app.add_subcommand("info", "Show the instrument's name, model and limits");
    CommandLineCommon(*infoCommand);
    CommandLinePlugin(*infoCommand, info.plugin);
    CommandLineFormat(*infoCommand, infoFormat, false);
    infoCommand->callback([&] {
        info.format = CommandLineFormatOf(infoFormat);
        command = [&] { return InfoCommandRun(info); };
    });

    ReadOptions read;
    std::string readFormat = "text";
    std::string readUnit = "dBm";
    bool continuous = false;
    CLI::App *readCommand = app.add_subcommand("read", "Set the sensor up and take readings");
    CommandLineCommon(*readCommand);
    CLI::Option *count = readCommand->add_option("-n,--count", read.count, "Number of readings (default 10)")
                             ->type_name("COUNT")
                             ->check(CommandLineCount);
    readCommand->add_flag("--continuous", continuous, "Read until Ctrl-C")->excludes(count);
    CommandLinePace(*readCommand, read.intervalSeconds, read.durationSeconds);
    CommandLineFormat(*readCommand, readFormat, true);
    readCommand->add_option("--unit", readUnit, "dBm (default), mW or W, for text and CSV")
        ->type_name("UNIT")
        ->check(CLI::IsMember({"dBm", "mW", "W"}));
    CLI::Option *output =
        readCommand
            ->add_option("-o,--output", read.output,
                         "Write the readings to FILE, opened once the sensor is set up, instead of stdout (- is "
                         "stdout); the summary still goes to stdout")
            ->type_name("FILE")
            ->check(CommandLineNotEmpty);
    readCommand->add_flag("--append", read.append, "Add to the end of FILE instead of replacing it, if it holds the "
                                                   "same kind of records (CSV: the same header)")
        ->needs(output);
    readCommand->add_option("--plot", read.plot, "Draw the run as an SVG chart into FILE.svg when it ends")
        ->type_name("FILE.svg")
        ->check(CommandLineNotEmpty)
        ->check(CommandLineChartName);
    std::string readWait;
    CommandLineWaitForSensor(*readCommand, readWait, "30 with -n, until the end of --duration, forever with --continuous");
    CommandLinePlugin(*readCommand, read.plugin);
    readCommand->add_flag("--raw-plugin-output", read.passThrough, CommandLineRawHelp);
    readCommand->callback([&] {
        read.format = CommandLineFormatOf(readFormat);
        read.unit = readUnit == "mW" ? PowerUnit::Milliwatt : readUnit == "W" ? PowerUnit::Watt : PowerUnit::Dbm;
        // Until Ctrl-C, or for as long as --duration says when no count is given.
        if (continuous || (read.durationSeconds > 0.0 && count->count() == 0))
            read.count = 0;
        // A script's run of COUNT readings must end; a logger waits.
        if (!readWait.empty())
            read.sensorWaitSeconds = CommandLineWaitSeconds(readWait);
        else if (read.count == 0)
            read.sensorWaitSeconds = -1.0;
        command = [&] { return ReadCommandRun(read); };
    });

    WatchOptions watch;
    CLI::App *watchCommand = app.add_subcommand("watch", "Live display of the readings until Ctrl-C");
    CommandLineCommon(*watchCommand);
    watchCommand->add_option("-n,--count", watch.count, "Stop after this many readings")
        ->type_name("COUNT")
        ->check(CommandLineCount);
    CommandLinePace(*watchCommand, watch.intervalSeconds, watch.durationSeconds);
    std::string watchWait;
    CommandLineWaitForSensor(*watchCommand, watchWait, "forever; a --duration ends the wait too");
    std::string watchFormat = "text";
    CLI::Option *watchOutput =
        watchCommand
            ->add_option("-o,--output", watch.output,
                         "Also write the readings to FILE, as read does, opened once the sensor is set up")
            ->type_name("FILE")
            ->check(CommandLineNotEmpty);
    CommandLineFormat(*watchCommand, watchFormat, true)->needs(watchOutput);
    watchCommand->add_flag("--append", watch.append, "Add to the end of FILE instead of replacing it")
        ->needs(watchOutput);
    watchCommand->add_option("--plot", watch.plot, "Draw the run as an SVG chart into FILE.svg when it ends")
        ->type_name("FILE.svg")
        ->check(CommandLineNotEmpty)
        ->check(CommandLineChartName);
    CommandLinePlugin(*watchCommand, watch.plugin);
    watchCommand->add_flag("--raw-plugin-output", watch.passThrough, CommandLineRawHelp);
    watchCommand->callback([&] {
        watch.format = CommandLineFormatOf(watchFormat);
        if (!watchWait.empty())
            watch.sensorWaitSeconds = CommandLineWaitSeconds(watchWait);
        command = [&] { return WatchCommandRun(watch); };
    });

    CheckOptions check;
    std::string checkFormat = "text";
    CLI::App *checkCommand =
        app.add_subcommand("check", "Probe a plug-in file: entry points, identity, limits");
    CommandLineCommon(*checkCommand);
    checkCommand->add_option("PLUGIN", check.plugin, "Plug-in library to probe")
        ->type_name("PATH")
        ->required()
        ->check(CommandLineNotEmpty);
    checkCommand->add_flag("--live", check.live, "Also set the sensor up and take three readings");
    checkCommand->add_flag("--raw-plugin-output", check.passThrough, CommandLineRawHelp);
    CommandLineFormat(*checkCommand, checkFormat, false);
    checkCommand->callback([&] {
        check.format = CommandLineFormatOf(checkFormat);
        command = [&] { return CheckCommandRun(check); };
    });

    PlotOptions plot;
    CLI::App *plotCommand = app.add_subcommand("plot", "Draw a saved run (CSV or JSON Lines) as an SVG chart");
    CommandLineCommon(*plotCommand);
    plotCommand->add_option("RUN", plot.run, "The run, as read --format csv or json wrote it")
        ->type_name("FILE")
        ->required()
        ->check(CommandLineNotEmpty);
    plotCommand->add_option("-o,--output", plot.output, "The SVG file to write")
        ->type_name("FILE.svg")
        ->required()
        ->check(CommandLineNotEmpty)
        ->check(CommandLineChartName);
    plotCommand->callback([&] { command = [&] { return PlotCommandRun(plot); }; });

    TraceOptions trace;
    std::string traceFormat = "text";
    CLI::App *traceCommand =
        app.add_subcommand("trace", "Summarise a driver trace written by the tracing driver library");
    CommandLineCommon(*traceCommand);
    traceCommand->add_option("FILE", trace.file, "The trace (JSON Lines)")
        ->type_name("FILE")
        ->required()
        ->check(CommandLineNotEmpty);
    CommandLineFormat(*traceCommand, traceFormat, false);
    traceCommand->callback([&] {
        trace.format = CommandLineFormatOf(traceFormat);
        command = [&] { return TraceCommandRun(trace); };
    });

    try {
        app.parse(argc, argv);
    } catch (const CLI::Success &done) {
        return app.exit(done); // --help, --version
    } catch (const CLI::ParseError &error) {
        app.exit(error);
        return ExitUsage;
    }
    return command ? command() : ExitUsage;
}
