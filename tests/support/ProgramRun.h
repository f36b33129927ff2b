/* Runs the built powermeter as a user would, with its output in files. */
#ifndef POWERMETER_TESTS_PROGRAM_RUN_H
#define POWERMETER_TESTS_PROGRAM_RUN_H

#include <filesystem>
#include <string>
#include <vector>

/* Line ends are '\n' on every platform. */
struct ProgramResult {
    int exitCode = -1;
    std::string out; /* stdout */
    std::string err; /* stderr */
};

/* The folder the test program and powermeter are built into. */
std::filesystem::path ProgramFolder();

/* powermeter in that folder. */
std::filesystem::path ProgramPath();

/* Runs "<prefix> powermeter <arguments>" through the shell, stdout and
 * stderr into files in scratch (stdout into stdoutTarget instead, when one
 * is given). Arguments are quoted here. */
ProgramResult ProgramRun(const std::vector<std::string> &arguments, const std::filesystem::path &scratch,
                         const std::string &prefix = std::string(), const std::string &stdoutTarget = std::string());

/* The lines of text, without their line ends. */
std::vector<std::string> ProgramLines(const std::string &text);

std::string ProgramReadFile(const std::filesystem::path &file);

#endif /* POWERMETER_TESTS_PROGRAM_RUN_H */
