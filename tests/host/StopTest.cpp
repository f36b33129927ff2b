/* How runs end when something outside stops them, and what they write
 * into streams: signals sent twice at once (timeout, a closing terminal)
 * keep the summary and chart, the program dies of the signal after its
 * clean-up, a person's late second Ctrl-C quits at once without leftovers,
 * an explicit --wait-for-sensor waits for a sensor absent at the start,
 * and /dev/stdout, /dev/fd/N and FIFOs are written as streams. */
#include "EndToEndFixture.h"
#include "commands/ExitCodes.h"
#include "TextPattern.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

/* One powermeter started in a folder of its own, its own process group,
 * stdout and stderr in files there. */
struct Started {
    fs::path folder;
    pid_t pid = -1;
    int status = 0;
};

Started StartIn(const fs::path &folder, const std::vector<std::string> &arguments)
{
    fs::create_directories(folder);
    std::string command = "cd '" + folder.string() + "' && exec '" + ProgramPath().string() + "'";
    for (const std::string &argument : arguments)
        command += " '" + argument + "'";
    command += " >out.txt 2>err.txt";
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const char *argv[] = {"sh", "-c", command.c_str(), nullptr};
    Started started;
    started.folder = folder;
    if (posix_spawn(&started.pid, "/bin/sh", nullptr, &attributes, const_cast<char **>(argv), environ) != 0)
        started.pid = -1;
    posix_spawnattr_destroy(&attributes);
    return started;
}

/* Waits (up to 20 s) until the run's stdout holds text: it is reading. */
bool WaitFor(const Started &run, const std::string &text)
{
    for (int step = 0; step < 4000; ++step) {
        if (Contains(ProgramReadFile(run.folder / "out.txt"), text))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

void Finish(Started &run)
{
    waitpid(run.pid, &run.status, 0);
}

/* Files a run left that it should not have: temporary charts. */
std::vector<std::string> Leftovers(const fs::path &folder)
{
    std::vector<std::string> found;
    for (const fs::directory_entry &entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".tmp")
            found.push_back(entry.path().filename().string());
    }
    return found;
}

struct TwiceCase {
    const char *name;
    int signal;
    const char *named; /* as the summary names it */
    int gapMs;         /* between the two */
    bool toGroup;      /* the second to the process group, as timeout sends it */
};

class SignalTwiceTest : public EndToEndTest, public ::testing::WithParamInterface<TwiceCase> {};

// timeout signals the program and then its group; a closing terminal sends
// SIGHUP twice. Twenty runs side by side, each sent its two: every one
// writes its summary and chart, leaves no temporary file, and dies of the
// signal, which its parent sees.
TEST_P(SignalTwiceTest, KeepsTheSummaryAndChartAndEndsByTheSignal)
{
    const TwiceCase &c = GetParam();
    std::vector<Started> runs;
    runs.reserve(20);
    for (int i = 0; i < 20; ++i)
        runs.push_back(StartIn(scratch / std::to_string(i),
                               {"read", "-n", "1000000", "--interval", "0.01", "--plot", "run.svg"}));
    for (Started &run : runs) {
        ASSERT_GT(run.pid, 0);
        ASSERT_TRUE(WaitFor(run, " dBm\n")) << ProgramReadFile(run.folder / "err.txt");
    }
    for (Started &run : runs) {
        kill(run.pid, c.signal);
        if (c.gapMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(c.gapMs));
        kill(c.toGroup ? -run.pid : run.pid, c.signal);
    }
    for (Started &run : runs) {
        Finish(run);
        std::string out = ProgramReadFile(run.folder / "out.txt");
        std::string err = ProgramReadFile(run.folder / "err.txt");
        EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == c.signal) << run.status << "\n" << err;
        EXPECT_TRUE(PatternFound(out, std::string("readings  [0-9]+ \\(stopped by ") + c.named + "\\)"))
            << out;
        EXPECT_TRUE(Contains(err, "powermeter: wrote run.svg (")) << err;
        EXPECT_TRUE(Contains(ProgramReadFile(run.folder / "run.svg"), "</svg>"));
        EXPECT_EQ(Leftovers(run.folder), std::vector<std::string>{});
    }
}

const TwiceCase TwiceCases[] = {
    {"TermToTheProgramAndItsGroup", SIGTERM, "SIGTERM", 0, true},
    {"TwoHangUps10msApart", SIGHUP, "SIGHUP", 10, false},
    {"CtrlCPressedTwiceInARow", SIGINT, "Ctrl-C", 10, true},
};

