/*
 * Turns a run's readings, summary, limit verdict and sensor events into three output forms: text
 * lines for a person, CSV rows under a matching header, and JSON Lines records each tagged with a
 * "type" field. A non-finite reading prints as null in JSON and as nan, inf or -inf in text and
 * CSV, through the Numbers helpers. Outside strings go through FormatJsonString. The JSON summary
 * with limits is made from the plain summary by cutting off its closing "}\n". Sensor texts for
 * index 0 are handed to FormatSensorAtStart.
 */
#include "formats/ReadingFormat.h"

#include "messages/Messages.h"

#include "formats/JsonText.h"
#include "formats/Numbers.h"

#include <cmath>

// Completed, and any value not listed in the switch, falls through to "completed".
static const char *RunEndName(RunEnd end)
{
    switch (end) {
    case RunEnd::Interrupted:
        return "interrupted";
    case RunEnd::OutputFailed:
        return "output_failed";
    case RunEnd::SensorLost:
        return "sensor_lost";
    case RunEnd::Completed:
        break;
    }
    return "completed";
}

LimitFlag LimitFlagOf(double dbm, double minimum, double maximum)
{
    // A NaN or infinite reading is never flagged against the plug-in's range, so -inf yields
    // Inside.
    if (!std::isfinite(dbm))
        return LimitFlag::Inside;
    if (dbm < minimum)
        return LimitFlag::BelowMinimum;
    if (dbm > maximum)
        return LimitFlag::AboveMaximum;
    return LimitFlag::Inside;
}

static const char *LimitFlagName(LimitFlag flag, PassFlag pass)
{
    // The range flag wins. The pass flag's "low" or "high" shows only when the reading is inside
    // the range, and a reading inside both gives "".
    if (flag == LimitFlag::Inside && pass != PassFlag::Inside)
        return pass == PassFlag::Low ? "low" : "high";
    switch (flag) {
    case LimitFlag::BelowMinimum:
        return "below_minimum";
    case LimitFlag::AboveMaximum:
        return "above_maximum";
    case LimitFlag::Inside:
        break;
    }
    return "";
}

/* The reading in the unit asked for, without the unit. */
static std::string FormatInUnit(double dbm, PowerUnit unit, const char *dbmFormat, const char *linearFormat)
{
    switch (unit) {
    case PowerUnit::Milliwatt:
        // Linear power is 10^(dBm/10) milliwatts: 20 dBm gives 100 mW, and 0.1 W for watts.
        return FormatPortableNumber(linearFormat, std::pow(10.0, dbm / 10.0));
    case PowerUnit::Watt:
        return FormatPortableNumber(linearFormat, std::pow(10.0, dbm / 10.0) / 1000.0);
    case PowerUnit::Dbm:
        break;
    }
    return FormatPortableNumber(dbmFormat, dbm);
}

static const char *UnitName(PowerUnit unit)
{
    switch (unit) {
    case PowerUnit::Milliwatt:
        return "mW";
    case PowerUnit::Watt:
        return "W";
    case PowerUnit::Dbm:
        break;
    }
    return "dBm";
}

std::string FormatTextReading(const ReadingLine &reading, PowerUnit unit, const PowerLimits &limits)
{
    // A failed reading prints only "failed", with no unit and no range note.
    if (ReadingStatusOf(reading.dbm) == ReadingStatus::Failed)
        return "failed\n";
    // dBm keeps three decimals and linear units six significant digits: -3 dBm in mW is 10^-0.3,
    // printed as 0.501187 mW.
    std::string text = FormatInUnit(reading.dbm, unit, "%.3f", "%.6g") + " " + UnitName(unit);
    if (reading.flag == LimitFlag::BelowMinimum)
        text += "  (below the minimum of " + FormatNumber("%g", limits.minimum) + " dBm)";
    else if (reading.flag == LimitFlag::AboveMaximum)
        text += "  (above the maximum of " + FormatNumber("%g", limits.maximum) + " dBm)";
    return text + "\n";
}

/* Ctrl-C by its name, other signals by theirs. */
static std::string FormatSignal(const char *signal)
{
    // A null signal is also shown as Ctrl-C.
    return signal == nullptr || std::string(signal) == "SIGINT" ? "Ctrl-C" : signal;
}

