#include "run/Interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Lock-free, so the handler may use them (on Windows from another thread).
std::atomic<bool> InterruptFlag(false);
std::atomic<void (*)()> InterruptRestore(nullptr);

const char InterruptAcknowledgement[] =
    "\npowermeter: stopping after the reading in progress (it may take up to 10 s); "
    "Ctrl-C again to quit at once\n";

void InterruptSay(const char *text)
{
#if defined(_WIN32)
    _write(2, text, static_cast<unsigned>(std::strlen(text)));
#else
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
#endif
}

/* The signal's default action: the parent sees the program die of it. */
void InterruptQuit(int signal)
{
#if defined(_WIN32)
    (void)signal;
    _exit(130);
#else
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
#endif
}

void InterruptHandle(int signal, void (*quit)(int))
{
    if (InterruptFlag.exchange(true)) {
        void (*restore)() = InterruptRestore.load();
        if (restore != nullptr)
            restore();
        quit(signal);
        return;
    }
    InterruptSay(InterruptAcknowledgement);
}

extern "C" void InterruptHandler(int signal)
{
#if defined(_WIN32)
    // msvcrt resets the handler before calling it.
    std::signal(signal, InterruptHandler);
#endif
    InterruptHandle(signal, InterruptQuit);
}

} // namespace

void InterruptCatch()
{
    std::signal(SIGINT, InterruptHandler);
    std::signal(SIGTERM, InterruptHandler);
}

bool InterruptRequested()
{
    return InterruptFlag.load();
}

bool InterruptWaitUntil(std::chrono::steady_clock::time_point until)
{
    const auto step = std::chrono::milliseconds(50);
    for (;;) {
        if (InterruptRequested())
            return false;
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(until - now < step ? until - now : step);
    }
}

void InterruptOnExit(void (*restore)())
{
    InterruptRestore = restore;
}

void InterruptDeliverForTest(void (*quit)(int status))
{
    InterruptHandle(SIGINT, quit);
}

void InterruptResetForTest()
{
    InterruptFlag = false;
    InterruptRestore = nullptr;
}
