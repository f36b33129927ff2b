#include "cli/CommandLine.h"

#include "cli/HelpFormat.h"
#include "cli/NearestWord.h"
#include "cli/OptionValues.h"
#include "cli/ProgramArguments.h"
#include "commands/Commands.h"
#include "commands/ExitCodes.h"
#include "messages/Messages.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/* What the parsed command line asks for; set by the command's callback. */
using CommandAction = std::function<int()>;

const char *const CommandLineVersion = "powermeter " POWERMETER_VERSION;

const char *const CommandLinePluginHelp =
    "Plug-in library to load (default: " POWERMETER_DEFAULT_PLUGIN " beside this program, or in the folder above)";

const char *const CommandLineRawHelp =
    "Let the plug-in print straight to standard output, as it always has: its own lines then mix with "
    "the readings (by default each is shown on stderr as \"plugin: <line>\")";

/* Option groups, by what they are for, shown in this order. */
const char *const CommandLineReadingsGroup = "Readings";
const char *const CommandLineOutputGroup = "Output";
const char *const CommandLineLimitsGroup = "Limits";
const char *const CommandLinePluginGroup = "Plug-in";

/* The commands, for naming an unknown one and for pointing to its help. */
const char *const CommandLineCommands[] = {"info", "read", "watch", "check", "plot", "trace"};

bool CommandLineIsCommand(const char *text)
{
    for (const char *command : CommandLineCommands) {
        if (std::strcmp(text, command) == 0)
            return true;
    }
    return false;
}

/* Examples that run as shown, each under what it does; a long one goes
 * on over lines as the platform's shell reads it. */
std::string CommandLineLogExample()
{
    return std::string("  Log an hour, a reading every 10 s, to CSV with a chart and a verdict:\n"
                       "    powermeter read --duration 1h --interval 10s --format csv -o run.csv") +
           ProgramLineGoesOn + "      --plot run.svg --limits -21,-19\n";
}
const char *const CommandLineWatchExample =
    "  Watch the level live, with readings outside -21..-19 dBm marked:\n"
    "    powermeter watch --limits -21,-19\n";
const char *const CommandLineCheckExample =
    "  Check an installation: the plug-in, its driver, three readings:\n"
    "    powermeter check --live\n";

/* Help and version on the program and on every command, then the footer:
 * examples and the exit codes. Called once a command's own options are
 * added, so that help comes last in its help. */
void CommandLineCommon(CLI::App &app, const std::string &examples)
{
    app.formatter(std::make_shared<HelpFormatter>(HelpWidth()));
    if (app.get_parent() != nullptr)
        app.group("Commands");
    app.set_help_flag("-h,--help", "Print this help and exit")->group("Help");
    app.set_version_flag("-V,--version", CommandLineVersion, "Print the version (powermeter VERSION) and exit")
        ->group("Help");
    app.footer("Examples:\n" + examples + "\n" POWERMETER_EXIT_CODES_HELP);
}

/* ---- Values ------------------------------------------------------------------
 * Each check says what is wrong in our words (OptionValues.h); CLI11 puts
 * the option's name before it. */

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

/* An option whose text is read once, in its own callback: read() sets the
 * value and returns "", or says what is wrong, named after the option as
 * CLI11 names a validator's complaint. */
CLI::Option *CommandLineValue(CLI::App &command, const std::string &names,
                              const std::function<std::string(const std::string &)> &read, const std::string &help)
{
    std::string name = names.substr(names.rfind(',') + 1);
    return command.add_option_function<std::string>(
        names,
        [read, name](const std::string &text) {
            std::string problem = read(text);
            if (!problem.empty())
                throw CLI::ValidationError(name, problem);
        },
        help);
}

/* One of words, in any case, through CLI11's own transformer; our words
 * when it is none of them. */
template <typename Enum>
CLI::Validator CommandLineChoice(const std::map<std::string, Enum> &choices, const std::string &words)
{
    CLI::CheckedTransformer transformer(choices, CLI::ignore_case);
    return CLI::Validator(
        [transformer, words](std::string &text) mutable -> std::string {
            std::string given = text;
            // The transformer also takes the enum's numbers; people type words.
            bool number = !given.empty() && given.find_first_not_of("0123456789") == std::string::npos;
            if (!number && transformer(text).empty())
                return std::string();
            return "must be " + words + ", not '" + given + "'";
        },
        "");
}

