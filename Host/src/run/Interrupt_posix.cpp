#include "run/Interrupt.h"
#include "run/InterruptPlatform.h"

#include <csignal>
#include <cstring>
#include <unistd.h>

namespace {

/* The signal's default action: the parent sees the program die of it. */
void InterruptQuit(int signal)
{
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
}

// Linux's numbers are the conventional ones.
extern "C" void InterruptHandler(int signal)
{
    InterruptHandle(signal, InterruptQuit);
}

} // namespace

void InterruptPlatformSay(const char *text)
{
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

void InterruptCatch()
{
    std::signal(SIGINT, InterruptHandler);
    std::signal(SIGTERM, InterruptHandler);
    std::signal(SIGHUP, InterruptHandler);
}
