#include "cli/CommandLine.h"

#include <csignal>

int main(int argc, char **argv)
{
#if defined(SIGPIPE)
    // A reader that goes away (a pager quits) is noticed as a failed write,
    // which ends a run quietly, instead of killing the program mid-record.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    return CommandLineRun(argc, argv);
}
