#include "run/Interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

namespace {

// Lock-free, so the handler may use them (on Windows from another thread).
std::atomic<bool> InterruptFlag(false);
std::atomic<int> InterruptFirst(0);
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
    _exit(128 + signal);
#else
    std::signal(signal, SIG_DFL);
    std::raise(signal);
    _exit(128 + signal);
#endif
}

/* signal: the conventional number (Interrupt.h). */
void InterruptHandle(int signal, void (*quit)(int))
{
    int none = 0;
    InterruptFirst.compare_exchange_strong(none, signal);
    if (InterruptFlag.exchange(true)) {
        void (*restore)() = InterruptRestore.load();
        if (restore != nullptr)
            restore();
        quit(signal);
        return;
    }
    InterruptSay(InterruptAcknowledgement);
}

#if defined(_WIN32)
/* The console's events, on a thread of the console's own. Ctrl-C and
 * Ctrl-Break as SIGINT; closing the console as SIGHUP, logoff and shutdown
 * as SIGTERM. Windows ends the program once the handler returns from
 * those, so it waits meanwhile (up to the 5 s Windows grants) for the run
 * to write its summary and end. */
BOOL WINAPI InterruptConsoleHandler(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        InterruptHandle(InterruptCtrlC, InterruptQuit);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        InterruptHandle(event == CTRL_CLOSE_EVENT ? InterruptHangUp : InterruptTerminate, InterruptQuit);
        Sleep(4500);
        return TRUE;
    default:
        return FALSE;
    }
}
#else
// Linux's numbers are the conventional ones.
extern "C" void InterruptHandler(int signal)
{
    InterruptHandle(signal, InterruptQuit);
}
#endif

} // namespace

void InterruptCatch()
{
#if defined(_WIN32)
    SetConsoleCtrlHandler(InterruptConsoleHandler, TRUE);
#else
    std::signal(SIGINT, InterruptHandler);
    std::signal(SIGTERM, InterruptHandler);
    std::signal(SIGHUP, InterruptHandler);
#endif
}

int InterruptSignal()
{
    return InterruptFirst.load();
}

const char *InterruptSignalName(int signal)
{
    switch (signal) {
    case InterruptHangUp:
        return "SIGHUP";
    case InterruptTerminate:
        return "SIGTERM";
    default:
        return "SIGINT";
    }
}

bool InterruptRequested()
{
    return InterruptFlag.load();
}

bool InterruptWaitUntil(std::chrono::steady_clock::time_point until, const std::function<void()> &tick)
{
    const auto step = std::chrono::milliseconds(50);
    for (;;) {
        if (InterruptRequested())
            return false;
        auto now = std::chrono::steady_clock::now();
        if (now >= until)
            return true;
        std::this_thread::sleep_for(until - now < step ? until - now : step);
        if (tick)
            tick();
    }
}

void InterruptOnExit(void (*restore)())
{
    InterruptRestore = restore;
}

void InterruptDeliverForTest(void (*quit)(int status), int signal)
{
    InterruptHandle(signal, quit);
}

void InterruptResetForTest()
{
    InterruptFlag = false;
    InterruptFirst = 0;
    InterruptRestore = nullptr;
}
