#include "run/Interrupt.h"
#include "run/InterruptPlatform.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

/* The signal's default action: the parent sees the program die of it. Safe
 * in a signal handler. */
void InterruptQuit(int signal)
{
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Blocked while its own handler runs; it must reach the program now.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    _exit(128 + signal);
}

// Linux's numbers are the conventional ones.
extern "C" void InterruptHandler(int signal)
{
    int saved = errno; // the interrupted code may be about to read it
    InterruptHandle(signal, InterruptQuit, std::chrono::steady_clock::now());
    errno = saved;
}

} // namespace

void InterruptPlatformSay(const char *text)
{
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

void InterruptPlatformEnd(int signal)
{
    std::fflush(nullptr);
    InterruptQuit(signal);
}

void InterruptCatch()
{
    std::signal(SIGINT, InterruptHandler);
    std::signal(SIGTERM, InterruptHandler);
    std::signal(SIGHUP, InterruptHandler);
}
