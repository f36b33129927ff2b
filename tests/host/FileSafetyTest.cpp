/* What powermeter does to the files a user records into: nothing it was
 * not asked to, and a reading reaches its file whole or not at all. */
#include "EndToEndFixture.h"
#include "commands/ExitCodes.h"
#include "Utf8Path.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace {

class FileSafetyTest : public EndToEndTest {
protected:
    // Writes content byte for byte (binary mode, so no newline translation) into a file of that
    // name in the scratch folder and returns its path as UTF-8, the form the program's arguments
    // take. A file already there is truncated and rewritten, so calling it again with the same
    // name replaces the earlier content.
    std::string write(const std::string &name, const std::string &content)
    {
        fs::path file = scratch / PathFromUtf8(name);
        std::ofstream(file, std::ios::binary) << content;
        return Utf8FromPath(file);
    }

#if !defined(_WIN32)
    /* Runs a command line through the shell as given (redirections and
     * all), with stderr kept unless the line redirects it; Linux only. */
    ProgramResult shell(const std::string &line)
    {
        ProgramResult result;
        // Removes the capture left by an earlier call, so a line that redirects its own stderr
        // does not read back an older call's messages.
        fs::remove(scratch / "stderr.txt");
        // Any "2>" in the line, "2>&-" included, counts as the line's own stderr redirection; then
        // nothing is appended and the capture file stays absent.
        bool ownStderr = line.find("2>") != std::string::npos;
        std::string command = line + (ownStderr ? "" : " 2>\"" + (scratch / "stderr.txt").string() + "\"");
        int status = std::system(command.c_str());
        // WEXITSTATUS takes the exit code out of the wait status system() returns; scripts that
        // start the program in the background end in "wait", so the shell's status is the
        // program's.
        result.exitCode = WEXITSTATUS(status);
        result.err = ProgramReadFile(scratch / "stderr.txt");
        return result;
    }

    // Quoted so a path with spaces stays one word when spliced into a shell line.
    std::string program() const { return "\"" + ProgramPath().string() + "\""; }
#endif
};

// A CSV header and one reading; tests compare files against it byte for byte to show they were
// left untouched.
const char Kept[] = "index,time_utc,time_s,dbm,flag\n1,2026-12-12T13:00:00.000Z,0.000,-20.000000,\n";

// "arguments" are added after a fixed read command, and "says" is a piece of text the stderr must
// contain.
struct CollisionCase {
    const char *name;
    std::vector<std::string> arguments;
    std::string says;
};

TEST_F(FileSafetyTest, OutputsNamingOneFileOrALoadedLibraryAreRefusedBeforeAnythingIsWritten)
{
    std::string log = write("log.csv", Kept);
    std::string plugin = Utf8FromPath(this->plugin());
    std::string driver = Utf8FromPath(ProgramFolder() / POWERMETER_DRIVER_FILE);
    // Sizes are taken before any run, so a write into the plug-in or driver, truncation included,
    // shows up as a changed size at the end.
    std::uintmax_t pluginSize = fs::file_size(this->plugin());
    std::uintmax_t driverSize = fs::file_size(ProgramFolder() / POWERMETER_DRIVER_FILE);
    // The relative names, such as log.csv and ./log.csv, only match the file write() made if the
    // program runs with the scratch folder as its working folder; the cases rely on that.
    std::vector<CollisionCase> cases = {
        {"one name", {"-o", log, "--plot", log}, "-o " + log + " and --plot " + log + " are the same file"},
        {"another spelling", {"-o", "log.csv", "--plot", "./log.csv", "--append"}, "are the same file"},
        {"-o the plug-in", {"-o", plugin}, "-o " + plugin + " is "},
        {"-o the driver", {"-o", driver}, "-o " + driver + " is "},
        {"--plot the plug-in", {"--plot", plugin}, "--plot " + plugin + " is "},
    };
#if !defined(_WIN32)
    // The link's target is relative, so link.svg resolves to log.csv beside it; the name ends in
    // .svg, so only resolving the link can match it to log.csv.
    fs::create_symlink("log.csv", scratch / "link.svg");
    // A hard link is the same file under a second name, so only the files' identity, not their
    // paths, can show the collision.
    fs::create_hard_link(scratch / "log.csv", scratch / "hard.svg");
    cases.push_back({"a symbolic link", {"-o", log, "--plot", "link.svg", "--append"}, "are the same file"});
    cases.push_back({"a hard link", {"-o", "hard.svg", "--plot", log}, "are the same file"});
#endif
    for (const CollisionCase &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case reads two readings as CSV; a case's own arguments follow, so it can add
        // --append or leave -o out.
        std::vector<std::string> arguments = {"read", "-n", "2", "--format", "csv"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, ExitUsage) << result.err;
        EXPECT_TRUE(Contains(result.err, c.says)) << result.err;
        EXPECT_TRUE(Contains(result.err, "nothing was written")) << result.err;
        EXPECT_EQ(result.out, "");
    }
    // Checked once after all cases: if any case had written into the log, it would no longer equal
    // Kept.
    EXPECT_EQ(ProgramReadFile(log), Kept);
    EXPECT_EQ(fs::file_size(this->plugin()), pluginSize);
    EXPECT_EQ(fs::file_size(ProgramFolder() / POWERMETER_DRIVER_FILE), driverSize);
}

