#include "StdoutCapture.h"

#include "StdoutCaptureSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

/* Enough for everything one plug-in call can print (200 failed polls of a
 * 262-byte line each), so taking allocates nothing after open(). */
constexpr std::size_t CaptureRoom = 1 << 20;

/* An anonymous file is emptied once this much has been taken, so that a
 * run of days does not fill the disk with lines already shown. */
constexpr long long CaptureRewindAfter = 1 << 20;

} // namespace

bool CaptureOpenPair(const std::string &path, bool truncate, int &writer, int &reader)
{
    writer = CaptureOpenWriter(path, truncate);
    reader = writer >= 0 ? CaptureOpenReader(path) : -1;
    if (reader >= 0)
        return true;
    if (writer >= 0) {
        int cause = errno;
        CaptureClose(writer);
        errno = cause;
    }
    writer = reader = -1;
    return false;
}

StdoutCapture::~StdoutCapture()
{
    close();
}

bool StdoutCapture::open(std::string &error, const std::string &keepAt)
{
    close();
    buffer_.reserve(CaptureRoom);
    taken_ = 0;
    temporary_ = keepAt.empty();
    if (temporary_)
        return CaptureOpenAnonymous(CaptureRoom, writer_, reader_, pipe_, removeAtClose_, error);
    if (CaptureOpenPair(keepAt, true, writer_, reader_))
        return true;
    error = "cannot open " + keepAt + " for the plug-in's output: " + std::strerror(errno);
    return false;
}

void StdoutCapture::divert(int descriptor)
{
    close();
    divertTo_ = descriptor;
}

void StdoutCapture::begin()
{
    int target = writer_ >= 0 ? writer_ : divertTo_;
    if (target < 0 || capturing())
        return;
    std::fflush(stdout);
    stdoutFailedBefore_ = std::ferror(stdout) != 0;
    savedStdout_ = CaptureDuplicate(1);
    if (savedStdout_ >= 0)
        CaptureMove(target, 1);
}

void StdoutCapture::end()
{
    if (!capturing())
        return;
    std::fflush(stdout);
    if (!stdoutFailedBefore_)
        std::clearerr(stdout);
    CaptureMove(savedStdout_, 1);
    CaptureClose(savedStdout_);
    savedStdout_ = -1;
}

std::string_view StdoutCapture::take()
{
    buffer_.clear();
    if (reader_ < 0)
        return buffer_;
    if (pipe_) {
        CaptureTakeFromPipe(reader_, buffer_);
        return buffer_;
    }
    char chunk[4096];
    // A short read is the end: one call when little has arrived.
    for (int got = static_cast<int>(sizeof chunk); got == static_cast<int>(sizeof chunk);) {
        got = CaptureReadAt(reader_, chunk, sizeof chunk, taken_);
        if (got <= 0)
            break;
        buffer_.append(chunk, static_cast<std::size_t>(got));
        taken_ += got;
    }
    if (temporary_ && taken_ >= CaptureRewindAfter && CaptureEmpty(writer_) == 0)
        taken_ = 0;
    return buffer_;
}

void StdoutCapture::close()
{
    end();
    divertTo_ = -1;
    pipe_ = false;
    if (writer_ >= 0)
        CaptureClose(writer_);
    if (reader_ >= 0)
        CaptureClose(reader_);
    writer_ = reader_ = -1;
    if (!removeAtClose_.empty())
        CaptureRemove(removeAtClose_);
    removeAtClose_.clear();
}