/* ---- What is said once a command's options are read ---------------------
 * In our words, not CLI11's: each throws a ValidationError with the
 * sentence itself. */

/* Every name an option of command answers to: "-n", "--count". */
std::vector<std::string> CommandLineOptionNames(const CLI::App &command)
{
    std::vector<std::string> names;
    for (const CLI::Option *option : command.get_options()) {
        for (const std::string &name : option->get_snames())
            names.push_back("-" + name);
        for (const std::string &name : option->get_lnames())
            names.push_back("--" + name);
    }
    return names;
}

/* "unknown option --cont; did you mean --continuous?", or, on the program
 * itself, which commands take it. */
std::string CommandLineUnknownOption(const CLI::App &command, const std::string &word)
{
    std::string name = word.substr(0, word.find('='));
    std::string said = "unknown option " + name;
    if (command.get_parent() == nullptr) {
        // A command's option given before the command.
        std::string takers;
        for (const CLI::App *sub : command.get_subcommands({})) {
            std::vector<std::string> names = CommandLineOptionNames(*sub);
            if (std::find(names.begin(), names.end(), name) != names.end())
                takers += (takers.empty() ? "" : ", ") + sub->get_name();
        }
        if (!takers.empty())
            return name + " belongs after a command that takes it: " + takers;
    }
    std::string nearest = NearestWord(name, CommandLineOptionNames(command));
    if (!nearest.empty())
        return said + "; did you mean " + nearest + "?";
    if (command.get_parent() == nullptr)
        return said + "; first say which command: info, read, watch, check, plot or trace";
    return said;
}

/* "-3", "-20.5,-19": a negative value, not an option. */
bool CommandLineNumberLike(const std::string &word)
{
    return word.size() > 1 && word[0] == '-' && ((word[1] >= '0' && word[1] <= '9') || word[1] == '.');
}

/* A single value given twice: each option keeps its last (TakeLast), and
 * this refuses it in our words. */
void CommandLineGivenTwice(const CLI::App &command)
{
    for (const CLI::Option *option : command.get_options()) {
        if (option->get_items_expected_max() == 1 && option->count() > 1)
            throw CLI::ValidationError(option->get_name() + " is given more than once");
    }
}

/* Arguments the command does not take (CLI11 keeps them, allow_extras):
 * an unknown option is named alone, with the nearest known one. */
void CommandLineUnexpected(const CLI::App &command)
{
    std::vector<std::string> extra = command.remaining();
    if (extra.empty())
        return;
    for (const std::string &word : extra) {
        if (word.size() > 1 && word[0] == '-' && word != "--" && !CommandLineNumberLike(word))
            throw CLI::ValidationError(CommandLineUnknownOption(command, word));
    }
    std::string said = extra.size() == 1 ? "unexpected argument:" : "unexpected arguments:";
    for (const std::string &word : extra)
        said.append(" ").append(word);
    throw CLI::ValidationError(said);
}

/* option given without needed. */
void CommandLineNeeds(const CLI::Option *option, const CLI::Option *needed)
{
    if (option->count() > 0 && needed->count() == 0)
        throw CLI::ValidationError(option->get_name() + " needs " + needed->get_name());
}

void CommandLineRequired(const CLI::Option *option)
{
    if (option->count() == 0)
        throw CLI::ValidationError(option->get_name() + " is missing");
}

/* Runs checks once the command's options are read, after values given
 * twice and unexpected arguments are refused. */
void CommandLineOnceRead(CLI::App *command, const std::function<void()> &checks)
{
    command->allow_extras();
    command->callback([command, checks] {
        CommandLineGivenTwice(*command);
        CommandLineUnexpected(*command);
        checks();
    });
}

/* ---- Options shared by commands ------------------------------------------ */

void CommandLinePlugin(CLI::App &command, std::string &plugin)
{
    command.add_option("--plugin", plugin, CommandLinePluginHelp)
        ->type_name("PATH")
        ->check(CommandLineNotEmpty)
        ->group(CommandLinePluginGroup);
}

