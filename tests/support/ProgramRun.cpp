#include "ProgramRun.h"

#include "ExecutablePath.h"
#include "Utf8Path.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#if !defined(_WIN32)
#include <sys/wait.h>
#endif

namespace fs = std::filesystem;

fs::path ProgramFolder()
{
    return PathFromUtf8(ExecutableFolder());
}

fs::path ProgramPath()
{
    return ProgramFolder() / POWERMETER_PROGRAM_FILE;
}

static std::string ProgramQuote(const std::string &text)
{
    return "\"" + text + "\"";
}

/* Windows text streams end lines in "\r\n" (and the plug-in's own "\r\n"
 * in "\r\r\n"); the tests look at the text, not at the line ends. */
static std::string ProgramUnixLineEnds(const std::string &text)
{
    std::string plain;
    for (char c : text) {
        if (c == '\n')
            while (!plain.empty() && plain.back() == '\r')
                plain.pop_back();
        plain += c;
    }
    return plain;
}

ProgramResult ProgramRun(const std::vector<std::string> &arguments, const fs::path &scratch,
                         const std::string &prefix, const std::string &stdoutTarget)
{
    fs::path out = stdoutTarget.empty() ? scratch / "stdout.txt" : PathFromUtf8(stdoutTarget);
    fs::path err = scratch / "stderr.txt";
    // UTF-8 throughout; Windows gets it as UTF-16, so that any path reaches
    // the program as typed.
    std::string command = prefix + ProgramQuote(Utf8FromPath(ProgramPath()));
    for (const std::string &argument : arguments)
        command += " " + ProgramQuote(argument);
    command += " >" + ProgramQuote(Utf8FromPath(out)) + " 2>" + ProgramQuote(Utf8FromPath(err));

    ProgramResult result;
#if defined(_WIN32)
    // cmd /c drops the first and last quote of its line: give it a pair.
    result.exitCode = _wsystem(PathFromUtf8("\"" + command + "\"").wstring().c_str());
#else
    int status = std::system(command.c_str());
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
    result.out = stdoutTarget.empty() ? ProgramUnixLineEnds(ProgramReadFile(out)) : std::string();
    result.err = ProgramUnixLineEnds(ProgramReadFile(err));
    return result;
}

std::vector<std::string> ProgramLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string ProgramReadFile(const fs::path &file)
{
    std::ifstream stream(file, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}
