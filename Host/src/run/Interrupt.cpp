#include "run/Interrupt.h"

#include "run/InterruptPlatform.h"

#include <atomic>
#include <thread>

namespace {

// Lock-free, so the handler may use them (on Windows from another thread).
std::atomic<bool> InterruptFlag(false);
std::atomic<int> InterruptFirst(0);
std::atomic<int> InterruptCounted(0);
/* When the first came, in steady_clock ticks; 0 until it is stored. */
std::atomic<long long> InterruptFirstAt(0);
std::atomic<void (*)()> InterruptRestore(nullptr);

const char InterruptAcknowledgement[] =
    "\npowermeter: stopping after the reading in progress (it may take up to 10 s); "
    "Ctrl-C again to quit at once\n";

long long InterruptTicks(std::chrono::steady_clock::time_point at)
{
    return static_cast<long long>(at.time_since_epoch().count());
}

/* True for the first: it is recorded with its time. */
bool InterruptRecord(int signal, std::chrono::steady_clock::time_point now)
{
    ++InterruptCounted;
    int none = 0;
    if (!InterruptFirst.compare_exchange_strong(none, signal))
        return false;
    InterruptFirstAt = InterruptTicks(now) != 0 ? InterruptTicks(now) : 1;
    InterruptFlag = true;
    return true;
}

} // namespace

void InterruptHandle(int signal, void (*quit)(int), std::chrono::steady_clock::time_point now)
{
    if (InterruptRecord(signal, now)) {
        InterruptPlatformSay(InterruptAcknowledgement);
        return;
    }
    // timeout signals the program and then its group, a closing terminal
    // sends SIGHUP twice: those, and a Ctrl-C pressed twice in a row, let
    // the run finish. Only a person who waited and pressed again means
    // "quit at once".
    long long first = InterruptFirstAt.load();
    using Ticks = std::chrono::steady_clock::duration;
    if (signal != InterruptCtrlC || first == 0 ||
        InterruptTicks(now) - first < std::chrono::duration_cast<Ticks>(InterruptGrace).count())
        return;
    void (*restore)() = InterruptRestore.load();
    if (restore != nullptr)
        restore();
    quit(signal);
}

void InterruptNote(int signal)
{
    InterruptRecord(signal, std::chrono::steady_clock::now());
}

void InterruptEndBySignal()
{
    int signal = InterruptFirst.load();
    if (signal != 0)
        InterruptPlatformEnd(signal);
}

int InterruptCount()
{
    return InterruptCounted.load();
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

void InterruptDeliverForTest(void (*quit)(int status), int signal, std::chrono::milliseconds after)
{
    // The first is stored as now; a later one comes `after` it.
    long long first = InterruptFirstAt.load();
    auto now = std::chrono::steady_clock::now();
    if (first != 0)
        now = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(first)) + after;
    InterruptHandle(signal, quit, now);
}

void InterruptResetForTest()
{
    InterruptFlag = false;
    InterruptFirst = 0;
    InterruptFirstAt = 0;
    InterruptCounted = 0;
    InterruptRestore = nullptr;
}