/* --format: text and json, and csv for readings. */
CLI::Option *CommandLineFormat(CLI::App &command, OutputFormat &format, bool withCsv)
{
    if (withCsv)
        return command.add_option("--format", format, "text (default), csv or json (JSON Lines)")
            ->type_name("FORMAT")
            ->group(CommandLineOutputGroup)
            ->transform(CommandLineChoice<OutputFormat>(
                {{"text", OutputFormat::Text}, {"csv", OutputFormat::Csv}, {"json", OutputFormat::Json}},
                "text, csv or json"));
    return command.add_option("--format", format, "text (default) or json")
        ->type_name("FORMAT")
        ->group(CommandLineOutputGroup)
        ->transform(CommandLineChoice<OutputFormat>({{"text", OutputFormat::Text}, {"json", OutputFormat::Json}},
                                                    "text or json"));
}

/* How read and watch word the options they share in their own way. */
struct RunOptionWords {
    const char *count;
    const char *duration;
    const char *waitDefault;
    const char *output;
    const char *append;
    const char *limits;
};

/* The shared options a command's callback looks at again. */
struct RunOptionsGiven {
    CLI::Option *count;
    CLI::Option *wait;
    CLI::Option *output;
    CLI::Option *format;
    CLI::Option *limits;
    CLI::Option *append;
};

/* Every option of a run that read and watch share, registered once. */
RunOptionsGiven CommandLineRunOptions(CLI::App &command, RunOptions &run, const RunOptionWords &words)
{
    RunOptionsGiven given{};
    given.count = CommandLineValue(
                      command, "-n,--count", [&run](const std::string &text) { return OptionCount(text, run.count); },
                      words.count)
                      ->type_name("COUNT")
                      ->group(CommandLineReadingsGroup);
    CommandLineValue(
        command, "--interval", [&run](const std::string &text) { return OptionSeconds(text, run.intervalSeconds); },
        "Start a reading every TIME (one that takes longer just delays the next); "
        "TIME is 500ms, 2s, 10m, 1h or seconds")
        ->type_name("TIME")
        ->group(CommandLineReadingsGroup);
    CommandLineValue(
        command, "--duration", [&run](const std::string &text) { return OptionSeconds(text, run.durationSeconds); },
        words.duration)
        ->type_name("TIME")
        ->group(CommandLineReadingsGroup);
    given.wait = CommandLineValue(
                     command, "--wait-for-sensor",
                     [&run](const std::string &text) { return OptionWait(text, run.sensorWaitSeconds); },
                     std::string("How long a lost sensor is set up again, once a second, before the run ends "
                                 "with exit code 4 (default: ") +
                         words.waitDefault + "); given, a sensor absent at the start is waited for too")
                     ->type_name("TIME|forever")
                     ->group(CommandLineReadingsGroup);
    given.output = command.add_option("-o,--output", run.output, words.output)
                       ->type_name("FILE")
                       ->check(CommandLineNotEmpty)
                       ->group(CommandLineOutputGroup);
    given.append = command.add_flag("--append", run.append, words.append)->group(CommandLineOutputGroup);
    given.format = CommandLineFormat(command, run.format, true);
    command.add_option("--plot", run.plot, "Draw the run as an SVG chart into FILE.svg when it ends")
        ->type_name("FILE.svg")
        ->check(CommandLineNotEmpty)
        ->check(CommandLineChartName)
        ->group(CommandLineOutputGroup);
    CommandLineValue(
        command, "--offset", [&run](const std::string &text) {
            run.offsetGiven = true;
            return OptionOffset(text, run.offsetDb);
        },
        "Add DB to every reading, e.g. 30 for a 30 dB attenuator in front of the sensor")
        ->type_name("DB")
        ->group(CommandLineReadingsGroup);
    given.limits = CommandLineValue(
                       command, "--limits",
                       [&run](const std::string &text) {
                           std::string problem = OptionLimits(text, run.limits.low, run.limits.high);
                           run.limits.given = problem.empty();
                           return problem;
                       },
                       words.limits)
                       ->type_name("LOW,HIGH")
                       ->group(CommandLineLimitsGroup);
    CommandLinePlugin(command, run.plugin);
    command.add_flag("--raw-plugin-output", run.passThrough, CommandLineRawHelp)->group(CommandLinePluginGroup);
    return given;
}

/* ---- One function per command -------------------------------------------- */

