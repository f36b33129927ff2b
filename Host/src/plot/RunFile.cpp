/*
 * Reads a saved run into PlotData one line at a time. The first line that is not blank fixes the
 * format for the whole file: a '{' means JSON Lines, and anything else must be a CSV header, whose
 * column positions then serve every later row. RunFileReader::read loops over the LineReader and
 * hands each line to row() or record(). Each line either adds a point, starts a run, or fails with
 * a problem text. A failed line that looks cut short is skipped and counted for the warning. Any
 * other failure ends the read with an error naming the file and the line.
 */
#include "plot/RunFile.h"
#include "plot/RunFileFields.h"

#include "formats/JsonLine.h"
#include "files/LineReader.h"
#include "formats/UtcTime.h"
#include "plot/PlotFrame.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

namespace {

/* Reads the lines of one format into the chart's data, naming file and
 * line in errors. */
class RunFileReader {
public:
    // Both are held by reference, so the LineReader and the PlotData must outlive the reader.
    RunFileReader(LineReader &lines, PlotData &data) : lines_(lines), data_(data) {}

    // Returns true with data filled, and sets warning only when lines were skipped. Returns false
    // with error set. Blank lines are passed over anywhere in the file, including before the
    // header.
    bool read(std::string &warning, std::string &error)
    {
        char *line = nullptr;
        std::size_t length = 0;
        bool json = false;
        bool any = false;
        for (;;) {
            LineReader::Got got = lines_.next(line, length, error);
            if (got == LineReader::Got::Failed)
                return false;
            if (got == LineReader::Got::End)
                break;
            std::string_view text(line, length);
            std::string_view trimmed = RunFileTrim(text);
            // Trimming removes only spaces and tabs, so a blank line with a CRLF ending still
            // holds a lone carriage return.
            if (trimmed.empty() || trimmed == "\r")
                continue;
            if (!any) {
                any = true;
                // Later lines are never checked for the other format: a CSV line in a JSON file
                // fails as "not JSON".
                json = trimmed.front() == '{';
                if (!json && !header(text)) {
                    error = error_;
                    return false;
                }
                // The CSV header is no reading, so the loop moves on; a JSON first line is also
                // the first record.
                if (!json)
                    continue;
            }
            std::string problem;
            // Reset for each line, so that a cut line earlier in the file never marks this one as
            // cut.
            partial_ = false;
            bool good = json ? record(line, length, problem) : row(text, problem);
            if (good)
                continue;
            // A writer stopped in the middle of a line (a crash, a full
            // disk) and a later run went on after it: the line is left
            // out, wherever it is. The last line, without a line end, may
            // be cut anywhere; another only where it shows.
            if (!problem.empty() && (partial_ || lines_.cut())) {
                // Only failures that set a problem can be skipped. refuse() leaves problem empty,
                // so a refusal always ends the read.
                skip(problem);
                continue;
            }
            // error_, set by refuse() or header(), already carries its own location; otherwise the
            // problem is prefixed with the file and line.
            error = error_.empty() ? at() + problem : error_;
            return false;
        }
        // Only blank lines, or no lines at all.
        if (!any) {
            error = lines_.name() + ": the file is empty";
            return false;
        }
        if (data_.count() == 0) {
            // When every failed line was skipped and none gave a reading, the first skipped
            // problem is reported instead of a bare "no readings". A CSV file that holds only a
            // header also ends here.
            error = skipped_ > 0 ? firstProblem_ : lines_.name() + ": no readings in the file";
            return false;
        }
        if (skipped_ > 0)
            warning = skippedWarning();
        return true;
    }

private:
    /* Cut lines named in the warning; beyond, only counted. */
    static constexpr std::size_t SkippedNamed = 10;

    // The first problem is kept twice: once as the error, in case nothing is read at all, and once
    // in the warning's wording. Line numbers past the tenth are only counted.
    void skip(const std::string &problem)
    {
        if (skipped_ == 0) {
            firstProblem_ = at() + problem;
            firstSkipped_ = at() + "cut short (" + problem + ")";
        }
        if (skippedLines_.size() < SkippedNamed)
            skippedLines_.push_back(lines_.number());
        ++skipped_;
    }