INSTANTIATE_TEST_SUITE_P(Stops, SignalTwiceTest, ::testing::ValuesIn(TwiceCases),
                         [](const ::testing::TestParamInfo<TwiceCase> &info) { return std::string(info.param.name); });

// timeout itself, twenty times side by side.
TEST_F(EndToEndTest, TimeoutKeepsTheSummaryAndChartEveryTime)
{
    std::string script = "for i in $(seq 20); do mkdir -p $i; (cd $i && timeout -s TERM 1.5 '" +
                         ProgramPath().string() +
                         "' read --continuous --interval 0.01 --plot run.svg >out.txt 2>err.txt; echo $? >rc.txt) & "
                         "done; wait";
    ASSERT_EQ(std::system(("cd '" + scratch.string() + "' && " + script).c_str()), 0);
    for (int i = 1; i <= 20; ++i) {
        fs::path folder = scratch / std::to_string(i);
        std::string out = ProgramReadFile(folder / "out.txt");
        EXPECT_EQ(ProgramReadFile(folder / "rc.txt"), "124\n") << "timed out, the program ended by its signal";
        EXPECT_TRUE(Contains(out, "(stopped by SIGTERM)")) << out << ProgramReadFile(folder / "err.txt");
        EXPECT_TRUE(Contains(ProgramReadFile(folder / "run.svg"), "</svg>"));
        EXPECT_EQ(Leftovers(folder), std::vector<std::string>{});
    }
}

// A reading that takes 3 s: a person's Ctrl-C, then another once the grace
// time is over, quits at once, by SIGINT, every line of the log whole and
// no chart (nor temporary one) written.
TEST_F(EndToEndTest, ALateSecondCtrlCQuitsAtOnceLeavingWholeFiles)
{
    EnvironmentSet("RSNRPZ_SIM_APERTURE_MS", "3000");
    Started run = StartIn(scratch / "slow", {"read", "--continuous", "--format", "csv", "-o", "log.csv", "--plot", "run.svg"});
    ASSERT_TRUE(WaitFor(run, "")); // started
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    kill(run.pid, SIGINT);
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    auto sent = std::chrono::steady_clock::now();
    kill(run.pid, SIGINT);
    Finish(run);
    EXPECT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGINT) << run.status;
    EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::seconds(2)) << "not after the reading";
    EXPECT_EQ(Leftovers(run.folder), std::vector<std::string>{});
    std::string log = ProgramReadFile(run.folder / "log.csv");
    EXPECT_TRUE(log.empty() || log.back() == '\n') << log;
}

// An explicit --wait-for-sensor waits for a sensor that is not there at
// the start; without it the run fails at once, as before.
TEST_F(EndToEndTest, AnExplicitWaitWaitsForASensorAbsentAtTheStart)
{
    EnvironmentSet("RSNRPZ_SIM_REMOVE_AFTER", "0");
    EnvironmentSet("RSNRPZ_SIM_BACK_AFTER_MS", "1500");
    ProgramResult waited = run({"read", "-n", "1", "--wait-for-sensor", "20", "--format", "csv"});
    EXPECT_EQ(waited.exitCode, ExitSuccess) << waited.err;
    EXPECT_EQ(ProgramLines(waited.out).size(), 2u) << waited.out;
    EXPECT_TRUE(Contains(waited.err, "powermeter: no sensor at the start (EquipmentSetup returned -1); setting it up "
                                     "again once a second (--wait-for-sensor)\n"))
        << waited.err;
    EXPECT_TRUE(PatternFound(waited.err, "powermeter: sensor set up after [0-9]+ s\n")) << waited.err;
    EXPECT_EQ(Count(waited.err, "plugin: Error: No NRP-Z sensor found on USB"), 1) << "repeats counted, not shown";

    EnvironmentSet("RSNRPZ_SIM_ABSENT", "1");
    ProgramResult absent = run({"read", "-n", "2"});
    EXPECT_EQ(absent.exitCode, ExitSetupFailed) << absent.err;
    ProgramResult gaveUp = run({"read", "-n", "2", "--wait-for-sensor", "1"});
    EXPECT_EQ(gaveUp.exitCode, ExitSetupFailed) << gaveUp.err;
    EXPECT_TRUE(Contains(gaveUp.err, "(--wait-for-sensor); no reading was taken\n")) << gaveUp.err;

    // A boot-time logger: forever, until it is stopped.
    Started logger = StartIn(scratch / "logger", {"watch", "--wait-for-sensor", "forever", "-o", "log.jsonl",
                                                  "--format", "json"});
    std::this_thread::sleep_for(std::chrono::milliseconds(1200));
    int stillRunning = waitpid(logger.pid, &logger.status, WNOHANG);
    kill(logger.pid, SIGTERM);
    if (stillRunning == 0)
        Finish(logger);
    EXPECT_EQ(stillRunning, 0) << "still waiting: " << ProgramReadFile(logger.folder / "err.txt");
    EXPECT_TRUE(WIFSIGNALED(logger.status) && WTERMSIG(logger.status) == SIGTERM) << logger.status;
}