void CommandLineInfo(CLI::App &app, CommandAction &action)
{
    auto info = std::make_shared<InfoOptions>();
    CLI::App *command = app.add_subcommand("info", "Show the instrument's name, model and limits, and the driver");
    CommandLinePlugin(*command, info->plugin);
    CommandLineFormat(*command, info->format, false);
    CommandLineCommon(*command, "  The instrument and its driver, for a person:\n"
                                "    powermeter info\n"
                                "  The same as one JSON record, for a script:\n"
                                "    powermeter info --format json\n");
    CommandLineOnceRead(command, [info, &action] { action = [info] { return InfoCommandRun(*info); }; });
}

void CommandLineRead(CLI::App &app, CommandAction &action)
{
    auto read = std::make_shared<RunOptions>();
    read->count = 10;
    read->sensorWaitSeconds = 30.0;
    auto continuous = std::make_shared<bool>(false);
    CLI::App *command = app.add_subcommand("read", "Set the sensor up and take readings");
    RunOptionsGiven given = CommandLineRunOptions(
        *command, *read,
        {"Number of readings (default 10)",
         "End the run TIME after it starts: no reading starts later. Without -n, read until then; with -n, stop "
         "at whichever comes first",
         "30 with -n, until the end of --duration, forever with --continuous",
         "Write the readings to FILE, opened once the sensor is set up, instead of stdout (- is stdout); the "
         "summary still goes to stdout",
         "Add to the end of FILE instead of replacing it, if it holds the same kind of records (CSV: the same "
         "header)",
         "Judge the run: PASS when its mean (see --limit-on) lies within LOW..HIGH dBm, after the offset; FAIL "
         "exits with code 6"});
    CLI::Option *continuousOption =
        command->add_flag("--continuous", *continuous, "Read until Ctrl-C")->group(CommandLineReadingsGroup);
    CLI::Option *unit =
        CommandLineValue(
            *command, "--unit", [read](const std::string &text) { return OptionUnit(text, read->unit); },
            "dBm (default), mW or W, for text and CSV (JSON is always dBm)")
            ->type_name("UNIT")
            ->group(CommandLineOutputGroup);
    CLI::Option *limitOn =
        command->add_option("--limit-on", read->limits.rule, "mean (default) or every: what --limits judges")
            ->type_name("WHAT")
            ->group(CommandLineLimitsGroup)
        ->transform(CommandLineChoice<LimitRule>({{"mean", LimitRule::Mean}, {"every", LimitRule::Every}},
                                                 "mean or every"));
    CommandLineOnceRead(command, [read, continuous, given, unit, continuousOption, limitOn, &action] {
        if (continuousOption->count() > 0 && given.count->count() > 0)
            throw CLI::ValidationError("--count and --continuous cannot be used together");
        CommandLineNeeds(given.append, given.output);
        CommandLineNeeds(limitOn, given.limits);
        // JSON's fields name their unit (dbm, mean_mw): another is refused,
        // not silently ignored.
        if (read->format == OutputFormat::Json && unit->count() > 0 && read->unit != PowerUnit::Dbm)
            throw CLI::ValidationError("--unit", "applies to text and CSV; JSON is always in dBm (fields dbm, mean_mw)");
        // Until Ctrl-C, or for as long as --duration says when no count is given.
        if (*continuous || (read->durationSeconds > 0.0 && given.count->count() == 0))
            read->count = 0;
        // A script's run of COUNT readings must end; a logger waits.
        if (given.wait->count() == 0 && read->count == 0)
            read->sensorWaitSeconds = -1.0;
        read->sensorWaitGiven = given.wait->count() > 0;
        action = [read] { return ReadCommandRun(*read); };
    });
    CommandLineCommon(*command, CommandLineLogExample() +
                                    "  Three readings in milliwatts, then their summary:\n"
                                    "    powermeter read -n 3 --unit mW\n");
}

