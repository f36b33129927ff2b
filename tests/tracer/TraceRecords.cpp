/*
 * Helps the tracer tests read the tracer's JSON-lines output. A test takes TraceFileSize before
 * its calls and passes that offset to TraceLinesFrom, which parses only the lines written
 * afterwards, so tests in one process can share one file. TraceField and TraceMemberNames look
 * inside the parsed records. TraceThisThreadId gives the number that records carry as "thread". A
 * global googletest environment deletes the file once all tests have run.
 */
#include "TraceRecords.h"

#include "Scratch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// The tracer keeps its file open; Windows lets it go once the process ends
// (the tracer opens it shareable for removal).
class TraceFileRemoval : public ::testing::Environment {
public:
    // Runs once, after every test in the program.
    void TearDown() override
    {
        // The error code keeps a missing file, as after a run that traced nothing, from throwing.
        std::error_code ignored;
        fs::remove(TraceFileOfThisProcess(), ignored);
    }
};

::testing::Environment *const Removal = ::testing::AddGlobalTestEnvironment(new TraceFileRemoval);

} // namespace

fs::path TraceFileOfThisProcess()
{
    return ScratchFile("rsnrpz-tracer-test", ".jsonl");
}

std::uintmax_t TraceFileSize(const fs::path &file)
{
    std::error_code missing;
    // A missing file sets the error code instead of throwing, and counts as size 0, so reading
    // then starts at the beginning.
    std::uintmax_t size = fs::file_size(file, missing);
    return missing ? 0 : size;
}

std::vector<TraceLine> TraceLinesFrom(const fs::path &file, std::uintmax_t offset)
{
    std::vector<TraceLine> lines;
    std::ifstream stream(file, std::ios::binary);
    // Skips the records left by earlier tests in the same process.
    stream.seekg(static_cast<std::streamoff>(offset));
    // getline drops the '\n', and text keeps the line otherwise unchanged, so tests can search it
    // for exact substrings.
    for (std::string text; std::getline(stream, text);) {
        TraceLine line;
        line.text = text;
        std::string error;
        // EXPECT rather than ASSERT: a bad line fails the test, yet it is still kept and reading
        // goes on.
        EXPECT_TRUE(JsonRead(text, line.record, error)) << error << " in " << text;
        EXPECT_TRUE(line.record.isObject()) << text;
        lines.push_back(line);
    }
    return lines;
}

const JsonValue *TraceField(const JsonValue &record, const char *object, const char *name)
{
    const JsonValue *outer = record.find(object);
    // nullptr when the outer member is missing.
    return outer != nullptr ? outer->find(name) : nullptr;
}

std::vector<std::string> TraceMemberNames(const JsonValue &object)
{
    std::vector<std::string> names;
    for (const auto &member : object.members)
        names.push_back(member.first);
    return names;
}

std::uint64_t TraceThisThreadId()
{
#if defined(_WIN32)
    return GetCurrentThreadId();
#else
    // On Linux this is the kernel's thread id, not the std::thread id.
    return static_cast<std::uint64_t>(gettid());
#endif
}
