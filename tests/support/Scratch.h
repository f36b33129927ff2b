/* Scratch folders for tests: each under the temporary folder, named after
 * the test and this process, so that two suites running side by side (two
 * presets, two checkouts) never read each other's files. */
#ifndef POWERMETER_TESTS_SCRATCH_H
#define POWERMETER_TESTS_SCRATCH_H

#include <filesystem>
#include <string>

/* "<temp>/<name>-<process id>", emptied and made anew. */
std::filesystem::path ScratchFolder(const std::string &name);

/* The same for the test that is running: "<prefix><test name>-<process id>". */
std::filesystem::path ScratchFolderOfThisTest(const std::string &prefix);

/* "<temp>/<name>-<process id><ending>", a file name only: nothing is made. */
std::filesystem::path ScratchFile(const std::string &name, const std::string &ending);

#endif /* POWERMETER_TESTS_SCRATCH_H */
