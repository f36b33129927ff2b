#include "run/Interrupt.h"
#include "run/InterruptPlatform.h"

#include <cstdlib>
#include <cstring>
#include <io.h>
#include <windows.h>

namespace {

void InterruptQuit(int signal)
{
    _exit(128 + signal);
}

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
        InterruptHandle(InterruptCtrlC, InterruptQuit, std::chrono::steady_clock::now());
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        InterruptHandle(event == CTRL_CLOSE_EVENT ? InterruptHangUp : InterruptTerminate, InterruptQuit,
                        std::chrono::steady_clock::now());
        Sleep(4500);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void InterruptPlatformSay(const char *text)
{
    _write(2, text, static_cast<unsigned>(std::strlen(text)));
}

/* Windows has no such signals: the exit code, 128 + the number, says it. */
void InterruptPlatformEnd(int)
{
}

void InterruptCatch()
{
    SetConsoleCtrlHandler(InterruptConsoleHandler, TRUE);
}