void CommandLineWatch(CLI::App &app, CommandAction &action)
{
    auto watch = std::make_shared<RunOptions>();
    CLI::App *command = app.add_subcommand("watch", "Live display of the readings until Ctrl-C");
    RunOptionsGiven given = CommandLineRunOptions(
        *command, *watch,
        {"Stop after this many readings",
         "End the watch TIME after it starts (with -n, at whichever comes first)", "forever; a --duration ends the wait too",
         "Also write the readings to FILE, as read does, opened once the sensor is set up",
         "Add to the end of FILE instead of replacing it",
         "Draw the band LOW..HIGH dBm (after the offset) on the trend and mark a reading outside it"});
    CommandLineOnceRead(command, [watch, given, &action] {
        CommandLineNeeds(given.append, given.output);
        CommandLineNeeds(given.format, given.output);
        watch->sensorWaitGiven = given.wait->count() > 0;
        action = [watch] { return WatchCommandRun(*watch); };
    });
    CommandLineCommon(*command, std::string(CommandLineWatchExample) +
                                    "  Watch through a 30 dB attenuator, keeping every reading in a file:\n"
                                    "    powermeter watch --offset 30 -o watch.csv --format csv\n");
}

void CommandLineCheck(CLI::App &app, CommandAction &action)
{
    auto check = std::make_shared<CheckOptions>();
    CLI::App *command = app.add_subcommand("check", "Probe a plug-in file: entry points, identity, limits, driver");
    command->add_option("PLUGIN", check->plugin, CommandLinePluginHelp)->type_name("PATH")->check(CommandLineNotEmpty);
    command->add_flag("--live", check->live, "Also set the sensor up and take three readings")
        ->group(CommandLineReadingsGroup);
    CommandLineFormat(*command, check->format, false);
    CommandLinePlugin(*command, check->plugin);
    command->add_flag("--raw-plugin-output", check->passThrough, CommandLineRawHelp)->group(CommandLinePluginGroup);
    CommandLineOnceRead(command, [check, &action] { action = [check] { return CheckCommandRun(*check); }; });
    CommandLineCommon(*command, std::string(CommandLineCheckExample) +
                                    "  Check another plug-in file, entry points and identity only:\n"
                                    "    powermeter check path/to/plugin-library\n");
}

void CommandLinePlot(CLI::App &app, CommandAction &action)
{
    auto plot = std::make_shared<PlotOptions>();
    CLI::App *command = app.add_subcommand("plot", "Draw a saved run (CSV or JSON Lines) as an SVG chart");
    CLI::Option *run = command->add_option("RUN", plot->run, "The run, as read --format csv or json wrote it")
                           ->type_name("FILE")
                           ->check(CommandLineNotEmpty);
    CLI::Option *output = command->add_option("-o,--output", plot->output, "The SVG file to write (required)")
                              ->type_name("FILE.svg")
                              ->group(CommandLineOutputGroup)
                              ->check(CommandLineNotEmpty)
                              ->check(CommandLineChartName);
    CommandLineOnceRead(command, [plot, run, output, &action] {
        CommandLineRequired(run);
        CommandLineRequired(output);
        action = [plot] { return PlotCommandRun(*plot); };
    });
    CommandLineCommon(*command, "  Draw a run saved by read --format csv -o run.csv:\n"
                                "    powermeter plot run.csv -o run.svg\n"
                                "  Draw one saved as JSON Lines by read --format json -o run.jsonl:\n"
                                "    powermeter plot run.jsonl -o run.svg\n");
}

void CommandLineTrace(CLI::App &app, CommandAction &action)
{
    auto trace = std::make_shared<TraceOptions>();
    CLI::App *command =
        app.add_subcommand("trace", "Summarise a driver trace written by the tracing driver library");
    CLI::Option *file = command->add_option("FILE", trace->file, "The trace (JSON Lines)")
                            ->type_name("FILE")
                            ->check(CommandLineNotEmpty);
    CommandLineFormat(*command, trace->format, false);
    CommandLineOnceRead(command, [trace, file, &action] {
        CommandLineRequired(file);
        action = [trace] { return TraceCommandRun(*trace); };
    });
    CommandLineCommon(*command, "  What a traced run called, how often, how long it took:\n"
                                "    powermeter trace trace.jsonl\n"
                                "  The same summary as JSON:\n"
                                "    powermeter trace trace.jsonl --format json\n");
}

/* The option a word on the command line names, in the command or on the
 * program, or null: "--name", "--name=value", or "-x" alone. */
