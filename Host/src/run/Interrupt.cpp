#include "run/Interrupt.h"

#include "run/InterruptPlatform.h"

#include <atomic>
#include <thread>

namespace {

// Lock-free, so the handler may use them (on Windows from another thread).
std::atomic<bool> InterruptFlag(false);
std::atomic<int> InterruptFirst(0);
std::atomic<void (*)()> InterruptRestore(nullptr);

const char InterruptAcknowledgement[] =
    "\npowermeter: stopping after the reading in progress (it may take up to 10 s); "
    "Ctrl-C again to quit at once\n";

} // namespace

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
    InterruptPlatformSay(InterruptAcknowledgement);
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