    std::string skippedWarning() const
    {
        if (skipped_ == 1)
            return firstSkipped_ + "; left out";
        std::string numbers;
        for (long number : skippedLines_)
            numbers += (numbers.empty() ? "" : ", ") + std::to_string(number);
        if (skipped_ > static_cast<long>(skippedLines_.size()))
            numbers += " and " + std::to_string(skipped_ - static_cast<long>(skippedLines_.size())) + " more";
        return lines_.name() + ": " + std::to_string(skipped_) + " lines cut short, left out: lines " + numbers +
               " (the first: " + firstSkipped_.substr(lines_.name().size() + 1) + ")";
    }

    std::string at() const { return lines_.name() + " line " + std::to_string(lines_.number()) + ": "; }

    /* A refusal that no cut line explains. */
    bool refuse(const std::string &what)
    {
        // Stored in error_ and not in problem, so that read() never treats a refusal as a cut
        // line.
        error_ = at() + what;
        return false;
    }

    void add(double seconds, double dbm, double utc, PassFlag flag)
    {
        data_.add(seconds, dbm, utc, flag);
    }

    /* ---- CSV ---------------------------------------------------------------- */

    /* Fields split at commas where they lie; a spreadsheet that saved the
     * file again may have quoted them. */
    void split(std::string_view line)
    {
        // Each field is a view into line, so fields_ stays valid only as long as the line's buffer
        // does. Each field is trimmed, then loses one pair of surrounding double quotes: ` "b" `
        // becomes b.
        fields_.clear();
        std::size_t start = 0;
        for (;;) {
            std::size_t comma = line.find(',', start);
            std::string_view field = RunFileTrim(line.substr(start, comma == std::string_view::npos ? line.npos
                                                                                                   : comma - start));
            if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
                field = field.substr(1, field.size() - 2);
            fields_.push_back(field);
            if (comma == std::string_view::npos)
                return;
            start = comma + 1;
        }
    }

    bool header(std::string_view line)
    {
        split(line);
        columns_ = fields_.size();
        // Copied into strings because fields_ points into the header line, which the next line
        // replaces.
        names_.assign(fields_.begin(), fields_.end());
        // columns_ stands for "absent": every index starts there and is set only when its name is
        // found.
        time_ = utc_ = power_ = offset_ = low_ = high_ = rule_ = flag_ = columns_;
        unit_ = RunFileUnit::Dbm;
        for (std::size_t i = 0; i < columns_; ++i) {
            std::string_view name = fields_[i];
            if (name == "time_s")
                time_ = i;
            else if (name == "time_utc")
                utc_ = i;
            else if (name == "offset_db")
                offset_ = i;
            else if (name == "limit_low_dbm")
                low_ = i;
            else if (name == "limit_high_dbm")
                high_ = i;
            else if (name == "limit_on")
                rule_ = i;
            else if (name == "flag")
                flag_ = i;
            else if (power_ == columns_ && (name == "dbm" || name == "mw" || name == "w")) {
                // Only the first power column counts; a later dbm, mw or w column is passed over
                // like an unknown name.
                power_ = i;
                unit_ = name == "dbm" ? RunFileUnit::Dbm : name == "mw" ? RunFileUnit::Milliwatt : RunFileUnit::Watt;
            }
        }
        // A header without time_s or without a power column is refused outright, and is never
        // treated as a cut line.
        if (time_ == columns_ || power_ == columns_) {
            error_ = at() + "not a run: expected JSON Lines, or a CSV header with a time_s column and a dbm, mw or w "
                            "column, not " + RunFileQuote(line);
            return false;
        }
        return true;
    }

