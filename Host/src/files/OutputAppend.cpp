/*
 * Checks, before a run appends, that an existing file holds what the run would write.
 * OutputAppendCheck reads up to 4096 bytes and the last byte, takes the first line without its
 * line end, and passes it to OutputAppendFits. OutputAppendHolds and OutputWrites build the
 * refusal message. An empty file always fits.
 */
#include "files/OutputAppend.h"

#include "files/FileSystem.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

/* Enough for any header or run record powermeter writes. */
constexpr std::size_t OutputFirstLineMost = 4096;

bool OutputStartsWith(const std::string &text, const char *prefix)
{
    // A text shorter than the prefix compares unequal, so short lines are handled.
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

const char OutputCsvStart[] = "index,time_utc,";
const char OutputJsonRunStart[] = "{\"type\":\"run\"";

std::string OutputWrites(const OutputRecords &records)
{
    switch (records.format) {
    case OutputFormat::Csv: {
        std::string header = records.csvHeader;
        // Trailing line-end characters are dropped so the message shows only the column names.
        while (!header.empty() && (header.back() == '\n' || header.back() == '\r'))
            header.pop_back();
        return "CSV with the columns " + header;
    }
    case OutputFormat::Json:
        return "JSON Lines, which start with a run record";
    case OutputFormat::Text:
        break;
    }
    return "text";
}

/* What an existing file's first line says it holds, for messages: "CSV
 * with the columns ...", "JSON Lines of a run", "text", ... */
std::string OutputAppendHolds(const std::string &firstLine)
{
    if (firstLine.find('\0') != std::string::npos)
        return "binary data";
    // The run-record prefix is tested before the bare "{", so a run's JSON Lines are not reported
    // as other JSON.
    if (OutputStartsWith(firstLine, OutputJsonRunStart))
        return "JSON Lines of a run";
    if (OutputStartsWith(firstLine, "{"))
        return "JSON that does not start with a run record";
    if (OutputStartsWith(firstLine, OutputCsvStart))
        return "CSV with the columns " + firstLine;
    if (OutputStartsWith(firstLine, "<"))
        return "XML (an SVG chart?)";
    if (firstLine.find(',') != std::string::npos)
        return "CSV without powermeter's header";
    return "text";
}

/* Whether records may be added after a file whose first line is
 * firstLine (without its line end; the file is not empty); if not, why:
 * "it holds ...; this run writes ...". */
bool OutputAppendFits(const std::string &firstLine, const OutputRecords &records, std::string &why)
{
    std::string holds = OutputAppendHolds(firstLine);
    bool fits = false;
    switch (records.format) {
    case OutputFormat::Csv:
        // Exact match: a first line "index,time_utc,watts" fits only the header
        // "index,time_utc,watts\n".
        fits = firstLine + "\n" == records.csvHeader;
        break;
    case OutputFormat::Json:
        fits = holds == "JSON Lines of a run";
        break;
    case OutputFormat::Text:
        // Text fits only a first line with no NUL or comma that starts with neither "{" nor "<".
        fits = holds == "text";
        break;
    }
    if (!fits)
        why = "it holds " + holds + "; this run writes " + OutputWrites(records);
    return fits;
}

} // namespace

bool OutputAppendCheck(const std::string &path, const OutputRecords &records, bool &lineEndFirst, bool &mismatch,
                       std::string &error)
{
    lineEndFirst = false;
    mismatch = false;
    std::string why;
    std::FILE *file = FileOpenForReading(path, why);
    if (file == nullptr) {
        error = "cannot append to " + path + ": " + why;
        return false;
    }
    char start[OutputFirstLineMost];
    std::size_t got = std::fread(start, 1, sizeof start, file);
    bool readFine = !std::ferror(file);
    int last = EOF;
    // The last byte is read only when the file is not empty; it stays EOF if the seek fails.
    if (readFine && got > 0 && std::fseek(file, -1, SEEK_END) == 0)
        last = std::fgetc(file);
    readFine = readFine && !std::ferror(file);
    // errno is saved before fclose can change it.
    int readError = errno;
    std::fclose(file);
    if (!readFine) {
        // EIO stands in when the failed read left errno at zero.
        error = "cannot append to " + path + ": cannot read it: " + std::strerror(readError != 0 ? readError : EIO);
        return false;
    }
    if (got == 0)
        return true;
    // With no line end in the first 4096 bytes, the whole block counts as the first line.
    std::string firstLine(start, got);
    std::size_t end = firstLine.find('\n');
    if (end != std::string::npos)
        firstLine.resize(end);
    if (!firstLine.empty() && firstLine.back() == '\r')
        firstLine.pop_back();
    if (!OutputAppendFits(firstLine, records, why)) {
        mismatch = true;
        error = "cannot append to " + path + ": " + why;
        return false;
    }
    // Set only for a file that fits; a file ending in "3.2" gets a line end before the first
    // record.
    lineEndFirst = last != '\n';
    return true;
}
