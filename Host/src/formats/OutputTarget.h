/* Where a run's records go: standard output, or the file of --output.
 * Every write is checked and flushed at once, so each reading reaches its
 * target as it is taken and a failure is noticed at the reading that
 * meets it. */
#ifndef POWERMETER_HOST_OUTPUT_TARGET_H
#define POWERMETER_HOST_OUTPUT_TARGET_H

#include <cstdio>
#include <string>

class OutputTarget {
public:
    OutputTarget() = default;
    ~OutputTarget();
    OutputTarget(const OutputTarget &) = delete;
    OutputTarget &operator=(const OutputTarget &) = delete;

    /* Standard output for an empty path; otherwise the file at path, which
     * is refused now if it cannot be written, before any sensor is touched.
     * An existing file is left exactly as it is until open(). */
    bool prepare(const std::string &path, bool append, std::string &error);

    /* Opens the file: emptied, or with append at its end. */
    bool open(std::string &error);

    /* True when nothing is in the target yet: standard output, a new file,
     * or an empty one (a CSV header goes first then). */
    bool startsEmpty() const { return startsEmpty_; }

    /* Writes text and flushes it. On failure returns false; failure() says
     * what failed, unless the reader of standard output just went away
     * (readerGone()), which ends a run quietly. */
    bool write(const std::string &text);
    bool readerGone() const { return readerGone_; }
    const std::string &failure() const { return failure_; }

    /* Closes the file, checking that everything reached it. */
    bool close();

    bool isFile() const { return !path_.empty(); }
    /* "standard output" or the file's path, for messages. */
    std::string name() const;

private:
    void fail(int error);

    std::string path_;
    bool append_ = false;
    bool startsEmpty_ = true;
    std::FILE *stream_ = nullptr;
    bool readerGone_ = false;
    std::string failure_;
};

/* fopen with a UTF-8 path on every platform. */
std::FILE *OutputOpenFile(const std::string &path, const char *mode);

/* A file powermeter reads back (a saved run, a trace), opened in binary;
 * nullptr with error set to "cannot read PATH: why", a folder included
 * (opening one succeeds on some systems and fails vaguely on others). */
std::FILE *OutputOpenForReading(const std::string &path, std::string &error);

#endif /* POWERMETER_HOST_OUTPUT_TARGET_H */
