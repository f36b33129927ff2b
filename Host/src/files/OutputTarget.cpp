#include "files/OutputTarget.h"

#include "files/OutputFiles.h"
#include "files/StandardStreams.h"
#include "files/FileSystem.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

OutputTarget::~OutputTarget()
{
    if (stream_ != nullptr && stream_ != stdout)
        std::fclose(stream_);
}

std::string OutputTarget::name() const
{
    return isFile() ? path_ : "standard output";
}

bool OutputTarget::prepare(const std::string &path, bool append, std::string &error, const OutputRecords &records)
{
    path_ = path == "-" ? std::string() : path;
    append_ = append;
    startsEmpty_ = true;
    usageError_ = false;
    lineEndFirst_ = false;
    if (!isFile()) {
        if (StandardOutputClosed()) {
            error = "standard output is closed";
            return false;
        }
        stream_ = stdout;
        return true;
    }
    // Written through a symbolic link, as a shell's ">" does: a dangling
    // link's target is made, the link stays.
    resolved_ = OutputFollowLinks(path_);
    std::error_code failure;
    fs::path file = fs::u8path(resolved_);
    bool existed = fs::exists(file, failure);
    if (existed && fs::is_directory(file, failure)) {
        error = "cannot write " + path_ + ": it is a folder";
        return false;
    }
    if (existed && append && fs::is_regular_file(file, failure) &&
        !OutputAppendCheck(path_, records, lineEndFirst_, usageError_, error))
        return false;
    // Opening to append changes nothing in an existing file; a file made
    // only to find out is removed again.
    errno = 0;
    std::FILE *probe = FileOpen(resolved_, "ab");
    if (probe == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    std::fclose(probe);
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
    stream_ = FileOpen(resolved_, append_ ? "a" : "w");
    if (stream_ == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    // Unbuffered: what a failed write left is in the file, where it can be
    // cut, not in a buffer a later flush would still try to write.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    kept_ = FileEnd(stream_);
    // A device (NUL, /dev/null) is never deleted; only a file is watched.
    std::error_code failure;
    regular_ = fs::is_regular_file(fs::u8path(resolved_), failure);
    identity_ = FileIdentityOf(stream_);
    if (lineEndFirst_ && !write("\n")) {
        error = failure_;
        return false;
    }
    return true;
}

void OutputTarget::fail(int error)
{
    if (!isFile() && error == EPIPE) {
        readerGone_ = true; // a pager quit, or head had enough
        return;
    }
    failure_ = isFile() ? "cannot write to " + name() + ": " + std::strerror(error != 0 ? error : EIO)
                        : StandardOutputFailure(error);
}

bool OutputTarget::stillThere()
{
    return FileStillAt(stream_, resolved_, identity_);
}

void OutputTarget::cutBack()
{
    if (isFile())
        FileTruncate(stream_, kept_);
}

bool OutputTarget::write(const std::string &text)
{
    if (stream_ == nullptr || readerGone_ || !failure_.empty())
        return false;
    if (isFile() && regular_ && !stillThere()) {
        failure_ = "cannot write to " + name() + ": it was deleted or moved during the run (or its folder was)";
        return false;
    }
    errno = 0;
    bool written = std::fputs(text.c_str(), stream_) >= 0;
    written = std::fflush(stream_) == 0 && written;
    if (!written || std::ferror(stream_)) {
        int error = errno;
        cutBack();
        fail(error);
        return false;
    }
    if (isFile())
        kept_ = FileEnd(stream_);
    return true;
}

bool OutputTarget::close()
{
    if (stream_ == nullptr || stream_ == stdout)
        return failure_.empty();
    errno = 0;
    bool closed = std::fclose(stream_) == 0;
    stream_ = nullptr;
    if (!closed && failure_.empty())
        fail(errno);
    return failure_.empty();
}
