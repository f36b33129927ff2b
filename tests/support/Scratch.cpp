#include "Scratch.h"

#include <gtest/gtest.h>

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
    fs::remove_all(folder);
    fs::create_directories(folder);
    return folder;
}

fs::path ScratchFolderOfThisTest(const std::string &prefix)
{
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    return ScratchFolder(prefix + (test != nullptr ? test->name() : "outside-a-test"));
}