    bool row(std::string_view line, std::string &problem)
    {
        split(line);
        // A wrong field count means either a repeated header, which starts a new run with no known
        // UTC, or a cut line, which partial_ marks as skippable.
        if (fields_.size() != columns_) {
            // The header again: a run appended by another program.
            if (fields_.size() > time_ && fields_[time_] == "time_s") {
                data_.startRun(RunFileNotANumber);
                return true;
            }
            problem = std::to_string(fields_.size()) + " fields where the header has " + std::to_string(columns_);
            partial_ = true;
            return false;
        }
        double seconds = 0.0;
        double dbm = 0.0;
        // "nan" and "inf" parse as numbers but are refused as times. A "time_s" here, with the
        // right field count, is the header repeated.
        if (!RunFileNumber(fields_[time_], seconds) || !std::isfinite(seconds)) {
            if (fields_[time_] == "time_s") {
                data_.startRun(RunFileNotANumber);
                return true;
            }
            problem = "time_s is not a number: " + RunFileQuote(fields_[time_]);
            return false;
        }
        // The power may be "nan" or "inf"; it then becomes a failed or infinite reading.
        if (!RunFileNumber(fields_[power_], dbm)) {
            problem = names_[power_] + " is not a number: " + RunFileQuote(fields_[power_]);
            return false;
        }
        // For example, 1 mW becomes 0 dBm, 0.001 W becomes 0 dBm, 0 becomes -inf, and a negative
        // power becomes NaN.
        dbm = RunFileToDbm(dbm, unit_);
        double utc = RunFileNotANumber;
        double offset = RunFileNotANumber;
        // An offset that cannot be read counts as no offset.
        if (offset_ != columns_ && !RunFileNumber(fields_[offset_], offset))
            offset = RunFileNotANumber;
        // The offset and the date of the whole file are taken from its first reading row only.
        if (data_.count() == 0)
            data_.offsetDb = offset;
        if (utc_ != columns_) {
            if (data_.count() == 0)
                data_.date = UtcDate(fields_[utc_]);
        }
        // Only a row that startsRun accepts as the first of a run has its time_utc and its limits
        // read; every other row passes NaN as its UTC.
        if (data_.startsRun(seconds)) {
            // Each run of an appended file is judged and labelled by its own.
            if (utc_ != columns_)
                utc = RunFileUtc(fields_[utc_]);
            data_.setRunLimits(limits(), offset);
        }
        // Without a flag column, every reading counts as inside.
        add(seconds, dbm, utc, flag_ == columns_ ? PassFlag::Inside : passFlag(fields_[flag_]));
        return true;
    }

    static PassFlag passFlag(std::string_view flag)
    {
        // Any other text, the empty one included, counts as inside.
        return flag == "low" ? PassFlag::Low : flag == "high" ? PassFlag::High : PassFlag::Inside;
    }

    /* The row's --limits; none unless all three columns say them. */
    PassLimits limits() const
    {
        PassLimits limits;
        if (low_ == columns_ || high_ == columns_ || rule_ == columns_)
            return limits;
        std::string_view rule = fields_[rule_];
        // Both bounds must parse and the rule must be "mean" or "every"; otherwise given stays
        // false, and rule falls back to Mean.
        limits.given = RunFileNumber(fields_[low_], limits.low) && RunFileNumber(fields_[high_], limits.high) &&
                       (rule == "mean" || rule == "every");
        limits.rule = rule == "every" ? LimitRule::Every : LimitRule::Mean;
        return limits;
    }

    /* ---- JSON Lines --------------------------------------------------------- */

    static std::string describe(const rapidjson::Value &value)
    {
        // A JSON value as an error message shows it: a number has six decimals (2 shows as
        // "2.000000"), a string is quoted, and a container is named only.
        if (value.IsNull())
            return "null";
        if (value.IsBool())
            return value.GetBool() ? "true" : "false";
        if (value.IsNumber())
            return SvgPlotNumber(value.GetDouble(), 6);
        if (value.IsString())
            return RunFileQuote(std::string_view(value.GetString(), value.GetStringLength()));
        return value.IsArray() ? "an array" : "an object";
    }

    static double limit(const rapidjson::Value &record, const char *name)
    {
        const rapidjson::Value *value = JsonMember(record, name);
        // A member that is missing or is not a number gives NaN.
        return value != nullptr && value->IsNumber() ? value->GetDouble() : RunFileNotANumber;
    }

    static std::string_view text(const rapidjson::Value &record, const char *name)
    {
        const rapidjson::Value *value = JsonMember(record, name);
        // A member that is missing or is not a string gives a default view whose data() is null,
        // unlike an empty string; record() relies on this to tell a missing "type" apart.
        return value != nullptr && value->IsString() ? std::string_view(value->GetString(), value->GetStringLength())
                                                     : std::string_view();
    }

    void runRecord(const rapidjson::Value &record)
    {
        // Every run record starts a run, with NaN when started_utc does not parse, and with the
        // run's offset but no --limits yet. Once any driver_identity names a simulated driver,
        // simulated stays true.
        std::string_view started = text(record, "started_utc");
        data_.startRun(RunFileUtc(started));
        data_.setRunLimits(PassLimits(), limit(record, "offset_db"));
        if (const rapidjson::Value *driver = JsonMember(record, "driver_identity"))
            data_.simulated = data_.simulated || (driver->IsString() && std::string_view(driver->GetString()).find("simulated") != std::string_view::npos);
        if (seenRun_)
            return; // appended runs: the first one names them
        seenRun_ = true;
        data_.instrument = std::string(text(record, "instrument"));
        data_.powerMinimum = limit(record, "power_min_dbm");
        data_.powerMaximum = limit(record, "power_max_dbm");
        // The limits are the sensor's; the readings carry the offset.
        data_.offsetDb = limit(record, "offset_db");
        // For example, a plug-in minimum of -60 dBm with an offset of +30 dB becomes -30 dBm, the
        // scale the readings are on.
        if (std::isfinite(data_.offsetDb)) {
            data_.powerMinimum += data_.offsetDb;
            data_.powerMaximum += data_.offsetDb;
        }
        data_.date = UtcDate(started);
    }

    /* The run's --limits and verdict, recorded at its end. */
    void summary(const rapidjson::Value &record)
    {
        // The --limits arrive only with the run's summary. A summary without two finite bounds and
        // a known rule changes nothing, and neither does a verdict other than "pass" or "fail".
        PassLimits limits;
        limits.low = limit(record, "limit_low_dbm");
        limits.high = limit(record, "limit_high_dbm");
        std::string_view rule = text(record, "limit_on");
        limits.given = std::isfinite(limits.low) && std::isfinite(limits.high) && (rule == "mean" || rule == "every");
        if (!limits.given)
            return;
        limits.rule = rule == "every" ? LimitRule::Every : LimitRule::Mean;
        std::string_view verdict = text(record, "verdict");
        if (verdict == "pass" || verdict == "fail")
            data_.recordVerdict(limits, verdict == "pass");
    }

    /* The members a reading is read by, found in one pass over it. */
    struct Members {
        // Pointers into json_'s parsed value, valid only until the next line is parsed.
        const rapidjson::Value *type = nullptr;
        const rapidjson::Value *time = nullptr;
        const rapidjson::Value *power = nullptr;
        const rapidjson::Value *status = nullptr;
        const rapidjson::Value *utc = nullptr;
        const rapidjson::Value *state = nullptr;
        const rapidjson::Value *flag = nullptr;
    };

    static void members(const rapidjson::Value &record, Members &found)
    {
        // A single pass over the members. When a name is repeated, the first occurrence wins,
        // because a slot is filled only while it is still null.
        for (auto member = record.MemberBegin(); member != record.MemberEnd(); ++member) {
            std::string_view name(member->name.GetString(), member->name.GetStringLength());
            const rapidjson::Value **slot = name == "type"       ? &found.type
                                            : name == "time_s"   ? &found.time
                                            : name == "dbm"      ? &found.power
                                            : name == "status"   ? &found.status
                                            : name == "time_utc" ? &found.utc
                                            : name == "state"    ? &found.state
                                            : name == "flag"     ? &found.flag
                                                                 : nullptr;
            if (slot != nullptr && *slot == nullptr)
                *slot = &member->value;
        }
    }

    static std::string_view text(const rapidjson::Value *value)
    {
        return value != nullptr && value->IsString() ? std::string_view(value->GetString(), value->GetStringLength())
                                                     : std::string_view();
    }

    // A numeric dbm is taken as it is. A dbm that is present but neither a number nor null is
    // refused. A null or missing dbm becomes NaN when status is "failed" or absent, an infinity
    // when status is "-inf" or "+inf", and is refused for any other status.
    bool reading(const Members &found)
    {
        const rapidjson::Value *time = found.time;
        if (time == nullptr)
            return refuse("the reading has no time_s");
        if (!time->IsNumber())
            return refuse("time_s is not a number: " + describe(*time));
        double seconds = time->GetDouble();
        double dbm = 0.0;
        const rapidjson::Value *power = found.power;
        std::string_view status = text(found.status);
        if (power != nullptr && power->IsNumber()) {
            dbm = power->GetDouble();
        } else if (power != nullptr && !power->IsNull()) {
            return refuse("dbm is not a number: " + describe(*power));
        } else if (status == "failed" || status.empty()) {
            dbm = RunFileNotANumber;
        } else if (status == "-inf" || status == "+inf") {
            dbm = status == "-inf" ? -RunFileInfinity : RunFileInfinity;
        } else {
            return refuse("dbm is null, yet the status is " + RunFileQuote(status));
        }
        std::string_view utc = text(found.utc);
        // A reading supplies the date only when it is the first point and no run record came
        // before it.
        if (data_.count() == 0 && !seenRun_)
            data_.date = UtcDate(utc);
        std::string_view flag = text(found.flag);
        // As in the CSV path, only a reading that startsRun takes as the first of a run carries
        // its UTC.
        add(seconds, dbm, data_.startsRun(seconds) ? RunFileUtc(utc) : RunFileNotANumber,
            flag == "low" ? PassFlag::Low : flag == "high" ? PassFlag::High : PassFlag::Inside);
        return true;
    }

    // When a line fails to parse, endedEarly() marks text that stopped in the middle of a value as
    // cut. Otherwise parseGluedTail() looks for a whole record after the broken part. When one is
    // found, the broken part is counted as skipped and the record is read.
    bool record(char *line, std::size_t length, std::string &problem)
    {
        if (!json_.parse(line, length, problem)) {
            problem = "not JSON: " + problem;
            partial_ = json_.endedEarly();
            if (partial_ || !json_.parseGluedTail(line, length))
                return false;
            // A cut record, then a whole one: the whole one counts.
            skip(problem);
        }
        const rapidjson::Value &value = json_.value();
        // A valid JSON value that is not an object is refused and never skipped.
        if (!value.IsObject())
            return refuse("not a JSON object: " + RunFileQuote(std::string_view(line, length)));
        Members found;
        members(value, found);
        std::string_view type = text(found.type);
        // A missing or non-string "type" is refused, while an empty string passes through and is
        // ignored like any unknown type.
        if (type.data() == nullptr)
            return refuse("the record has no \"type\"");
        // Messages, the summary and records of later versions say nothing
        // the chart draws.
        if (type == "reading")
            return reading(found);
        // Records of any other type are accepted and add nothing.
        if (type == "run")
            runRecord(value);
        else if (type == "summary")
            summary(value);
        else if (type == "sensor" && text(found.state) == "lost")
            data_.sensorLost();
        return true;
    }

    LineReader &lines_;
    PlotData &data_;
    JsonLine json_;
    std::string error_;
    bool partial_ = false; /* the line failed as a cut one does */
    // Counts every skipped line, including those not listed in skippedLines_.
    long skipped_ = 0;
    std::vector<long> skippedLines_;
    std::string firstSkipped_;
    std::string firstProblem_;
    // Set by the first run record; later run records of appended runs no longer rename the chart
    // or move its date.
    bool seenRun_ = false;
    std::vector<std::string_view> fields_;
    std::vector<std::string> names_;
    // Also the value that marks a column index as absent.
    std::size_t columns_ = 0;
    std::size_t time_ = 0;
    std::size_t utc_ = 0;
    std::size_t power_ = 0;
    std::size_t offset_ = 0;
    std::size_t low_ = 0;
    std::size_t high_ = 0;
    std::size_t rule_ = 0;
    std::size_t flag_ = 0;
    RunFileUnit unit_ = RunFileUnit::Dbm;
};

bool RunFileReadAll(LineReader &lines, PlotData &data, std::string &warning, std::string &error)
{
    auto reader = std::make_unique<RunFileReader>(lines, data);
    return reader->read(warning, error);
}

} // namespace

bool RunFileLoad(const std::string &path, PlotData &data, std::string &warning, std::string &error)
{
    LineReader lines;
    // If open fails, its error stands and nothing is read.
    return lines.open(path, error) && RunFileReadAll(lines, data, warning, error);
}

bool RunFileLoadText(const std::string &text, const std::string &name, PlotData &data, std::string &warning,
                     std::string &error)
{
    LineReader lines;
    // name appears only in messages, in place of a path.
    lines.openText(name, text);
    return RunFileReadAll(lines, data, warning, error);
}
