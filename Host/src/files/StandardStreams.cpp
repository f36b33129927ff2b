#include "files/StandardStreams.h"

#include "files/FileSystem.h"
#include "messages/Messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

bool StandardOutputWasClosed = false;

} // namespace

void StandardStreamsOpen()
{
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (FileDescriptorIsOpen(descriptor))
            continue;
        if (descriptor == 1)
            StandardOutputWasClosed = true;
        // The lowest free number is this one, on POSIX; move it there anyway.
        int null = FileOpenNull(descriptor == 2);
        if (null >= 0)
            FileMoveDescriptor(null, descriptor);
    }
    // The C runtime's streams may lose their descriptor when it was closed.
    if (FileStreamDetached(stdout))
        StandardOutputWasClosed = true;
}

bool StandardOutputClosed()
{
    return StandardOutputWasClosed;
}

std::string StandardOutputFailure(int error)
{
    if (StandardOutputWasClosed)
        return "standard output is closed";
    return std::string("cannot write to standard output: ") + std::strerror(error != 0 ? error : EIO);
}

bool StandardOutputReady()
{
    if (!StandardOutputWasClosed)
        return true;
    SayError(StandardOutputFailure(0));
    return false;
}

bool StandardOutputFinish()
{
    errno = 0;
    bool flushed = std::fflush(stdout) == 0;
    if (flushed && !std::ferror(stdout))
        return true;
    SayError(StandardOutputFailure(errno));
    return false;
}
