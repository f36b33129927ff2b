/*
 * Owns the destination of a run's records. prepare records the path and checks that a file can be
 * written, open then opens it to empty or append, write puts out each text and flushes it, and
 * close finishes the file. After the first recorded failure, write refuses further text. A broken
 * pipe on standard output is kept apart from real errors so the run can end quietly.
 */
#include "formats/OutputTarget.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

std::FILE *OutputOpenFile(const std::string &path, const char *mode)
{
#if defined(_WIN32)
    // The mode is widened char by char, which suffices for the ASCII mode strings used here; the
    // path goes through u8path so that a UTF-8 name reaches _wfopen intact.
    std::wstring wideMode(mode, mode + std::strlen(mode));
    return _wfopen(fs::u8path(path).wstring().c_str(), wideMode.c_str());
#else
    return std::fopen(path.c_str(), mode);
#endif
}

std::FILE *OutputOpenForReading(const std::string &path, std::string &error)
{
    std::error_code ignored;
    if (fs::is_directory(fs::u8path(path), ignored)) {
        error = "cannot read " + path + ": it is a folder";
        return nullptr;
    }
    errno = 0;
    std::FILE *file = OutputOpenFile(path, "rb");
    if (file == nullptr)
        error = "cannot read " + path + ": " + std::strerror(errno != 0 ? errno : ENOENT);
    return file;
}

OutputTarget::~OutputTarget()
{
    if (stream_ != nullptr && stream_ != stdout)
        std::fclose(stream_);
}

std::string OutputTarget::name() const
{
    return isFile() ? path_ : "standard output";
}

bool OutputTarget::prepare(const std::string &path, bool append, std::string &error)
{
    path_ = path;
    append_ = append;
    // Reset on each call. It stays true for standard output, a new file, and an existing file that
    // open will empty with "w"; it is cleared below only for a non-empty file opened to append.
    startsEmpty_ = true;
    if (!isFile()) {
        stream_ = stdout;
        return true;
    }
    std::error_code failure;
    fs::path file = fs::u8path(path);
    bool existed = fs::exists(file, failure);
    if (existed && fs::is_directory(file, failure)) {
        error = "cannot write " + path + ": it is a folder";
        return false;
    }
    // Opening to append changes nothing in an existing file; a file made
    // only to find out is removed again.
    errno = 0;
    std::FILE *probe = OutputOpenFile(path, "ab");
    if (probe == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    std::fclose(probe);
    // The probe created a file that was not there before; it is removed so nothing exists on disk
    // until open.
    if (!existed)
        fs::remove(file, failure);
    else if (append)
        startsEmpty_ = fs::file_size(file, failure) == 0;
    return true;
}

bool OutputTarget::open(std::string &error)
{
    if (!isFile())
        return true;
    errno = 0;
    stream_ = OutputOpenFile(path_, append_ ? "a" : "w");
    if (stream_ == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    return true;
}

void OutputTarget::fail(int error)
{
    // EPIPE counts as the reader leaving only on standard output; on a file it is recorded like
    // any other error.
    if (!isFile() && error == EPIPE) {
        readerGone_ = true; // a pager quit, or head had enough
        return;
    }
    failure_ = "cannot write to " + name() + ": " + std::strerror(error != 0 ? error : EIO);
}

bool OutputTarget::write(const std::string &text)
{
    if (stream_ == nullptr || readerGone_ || !failure_.empty())
        return false;
    errno = 0;
    bool written = std::fputs(text.c_str(), stream_) >= 0;
    // The flush runs even when fputs failed, and success needs both; ferror also catches an error
    // already set on the stream.
    written = std::fflush(stream_) == 0 && written;
    if (!written || std::ferror(stream_)) {
        fail(errno);
        return false;
    }
    return true;
}

bool OutputTarget::close()
{
    // Standard output is never closed here, and the result only reports whether any write had
    // failed.
    if (stream_ == nullptr || stream_ == stdout)
        return failure_.empty();
    errno = 0;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed && failure_.empty())
        fail(errno);
    return failure_.empty();
}