std::string FormatTextSummary(const ReadingStatistics &statistics, const RunStop &stop)
{
    std::string text = "--\n";
    text += "readings  " + std::to_string(statistics.count());
    if (stop.end == RunEnd::Interrupted)
        text += " (stopped by " + FormatSignal(stop.signal) + ")";
    else if (stop.end == RunEnd::OutputFailed)
        text += " (stopped: the output could not be written)";
    else if (stop.end == RunEnd::SensorLost)
        text += " (stopped: the sensor was away for " + FormatNumber("%.0f", stop.sensorAwaySeconds) + " s)";
    text += "\n";
    text += "failed    " + std::to_string(statistics.failed()) + "\n";
    if (statistics.outOfRange() > 0)
        text += "infinite  " + std::to_string(statistics.outOfRange()) + " (not in the figures below)\n";
    if (statistics.outsideLimits() > 0)
        text += "outside   " + std::to_string(statistics.outsideLimits()) + " (beyond the plug-in's power limits)\n";
    // With no valid reading, the mean, minimum, maximum and spread lines are all left out.
    if (statistics.valid() == 0) {
        text += "no readings to average\n";
        return text;
    }
    text += "mean      " + FormatNumber("%.3f", statistics.meanDbm()) + " dBm = " +
            FormatNumber("%.6g", statistics.meanMilliwatts()) + " mW (averaged in linear power)\n";
    text += "minimum   " + FormatNumber("%.3f", statistics.minimumDbm()) + " dBm\n";
    text += "maximum   " + FormatNumber("%.3f", statistics.maximumDbm()) + " dBm\n";
    double spread = statistics.standardDeviationDb();
    text += "std dev   " + (std::isnan(spread) ? std::string("n/a (one reading)") : FormatNumber("%.3f", spread) + " dB") +
            "\n";
    return text;
}

std::string FormatTextOffset(double offsetDb)
{
    // A zero offset gives empty text. Otherwise the sign is always printed, so 1.5 comes out as
    // "+1.5".
    if (offsetDb == 0.0)
        return std::string();
    return "offset    " + FormatNumber("%+.10g", offsetDb) + " dB (added to every reading)\n";
}

std::string FormatTextVerdict(const PassLimits &limits, const LimitVerdict &verdict, long readings)
{
    std::string text = "limits    " + FormatNumber("%g", limits.low) + " to " + FormatNumber("%g", limits.high) +
                       " dBm on " + (limits.rule == LimitRule::Mean ? "the mean" : "every reading") + ": " +
                       (verdict.pass ? "PASS" : "FAIL");
    // Appends ", below LOW" or ", above HIGH" for a value outside the pass limits. It appends
    // nothing for NaN or a value that LimitWithin accepts.
    auto where = [&](double dbm) {
        if (std::isnan(dbm) || LimitWithin(dbm, limits.low, limits.high))
            return std::string();
        if (dbm < limits.low)
            return ", below " + FormatNumber("%g", limits.low);
        if (dbm > limits.high)
            return ", above " + FormatNumber("%g", limits.high);
        return std::string();
    };
    if (limits.rule == LimitRule::Mean) {
        if (std::isnan(verdict.dbm))
            return text + " (no reading to average)\n";
        return text + " (mean " + FormatNumber("%.3f", verdict.dbm) + " dBm" + where(verdict.dbm) + ")\n";
    }
    // Under the every-reading rule the line names the reading at verdict.index and its value,
    // where a NaN value prints as failed. It then gives how many of all readings were outside.
    if (readings == 0)
        return text + " (no readings)\n";
    if (verdict.outside == 0)
        return text + " (all " + std::to_string(readings) + " within)\n";
    std::string first = std::isnan(verdict.dbm) ? std::string("failed")
                                                : FormatPortableNumber("%.3f", verdict.dbm) + " dBm" + where(verdict.dbm);
    return text + " (reading " + std::to_string(verdict.index) + ": " + first + "; " + std::to_string(verdict.outside) +
           " of " + std::to_string(readings) + " outside)\n";
}

std::string FormatCsvHeader(PowerUnit unit, const CsvColumns &columns)
{
    // The power column is named mw, w, or dbm for any other unit.
    const char *power = unit == PowerUnit::Milliwatt ? "mw" : unit == PowerUnit::Watt ? "w" : "dbm";
    // The optional columns come in the same order, under the same conditions, as in
    // FormatCsvReading, so header and rows line up when both get the same CsvColumns.
    return std::string("index,time_utc,time_s,") + power + ",flag" + (columns.offset ? ",offset_db" : "") +
           (columns.limits.given ? ",limit_low_dbm,limit_high_dbm,limit_on" : "") + "\n";
}