const CLI::Option *CommandLineOptionIn(const CLI::App &command, const std::string &word, bool &valueAttached)
{
    valueAttached = false;
    std::string name;
    if (word.rfind("--", 0) == 0 && word.size() > 2) {
        std::size_t equals = word.find('=');
        valueAttached = equals != std::string::npos;
        name = word.substr(0, equals);
    } else if (word.size() == 2 && word[0] == '-' && word[1] != '-') {
        name = word;
    } else {
        return nullptr;
    }
    for (const CLI::App *app = &command; app != nullptr; app = app->get_parent()) {
        for (const CLI::Option *option : app->get_options()) {
            if (!option->get_positional() && option->check_name(name))
                return option;
        }
    }
    return nullptr;
}

/* The command the arguments pick, or the program itself. */
const CLI::App &CommandLinePicked(const CLI::App &app, int argc, const char *const *argv)
{
    if (argc >= 2 && CommandLineIsCommand(argv[1]))
        return *app.get_subcommand(argv[1]);
    return app;
}

/* Refuses "--continuous=yes": a switch is on when given, and takes no
 * value. Checked before CLI11 reads the line, which would otherwise try
 * to read the value as true or false. */
void CommandLineSwitchValues(const CLI::App &app, int argc, const char *const *argv)
{
    const CLI::App &command = CommandLinePicked(app, argc, argv);
    for (int at = 1; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        bool valueAttached = false;
        const CLI::Option *option = CommandLineOptionIn(command, argv[at], valueAttached);
        if (option != nullptr && valueAttached && option->get_items_expected_max() == 0)
            throw CLI::ValidationError(option->get_name() + " is a switch and takes no value");
    }
}

/* After CLI11 found a value missing: CLI11 takes the next word as an
 * option's value whatever it is, so only the last word can lack one. */
std::string CommandLineValueMissing(const CLI::App &app, int argc, const char *const *argv)
{
    bool valueAttached = false;
    const CLI::Option *option =
        argc >= 2 ? CommandLineOptionIn(CommandLinePicked(app, argc, argv), argv[argc - 1], valueAttached) : nullptr;
    return (option != nullptr ? option->get_name() : std::string("an option")) + " needs a value";
}

} // namespace

int CommandLineRun(int argc, const char *const *argv)
{
    // Name an unknown command before CLI11 says what it refuses.
    if (argc >= 2 && argv[1][0] != '-' && !CommandLineIsCommand(argv[1])) {
        std::string nearest = NearestWord(argv[1], {std::begin(CommandLineCommands), std::end(CommandLineCommands)});
        SayError(std::string("unknown command '") + argv[1] + "'; " +
                 (nearest.empty() ? std::string() : "did you mean " + nearest + "? ") +
                 "the commands are info, read, watch, check, plot and trace (powermeter --help)");
        return ExitUsage;
    }
    CLI::App app("Takes readings from a power-meter plug-in (the fourteen-entry-point interface).", "powermeter");
    // Before the commands: each takes its parent's formatter.
    app.formatter(std::make_shared<HelpFormatter>(HelpWidth()));
    // A value given twice is refused in our words (CommandLineGivenTwice),
    // not by CLI11's.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    app.allow_extras();
    app.require_subcommand(0, 1);

    CommandAction action;
    CommandLineInfo(app, action);
    CommandLineRead(app, action);
    CommandLineWatch(app, action);
    CommandLineCheck(app, action);
    CommandLinePlot(app, action);
    CommandLineTrace(app, action);
    CommandLineCommon(app, CommandLineLogExample() + CommandLineWatchExample + CommandLineCheckExample);

    try {
        CommandLineSwitchValues(app, argc, argv);
        app.parse(argc, argv);
        CommandLineGivenTwice(app);
        CommandLineUnexpected(app);
        if (!action)
            throw CLI::ValidationError("say which command: info, read, watch, check, plot or trace");
    } catch (const CLI::Success &done) {
        return app.exit(done); // --help, --version
    } catch (const CLI::ParseError &error) {
        // Our own checks throw ValidationError with their sentence. With
        // every single value taken as given last and switches refused a
        // value beforehand, CLI11 itself refuses only a missing value.
        std::string said = dynamic_cast<const CLI::ArgumentMismatch *>(&error) != nullptr
                               ? CommandLineValueMissing(app, argc, argv)
                               : error.what();
        std::string help = argc >= 2 && CommandLineIsCommand(argv[1]) ? std::string("powermeter ") + argv[1] + " --help"
                                                                      : std::string("powermeter --help");
        SayError(said + " (see " + help + ")");
        return ExitUsage;
    }
    return action();
}
