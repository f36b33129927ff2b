/*
 * Keeps descriptors 0, 1 and 2 open and reports on standard output. StandardStreamsOpen gives any
 * closed one of the three the null device and records whether standard output was among them. The
 * other functions read that record: StandardOutputReady refuses a run whose output was closed, and
 * StandardOutputFinish flushes at the end and reports a write failure. All the reports go through
 * StandardOutputFailure, so each one reads the same on stderr.
 */
#include "formats/StandardStreams.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

// Set only by StandardStreamsOpen, so it reads false until that has run.
bool StandardOutputWasClosed = false;

#if defined(_WIN32)
bool StandardStreamsIsOpen(int descriptor)
{
    return _get_osfhandle(descriptor) != -1;
}
int StandardStreamsNull(int flags)
{
    return _open("NUL", flags | _O_BINARY);
}
int StandardStreamsMove(int from, int to)
{
    int moved = _dup2(from, to);
    _close(from);
    return moved;
}
constexpr int StandardReadOnly = _O_RDONLY;
constexpr int StandardWriteOnly = _O_WRONLY;
#else
bool StandardStreamsIsOpen(int descriptor)
{
    // F_GETFD fails with EBADF only for a descriptor that is not open; any other error counts the
    // descriptor as open.
    return fcntl(descriptor, F_GETFD) != -1 || errno != EBADF;
}
int StandardStreamsNull(int flags)
{
    return open("/dev/null", flags);
}
int StandardStreamsMove(int from, int to)
{
    // dup2 of a descriptor onto itself changes nothing, and the close after it would then close
    // the very descriptor just filled.
    if (from == to)
        return to;
    int moved = dup2(from, to);
    close(from);
    return moved;
}
constexpr int StandardReadOnly = O_RDONLY;
constexpr int StandardWriteOnly = O_WRONLY;
#endif

} // namespace

void StandardStreamsOpen()
{
    // Input is opened for reading and the two output descriptors for writing, so a later read or
    // write on them fails the ordinary way.
    const int modes[] = {StandardReadOnly, StandardReadOnly, StandardWriteOnly};
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (StandardStreamsIsOpen(descriptor))
            continue;
        if (descriptor == 1)
            StandardOutputWasClosed = true;
        // The lowest free number is this one, on POSIX; move it there anyway.
        int null = StandardStreamsNull(modes[descriptor]);
        if (null >= 0)
            StandardStreamsMove(null, descriptor);
    }
#if defined(_WIN32)
    // The C runtime's streams lose their descriptor when it was closed.
    if (_fileno(stdout) < 0)
        StandardOutputWasClosed = true;
#endif
}

bool StandardOutputClosed()
{
    return StandardOutputWasClosed;
}

std::string StandardOutputFailure(int error)
{
    if (StandardOutputWasClosed)
        return "standard output is closed";
    // An error of 0 is reported as EIO, so the message always names some cause.
    return std::string("cannot write to standard output: ") + std::strerror(error != 0 ? error : EIO);
}

bool StandardOutputReady()
{
    if (!StandardOutputWasClosed)
        return true;
    std::fprintf(stderr, "powermeter: %s\n", StandardOutputFailure(0).c_str());
    return false;
}

bool StandardOutputFinish()
{
    // Cleared so that a failure is not reported with an errno left over from an earlier call.
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    // ferror also catches a write that failed earlier, even when this flush succeeds.
    if (flushed && !std::ferror(stdout))
        return true;
    std::fprintf(stderr, "powermeter: %s\n", StandardOutputFailure(errno).c_str());
    return false;
}
