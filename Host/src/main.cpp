#include "cli/CommandLine.h"
#include "cli/ProgramArguments.h"
#include "commands/ExitCodes.h"
#include "files/StandardStreams.h"
#include "messages/Messages.h"
#include "run/Interrupt.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

namespace {

int MainRun(int argc, char **argv)
{
    std::vector<std::string> arguments = ProgramArguments(argc, argv);
    std::vector<const char *> pointers;
    pointers.reserve(arguments.size());
    for (const std::string &argument : arguments)
        pointers.push_back(argument.c_str());
    return CommandLineRun(static_cast<int>(pointers.size()), pointers.data());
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
        int result = MainRun(argc, argv);
        // A run a signal ended, everything written: the signal ends the
        // program, so that a service manager sees it and not a failure.
        if (InterruptSignal() != 0 && result == 128 + InterruptSignal())
            InterruptEndBySignal();
        return result;
    } catch (const std::exception &error) {
        SayError(std::string("internal error: ") + error.what());
    } catch (...) {
        SayError("internal error: unknown exception");
    }
    return ExitInternalError;
}
