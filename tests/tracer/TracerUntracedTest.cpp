// A trace file that cannot be written: said once on stderr, and the calls
// go on, forwarded as ever. The first call of a process decides the trace
// file, so this program has this one test.
#include "Environment.h"
#include "rsnrpz.h"
#include "RsnrpzTracer.h"
#include "Scratch.h"
#include "SimulatedSensor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

#if defined(_WIN32)
int DescriptorCopy(int descriptor) { return _dup(descriptor); }
int DescriptorMove(int from, int to) { return _dup2(from, to); }
int DescriptorClose(int descriptor) { return _close(descriptor); }
int DescriptorOf(std::FILE *file) { return _fileno(file); }
#else
int DescriptorCopy(int descriptor) { return dup(descriptor); }
int DescriptorMove(int from, int to) { return dup2(from, to); }
int DescriptorClose(int descriptor) { return close(descriptor); }
int DescriptorOf(std::FILE *file) { return fileno(file); }
#endif

// What action prints on stderr, through descriptor 2, which the tracer's
// C runtime shares with this program; line ends as '\n'.
template <typename Action> std::string CapturedStderr(const fs::path &file, Action action)
{
    std::fflush(stderr);
    std::FILE *sink = std::fopen(file.string().c_str(), "wb");
    if (sink == nullptr)
        return "(cannot capture stderr)";
    int saved = DescriptorCopy(2);
    DescriptorMove(DescriptorOf(sink), 2);
    action();
    std::fflush(stderr);
    DescriptorMove(saved, 2);
    DescriptorClose(saved);
    std::fclose(sink);

    std::ifstream stream(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    std::string text;
    for (char c : bytes.str())
        if (c != '\r')
            text += c;
    return text;
}

TEST(TracerUntracedTest, AnUnwritableTraceFileIsReportedOnceAndCallsGoOn)
{
    const fs::path scratch = ScratchFolder("rsnrpz-tracer-untraced");
    const fs::path trace = scratch / "no-such-folder" / "trace.jsonl";
    EnvironmentSimulatedSensor("1");
    EnvironmentSet(TRACER_ENV_DRIVER, TRACER_SIMULATED_DRIVER);
    EnvironmentSet(TRACER_ENV_FILE, trace.string().c_str());

    RsnrpzSession session = 0;
    RsnrpzStatus opened = -1;
    RsnrpzStatus reset = -1;
    RsnrpzStatus refused = 0;
    char message[RSNRPZ_TEXT_LENGTH] = {0};
    std::string printed = CapturedStderr(scratch / "stderr.txt", [&] {
        opened = rsnrpz_init("USB::0x0aad::0x000c::*", 1, 1, &session);
        reset = rsnrpz_chan_reset(session, 1);
        refused = rsnrpz_chan_reset(session, 2);
        rsnrpz_error_message(session, refused, message);
    });

    EXPECT_EQ(opened, 0);
    EXPECT_NE(session, 0u);
    EXPECT_EQ(reset, 0);
    EXPECT_EQ(refused, SimStatusInvalidChannel);
    EXPECT_STRNE(message, "");
    // The simulated sensor behind the tracer is named first, on its own line.
    const std::string simulated =
        "rsnrpz tracer: the driver is the simulated sensor, " + fs::path(TRACER_SIMULATED_DRIVER).filename().string() +
        ": these readings are made up\n";
    ASSERT_EQ(printed.substr(0, simulated.size()), simulated) << printed;
    printed.erase(0, simulated.size());
    const std::string head = "rsnrpz tracer: cannot write the trace to " + trace.string() + ": ";
    const std::string tail = "; calls go on untraced\n";
    EXPECT_EQ(printed.substr(0, head.size()), head) << printed;
    ASSERT_GT(printed.size(), head.size() + tail.size()) << printed;
    EXPECT_EQ(printed.substr(printed.size() - tail.size()), tail) << printed;
    EXPECT_EQ(printed.find('\n'), printed.size() - 1) << "more than one line:\n" << printed;
    EXPECT_FALSE(fs::exists(trace));

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace
