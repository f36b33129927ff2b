#include "plot/RunFile.h"
#include "plot/SvgPlot.h"

#include "formats/JsonReader.h"
#include "formats/OutputTarget.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <vector>

namespace {

const double RunFileNotANumber = std::numeric_limits<double>::quiet_NaN();
const double RunFileInfinity = std::numeric_limits<double>::infinity();

struct RunFileLine {
    std::size_t number; /* from 1 */
    std::string text;   /* without its line end */
};

std::string RunFileTrim(const std::string &text)
{
    std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string::npos)
        return std::string();
    return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

/* The lines that hold something, numbered as an editor numbers them. */
std::vector<RunFileLine> RunFileLines(const std::string &text)
{
    std::vector<RunFileLine> lines;
    std::size_t start = text.compare(0, 3, "\xef\xbb\xbf") == 0 ? 3 : 0; // a byte-order mark
    for (std::size_t number = 1; start <= text.size(); ++number) {
        std::size_t end = text.find('\n', start);
        std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!RunFileTrim(line).empty())
            lines.push_back({number, line});
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return lines;
}

/* A number as powermeter writes it, "nan", "inf" and "-inf" included;
 * never the locale's decimal comma. */
bool RunFileNumber(const std::string &field, double &value)
{
    std::string text = RunFileTrim(field);
    std::string lower;
    for (char c : text)
        lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "nan" || lower == "-nan" || lower == "+nan") {
        value = RunFileNotANumber;
        return true;
    }
    if (lower == "inf" || lower == "+inf" || lower == "infinity" || lower == "+infinity") {
        value = RunFileInfinity;
        return true;
    }
    if (lower == "-inf" || lower == "-infinity") {
        value = -RunFileInfinity;
        return true;
    }
    const char *begin = text.data();
    const char *end = begin + text.size();
    if (begin != end && *begin == '+')
        ++begin;
    if (begin == end || (*begin == '-' && begin != text.data()))
        return false; // "+-1"
    auto result = std::from_chars(begin, end, value);
    return result.ec == std::errc() && result.ptr == end;
}

/* A field as an error shows it: quoted, and cut when long. */
std::string RunFileQuote(const std::string &text)
{
    return "'" + (text.size() > 40 ? text.substr(0, 40) + "..." : text) + "'";
}

/* "2026-12-11" from "2026-12-11T16:21:47.123Z"; empty if it is no such
 * time. */
std::string RunFileDate(const std::string &utc)
{
    if (utc.size() < 10 || (utc.size() > 10 && utc[10] != 'T'))
        return std::string();
    for (std::size_t i = 0; i < 10; ++i) {
        bool dash = i == 4 || i == 7;
        if (dash ? utc[i] != '-' : (utc[i] < '0' || utc[i] > '9'))
            return std::string();
    }
    return utc.substr(0, 10);
}

/* The power column's unit: readings in mW or W become dBm as the plug-in
 * computes them (0 W is -inf, a negative power NaN). */
enum class RunFileUnit { Dbm, Milliwatt, Watt };

double RunFileToDbm(double value, RunFileUnit unit)
{
    switch (unit) {
    case RunFileUnit::Milliwatt:
        return value < 0.0 ? RunFileNotANumber : 10.0 * std::log10(value);
    case RunFileUnit::Watt:
        return value < 0.0 ? RunFileNotANumber : 10.0 * std::log10(value * 1000.0);
    case RunFileUnit::Dbm:
        break;
    }
    return value;
}

/* Reads the lines of one format into a run, naming file and line in
 * errors. */
class RunFileReader {
public:
    RunFileReader(const std::string &name, PlotRun &run, std::string &error) : name_(name), run_(run), error_(error) {}

    bool fail(const RunFileLine &line, const std::string &what)
    {
        error_ = name_ + " line " + std::to_string(line.number) + ": " + what;
        return false;
    }

    /* ---- CSV ---------------------------------------------------------------- */

    static std::vector<std::string> fields(const std::string &line)
    {
        std::vector<std::string> fields;
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = line.find(',', start);
            std::string field =
                RunFileTrim(line.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
            // A spreadsheet that saved it again may have quoted it.
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
                field = field.substr(1, field.size() - 2);
            fields.push_back(field);
            if (comma == std::string::npos)
                return fields;
            start = comma + 1;
        }
    }

    bool readCsv(const std::vector<RunFileLine> &lines)
    {
        std::vector<std::string> header = fields(lines.front().text);
        const std::size_t none = header.size();
        std::size_t time = none;
        std::size_t utc = none;
        std::size_t power = none;
        RunFileUnit unit = RunFileUnit::Dbm;
        for (std::size_t i = 0; i < header.size(); ++i) {
            const std::string &name = header[i];
            if (name == "time_s")
                time = i;
            else if (name == "time_utc")
                utc = i;
            else if (power == none && (name == "dbm" || name == "mw" || name == "w")) {
                power = i;
                unit = name == "dbm" ? RunFileUnit::Dbm : name == "mw" ? RunFileUnit::Milliwatt : RunFileUnit::Watt;
            }
        }
        if (time == none || power == none) {
            return fail(lines.front(), "not a run: expected JSON Lines, or a CSV header with a time_s column and a "
                                       "dbm, mw or w column, not " + RunFileQuote(lines.front().text));
        }
        for (std::size_t i = 1; i < lines.size(); ++i) {
            std::vector<std::string> row = fields(lines[i].text);
            if (row.size() != header.size()) {
                return fail(lines[i], std::to_string(row.size()) + " fields where the header has " +
                                          std::to_string(header.size()));
            }
            PlotPoint point{0.0, 0.0};
            if (!RunFileNumber(row[time], point.seconds) || !std::isfinite(point.seconds))
                return fail(lines[i], "time_s is not a number: " + RunFileQuote(row[time]));
            if (!RunFileNumber(row[power], point.dbm))
                return fail(lines[i], header[power] + " is not a number: " + RunFileQuote(row[power]));
            point.dbm = RunFileToDbm(point.dbm, unit);
            if (run_.points.empty() && utc != none)
                run_.date = RunFileDate(row[utc]);
            run_.points.push_back(point);
        }
        return true;
    }