/* Runs steps (sh, "$1" is powermeter) on a pseudo-terminal of script(1);
 * what the terminal showed. False when script(1) is missing. */
bool OnATerminal(const fs::path &scratch, const std::string &steps, std::string &screen)
{
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        return false;
    {
        std::ofstream file(scratch / "steps.sh");
        file << steps << "\n";
    }
    std::string command = "cd '" + scratch.string() + "' && script -qfec \"sh steps.sh '" + ProgramPath().string() +
                          "'\" /dev/null >screen 2>&1";
    std::system(command.c_str());
    screen = ProgramReadFile(scratch / "screen");
    return true;
}

// The terminal goes away under a running watch and read (script(1), its
// window, is killed; then the SIGHUP a shell passes on to its jobs): a
// hang-up, not an output failure. watch meets the gone terminal first, read
// the signal and then the gone terminal with its summary. Each log says
// SIGHUP, and each run ends by it (its shell, which ignores SIGHUP to
// tell, sees 129).
TEST_F(EndToEndTest, ATerminalGoneIsAHangUp)
{
    std::string screen;
    std::string steps = "trap '' HUP\n"
                        "(\"$1\" watch --interval 0.05 -o watch.jsonl --format json </dev/tty; echo $? > watch.rc) &\n"
                        "(\"$1\" read --continuous --interval 0.05 --format json -o read.jsonl; echo $? > read.rc) &\n"
                        "sleep 1; kill -KILL $PPID; sleep 0.3; kill -HUP 0; wait";
    if (!OnATerminal(scratch, steps, screen))
        GTEST_SKIP() << "script(1) is not installed";
    for (int step = 0; step < 400 && !fs::exists(scratch / "read.rc"); ++step)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (const char *name : {"watch", "read"}) {
        EXPECT_EQ(ProgramReadFile(scratch / (std::string(name) + ".rc")), "129\n") << name;
        std::vector<std::string> lines = ProgramLines(ProgramReadFile(scratch / (std::string(name) + ".jsonl")));
        ASSERT_FALSE(lines.empty()) << name;
        EXPECT_TRUE(Contains(lines.back(), "\"signal\":\"SIGHUP\",\"stopped\":\"interrupted\"}")) << name << ": "
                                                                                                  << lines.back();
    }
}

// Ctrl-Z gives the shell its cursor back before watch stops; fg hides it
// again and draws the whole screen anew. (Under script(1) nothing may stop
// the program, its process group having no shell to resume it: the
// handing back and the taking again are what shows.)
TEST_F(EndToEndTest, CtrlZRestoresTheTerminalAndFgRedraws)
{
    std::string screen;
    std::string steps = "\"$1\" watch --interval 0.05 </dev/tty & p=$!\n"
                        "sleep 1; echo; echo SUSPENDING; kill -TSTP $p; sleep 0.3; kill -CONT $p\n"
                        "sleep 0.5; kill -TERM $p; wait $p";
    if (!OnATerminal(scratch, steps, screen))
        GTEST_SKIP() << "script(1) is not installed";
    std::size_t suspending = screen.find("SUSPENDING");
    ASSERT_NE(suspending, std::string::npos) << screen;
    std::size_t shown = screen.find("\033[?25h", suspending);
    ASSERT_NE(shown, std::string::npos) << "the cursor given back";
    std::size_t hidden = screen.find("\033[?25l", shown);
    ASSERT_NE(hidden, std::string::npos) << "hidden again after fg";
    EXPECT_NE(screen.find("\033[2J", hidden), std::string::npos) << "the whole screen drawn again";
}