TEST_F(FileSafetyTest, TheNullDeviceMayTakeEveryOutput)
{
#if defined(_WIN32)
    const char *null = "NUL";
#else
    const char *null = "/dev/null";
#endif
    // Both outputs name the null device at once, which must not be refused as the same file the
    // way the previous test's cases are.
    ProgramResult result = run({"read", "-n", "1", "-o", null, "--plot", null});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
}

struct AppendCase {
    const char *name;
    // Each case starts from a fresh file with these contents.
    std::string holds;                 /* the file before */
    std::vector<std::string> run;      /* what this run writes */
    std::string says;
};

// Each case asks for one reading appended onto a file of another kind, and it must be refused with
// the usage exit code, a message naming the file, what it holds and what the run writes, and the
// file left unchanged.
TEST_F(FileSafetyTest, AppendOnlyOntoAFileOfTheSameRecords)
{
    const std::string csv = Kept;
    const std::string json = "{\"type\":\"run\",\"instrument\":\"x\"}\n";
    const std::string text = "-19.984 dBm\n";
    const std::vector<AppendCase> cases = {
        {"mW rows under a dbm header", csv, {"--format", "csv", "--unit", "mW"},
         "it holds CSV with the columns index,time_utc,time_s,dbm,flag; this run writes CSV with the columns "
         "index,time_utc,time_s,mw,flag"},
        {"JSON onto CSV", csv, {"--format", "json"}, "it holds CSV with the columns index,time_utc,time_s,dbm,flag; "
                                                     "this run writes JSON Lines, which start with a run record"},
        {"text onto CSV", csv, {}, "it holds CSV with the columns index,time_utc,time_s,dbm,flag; this run writes text"},
        {"CSV onto JSON", json, {"--format", "csv"}, "it holds JSON Lines of a run; this run writes CSV"},
        {"text onto JSON", json, {}, "it holds JSON Lines of a run; this run writes text"},
        {"JSON onto JSON without a run", "{\"type\":\"reading\"}\n", {"--format", "json"},
         "it holds JSON that does not start with a run record"},
        {"CSV onto text", text, {"--format", "csv"}, "it holds text; this run writes CSV"},
        {"JSON onto text", text, {"--format", "json"}, "it holds text; this run writes JSON Lines"},
        {"text onto a chart", "<?xml version=\"1.0\"?>\n<svg>\n", {}, "it holds XML (an SVG chart?)"},
        {"CSV onto another CSV", "a,b,c\n1,2,3\n", {"--format", "csv"}, "it holds CSV without powermeter's header"},
    };
    for (const AppendCase &c : cases) {
        SCOPED_TRACE(c.name);
        // write() truncates, so each case's content replaces the previous case's file.
        std::string file = write("file", c.holds);
        std::vector<std::string> arguments = {"read", "-n", "1", "-o", file, "--append"};
        arguments.insert(arguments.end(), c.run.begin(), c.run.end());
        ProgramResult result = run(arguments);
        EXPECT_EQ(result.exitCode, ExitUsage) << result.err;
        // The whole message is matched from its start, through the path, to the case's reason.
        EXPECT_TRUE(Contains(result.err, "powermeter: cannot append to " + file + ": " + c.says)) << result.err;
        EXPECT_EQ(ProgramReadFile(file), c.holds);
    }
}

