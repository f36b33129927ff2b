#include "TracerTrace.h"

#include "PluginLibrary.h"
#include "RsnrpzTracer.h"
#include "TracerEnvironment.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>

#if defined(_WIN32)
#include <windows.h>

#include <vector>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace {

enum TraceState { TraceUndecided, TraceOn, TraceOff };

std::mutex Lock;
std::atomic<int> State{TraceUndecided};
std::atomic<uint64_t> Sequence{0};

/* The largest record: 1024 numbers of at most 24 characters, four texts of
 * 256 bytes each escaped to at most six, the note and the rest. */
char Buffer[64 * 1024];

#if defined(_WIN32)
HANDLE File = INVALID_HANDLE_VALUE;

/* Appending only, so that each write lands whole at the end even with
 * another process writing the same file; others may read, write, rename
 * or remove it meanwhile. */
bool TracerTraceOpenFile(const std::string &name, std::string &error)
{
    int length = MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, nullptr, 0);
    std::vector<wchar_t> wide(static_cast<size_t>(length > 0 ? length : 1));
    MultiByteToWideChar(CP_UTF8, 0, name.c_str(), -1, wide.data(), length);
    const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
    File = CreateFileW(wide.data(), FILE_APPEND_DATA | FILE_READ_DATA, share, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE) // a file we may write but not read
        File = CreateFileW(wide.data(), FILE_APPEND_DATA, share, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    if (File == INVALID_HANDLE_VALUE) {
        error = PluginLibrarySystemMessage(GetLastError());
        return false;
    }
    return true;
}

/* The file's last byte is a line end, or there is none to read. */
bool TracerTraceEndsWhole()
{
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(File, &size) || size.QuadPart == 0)
        return true;
    OVERLAPPED at{};
    at.Offset = static_cast<DWORD>(static_cast<unsigned long long>(size.QuadPart - 1) & 0xFFFFFFFFu);
    at.OffsetHigh = static_cast<DWORD>(static_cast<unsigned long long>(size.QuadPart - 1) >> 32);
    char last = '\n';
    DWORD got = 0;
    return !ReadFile(File, &last, 1, &got, &at) || got != 1 || last == '\n';
}

bool TracerTraceWriteFile(const char *bytes, size_t count, std::string &error)
{
    DWORD written = 0;
    if (!WriteFile(File, bytes, static_cast<DWORD>(count), &written, nullptr) || written != count) {
        error = PluginLibrarySystemMessage(GetLastError());
        CloseHandle(File);
        File = INVALID_HANDLE_VALUE;
        return false;
    }
    return true;
}
#else
int File = -1;

/* O_APPEND: each write lands whole at the end, even with another process
 * writing the same file. */
bool TracerTraceOpenFile(const std::string &name, std::string &error)
{
    File = ::open(name.c_str(), O_RDWR | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (File < 0 && errno == EACCES) // a file we may write but not read
        File = ::open(name.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (File < 0) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

/* The file's last byte is a line end, or there is none to read. */
bool TracerTraceEndsWhole()
{
    off_t end = ::lseek(File, 0, SEEK_END);
    char last = '\n';
    return end <= 0 || ::pread(File, &last, 1, end - 1) != 1 || last == '\n';
}

bool TracerTraceWriteFile(const char *bytes, size_t count, std::string &error)
{
    while (count > 0) {
        ssize_t written = ::write(File, bytes, count);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            error = written < 0 ? std::strerror(errno) : "nothing written";
            ::close(File);
            File = -1;
            return false;
        }
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}
#endif

/* The name as the user gave it, for the one report. */
std::string &TracerTraceName()
{
    static std::string name;
    return name;
}

void TracerTraceGiveUp(const std::string &reason)
{
    State.store(TraceOff, std::memory_order_release);
    std::fprintf(stderr, "rsnrpz tracer: cannot write the trace to %s: %s; calls go on untraced\n",
                 TracerTraceName().c_str(), reason.c_str());
    std::fflush(stderr);
}

/* Runs once, under the lock, at the first call of any operation. */
void TracerTraceOpen()
{
    try {
        std::string &name = TracerTraceName();
        if (!TracerEnvironmentValue(TRACER_ENV_FILE, name)) {
            State.store(TraceOff, std::memory_order_release);
            return;
        }
        std::string error;
        // A record cut by a crash (or a full disk) ends the file: the first
        // record of this process starts on a line of its own, so that the
        // cut one stays alone and readers can leave it out.
        if (TracerTraceOpenFile(name, error) && (TracerTraceEndsWhole() || TracerTraceWriteFile("\n", 1, error)))
            State.store(TraceOn, std::memory_order_release);
        else
            TracerTraceGiveUp(error);
    } catch (const std::exception &) {
        /* Out of memory at the first call: no trace, the calls go on. */
        State.store(TraceOff, std::memory_order_release);
    }
}

} // namespace

TracerTrace::TracerTrace() : json_(Buffer, sizeof Buffer - 1)
{
    if (State.load(std::memory_order_acquire) == TraceOff)
        return;
    lock_ = std::unique_lock<std::mutex>(Lock);
    if (State.load(std::memory_order_acquire) == TraceUndecided)
        TracerTraceOpen();
    if (State.load(std::memory_order_acquire) != TraceOn)
        lock_.unlock();
}

uint64_t TracerTrace::nextSequence()
{
    return ++Sequence;
}

void TracerTrace::write()
{
    if (!lock_.owns_lock() || json_.overflowed())
        return;
    /* The buffer keeps a byte beyond the record's room for its line end. */
    Buffer[json_.size()] = '\n';
    std::string error;
    try {
        if (!TracerTraceWriteFile(Buffer, json_.size() + 1, error))
            TracerTraceGiveUp(error);
    } catch (const std::exception &) {
        State.store(TraceOff, std::memory_order_release);
    }
}
