/* Scratch folders for tests: each under the temporary folder, named after
 * the test and this process, so that tests running side by side (CTest
 * jobs, two presets, two checkouts) never read each other's files. */
#ifndef POWERMETER_TESTS_SCRATCH_H
#define POWERMETER_TESTS_SCRATCH_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

/* "<temp>/<name>-<process id>", emptied and made anew. */
std::filesystem::path ScratchFolder(const std::string &name);

/* "<temp>/<name>-<process id><ending>", a file name only: nothing is made. */
std::filesystem::path ScratchFile(const std::string &name, const std::string &ending);

/* The fixture of every test that works in files: `scratch` is a folder of
 * its own, "<temp>/<suite>.<test>-<process id>" (parameterised names made
 * safe), made empty before the test and removed after it. */
class ScratchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /* A file in scratch (its name in UTF-8) holding text; its UTF-8 path. */
    std::string write(const std::string &name, const std::string &text) const;
    /* The UTF-8 path of a file in scratch; nothing is made. */
    std::string path(const std::string &name) const;

    std::filesystem::path scratch;
};

#endif /* POWERMETER_TESTS_SCRATCH_H */
