/*
 * Makes per-test scratch folders under the system temporary folder, named after the test and the
 * process ID so concurrent runs do not collide. ScratchTest's SetUp builds the name from the
 * running gtest test and ScratchFolder empties and recreates it; TearDown removes it, and write
 * and path resolve names inside it.
 */
#include "Scratch.h"

#include "Utf8Path.h"

#include <fstream>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

static std::string ScratchProcess()
{
#if defined(_WIN32)
    return std::to_string(GetCurrentProcessId());
#else
    return std::to_string(static_cast<long>(getpid()));
#endif
}

fs::path ScratchFile(const std::string &name, const std::string &ending)
{
    return fs::temp_directory_path() / (name + "-" + ScratchProcess() + ending);
}

fs::path ScratchFolder(const std::string &name)
{
    fs::path folder = ScratchFile(name, "");
    // Removing first makes the folder start empty even when one of that name is left over.
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

void ScratchTest::SetUp()
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(test->test_suite_name()) + "." + test->name();
    // "Suite/Case.Name/3": a parameterised test's name holds slashes.
    for (char &c : name) {
        if (c == '/' || c == '\\')
            c = '_';
    }
    scratch = ScratchFolder(name);
}

void ScratchTest::TearDown()
{
    // Errors land in this code and are dropped, so a folder that cannot be removed does not throw
    // out of TearDown.
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

std::string ScratchTest::write(const std::string &name, const std::string &text) const
{
    fs::path file = scratch / PathFromUtf8(name);
    std::ofstream(file, std::ios::binary) << text;
    return Utf8FromPath(file);
}

std::string ScratchTest::path(const std::string &name) const
{
    return Utf8FromPath(scratch / PathFromUtf8(name));
}