TEST_F(FileSafetyTest, AppendAfterACutLastLineStartsOnALineOfItsOwn)
{
    // Kept plus a line with no newline at its end, as a crash mid-write leaves behind.
    std::string cut = std::string(Kept) + "1364,2026-12-12T13:";
    std::string file = write("log.csv", cut);
    ProgramResult result = run({"read", "-n", "2", "--format", "csv", "-o", file, "--append"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    std::vector<std::string> lines = ProgramLines(ProgramReadFile(file));
    // Five lines: header, Kept's reading, the cut line and two new readings; had the first new
    // reading been joined to the cut text, there would be only four.
    ASSERT_EQ(lines.size(), 5u) << ProgramReadFile(file);
    EXPECT_EQ(lines[2], "1364,2026-12-12T13:") << "the cut line is left as it was";
    // The new run numbers its readings from 1 again rather than going on from the file's last
    // index.
    EXPECT_EQ(lines[3].substr(0, 2), "1,");
    EXPECT_EQ(lines[4].substr(0, 2), "2,");
}

struct DailyLogCase {
    const char *format;
    const char *file;
    std::string cut;  /* what a crash left at the end */
    std::string says; /* the warning, after the file's path */
};

// For each format, one run of two readings, then a cut line added by hand, then two more runs;
// plot must leave out only the cut line, warn once with its line number and count 6 readings in 3
// runs.
TEST_F(FileSafetyTest, ADailyAppendedLogWithACutLineInsidePlotsWithAWarning)
{
    const DailyLogCase cases[] = {
        {"csv", "daily.csv", "1364,2026-12-12T13:", " line 4: cut short (2 fields where the header has 5); left out"},
        {"json", "daily.jsonl", "{\"type\":\"reading\",\"index\":3,\"ti",
         " line 5: cut short (not JSON: unterminated string at column 32); left out"},
    };
    for (const DailyLogCase &c : cases) {
        SCOPED_TRACE(c.format);
        std::string file = Utf8FromPath(scratch / c.file);
        std::vector<std::string> day = {"read", "-n", "2", "--format", c.format, "-o", file, "--append"};
        ASSERT_EQ(run(day).exitCode, ExitSuccess);
        // Opened for appending, so the cut text lands after the first run's final newline and has
        // no newline of its own.
        std::ofstream(PathFromUtf8(file), std::ios::binary | std::ios::app) << c.cut;
        // Both later runs append onto the cut file; as the previous test checks, each starts on a
        // line of its own.
        ASSERT_EQ(run(day).exitCode, ExitSuccess);
        ASSERT_EQ(run(day).exitCode, ExitSuccess);
        std::string chart = Utf8FromPath(scratch / "daily.svg");
        ProgramResult result = run({"plot", file, "-o", chart});
        EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
        std::string expected = "powermeter: warning: ";
        expected += file;
        expected += c.says;
        expected += "\npowermeter: wrote " + chart;
        expected += " (6 readings in 3 runs)\n";
        // The whole of stderr is compared: exactly one warning and the line naming the chart,
        // nothing more.
        EXPECT_EQ(result.err, expected);
    }
}

#if !defined(_WIN32)
TEST_F(FileSafetyTest, ALogEmptiedDuringTheRunKeepsWholeLinesAndSaysSoOnce)
{
    struct EmptiedCase {
        const char *format;
        // Looked for at the file's start and nowhere else.
        const char *starts; /* the first line again, at the file's new start */
    };
    for (const EmptiedCase &c : {EmptiedCase{"csv", "index,time_utc,"}, EmptiedCase{"json", "{\"type\":\"run\""}}) {
        SCOPED_TRACE(c.format);
        std::string log = "\"" + (scratch / "rotated.log").string() + "\"";
        // logrotate's copytruncate: the file emptied where the run has it open.
        std::string script = "{ " + program();
        script += std::string(" read -n 30 --interval 50ms --format ") + c.format;
        script += " -o " + log;
        script += " >/dev/null & sleep 0.6; : > " + log;
        script += "; wait $!; }";
        ProgramResult result = shell(script);
        EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
        std::string text = ProgramReadFile(scratch / "rotated.log");
        // Writing on at the old offset after the emptying would fill the emptied range with NUL
        // bytes; the file must hold none.
        EXPECT_EQ(text.find('\0'), std::string::npos) << "a hole of NUL bytes";
        // rfind(s, 0) == 0 is a starts-with test: the run wrote its first line again at the file's
        // new start.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << text;
        std::vector<std::string> lines = ProgramLines(text);
        ASSERT_GT(lines.size(), 2u);
        // More than two lines and fewer than 30 shows the emptying happened during the run and
        // took the earlier readings with it.
        EXPECT_LT(lines.size(), 30u) << "the readings before the emptying are gone with it";
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_NE(lines[i].rfind(c.starts, 0), 0u) << "no second lead in the middle, line " << i + 1;
        EXPECT_EQ(text.back(), '\n');
        std::string said = "rotated.log was emptied or cut short during the run (rotated?); the readings go on at its end";
        EXPECT_TRUE(Contains(result.err, said)) << result.err;
        // The first and last place of the message are the same, so with the check above it appears
        // exactly once.
        EXPECT_EQ(result.err.find(said), result.err.rfind(said)) << "said once";
        // The rewritten file must still be readable as a whole log.
        ProgramResult plot = run({"plot", Utf8FromPath(scratch / "rotated.log"), "-o", Utf8FromPath(scratch / "r.svg")});
        EXPECT_EQ(plot.exitCode, ExitSuccess) << plot.err;
    }
}

TEST_F(FileSafetyTest, RunsAppendingToOneNewFileAtOnceWriteOneHeaderAndWholeLines)
{
    // Repeated five times, because how the two runs interleave differs from round to round.
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Removed, so both runs find no file and race to create it.
        fs::remove(scratch / "shared.csv");
        std::string one = program() + " read -n 10 --interval 10ms --format csv --append -o \"";
        one += (scratch / "shared.csv").string() + "\" >/dev/null";
        std::string script = "{ " + one;
        // The first run goes to the background and the second runs in the foreground; the script
        // succeeds only if both exit with 0.
        script += " & first=$!; " + one;
        script += "; second=$?; wait $first && test $second = 0; }";
        ProgramResult result = shell(script);
        EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
        std::vector<std::string> lines = ProgramLines(ProgramReadFile(scratch / "shared.csv"));
        // One header and 2 × 10 readings make 21 lines; a second header or a line split in two
        // would change the count.
        ASSERT_EQ(lines.size(), 21u);
        EXPECT_EQ(lines[0].rfind("index,", 0), 0u);
        for (std::size_t i = 1; i < lines.size(); ++i)
            EXPECT_EQ(std::count(lines[i].begin(), lines[i].end(), ','), 4) << "line " << i + 1 << ": " << lines[i];
    }
}
#endif

TEST_F(FileSafetyTest, DashIsStandardOutput)
{
    // "-" names standard output: a header and two readings make 3 lines there.
    ProgramResult result = run({"read", "-n", "2", "--format", "csv", "-o", "-"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_EQ(ProgramLines(result.out).size(), 3u) << result.out;
    // No file literally named "-" is created.
    EXPECT_FALSE(fs::exists(scratch / "-"));
}

// For each name, the plug-in and driver are copied into a folder of that name, so every file the
// program opens or writes has a non-ASCII path.
TEST_F(FileSafetyTest, UnicodePathsReachEveryFileAsTyped)
{
    // Latin-1 and beyond: Windows' ANSI code page cannot spell the second.
    // "Messung_\u00fc" and "\u6e2c\u5b9a" as UTF-8 bytes (u8"" is char8_t now).
    for (std::string name : {"Messung_\xC3\xBC", "\xE6\xB8\xAC\xE5\xAE\x9A"}) {
        SCOPED_TRACE(name);
        fs::path folder = scratch / PathFromUtf8(name);
        fs::create_directories(folder);
        fs::copy_file(plugin(), folder / plugin().filename());
        fs::copy_file(ProgramFolder() / POWERMETER_DRIVER_FILE, folder / POWERMETER_DRIVER_FILE);
        std::string log = Utf8FromPath(folder / PathFromUtf8(name + ".csv"));
        std::string chart = Utf8FromPath(folder / PathFromUtf8(name + ".svg"));
        std::string again = Utf8FromPath(folder / PathFromUtf8(name + "-2.svg"));
        // The plug-in is given by the copy's path, so it too is loaded through the non-ASCII
        // folder.
        ProgramResult read = run({"read", "-n", "2", "--format", "csv", "-o", log, "--plot", chart, "--plugin",
                                  Utf8FromPath(folder / plugin().filename())});
        EXPECT_EQ(read.exitCode, ExitSuccess) << read.err;
        // The chart's path must appear in the message exactly as it was given.
        EXPECT_TRUE(Contains(read.err, "powermeter: wrote " + chart + " (2 readings)")) << read.err;
        EXPECT_EQ(ProgramLines(ProgramReadFile(PathFromUtf8(log))).size(), 3u);
        ProgramResult plot = run({"plot", log, "-o", again});
        EXPECT_EQ(plot.exitCode, ExitSuccess) << plot.err;
        EXPECT_TRUE(fs::exists(PathFromUtf8(again)));
        // A .jsonl file that was never written: trace must fail with the usage exit code and echo
        // the path unchanged.
        ProgramResult missing = run({"trace", Utf8FromPath(folder / PathFromUtf8(name + ".jsonl"))});
        EXPECT_EQ(missing.exitCode, ExitUsage) << missing.err;
        EXPECT_TRUE(Contains(missing.err, name + ".jsonl")) << "the path as typed: " << missing.err;
    }
}

TEST_F(FileSafetyTest, ThePlugInsLinesAreCapturedWithoutAWritableTemporaryFolder)
{
    // The test expects a setup failure whose only output is the plug-in's "no sensor" line.
    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    std::string nowhere = Utf8FromPath(scratch / "no-such-folder");
    // All three temporary-folder variables point at a folder that does not exist, so no temporary
    // file can be made through any of them.
    const char *const variables[] = {"TMPDIR", "TMP", "TEMP"};
    std::vector<std::pair<bool, std::string>> before;
    for (const char *name : variables) {
        const char *value = std::getenv(name);
        // Whether a variable was set is kept apart from its value, so a variable that was unset is
        // restored with nullptr rather than an empty string.
        before.emplace_back(value != nullptr, value != nullptr ? value : "");
        EnvironmentSet(name, nowhere.c_str());
    }
    ProgramResult result = run({"read", "-n", "1", "--format", "csv"});
    for (std::size_t i = 0; i < before.size(); ++i)
        EnvironmentSet(variables[i], before[i].first ? before[i].second.c_str() : nullptr);
    EXPECT_EQ(result.exitCode, ExitSetupFailed);
    EXPECT_TRUE(Contains(result.err, "plugin: Error: No NRP-Z sensor found on USB\n")) << result.err;
    // This warning is printed when the plug-in's lines cannot be captured; its absence shows they
    // were captured without a temporary folder.
    EXPECT_FALSE(Contains(result.err, "the plug-in's lines go to stderr")) << "captured, no warning: " << result.err;
    EXPECT_EQ(result.out, "");
}

#if !defined(_WIN32)
TEST_F(FileSafetyTest, AWriteFailingMidLineIsCutBackToTheLastWholeReading)
{
    // A file size limit (512 or 1024 bytes, by the shell) stops a write
    // part-way, as a full disk does.
    struct CutCase {
        std::string format;
        const char *count; /* enough to pass the limit */
        // The CSV header or the JSON run record; text has no such line.
        int otherLines;    /* lines in the file that are no reading */
    };
    for (const CutCase &c : {CutCase{"csv", "40", 1}, CutCase{"json", "20", 1}, CutCase{"text", "100", 0}}) {
        SCOPED_TRACE(c.format);
        std::string file = (scratch / ("log." + c.format)).string();
        ProgramResult result =
            ProgramRun({"read", "-n", c.count, "--format", c.format, "-o", file}, scratch, "ulimit -f 1; ");
        EXPECT_EQ(result.exitCode, ExitOutputFailed) << result.err;
        std::string kept = ProgramReadFile(file);
        ASSERT_FALSE(kept.empty());
        // The file ends on a newline: the part of a reading that did not fit is gone.
        EXPECT_EQ(kept.back(), '\n') << "no half line";
        // Readings are lines minus the lead line; for example, 7 CSV lines give 6, and both the
        // stderr message and the stdout summary must name 6.
        long readings = static_cast<long>(ProgramLines(kept).size()) - c.otherLines;
        ASSERT_GT(readings, 0);
        EXPECT_TRUE(Contains(result.err, "; the last reading recorded whole is reading " + std::to_string(readings) +
                                             "\n"))
            << result.err;
        EXPECT_TRUE(Contains(result.out, "readings  " + std::to_string(readings) + " (stopped: ")) << result.out;
    }
}

TEST_F(FileSafetyTest, AChartThatCannotBeWrittenLeavesTheOldOne)
{
    std::string saved = write("run.csv", Kept);
    std::string chart = write("chart.svg", "<svg>old</svg>\n");
    ProgramResult result = ProgramRun({"plot", saved, "-o", chart}, scratch, "ulimit -f 1; ");
    EXPECT_EQ(result.exitCode, ExitOutputFailed) << result.err;
    // The chart is refused by the size limit, and the message must say the earlier chart stays.
    EXPECT_TRUE(Contains(result.err, "; the file there before is left as it was")) << result.err;
    EXPECT_EQ(ProgramReadFile(chart), "<svg>old</svg>\n");
    // Counts files with ".tmp" in their name; the failed chart must leave no partly written file
    // behind in the folder.
    std::size_t files = 0;
    for (const fs::directory_entry &entry : fs::directory_iterator(scratch))
        files += entry.path().filename().string().find(".tmp") != std::string::npos ? 1 : 0;
    EXPECT_EQ(files, 0u) << "the new file is removed";

    // The same limit for a chart made by read --plot instead of plot.
    result = ProgramRun({"read", "-n", "2", "--plot", chart}, scratch, "ulimit -f 1; ");
    EXPECT_EQ(result.exitCode, ExitOutputFailed) << result.err;
    EXPECT_EQ(ProgramReadFile(chart), "<svg>old</svg>\n");
}

TEST_F(FileSafetyTest, OutputThroughASymbolicLinkReachesItsTarget)
{
    // link.csv points at a file that does not exist yet; writing must create target.csv and keep
    // link.csv a link rather than replace it with a file.
    fs::create_symlink("target.csv", scratch / "link.csv");
    ProgramResult result = run({"read", "-n", "2", "--format", "csv", "-o", "link.csv"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(scratch / "link.csv"))) << "the link stays";
    EXPECT_EQ(ProgramLines(ProgramReadFile(scratch / "target.csv")).size(), 3u);

    result = run({"read", "-n", "1", "--format", "csv", "-o", "link.csv", "--append"});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    // Appending one reading through the link gives 3 + 1 lines, so no second header was written.
    EXPECT_EQ(ProgramLines(ProgramReadFile(scratch / "target.csv")).size(), 4u);
}

/* stderr without the line read and watch say over the simulated sensor. */
std::string WithoutSimulatedNote(const std::string &err)
{
    const std::string note = "powermeter: the driver is the simulated sensor";
    // stderr that does not start with the note is returned as it is; otherwise its first line is
    // dropped, and a note with no newline after it leaves an empty string.
    if (err.compare(0, note.size(), note) != 0)
        return err;
    std::size_t end = err.find('\n');
    return end == std::string::npos ? std::string() : err.substr(end + 1);
}

TEST_F(FileSafetyTest, ClosedStandardStreamsNeverReceiveFiles)
{
    std::string json = (scratch / "run.jsonl").string();
    struct ClosedCase {
        const char *name;
        std::string line;
        int exitCode;
        std::string says;
    };
    // ">&-" closes stdout, /dev/full fails every write with "No space left on device", and the
    // last case closes stdin, which must not matter: it exits with success and an empty stderr.
    const ClosedCase cases[] = {
        {"read to a closed stdout", program() + " read -n 2 --format json >&-", ExitOutputFailed,
         "powermeter: standard output is closed\n"},
        {"info to a closed stdout", program() + " info >&-", ExitOutputFailed, "powermeter: standard output is closed\n"},
        {"check to a closed stdout", program() + " check \"" + plugin().string() + "\" >&-", ExitOutputFailed,
         "powermeter: standard output is closed\n"},
        {"info to a full stdout", program() + " info >/dev/full", ExitOutputFailed,
         "powermeter: cannot write to standard output: No space left on device\n"},
        {"the summary to a full stdout", program() + " read -n 2 -o \"" + json + "\" --format json >/dev/full",
         ExitOutputFailed, "powermeter: cannot write to standard output: No space left on device\n"},
        {"stdin closed", program() + " read -n 2 --format json -o \"" + json + "\" <&- >/dev/null", ExitSuccess, ""},
    };
    for (const ClosedCase &c : cases) {
        SCOPED_TRACE(c.name);
        ProgramResult result = shell(c.line);
        EXPECT_EQ(result.exitCode, c.exitCode) << result.err;
        // With the simulated driver's note taken off, the rest of stderr must equal the case's
        // text exactly.
        EXPECT_EQ(WithoutSimulatedNote(result.err), c.says);
    }
    // The run's file holds the run, whole, and nothing of the streams.
    std::vector<std::string> lines = ProgramLines(ProgramReadFile(json));
    // The last case writes run.jsonl again without --append, so only its four lines remain, led by
    // the run record.
    ASSERT_EQ(lines.size(), 4u) << ProgramReadFile(json);
    EXPECT_EQ(lines[0].rfind("{\"type\":\"run\"", 0), 0u);
}

TEST_F(FileSafetyTest, ClosedStderrDropsMessagesInsteadOfWritingThemIntoTheData)
{
    // The sensor is pulled after two readings: the plug-in prints, powermeter says so.
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "2");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "1");
    std::string json = (scratch / "run.jsonl").string();
    // "2>&-" closes stderr; a file opened then can take the lowest free descriptor, 2, so messages
    // could land among the records.
    ProgramResult result = shell(program() + " read -n 4 --format json -o \"" + json + "\" >/dev/null 2>&-");
    // The pulled sensor ends the run with the reading-failed exit code.
    EXPECT_EQ(result.exitCode, ExitReadingFailed);
    std::string records = ProgramReadFile(json);
    EXPECT_FALSE(Contains(records, "powermeter:")) << records;
    EXPECT_FALSE(Contains(records, "plugin: ")) << records;
    // Every line in the data file must be a JSON record starting with {"type":, so no message text
    // was mixed into it.
    for (const std::string &line : ProgramLines(records))
        EXPECT_EQ(line.rfind("{\"type\":", 0), 0u) << line;
}

#endif

} // namespace
