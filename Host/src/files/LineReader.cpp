/*
 * Reads lines through a single buffer that is refilled from a file, standard input or caller-held
 * text. next() scans that buffer for the next line end. Bytes before begin_ were already handed
 * out, and scanned_ marks how far the unread part was searched, so a refill does not search it
 * again. Each line is NUL-terminated in place over its newline, or over the spare byte after the
 * data, so it stays valid only until a later call moves the buffer.
 */
#include "files/LineReader.h"

#include "files/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>


namespace {

/* Read this much at a time; the buffer also holds one longest line. */
constexpr std::size_t LineReaderChunk = std::size_t{1} << 18;

} // namespace

LineReader::~LineReader()
{
    if (owned_ && file_ != nullptr)
        std::fclose(file_);
}

bool LineReader::open(const std::string &path, std::string &error)
{
    if (path == LineReaderStandardInput) {
        name_ = "standard input";
        file_ = stdin;
        owned_ = false;
        FileBinaryMode(stdin); // "\r\n" and byte counts as written
    } else {
        name_ = path;
        file_ = FileOpenForReading(path, error);
        owned_ = true;
        if (file_ == nullptr)
            return false;
    }
    // With one longest line buffered there is still room for a full chunk, and one byte past the
    // data always stays free for the terminating NUL.
    buffer_.resize(LineReaderLongest + LineReaderChunk + 2);
    return true;
}

void LineReader::openText(const std::string &name, const std::string &text)
{
    name_ = name;
    text_ = &text;
    textAt_ = 0;
    buffer_.resize(LineReaderLongest + LineReaderChunk + 2);
}

bool LineReader::fill(std::string &error)
{
    // What is left moves to the front: never more than one line.
    if (begin_ > 0) {
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        begin_ = 0;
    }
    // The minus one holds back that free byte from every read.
    std::size_t room = buffer_.size() - 1 - end_;
    std::size_t want = room < LineReaderChunk ? room : LineReaderChunk;
    std::size_t got = 0;
    errno = 0;
    if (text_ != nullptr) {
        // Text input copies at most want bytes from textAt_; at its end got is 0, just as for a
        // file.
        got = std::min(want, text_->size() - textAt_);
        std::memcpy(buffer_.data() + end_, text_->data() + textAt_, got);
        textAt_ += got;
    } else {
        got = std::fread(buffer_.data() + end_, 1, want, file_);
    }
    end_ += got;
    if (got == 0) {
        // A zero read is the end of input unless the stream reports an error; text input cannot
        // fail.
        if (text_ == nullptr && std::ferror(file_) != 0) {
            error = "cannot read " + name_ + ": " + std::strerror(errno != 0 ? errno : EIO);
            return false;
        }
        atEnd_ = true;
    }
    return true;
}

LineReader::Got LineReader::next(char *&line, std::size_t &length, std::string &error)
{
    if (file_ == nullptr && text_ == nullptr) {
        error = "cannot read " + name_ + ": not open";
        return Got::Failed;
    }
    char *newline = nullptr;
    for (;;) {
        char *from = buffer_.data() + begin_ + scanned_;
        std::size_t unread = end_ - begin_ - scanned_;
        newline = static_cast<char *>(std::memchr(from, '\n', unread));
        if (newline != nullptr)
            break;
        if (std::memchr(from, '\0', unread) != nullptr) {
            error = name_ + " line " + std::to_string(number_ + 1) + ": a NUL byte: binary data, not a text file";
            return Got::Failed;
        }
        scanned_ = end_ - begin_;
        // Unterminated data past the limit fails before another fill, so the buffer never has to
        // grow. For example, 1 MiB plus one byte with no newline fails here.
        if (scanned_ > LineReaderLongest) {
            error = name_ + " line " + std::to_string(number_ + 1) + ": longer than 1 MiB without a line end: not a "
                                                                   "file powermeter wrote";
            return Got::Failed;
        }
        // At the end of input the loop leaves newline null. What remains is a last line without a
        // line end, or nothing.
        if (atEnd_)
            break;
        if (!fill(error))
            return Got::Failed;
    }
    if (newline == nullptr && begin_ == end_)
        return Got::End;
    char *start = buffer_.data() + begin_;
    std::size_t size = newline != nullptr ? static_cast<std::size_t>(newline - start) : end_ - begin_;
    ++number_;
    // Checked again, because a newline can lie past the limit within bytes already read.
    if (size > LineReaderLongest) {
        error = name_ + " line " + std::to_string(number_) + ": longer than 1 MiB: not a file powermeter wrote";
        return Got::Failed;
    }
    if (std::memchr(start, '\0', size) != nullptr) {
        error = name_ + " line " + std::to_string(number_) + ": a NUL byte: binary data, not a text file";
        return Got::Failed;
    }
    cut_ = newline == nullptr;
    begin_ += size + (cut_ ? 0 : 1);
    scanned_ = 0;
    // Drops the carriage return of "\r\n", and also a lone one at the end of a cut last line.
    if (size > 0 && start[size - 1] == '\r')
        --size;
    start[size] = '\0'; // the line end, or the byte kept free after the data
    if (number_ == 1 && size >= 3 && std::memcmp(start, "\xef\xbb\xbf", 3) == 0) {
        start += 3;
        size -= 3;
    }
    line = start;
    length = size;
    return Got::Line;
}
