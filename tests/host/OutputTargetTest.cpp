/* The output file and the plug-in capture when the system fails them: a
 * write cut part-way, a file deleted under the run, a capture that cannot
 * be made or written. Linux: the failures are made with resource limits. */
#include "files/OutputFiles.h"
#include "files/OutputTarget.h"
#include "run/PluginCalls.h"
#include "Scratch.h"
#include "Utf8Path.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

class OutputTargetTest : public ScratchTest {
protected:
    void SetUp() override
    {
        ScratchTest::SetUp();
        getrlimit(RLIMIT_FSIZE, &sizeLimit);
        previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    }

    void TearDown() override
    {
        setrlimit(RLIMIT_FSIZE, &sizeLimit);
        std::signal(SIGXFSZ, previousSignal);
        ScratchTest::TearDown();
    }

    /* Files may grow no further than bytes from now on (until TearDown). */
    void limitFileSize(rlim_t bytes)
    {
        rlimit limit = sizeLimit;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }

    static std::string read(const fs::path &file)
    {
        std::ifstream stream(file, std::ios::binary);
        std::ostringstream text;
        text << stream.rdbuf();
        return text.str();
    }

    rlimit sizeLimit{};
    void (*previousSignal)(int) = nullptr;
};

TEST_F(OutputTargetTest, AWriteThatFailsPartWayIsCutBackToTheLastWholeRecord)
{
    std::string path = (scratch / "log.csv").string();
    std::string error;
    OutputTarget out;
    ASSERT_TRUE(out.prepare(path, false, error)) << error;
    ASSERT_TRUE(out.open(error)) << error;
    const std::string record(100, 'x');
    ASSERT_TRUE(out.write(record + "\n"));
    limitFileSize(150); // the next record gets half-way
    EXPECT_FALSE(out.write(record + "\n"));
    EXPECT_EQ(out.failure(), "cannot write to " + path + ": File too large");
    EXPECT_FALSE(out.write("more\n")) << "a failed target stays failed";
    out.close();
    EXPECT_EQ(read(path), record + "\n");
}

TEST_F(OutputTargetTest, AFileDeletedWithItsFolderDuringTheRunEndsIt)
{
    fs::create_directories(scratch / "day");
    std::string path = (scratch / "day" / "log.csv").string();
    std::string error;
    OutputTarget out;
    ASSERT_TRUE(out.prepare(path, false, error)) << error;
    ASSERT_TRUE(out.open(error)) << error;
    ASSERT_TRUE(out.write("1\n"));
    fs::remove_all(scratch / "day");
    EXPECT_FALSE(out.write("2\n"));
    EXPECT_EQ(out.failure(),
              "cannot write to " + path + ": it was deleted or moved during the run (or its folder was)");
}

/* A plug-in that prints, as the real one does on a failure. */
int32_t POWERMETER_CALL PrintingSetup()
{
    std::printf("Error: No NRP-Z sensor found on USB\n");
    return -1;
}

/* Standard error into a file while it lives. */
class StderrInto {
public:
    explicit StderrInto(const fs::path &file)
    {
        std::fflush(stderr);
        saved_ = dup(2);
        int target = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(target, 2);
        close(target);
    }
    ~StderrInto()
    {
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
    }
    StderrInto(const StderrInto &) = delete;
    StderrInto &operator=(const StderrInto &) = delete;

private:
    int saved_ = -1;
};

TEST(PluginCallsTest, OneCallsBytesAreLinesWithoutTheirEndsTheFirstMarked)
{
    std::vector<std::pair<std::string, bool>> lines;
    PluginCallsSplit("Error: lost\r\nCannot open\n\nunended",
                     [&](const std::string &line, bool first) { lines.emplace_back(line, first); });
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Error: lost", true}, {"Cannot open", false}, {"", false}, {"unended", false}};
    EXPECT_EQ(lines, expected);
}

TEST_F(OutputTargetTest, ACaptureThatCannotBeMadeSendsThePlugInsLinesToStderrWithOneWarning)
{
    PowerMeterPlugin plugin;
    plugin.EquipmentSetup = PrintingSetup;
    PluginCalls calls(plugin);
    std::vector<std::string> captured;
    {
        StderrInto stderrFile(scratch / "stderr.txt");
        // No descriptor left: neither a file in memory nor one in $TMPDIR.
        rlimit files{};
        getrlimit(RLIMIT_NOFILE, &files);
        rlimit few = files;
        few.rlim_cur = 64;
        ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &few), 0);
        std::vector<int> taken;
        for (int next = open("/dev/null", O_RDONLY); next >= 0; next = open("/dev/null", O_RDONLY))
            taken.push_back(next);
        calls.start(false, [&](const std::string &line, bool) { captured.push_back(line); });
        for (int descriptor : taken)
            close(descriptor);
        setrlimit(RLIMIT_NOFILE, &files);
        EXPECT_EQ(calls.equipmentSetup(), -1);
        EXPECT_EQ(calls.equipmentSetup(), -1);
    }
    std::string said = read(scratch / "stderr.txt");
    EXPECT_EQ(said.find("powermeter: cannot make "), 0u) << said;
    EXPECT_NE(said.find("; the plug-in's lines go to stderr as it prints them\n"
                        "Error: No NRP-Z sensor found on USB\nError: No NRP-Z sensor found on USB\n"),
              std::string::npos)
        << said;
    EXPECT_TRUE(captured.empty());
    EXPECT_FALSE(std::ferror(stdout));
}