std::string FormatCsvReading(const ReadingLine &reading, PowerUnit unit, const CsvColumns &columns)
{
    // The flag field is empty for a reading inside both ranges, since LimitFlagName then returns
    // "".
    std::string row = std::to_string(reading.index) + "," + reading.utc + "," + FormatNumber("%.3f", reading.seconds) +
                      "," + FormatInUnit(reading.dbm, unit, "%.6f", "%.9g") + "," +
                      LimitFlagName(reading.flag, reading.pass);
    if (columns.offset)
        row += "," + FormatNumber("%.10g", columns.offsetDb);
    if (columns.limits.given)
        row += "," + FormatNumber("%.10g", columns.limits.low) + "," + FormatNumber("%.10g", columns.limits.high) +
               (columns.limits.rule == LimitRule::Mean ? ",mean" : ",every");
    return row + "\n";
}

std::string FormatJsonRun(const RunDescription &run)
{
    // POWERMETER_VERSION is joined by literal concatenation, so it must be a string literal and is
    // written without escaping. An empty driver or driver identity becomes null rather than "".
    return "{\"type\":\"run\",\"instrument\":" + FormatJsonString(run.instrument) +
           ",\"model\":" + FormatJsonString(run.model) +
           ",\"power_min_dbm\":" + FormatJsonNumber("%g", run.limits.minimum) +
           ",\"power_max_dbm\":" + FormatJsonNumber("%g", run.limits.maximum) +
           ",\"started_utc\":" + FormatJsonString(run.startedUtc) + ",\"powermeter\":\"" POWERMETER_VERSION "\"" +
           ",\"offset_db\":" + FormatJsonNumber("%.10g", run.offsetDb) +
           ",\"driver\":" + (run.driver.empty() ? "null" : FormatJsonString(run.driver)) +
           ",\"driver_identity\":" + (run.driverIdentity.empty() ? "null" : FormatJsonString(run.driverIdentity)) +
           "}\n";
}

std::string FormatJsonReading(const ReadingLine &reading)
{
    // In JSON the flag is null for a reading inside both ranges and a quoted name otherwise.
    std::string flag = reading.flag == LimitFlag::Inside && reading.pass == PassFlag::Inside
                           ? "null"
                           : std::string("\"") + LimitFlagName(reading.flag, reading.pass) + "\"";
    return "{\"type\":\"reading\",\"index\":" + std::to_string(reading.index) +
           ",\"time_utc\":\"" + reading.utc + "\",\"time_s\":" + FormatJsonNumber("%.3f", reading.seconds) +
           ",\"dbm\":" + FormatJsonNumber("%.6f", reading.dbm) + ",\"status\":\"" +
           ReadingStatusName(ReadingStatusOf(reading.dbm)) + "\",\"flag\":" + flag + "}\n";
}

std::string FormatJsonPace(long index, double intervalSeconds, double tookSeconds)
{
    return "{\"type\":\"pace\",\"index\":" + std::to_string(index) +
           ",\"interval_s\":" + FormatJsonNumber("%.3f", intervalSeconds) +
           ",\"took_s\":" + FormatJsonNumber("%.3f", tookSeconds) + "}\n";
}

std::string FormatJsonSummary(const ReadingStatistics &statistics, const RunStop &stop)
{
    std::string why;
    // A signal is added only for an interruption with a named signal, and the time away only for a
    // lost sensor; other ends add nothing before "stopped".
    if (stop.end == RunEnd::Interrupted && stop.signal != nullptr)
        why = ",\"signal\":" + FormatJsonString(stop.signal);
    else if (stop.end == RunEnd::SensorLost)
        why = ",\"sensor_away_s\":" + FormatJsonNumber("%.1f", stop.sensorAwaySeconds);
    return "{\"type\":\"summary\",\"readings\":" + std::to_string(statistics.count()) +
           ",\"failed\":" + std::to_string(statistics.failed()) +
           ",\"infinite\":" + std::to_string(statistics.outOfRange()) +
           ",\"outside_plugin_range\":" + std::to_string(statistics.outsideLimits()) +
           ",\"mean_dbm\":" + FormatJsonNumber("%.6f", statistics.meanDbm()) +
           ",\"mean_mw\":" + FormatJsonNumber("%.9g", statistics.meanMilliwatts()) +
           ",\"min_dbm\":" + FormatJsonNumber("%.6f", statistics.minimumDbm()) +
           ",\"max_dbm\":" + FormatJsonNumber("%.6f", statistics.maximumDbm()) +
           ",\"stddev_db\":" + FormatJsonNumber("%.6f", statistics.standardDeviationDb()) +
           why + ",\"stopped\":\"" + RunEndName(stop.end) + "\"}\n";
}

