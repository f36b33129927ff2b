/*
 * Checks what the command line does before any plug-in is loaded. Each case builds an argv whose
 * first entry is the program name and calls CommandLineRun as main would. It points std::cout and
 * std::cerr at a string stream for the call, puts them back, and then compares the exit code and
 * printed text. The parsers behind option values, the nearest-word suggestion for unknown names
 * and help wrapping are tested directly with tables of accepted and refused inputs.
 */
#include "cli/CommandLine.h"
#include "cli/HelpFormat.h"
#include "cli/NearestWord.h"
#include "cli/OptionValues.h"
#include "commands/ExitCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <sstream>
#include <vector>

namespace {

// One invocation: the arguments after the program name and the exit code CommandLineRun must
// return for them.
struct UsageCase {
    std::vector<const char *> arguments;
    int exitCode;
};

/* Only cases that end before a plug-in is loaded: parsing alone. */
TEST(CommandLineTest, HelpVersionAndBadArgumentsEndWithTheirExitCodes)
{
    // The file-name cases show that the SVG check ignores case, so ".JPEG" and ".Pdf" are refused
    // like ".png" and ".jpg".
    const UsageCase cases[] = {
        {{"--version"}, ExitSuccess},
        {{"--help"}, ExitSuccess},
        {{"read", "--help"}, ExitSuccess},
        {{"check", "--version"}, ExitSuccess},
        {{"-V"}, ExitSuccess},
        {{"read", "-V"}, ExitSuccess},
        {{"--bogus"}, ExitUsage},
        {{"read", "--unit", "MW"}, ExitUsage},
        {{}, ExitUsage},
        {{"measure"}, ExitUsage},
        {{"read", "-n", "0"}, ExitUsage},
        {{"read", "-n", "-3"}, ExitUsage},
        {{"read", "-n", "2x"}, ExitUsage},
        {{"read", "-n", "3", "--continuous"}, ExitUsage},
        {{"read", "--format", "xml"}, ExitUsage},
        {{"watch", "-n", "0"}, ExitUsage},
        {{"info", "--live"}, ExitUsage},
        {{"foo"}, ExitUsage},
        {{"read", "-o", ""}, ExitUsage},
        {{"read", "--plugin", ""}, ExitUsage},
        {{"info", "--plugin="}, ExitUsage},
        {{"check", ""}, ExitUsage},
        {{"read", "--append"}, ExitUsage},
        // The chart is SVG: a raster or document name is a mistake.
        {{"read", "--plot", "run.png"}, ExitUsage},
        {{"read", "--plot", "run.JPEG"}, ExitUsage},
        {{"plot", "run.csv", "-o", "run.jpg"}, ExitUsage},
        {{"plot", "run.csv", "-o", "run.Pdf"}, ExitUsage},
    };
    for (const UsageCase &c : cases) {
        // CommandLineRun reads argv[0] as the program name, so the case's arguments are appended
        // after it.
        std::vector<const char *> argv = {"powermeter"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string line;
        // Every argument is followed by a space, so the trace for "measure" reads "measure " and
        // the comparison below has to include that space.
        for (const char *argument : c.arguments)
            line += std::string(argument) + " ";
        SCOPED_TRACE(line);
        // Help and parse errors go to std::cout and std::cerr; keep them here.
        std::ostringstream printed;
        // Both streams share one buffer, so a case passes the "says something" check whichever
        // stream it writes to.
        std::streambuf *out = std::cout.rdbuf(printed.rdbuf());
        std::streambuf *err = std::cerr.rdbuf(printed.rdbuf());
        int exitCode = CommandLineRun(static_cast<int>(argv.size()), argv.data());
        // rdbuf handed back the old buffers; they must be restored before `printed` goes out of
        // scope, or cout and cerr would keep a buffer that no longer exists.
        std::cout.rdbuf(out);
        std::cerr.rdbuf(err);
        EXPECT_EQ(exitCode, c.exitCode) << printed.str();
        EXPECT_FALSE(printed.str().empty()) << "every case says something";
        // Only the two unknown-command cases are checked for naming the word; the match uses the
        // trailing-space form built above.
        if (line == "measure " || line == "foo ") {
            EXPECT_NE(printed.str().find("unknown command '" + std::string(c.arguments[0]) + "'"), std::string::npos)
                << printed.str();
        }
    }
}

/* What a user reads for a mistake: our words, "powermeter: " first, the
 * real reason, and where help is. Parsing only: no plug-in is loaded. */
struct MessageCase {
    std::vector<const char *> arguments;
    // Compared whole and exactly, including the final line feed.
    std::string message; /* the whole of stderr */
};

// Runs one invocation with only stderr captured, expects it to end as a usage error, and returns
// everything written to stderr; a failed expectation here counts against the calling test.
std::string ParseMessage(const std::vector<const char *> &arguments)
{
    std::vector<const char *> argv = {"powermeter"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    std::ostringstream printed;
    // Restored before `printed` is destroyed, as in the first test.
    std::streambuf *err = std::cerr.rdbuf(printed.rdbuf());
    int exitCode = CommandLineRun(static_cast<int>(argv.size()), argv.data());
    std::cerr.rdbuf(err);
    EXPECT_EQ(exitCode, ExitUsage);
    return printed.str();
}

TEST(CommandLineTest, ParseErrorsAreSaidInOurOwnWordsAndPointToHelp)
{
    // Every read case ends with this pointer to help; the other commands name their own help page.
    const std::string readHelp = " (see powermeter read --help)\n";
    // Some cases show the order of the parser's checks: "--offset -3 -o" takes -3 as the offset's
    // value and then finds -o without one, and "read x --bogus" names only the unknown option, not
    // the stray x.
    const MessageCase cases[] = {
        {{}, "powermeter: say which command: info, read, watch, check, plot or trace (see powermeter --help)\n"},
        {{"read", "-n", "3", "-n", "4"}, "powermeter: --count is given more than once" + readHelp},
        {{"read", "x", "y"}, "powermeter: unexpected arguments: x y" + readHelp},
        {{"read", "x"}, "powermeter: unexpected argument: x" + readHelp},
        {{"read", "--interval"}, "powermeter: --interval needs a value" + readHelp},
        {{"read", "--offset", "-3", "-o"}, "powermeter: --output needs a value" + readHelp},
        {{"watch", "--limits", "-1,1", "--limits=-2,2"}, "powermeter: --limits is given more than once (see powermeter watch --help)\n"},
        // A switch is on when given: a value after it is a mistake.
        {{"read", "--continuous=maybe"}, "powermeter: --continuous is a switch and takes no value" + readHelp},
        {{"read", "--continuous=no"}, "powermeter: --continuous is a switch and takes no value" + readHelp},
        {{"check", "--live=1"}, "powermeter: --live is a switch and takes no value (see powermeter check --help)\n"},
        {{"read", "-n", "99999999999999999999"},
         "powermeter: --count: '99999999999999999999' is too large (at most 1000000000)" + readHelp},
        {{"read", "-n", "0"}, "powermeter: --count: must be 1 or more, not '0'" + readHelp},
        {{"read", "-n", "0x10"}, "powermeter: --count: must be a whole number like 10, not '0x10'" + readHelp},
        {{"read", "--interval", "1e300"},
         "powermeter: --interval: '1e300' is too large (at most 1e9 s, some 31 years)" + readHelp},
        {{"read", "--interval", "0ms"}, "powermeter: --interval: must be above 0, not '0ms'" + readHelp},
        // Too short to honour: refused, never taken for no duration at all.
        {{"read", "--duration", "0.0000001"},
         "powermeter: --duration: '0.0000001' is too small (at least 1ms)" + readHelp},
        {{"read", "--wait-for-sensor", "1e-7"},
         "powermeter: --wait-for-sensor: '1e-7' is too small (at least 1ms)" + readHelp},
        {{"read", "--wait-for-sensor", "soon"},
         "powermeter: --wait-for-sensor: must be a time like 30s or 5m (a bare number is seconds), 0, or forever, "
         "not 'soon'" +
             readHelp},
        {{"read", "--interval", "0x10"},
         "powermeter: --interval: must be a time like 500ms, 2s, 10m or 1h (a bare number is seconds), not '0x10'" +
             readHelp},
        {{"read", "--format", "xml"}, "powermeter: --format: must be text, csv or json, not 'xml'" + readHelp},
        {{"read", "--format", "2"}, "powermeter: --format: must be text, csv or json, not '2'" + readHelp},
        {{"read", "--unit", "dB"}, "powermeter: --unit: must be dBm, mW or W, not 'dB'" + readHelp},
        {{"read", "--unit", "mW", "--format", "Json"},
         "powermeter: --unit: applies to text and CSV; JSON is always in dBm (fields dbm, mean_mw)" + readHelp},
        {{"read", "--limit-on", "median"}, "powermeter: --limit-on: must be mean or every, not 'median'" + readHelp},
        {{"read", "--limits", "-19"},
         "powermeter: --limits: must be two levels in dBm, LOW,HIGH (like -20.5,-19.5), not '-19'" + readHelp},
        {{"read", "--limits", "-19,-20"}, "powermeter: --limits: LOW must not be above HIGH, not '-19,-20'" + readHelp},
        {{"read", "--offset", "1e9"}, "powermeter: --offset: '1e9' is too large (at most 300 dB either way)" + readHelp},
        {{"read", "-n", "3", "--continuous"}, "powermeter: --count and --continuous cannot be used together" + readHelp},
        {{"read", "--append"}, "powermeter: --append needs --output" + readHelp},
        {{"read", "--limit-on", "every"}, "powermeter: --limit-on needs --limits" + readHelp},
        // Megawatts, not milliwatts: SI's case decides.
        {{"read", "--unit", "MW"}, "powermeter: --unit: 'MW' would be megawatts; say mW for milliwatts" + readHelp},
        {{"read", "--unit", "Mw"}, "powermeter: --unit: 'Mw' would be megawatts; say mW for milliwatts" + readHelp},
        // Unknown options and commands are named, with the nearest known one.
        {{"--bogus"},
         "powermeter: unknown option --bogus; first say which command: info, read, watch, check, plot or trace"
         " (see powermeter --help)\n"},
        {{"--bogus", "read"},
         "powermeter: unknown option --bogus; first say which command: info, read, watch, check, plot or trace"
         " (see powermeter --help)\n"},
        {{"--verison"}, "powermeter: unknown option --verison; did you mean --version? (see powermeter --help)\n"},
        {{"-n", "3"}, "powermeter: -n belongs after a command that takes it: read, watch (see powermeter --help)\n"},
        {{"read", "--cuont", "3"}, "powermeter: unknown option --cuont; did you mean --count?" + readHelp},
        {{"read", "--cont"}, "powermeter: unknown option --cont; did you mean --continuous?" + readHelp},
        {{"read", "--limts=-1,1"}, "powermeter: unknown option --limts; did you mean --limits?" + readHelp},
        {{"read", "--zzzzzzzz"}, "powermeter: unknown option --zzzzzzzz" + readHelp},
        {{"read", "x", "--bogus"}, "powermeter: unknown option --bogus" + readHelp},
        {{"raed"},
         "powermeter: unknown command 'raed'; did you mean read? the commands are info, read, watch, check, plot and "
         "trace (powermeter --help)\n"},
        {{"plot", "run.csv"}, "powermeter: --output is missing (see powermeter plot --help)\n"},
        {{"trace"}, "powermeter: FILE is missing (see powermeter trace --help)\n"},
        {{"watch", "--duration", "5x"},
         "powermeter: --duration: must be a time like 500ms, 2s, 10m or 1h (a bare number is seconds), not '5x'"
         " (see powermeter watch --help)\n"},
    };
    for (const MessageCase &c : cases) {
        std::string line;
        for (const char *argument : c.arguments)
            line += std::string(argument) + " ";
        // The trace shows the arguments that failed, since the cases are not named.
        SCOPED_TRACE(line);
        EXPECT_EQ(ParseMessage(c.arguments), c.message);
    }
}

struct SecondsCase {
    const char *text;
    // NaN cannot equal anything, so the tests pick refusals out with std::isnan instead of
    // comparing.
    double seconds; /* NaN: refused */
};

// Accepted times lie between 1 ms and 1e9 s: "1e9ms" is 1e6 s, while "0.9ms", "1e-7" and "1e10"
// fall outside and are refused.
TEST(OptionValuesTest, TimesTakeAUnitAndABareNumberIsSeconds)
{
    const SecondsCase cases[] = {
        {"500ms", 0.5}, {"2s", 2.0}, {"10m", 600.0}, {"2h", 7200.0}, {"1.5", 1.5}, {".25", 0.25},
        {"1e3", 1000.0}, {"1e9", 1e9}, {"1e9ms", 1e6}, {"1ms", 0.001}, {"0.001", 0.001}, {"0.9ms", NAN}, {"1e-7", NAN}, {"0", NAN}, {"-1s", NAN}, {"1e10", NAN},
        {"0x10", NAN}, {"inf", NAN}, {"nan", NAN}, {"s", NAN}, {"", NAN}, {"5 s", NAN}, {"5min", NAN}, {"1.2.3", NAN},
    };
    for (const SecondsCase &c : cases) {
        // The -1 seed matches no accepted value, so an accepted case that does not write its
        // result fails the value check.
        double seconds = -1.0;
        std::string problem = OptionSeconds(c.text, seconds);
        if (std::isnan(c.seconds)) {
            // Only the presence of a problem is checked for a refusal; the output value is not
            // looked at.
            EXPECT_FALSE(problem.empty()) << c.text;
        } else {
            EXPECT_EQ(problem, "") << c.text;
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
    }
}

// "forever" is -1 in any case of letters, and a bare 0 means no wait. "0s" is still refused, as
// OptionSeconds refuses any zero.
TEST(OptionValuesTest, AWaitForTheSensorIsATimeZeroOrForever)
{
    const SecondsCase cases[] = {
        {"forever", -1.0}, {"Forever", -1.0}, {"FOREVER", -1.0}, {"0", 0.0}, {"0.0", 0.0}, {"30s", 30.0},
        {"5m", 300.0}, {"2", 2.0}, {"0s", NAN}, {"-1", NAN}, {"1e-7", NAN}, {"forevers", NAN}, {"", NAN}, {"1e10", NAN},
    };
    for (const SecondsCase &c : cases) {
        // Seeded with -2 instead of -1, because -1 is the value "forever" must produce.
        double seconds = -2.0;
        std::string problem = OptionWait(c.text, seconds);
        if (std::isnan(c.seconds)) {
            EXPECT_FALSE(problem.empty()) << c.text;
        } else {
            EXPECT_EQ(problem, "") << c.text;
            EXPECT_DOUBLE_EQ(seconds, c.seconds) << c.text;
        }
    }
}

TEST(OptionValuesTest, LimitsAndOffsetAreDecimalLevels)
{
    double low = 0.0, high = 0.0;
    // Each limit comes back as written, low first.
    EXPECT_EQ(OptionLimits("-20.5,-19.5", low, high), "");
    EXPECT_EQ(low, -20.5);
    EXPECT_EQ(high, -19.5);
    EXPECT_EQ(OptionLimits("-20,-20", low, high), ""); // a band of one level
    // Refused: one level, an empty side, words, hexadecimal, three levels, and a level of -301.
    for (const char *bad : {"-20", "-20,", ",1", "a,b", "0x1,2", "1,2,3", "-301,0"})
        EXPECT_NE(OptionLimits(bad, low, high), "") << bad;
    double db = 0.0;
    // The offset is a bare number in dB: -300 is accepted, while 300.5 and a value with a unit
    // suffix are refused.
    EXPECT_EQ(OptionOffset("-300", db), "");
    EXPECT_EQ(db, -300.0);
    EXPECT_NE(OptionOffset("300.5", db), "");
    EXPECT_NE(OptionOffset("30dB", db), "");
}

/* SI case where it tells units apart (m milli, M mega), any case where it
 * does not. */
TEST(OptionValuesTest, UnitsFollowSiCaseAndRefuseMegawatts)
{
    // Every refused case expects the unit to still be Dbm, the seed, so refusing a unit never
    // leaves another one behind.
    const struct {
        const char *text;
        bool taken;
        PowerUnit unit;
    } cases[] = {
        {"dBm", true, PowerUnit::Dbm},  {"dbm", true, PowerUnit::Dbm},      {"DBM", true, PowerUnit::Dbm},
        {"mW", true, PowerUnit::Milliwatt}, {"mw", true, PowerUnit::Milliwatt}, {"W", true, PowerUnit::Watt},
        {"w", true, PowerUnit::Watt},   {"MW", false, PowerUnit::Dbm},      {"Mw", false, PowerUnit::Dbm},
        {"dB", false, PowerUnit::Dbm},  {"", false, PowerUnit::Dbm},        {"mWatt", false, PowerUnit::Dbm},
    };
    for (const auto &c : cases) {
        // Seeded with Dbm so that the refused cases can compare against it.
        PowerUnit unit = PowerUnit::Dbm;
        std::string problem = OptionUnit(c.text, unit);
        // The unit is accepted exactly when no problem text comes back.
        EXPECT_EQ(problem.empty(), c.taken) << c.text << ": " << problem;
        EXPECT_EQ(unit, c.unit) << c.text;
    }
}

TEST(CommandLineTest, VersionIsOneLineForTheManPage)
{
    // Both spellings must print the same single line on stdout and succeed.
    for (const char *flag : {"-V", "--version"}) {
        std::vector<const char *> argv = {"powermeter", flag};
        std::ostringstream printed;
        std::streambuf *out = std::cout.rdbuf(printed.rdbuf());
        int exitCode = CommandLineRun(static_cast<int>(argv.size()), argv.data());
        std::cout.rdbuf(out);
        EXPECT_EQ(exitCode, ExitSuccess);
        // POWERMETER_VERSION is joined to the adjacent literals at compile time, so it must be a
        // string literal.
        EXPECT_EQ(printed.str(), "powermeter " POWERMETER_VERSION "\n") << flag;
    }
}

TEST(NearestWordTest, ASlipFindsTheWordMeantAndNothingFarIsOffered)
{
    // "--count" and "--continuous" both start with "--co", which the prefix cases rely on.
    const std::vector<std::string> options = {"--count", "--continuous", "--interval", "--help", "--version"};
    const struct {
        const char *word;
        const char *nearest;
    } cases[] = {
        {"--cuont", "--count"},       // two letters swapped
        {"--coutn", "--count"},
        {"--intervall", "--interval"}, // one letter too many
        {"--Count", "--count"},        // case is a letter changed
        {"--cont", "--continuous"},    // cut short, and only one begins so
        {"--co", ""},                  // cut short, and two begin so
        {"--bogus", ""},
        {"--", ""},
        {"", ""},
    };
    // A prefix is offered only when one option begins with it: "--cont" gets --continuous, while
    // "--co" matches two options and gets nothing.
    for (const auto &c : cases)
        EXPECT_EQ(NearestWord(c.word, options), c.nearest) << c.word;
    // With no candidates there is nothing to offer, so the result is empty.
    EXPECT_EQ(NearestWord("read", {}), "");
    EXPECT_EQ(WordDistance("", "abc"), 3U);
    // A swap of two neighbouring letters counts as one edit here, where plain insert, delete and
    // replace edits would count two.
    EXPECT_EQ(WordDistance("ab", "ba"), 1U);
    EXPECT_EQ(WordDistance("kitten", "sitting"), 3U);
}

TEST(HelpWrapTest, LinesFitTheWidthAndContinueAtTheIndent)
{
    // The last argument is the column where the first line already starts. "one two" reaches 10 +
    // 7 = 17, and adding " three" would reach 23, past 20. Later lines start at 4, so "three four
    // five" ends at 19 and "six" goes to the next line.
    std::string wrapped = HelpWrap("one two three four five six seven", 20, 4, 10);
    EXPECT_EQ(wrapped, "one two\n    three four five\n    six seven");
    // A word longer than the line stays whole, on a line of its own.
    EXPECT_EQ(HelpWrap("a averyveryverylongword b", 10, 2, 0), "a\n  averyveryverylongword\n  b");
    // Line feeds are kept and indented; UTF-8 counts one column a character.
    EXPECT_EQ(HelpWrap("x\ny", 10, 3, 0), "x\n   y");
    // The text is 10 bytes but only 7 columns, so at width 7 it stays on one line; counting bytes
    // would have broken it.
    EXPECT_EQ(HelpWrap("\xc2\xb0\xc2\xb0\xc2\xb0 abc", 7, 0, 0), "\xc2\xb0\xc2\xb0\xc2\xb0 abc");
}

} // namespace