/* A FIFO in folder, and a reader of it into a file. */
std::string ReadFifoInBackground(const fs::path &folder, const std::string &name)
{
    fs::path fifo = folder / name;
    mkfifo(fifo.c_str(), 0600);
    return "cat '" + fifo.string() + "' > '" + (folder / (name + ".read")).string() + "' & ";
}

// /dev/stdout, a process substitution's /dev/fd/N and a FIFO are streams:
// written into as they are, the summary kept out of them.
TEST_F(EndToEndTest, StreamsTakeTheReadings)
{
    std::string pm = "'" + ProgramPath().string() + "' read -n 3 --format csv";
    std::string script = "cd '" + scratch.string() + "' && " + pm + " -o /dev/stdout > stdout.csv 2>stdout.err; " +
                         "bash -c \"" + pm + " -o >(cat > substituted.csv) > substituted.out 2>&1; sleep 0.2\"; " +
                         ReadFifoInBackground(scratch, "fifo") + pm + " -o fifo --plot fifo.svg > fifo.out 2>&1; wait";
    ASSERT_EQ(std::system(script.c_str()), 0);
    for (const char *file : {"stdout.csv", "substituted.csv", "fifo.read"}) {
        std::vector<std::string> lines = ProgramLines(ProgramReadFile(scratch / file));
        ASSERT_EQ(lines.size(), 4u) << file << ": " << ProgramReadFile(scratch / file) << ProgramReadFile(scratch / "stdout.err");
        EXPECT_EQ(lines[0], "index,time_utc,time_s,dbm,flag") << file;
    }
    EXPECT_TRUE(Contains(ProgramReadFile(scratch / "fifo.out"), "readings  3\n"));
    EXPECT_TRUE(Contains(ProgramReadFile(scratch / "substituted.out"), "readings  3\n"));
}

// Nobody reads the FIFO: the run waits for a reader, and a signal ends
// the wait.
TEST_F(EndToEndTest, ASignalEndsTheWaitForAFifosReader)
{
    mkfifo((scratch / "fifo").c_str(), 0600);
    Started run = StartIn(scratch, {"read", "-n", "3", "-o", "fifo"});
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    kill(run.pid, SIGTERM);
    Finish(run);
    EXPECT_TRUE(WIFSIGNALED(run.status) || WIFEXITED(run.status)) << run.status;
    EXPECT_TRUE(Contains(ProgramReadFile(scratch / "err.txt"), "cannot write fifo: stopped waiting for a reader"))
        << ProgramReadFile(scratch / "err.txt");
}

} // namespace
#endif

namespace {

// Standard output cannot hold a chart beside the records or the screen;
// plot's chart alone can go there.
TEST_F(EndToEndTest, StandardOutputAsAChartOrWatchsRecords)
{
    ProgramResult chart = run({"read", "-n", "2", "--plot", "-"});
    EXPECT_EQ(chart.exitCode, ExitUsage);
    EXPECT_TRUE(Contains(chart.err, "--plot -: standard output carries the run's summary; name a file for the chart"))
        << chart.err;
    ProgramResult watch = run({"watch", "-n", "2", "-o", "-"});
    EXPECT_EQ(watch.exitCode, ExitUsage);
    EXPECT_TRUE(Contains(watch.err, "-o - and the live screen are both standard output")) << watch.err;

    ASSERT_EQ(run({"read", "-n", "2", "--format", "csv", "-o", "run.csv"}).exitCode, ExitSuccess);
    ProgramResult plot = run({"plot", "run.csv", "-o", "-"});
    EXPECT_EQ(plot.exitCode, ExitSuccess) << plot.err;
    EXPECT_TRUE(Contains(plot.out, "</svg>"));
    EXPECT_TRUE(Contains(plot.err, "powermeter: wrote the chart to standard output (2 readings)")) << plot.err;
    EXPECT_FALSE(fs::exists(scratch / "-"));
}

// A chart's name as long as a name may be: its temporary name fits too.
TEST_F(EndToEndTest, AChartNamedAsLongAsANameMayBeIsWritten)
{
    std::string name = std::string(251, 'c') + ".svg";
    ProgramResult result = run({"read", "-n", "2", "--plot", name});
    EXPECT_EQ(result.exitCode, ExitSuccess) << result.err;
    EXPECT_TRUE(fs::exists(scratch / name));
}

} // namespace
