/* Reads a text file (or standard input) a line at a time through one
 * buffer of fixed size, so that a file of any length needs the same memory
 * and a line is parsed where it lies. A line longer than LineReaderLongest
 * or holding a NUL byte ends the reading with an error: such input is no
 * file powermeter wrote, and waiting for its end could take forever. */
#ifndef POWERMETER_HOST_LINE_READER_H
#define POWERMETER_HOST_LINE_READER_H

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

constexpr std::size_t LineReaderLongest = std::size_t{1} << 20;

/* "-" as a file: standard input. */
constexpr const char *LineReaderStandardInput = "-";

class LineReader {
public:
    LineReader() = default;
    LineReader(const LineReader &) = delete;
    LineReader &operator=(const LineReader &) = delete;
    ~LineReader();

    /* Opens path (UTF-8), or standard input for "-"; on failure error says
     * "cannot read PATH: why". */
    bool open(const std::string &path, std::string &error);

    /* Reads text, held by the caller while reading, as if it were a
     * file called name. */
    void openText(const std::string &name, const std::string &text);

    /* The name errors give the input: the path, or "standard input". */
    const std::string &name() const { return name_; }

    enum class Got { Line, End, Failed };

    /* The next line, without its line end ("\n" or "\r\n") and, on the
     * first line, without a byte-order mark; NUL-terminated in place, so
     * that a parser may work on it (and change it) where it lies; valid
     * until the next call. Failed sets error: "NAME line 7: ...". */
    Got next(char *&line, std::size_t &length, std::string &error);

    /* The line number of the line last returned, from 1. */
    long number() const { return number_; }

    /* The line last returned was the last and had no line end: a writer
     * stopped in the middle of it, perhaps. */
    bool cut() const { return cut_; }

private:
    bool fill(std::string &error);

    std::FILE *file_ = nullptr;
    bool owned_ = false;
    const std::string *text_ = nullptr;
    std::size_t textAt_ = 0;
    std::string name_;
    std::vector<char> buffer_;
    std::size_t begin_ = 0; /* the unread part: [begin_, end_) */
    std::size_t end_ = 0;
    std::size_t scanned_ = 0; /* bytes from begin_ known to hold no line end */
    bool atEnd_ = false;
    long number_ = 0;
    bool cut_ = false;
};

#endif /* POWERMETER_HOST_LINE_READER_H */