/* Prints more than the capture may hold under the limit below. */
int32_t POWERMETER_CALL LongPrintingSetup()
{
    for (int i = 0; i < 100; ++i)
        std::printf("a line of the plug-in's that fills the capture file: %d\n", i);
    return 0;
}

TEST_F(OutputTargetTest, ACaptureThatCannotBeWrittenLeavesStandardOutputsErrorMarkAlone)
{
    PowerMeterPlugin plugin;
    plugin.EquipmentSetup = LongPrintingSetup;
    PluginCalls calls(plugin);
    calls.start(false, [](const std::string &, bool) {});
    std::fflush(stdout);
    ASSERT_FALSE(std::ferror(stdout));
    limitFileSize(512);
    EXPECT_EQ(calls.equipmentSetup(), 0);
    setrlimit(RLIMIT_FSIZE, &sizeLimit);
    EXPECT_FALSE(std::ferror(stdout)) << "a healthy stdout is not reported as failing";
}

} // namespace
#endif

namespace {

struct TemporaryNameCase {
    const char *name;
    std::string final;
};

class TemporaryNameTest : public ::testing::TestWithParam<TemporaryNameCase> {};

// A chart's new file sits beside it, hidden; wherever the final name fits
// (a file system's longest name included) the temporary one fits too, and
// a name cut short stays UTF-8.
TEST_P(TemporaryNameTest, FitsWhereTheFinalNameFits)
{
    const std::string &final = GetParam().final;
    for (int attempt : {0, 99}) {
        std::string temporary = OutputTemporaryNameForTest(final, attempt);
        EXPECT_EQ(temporary.front(), '.');
        EXPECT_EQ(temporary.substr(temporary.size() - 4), ".tmp");
        EXPECT_NE(temporary, final);
        if (final.size() > 40)
            EXPECT_LE(temporary.size(), final.size()) << temporary;
        else
            EXPECT_EQ(temporary.rfind("." + final + ".", 0), 0u) << temporary;
        // What is kept of the name ends before ".PID-N.tmp".
        std::size_t marks = temporary.rfind('.', temporary.size() - 5);
        unsigned char last = static_cast<unsigned char>(temporary[marks - 1]);
        EXPECT_LT(last, 0xC0) << "a character's first byte without the rest";
    }
}

const TemporaryNameCase TemporaryNameCases[] = {
    {"Short", "run.svg"},
    {"Longest", std::string(251, 'c') + ".svg"},
    {"LongestInTwoByteCharacters", std::string(1, 'x') + [] {
         std::string text;
         for (int i = 0; i < 125; ++i)
             text += "\xC3\xA9";
         return text;
     }() + ".svg"},
};

INSTANTIATE_TEST_SUITE_P(OutputFiles, TemporaryNameTest, ::testing::ValuesIn(TemporaryNameCases),
                         [](const ::testing::TestParamInfo<TemporaryNameCase> &info) { return std::string(info.param.name); });

} // namespace

/* A log emptied or cut short under the run, as logrotate's copytruncate
 * or another program leaves it (byte counts as on POSIX, where a line end
 * is one byte). */
#if !defined(_WIN32)
namespace {

class OutputShrinkTest : public ScratchTest {
protected:
    static std::string content(const std::string &file)
    {
        std::ifstream stream(PathFromUtf8(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
    }
};

TEST_F(OutputShrinkTest, AnEmptiedFileGetsItsLeadAgainAndACutOneWholeLinesButNoLead)
{
    const struct {
        const char *name;
        std::uintmax_t keep; /* bytes the other program left */
        const char *holds;   /* the file after the next write */
    } cases[] = {
        {"emptied", 0, "h\n2\n"},
        {"cut after a line", 2, "h\n2\n"},
        {"cut in the middle of a line", 3, "h\n1\n2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::string file = path("log.csv");
        std::filesystem::remove(PathFromUtf8(file));
        OutputTarget out;
        std::string error;
        ASSERT_TRUE(out.prepare(file, false, error)) << error;
        ASSERT_TRUE(out.open(error)) << error;
        ASSERT_TRUE(out.writeLead("h\n"));
        ASSERT_TRUE(out.write("1\n"));
        EXPECT_EQ(out.takeNotice(), "");
        std::filesystem::resize_file(PathFromUtf8(file), c.keep);
        ASSERT_TRUE(out.write("2\n"));
        EXPECT_EQ(content(file), c.holds);
        EXPECT_EQ(out.takeNotice(),
                  file + " was emptied or cut short during the run (rotated?); the readings go on at its end");
        std::filesystem::resize_file(PathFromUtf8(file), 0);
        ASSERT_TRUE(out.write("3\n"));
        EXPECT_EQ(out.takeNotice(), "") << "said once";
        ASSERT_TRUE(out.close());
        EXPECT_EQ(content(file), "h\n3\n");
    }
}

} // namespace
#endif