std::string FormatJsonSummary(const ReadingStatistics &statistics, const RunStop &stop, const PassLimits &limits,
                              const LimitVerdict &verdict)
{
    std::string json = FormatJsonSummary(statistics, stop);
    if (!limits.given)
        return json;
    // The plain summary always ends in "}\n"; dropping those two characters reopens the object for
    // the limit fields.
    json.resize(json.size() - 2); // "}\n"
    bool onMean = limits.rule == LimitRule::Mean;
    return json + ",\"limit_low_dbm\":" + FormatJsonNumber("%.10g", limits.low) +
           ",\"limit_high_dbm\":" + FormatJsonNumber("%.10g", limits.high) + ",\"limit_on\":\"" +
           (onMean ? "mean" : "every") + "\",\"verdict\":\"" + (verdict.pass ? "pass" : "fail") +
           "\",\"verdict_dbm\":" + FormatJsonNumber("%.6f", verdict.dbm) +
           ",\"verdict_index\":" + (onMean || verdict.index == 0 ? "null" : std::to_string(verdict.index)) + "}\n";
}

std::string FormatJsonMessage(long index, bool duringSetup, const std::string &text)
{
    return "{\"type\":\"message\",\"index\":" + std::to_string(index) + ",\"during\":\"" +
           (duringSetup ? "setup" : "reading") + "\",\"text\":" + FormatJsonString(text) + "}\n";
}

std::string FormatJsonSensor(const SensorNews &news)
{
    std::string json = "{\"type\":\"sensor\",\"index\":" + std::to_string(news.index) + ",\"state\":\"";
    switch (news.state) {
    case SensorState::SetUpAgain:
        return json + "set_up_again\"}\n";
    case SensorState::Lost:
        return json + "lost\"}\n";
    case SensorState::Retrying:
        // Retries give empty text, while every other state gives a full record.
        return "";
    case SensorState::StillLost:
        json += "still_lost";
        break;
    case SensorState::Back:
        json += "back";
        break;
    }
    // Only StillLost and Back reach here; they add the time lost, to one decimal, and the retry
    // count.
    return json + "\",\"after_s\":" + FormatJsonNumber("%.1f", news.lostSeconds) +
           ",\"retries\":" + std::to_string(news.retries) + "}\n";
}

std::string FormatSensorNews(const SensorNews &news)
{
    // Index 0 is worded by FormatSensorAtStart, which speaks of EquipmentSetup instead of reading
    // numbers.
    if (news.index == 0)
        return FormatSensorAtStart(news);
    std::string reading = "reading " + std::to_string(news.index);
    switch (news.state) {
    case SensorState::SetUpAgain:
        return reading + " failed; the sensor was set up again";
    case SensorState::Lost:
        return "sensor lost after " + reading + " (PowerMeterReset returned " + std::to_string(news.setupResult) +
               "); setting it up again once a second";
    case SensorState::Retrying:
        return "sensor lost, retrying (" + std::to_string(news.retries) + ")";
    case SensorState::StillLost:
        // %.0f rounds to whole seconds, so 12.6 s is shown as 13 s.
        return "sensor still lost after " + FormatNumber("%.0f", news.lostSeconds) + " s when the run ended";
    case SensorState::Back:
        break;
    }
    return "sensor set up again after " + FormatNumber("%.0f", news.lostSeconds) + " s";
}

std::string FormatSensorAtStart(const SensorNews &news)
{
    switch (news.state) {
    case SensorState::Lost:
        return "no sensor at the start (EquipmentSetup returned " + std::to_string(news.setupResult) +
               "); setting it up again once a second (--wait-for-sensor)";
    case SensorState::Retrying:
        return "no sensor yet, retrying (" + std::to_string(news.retries) + ")";
    case SensorState::StillLost:
        return "still no sensor after " + FormatNumber("%.0f", news.lostSeconds) + " s when the run ended";
    // SetUpAgain and Back both fall through to the final "sensor set up after N s" line.
    case SensorState::SetUpAgain:
    case SensorState::Back:
        break;
    }
    return "sensor set up after " + FormatNumber("%.0f", news.lostSeconds) + " s";
}

std::string FormatOutageCount(long retries, long repeatedLines)
{
    // Both counts are worded through Plural with a singular and a plural noun. The second clause
    // is added only for a positive repeatedLines, with "is" or "are" matching its count.
    std::string text = "the set-up was tried " + Plural(retries, "more time", "more times");
    if (repeatedLines > 0)
        text += "; " + Plural(repeatedLines, "plug-in line", "plug-in lines") + " that repeated the first try's " +
                (repeatedLines == 1 ? "is" : "are") + " not shown";
    return text;
}
