#include "cli/CommandLine.h"
#include "commands/ExitCodes.h"
#include "formats/StandardStreams.h"

#include <csignal>
#include <cstdio>
#include <exception>

#if defined(_WIN32)
#include <string>
#include <vector>
#include <windows.h>
#include <shellapi.h>
#endif

namespace {

#if defined(_WIN32)
/* The arguments as typed, UTF-16 from Windows, as UTF-8: the narrow argv
 * holds only what the ANSI code page can spell. */
std::vector<std::string> MainWideArguments()
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t **wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr)
        return arguments;
    for (int i = 0; i < count; ++i) {
        int size = WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, nullptr, 0, nullptr, nullptr);
        std::string text(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
        if (size > 0)
            WideCharToMultiByte(CP_UTF8, 0, wide[i], -1, &text[0], size, nullptr, nullptr);
        text.resize(text.size() - 1); // the terminating NUL
        arguments.push_back(text);
    }
    LocalFree(wide);
    return arguments;
}
#endif

int MainRun(int argc, char **argv)
{
#if defined(_WIN32)
    std::vector<std::string> arguments = MainWideArguments();
    if (!arguments.empty()) {
        std::vector<const char *> pointers;
        for (const std::string &argument : arguments)
            pointers.push_back(argument.c_str());
        return CommandLineRun(static_cast<int>(pointers.size()), pointers.data());
    }
#endif
    return CommandLineRun(argc, argv);
}

} // namespace

int main(int argc, char **argv)
{
    // Before anything opens a file: a closed standard descriptor would
    // otherwise be the next file's number.
    StandardStreamsOpen();
#if defined(SIGPIPE)
    // A reader that goes away (a pager quits) is noticed as a failed write,
    // which ends a run quietly, instead of killing the program mid-record.
    std::signal(SIGPIPE, SIG_IGN);
#endif
#if defined(SIGXFSZ)
    // Likewise a file that reaches the size limit (ulimit -f): the failed
    // write is cut back and said, the run ends with its summary.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    // Nothing is meant to throw; if something does, say so plainly rather
    // than abort with an exit code that means something else.
    try {
        return MainRun(argc, argv);
    } catch (const std::exception &error) {
        std::fprintf(stderr, "powermeter: internal error: %s\n", error.what());
    } catch (...) {
        std::fprintf(stderr, "powermeter: internal error: unknown exception\n");
    }
    return ExitInternalError;
}