    /* ---- JSON Lines --------------------------------------------------------- */

    static std::string describe(const JsonValue &value)
    {
        switch (value.kind) {
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Boolean:
            return value.boolean ? "true" : "false";
        case JsonValue::Kind::Number:
            return SvgPlotNumber(value.number, 6);
        case JsonValue::Kind::String:
            return RunFileQuote(value.text);
        case JsonValue::Kind::Array:
            return "an array";
        case JsonValue::Kind::Object:
            break;
        }
        return "an object";
    }

    static double limit(const JsonValue &record, const char *name)
    {
        const JsonValue *value = record.find(name);
        return value != nullptr && value->isNumber() ? value->number : RunFileNotANumber;
    }

    static std::string text(const JsonValue &record, const char *name)
    {
        const JsonValue *value = record.find(name);
        return value != nullptr && value->isString() ? value->text : std::string();
    }

    void readRunRecord(const JsonValue &record)
    {
        if (seenRun_)
            return; // appended runs: the first one names them
        seenRun_ = true;
        run_.instrument = text(record, "instrument");
        run_.powerMinimum = limit(record, "power_min_dbm");
        run_.powerMaximum = limit(record, "power_max_dbm");
        run_.date = RunFileDate(text(record, "started_utc"));
    }

    bool readReading(const RunFileLine &line, const JsonValue &record)
    {
        PlotPoint point{0.0, 0.0};
        const JsonValue *time = record.find("time_s");
        if (time == nullptr)
            return fail(line, "the reading has no time_s");
        if (!time->isNumber())
            return fail(line, "time_s is not a number: " + describe(*time));
        point.seconds = time->number;
        const JsonValue *dbm = record.find("dbm");
        std::string status = text(record, "status");
        if (dbm != nullptr && dbm->isNumber()) {
            point.dbm = dbm->number;
        } else if (dbm != nullptr && !dbm->isNull()) {
            return fail(line, "dbm is not a number: " + describe(*dbm));
        } else if (status == "failed" || status.empty()) {
            point.dbm = RunFileNotANumber;
        } else if (status == "-inf" || status == "+inf") {
            point.dbm = status == "-inf" ? -RunFileInfinity : RunFileInfinity;
        } else {
            return fail(line, "dbm is null, yet the status is " + RunFileQuote(status));
        }
        if (run_.points.empty() && !seenRun_)
            run_.date = RunFileDate(text(record, "time_utc"));
        run_.points.push_back(point);
        return true;
    }

    bool readJson(const std::vector<RunFileLine> &lines)
    {
        for (const RunFileLine &line : lines) {
            JsonValue record;
            std::string problem;
            if (!JsonRead(line.text, record, problem))
                return fail(line, "not JSON: " + problem);
            if (!record.isObject())
                return fail(line, "not a JSON object: " + RunFileQuote(line.text));
            const JsonValue *type = record.find("type");
            if (type == nullptr || !type->isString())
                return fail(line, "the record has no \"type\"");
            // Messages, sensor news, the summary and records of later
            // versions say nothing the chart draws.
            if (type->text == "run")
                readRunRecord(record);
            else if (type->text == "reading" && !readReading(line, record))
                return false;
        }
        return true;
    }

private:
    const std::string &name_;
    PlotRun &run_;
    std::string &error_;
    bool seenRun_ = false;
};

} // namespace

bool RunFileParse(const std::string &text, const std::string &name, PlotRun &run, std::string &error)
{
    run = PlotRun();
    std::vector<RunFileLine> lines = RunFileLines(text);
    if (lines.empty()) {
        error = name + ": the file is empty";
        return false;
    }
    RunFileReader reader(name, run, error);
    bool json = RunFileTrim(lines.front().text).front() == '{';
    if (!(json ? reader.readJson(lines) : reader.readCsv(lines)))
        return false;
    if (run.points.empty()) {
        error = name + ": no readings in the file";
        return false;
    }
    return true;
}

bool RunFileRead(const std::string &path, PlotRun &run, std::string &error)
{
    std::FILE *file = OutputOpenForReading(path, error);
    if (file == nullptr)
        return false;
    std::string text;
    char buffer[65536];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    int readError = std::ferror(file) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(file);
    if (readError != 0) {
        error = "cannot read " + path + ": " + std::strerror(readError);
        return false;
    }
    return RunFileParse(text, path, run, error);
}
