/* Reading a level trace: one level in dBm a line, `absent` for a reading
 * without the sensor, `lost` for one that loses it while it measures, `#`
 * to the end of the line a comment. */
#include "LevelTrace.h"
#include "ReplayFile.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <strings.h>

namespace {

const char Blanks[] = " \t\r\f\v";
const char ByteOrderMark[] = "\xEF\xBB\xBF"; /* what some Windows editors start a file with */
const char AbsentWord[] = "absent";
const char LostWord[] = "lost";

/* FNV-1a, 64 bits: no edit of a trace will keep it by chance. */
const uint64_t FingerprintStart = 0xCBF29CE484222325u;
const uint64_t FingerprintPrime = 0x100000001B3u;

/* What a line says once its comment and surrounding blanks are gone. */
std::string LineText(const std::string &line)
{
    std::string text = line.substr(0, line.find('#'));
    size_t first = text.find_first_not_of(Blanks);
    if (first == std::string::npos)
        return std::string();
    size_t last = text.find_last_not_of(Blanks);
    return text.substr(first, last - first + 1);
}

/* A finite number and nothing else, with '.' for the decimal point whatever
 * locale the host has set. */
bool ParseLevel(const std::string &text, double *level)
{
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (end - begin > 1 && *begin == '+' && begin[1] != '-')
        ++begin; /* from_chars takes no '+', but "+3" is a fine level */
    double value = 0.0;
    std::from_chars_result result = std::from_chars(begin, end, value);
    if (result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return false;
    *level = value;
    return true;
}

bool Refuse(SimTraceFile *file, SimTraceProblem problem, long line, const std::string &detail)
{
    file->problem = problem;
    file->line = line;
    file->detail = detail;
    return false;
}

/* Adds what line `number` says to the trace; false when it is refused. */
bool TakeLine(std::string &line, long number, SimTraceFile *file)
{
    if (number == 1 && line.compare(0, sizeof ByteOrderMark - 1, ByteOrderMark) == 0)
        line.erase(0, sizeof ByteOrderMark - 1);
    if (!line.empty() && line.back() == '\r')
        line.pop_back();
    if ((long)line.size() > SimTraceMaxLineLength)
        return Refuse(file, SimTraceLineTooLong, number, std::string());

    std::string text = LineText(line);
    if (text.empty())
        return true;
    if (text.size() == sizeof AbsentWord - 1 && strncasecmp(text.c_str(), AbsentWord, text.size()) == 0) {
        file->lines.push_back(SimTraceLine{true, 0.0});
        return true;
    }
    if (text.size() == sizeof LostWord - 1 && strncasecmp(text.c_str(), LostWord, text.size()) == 0) {
        file->lines.push_back(SimTraceLine{false, 0.0, true});
        return true;
    }
    double level = 0.0;
    if (!ParseLevel(text, &level)) {
        for (char &c : text)
            if ((unsigned char)c < 0x20 || c == 0x7F)
                c = '?'; /* shown in a message: a NUL would cut it short */
        return Refuse(file, SimTraceNotALevel, number, text);
    }
    file->lines.push_back(SimTraceLine{false, level});
    return true;
}

/* The line being read, and its number from 1. */
struct LineReading {
    std::string line;
    bool inLine = false;
    long number = 0;
};

/* Adds one byte of the file; false once the file is refused. */
bool TakeByte(char c, LineReading *reading, SimTraceFile *file)
{
    if (!reading->inLine) {
        reading->inLine = true;
        if (++reading->number > SimTraceMaxLines)
            return Refuse(file, SimTraceTooManyLines, reading->number, std::string());
    }
    if (c == '\n') {
        reading->inLine = false;
        bool taken = TakeLine(reading->line, reading->number, file);
        reading->line.clear();
        return taken;
    }
    reading->line.push_back(c);
    /* Room for a byte order mark and a '\r'; TakeLine judges exactly. */
    if ((long)reading->line.size() > SimTraceMaxLineLength + 4)
        return Refuse(file, SimTraceLineTooLong, reading->number, std::string());
    return true;
}

bool HasLevel(const std::vector<SimTraceLine> &lines)
{
    for (const SimTraceLine &line : lines)
        if (!line.absent && !line.lost)
            return true;
    return false;
}

} // namespace

SimTraceFile SimReadTraceFile(const char *path)
{
    SimTraceFile file{SimTraceFine, 0, std::string(), FingerprintStart, std::vector<SimTraceLine>()};
    std::string why;
    std::FILE *stream = SimReplayFileOpen(path, why);
    if (stream == nullptr) {
        Refuse(&file, SimTraceUnreadable, 0, why);
        return file;
    }

    /* Byte by byte from a block, so that neither a huge line nor a huge
     * file is held beyond its limit. */
    LineReading reading;
    char block[4096];
    bool fine = true;
    size_t got = 0;
    errno = 0;
    while (fine && (got = std::fread(block, 1, sizeof block, stream)) > 0) {
        for (size_t i = 0; fine && i < got; ++i) {
            file.fingerprint = (file.fingerprint ^ (unsigned char)block[i]) * FingerprintPrime;
            fine = TakeByte(block[i], &reading, &file);
        }
    }
    int readError = fine && std::ferror(stream) ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(stream);

    if (file.problem != SimTraceFine)
        return file;
    if (readError != 0) {
        Refuse(&file, SimTraceUnreadable, 0, std::strerror(readError));
        return file;
    }
    if (reading.inLine && !TakeLine(reading.line, reading.number, &file))
        return file; /* the last line, without a line end */
    if (!HasLevel(file.lines))
        Refuse(&file, SimTraceNoLevel, 0, std::string());
    return file;
}
