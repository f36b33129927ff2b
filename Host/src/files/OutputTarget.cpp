#include "files/OutputTarget.h"

#include "files/OutputFiles.h"
#include "files/StandardStreams.h"
#include "files/FileSystem.h"
#include "Utf8Path.h"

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
    // A stream (a FIFO, /dev/stdout, a device) is written into as it is:
    // opening it to find out would take a FIFO's reader away, and it holds
    // no records to check.
    streamTarget_ = FileIsStream(path_);
    if (streamTarget_) {
        resolved_ = path_;
        return true;
    }
    // Written through a symbolic link, as a shell's ">" does: a dangling
    // link's target is made, the link stays.
    resolved_ = OutputFollowLinks(path_);
    std::error_code failure;
    fs::path file = PathFromUtf8(resolved_);
    bool existed = fs::exists(file, failure);
    if (existed && fs::is_directory(file, failure)) {
        error = "cannot write " + path_ + ": it is a folder";
        return false;
    }
    if (existed && append && fs::is_regular_file(file, failure) &&
        !OutputAppendCheck(path_, records, lineEndFirst_, usageError_, error))
        return false;
    // Opening to append changes nothing in an existing file; a file made
    // only to find out is removed again, unless the run appends.
    errno = 0;
    std::FILE *probe = FileOpen(resolved_, "ab");
    if (probe == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    std::fclose(probe);
    // Not with append: another run appending to the same new file may have
    // opened it meanwhile, and its records would go to a removed file.
    if (!existed && !append)
        fs::remove(file, failure);
    return true;
}

bool OutputTarget::open(std::string &error, const std::function<bool()> &keepWaiting)
{
    if (!isFile())
        return true;
    errno = 0;
    // A file always in append mode: every write goes to the end the file
    // has then, so one emptied under the run gets no hole of NUL bytes.
    stream_ = streamTarget_ ? FileOpenStream(resolved_, keepWaiting) : FileOpen(resolved_, "a+");
    if (stream_ == nullptr && streamTarget_ && errno == EINTR) {
        error = "cannot write " + path_ + ": stopped waiting for a reader";
        return false;
    }
    if (stream_ == nullptr) {
        error = "cannot write " + path_ + ": " + std::strerror(errno != 0 ? errno : EACCES);
        return false;
    }
    // Unbuffered: what a failed write left is in the file, where it can be
    // cut, not in a buffer a later flush would still try to write.
    std::setvbuf(stream_, nullptr, _IONBF, 0);
    // A device (NUL, /dev/null) is never deleted; only a file is watched.
    std::error_code failure;
    regular_ = fs::is_regular_file(PathFromUtf8(resolved_), failure);
    if (!append_ && regular_) {
        bool locked = FileLock(stream_);
        FileTruncate(stream_, 0);
        if (locked)
            FileUnlock(stream_);
    }
    kept_ = FileEnd(stream_);
    identity_ = FileIdentityOf(stream_);
    FileIdentity out = FileIdentityOfStandardOutput();
    sameAsStandardOutput_ = streamTarget_ && (identity_.device != 0 || identity_.inode != 0) &&
                            identity_.device == out.device && identity_.inode == out.inode;
    if (lineEndFirst_ && !write("\n")) {
        error = failure_;
        return false;
    }
    return true;
}

void OutputTarget::fail(int error)
{
    if ((!isFile() || streamTarget_) && error == EPIPE) {
        readerGone_ = true; // a pager quit, or head had enough
        return;
    }
    if (!isFile() && StandardOutputTerminalGone(error)) {
        readerGone_ = true;
        terminalGone_ = true;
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

bool OutputTarget::atEnd(const std::string &text)
{
    long long end = FileEnd(stream_);
    if (end < 0)
        return true;
    if (end < kept_) {
        if (!shrankSaid_)
            notice_ = name() + " was emptied or cut short during the run (rotated?); the readings go on at its end";
        shrankSaid_ = true;
        kept_ = end;
        // At the start of the file the lead belongs; in its middle never.
        if (end == 0 && !lead_.empty() && text != lead_)
            return put(lead_);
        // Cut in the middle of a line: the next record starts a line.
        if (end > 0 && lastByte(end) != '\n')
            return put("\n");
    }
    kept_ = end; // where this record starts, whoever wrote before it
    return true;
}

int OutputTarget::lastByte(long long end)
{
    int last = std::fseek(stream_, static_cast<long>(end - 1), SEEK_SET) == 0 ? std::fgetc(stream_) : EOF;
    std::fseek(stream_, 0, SEEK_END); // reading and writing take a seek between
    return last;
}

bool OutputTarget::put(const std::string &text)
{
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

bool OutputTarget::write(const std::string &text)
{
    if (stream_ == nullptr || readerGone_ || !failure_.empty())
        return false;
    if (isFile() && regular_ && !stillThere()) {
        failure_ = "cannot write to " + name() + ": it was deleted or moved during the run (or its folder was)";
        return false;
    }
    if (!isFile() || !regular_)
        return put(text);
    // Other runs appending to the same file wait while this record goes in.
    bool locked = FileLock(stream_);
    bool written = atEnd(text) && put(text);
    if (locked)
        FileUnlock(stream_);
    return written;
}

bool OutputTarget::writeLead(const std::string &lead)
{
    lead_ = lead;
    if (stream_ == nullptr || readerGone_ || !failure_.empty())
        return false;
    if (!isFile() || !regular_)
        return put(lead);
    bool locked = FileLock(stream_);
    bool written = FileEnd(stream_) > 0 || put(lead);
    if (locked)
        FileUnlock(stream_);
    return written;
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
