/*
 * Turns readings, run summaries, plug-in lines and sensor news into text lines, CSV rows and JSON
 * Lines objects. Every number goes through FormatNumber. JSON output gives null for non-finite
 * values through FormatJsonNumber, while text and CSV spell those values one way on every C
 * library through FormatPortable. Plug-in text placed in JSON is escaped by FormatJsonString,
 * which checks the UTF-8 with FormatUtf8Length and replaces bytes that are not valid.
 */
#include "ReadingFormat.h"

#include <cmath>
#include <cstdio>

std::string FormatNumber(const char *format, double value)
{
    // snprintf truncates any output longer than the 63 characters that fit beside the terminator.
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string FormatJsonNumber(const char *format, double value)
{
    // JSON has no literal for NaN or infinity, so those values become null.
    return std::isfinite(value) ? FormatNumber(format, value) : "null";
}

/* printf spells the non-finite values differently from one C library to the
 * next (MSVCRT: "-1.#INF"); write them one way everywhere. */
static std::string FormatPortable(const char *format, double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value < 0.0 ? "-inf" : "inf";
    return FormatNumber(format, value);
}

static const char *RunEndName(RunEnd end)
{
    switch (end) {
    case RunEnd::Interrupted:
        return "interrupted";
    case RunEnd::OutputFailed:
        return "output_failed";
    case RunEnd::Completed:
        break;
    }
    // Completed falls through to here, as would any value outside the enumerators.
    return "completed";
}

/* The length of the UTF-8 sequence at text[at], or 0 if none starts there. */
static std::size_t FormatUtf8Length(const std::string &text, std::size_t at)
{
    unsigned char lead = static_cast<unsigned char>(text[at]);
    // The lead byte's top bits give the length: 0xxxxxxx gives 1, 110xxxxx gives 2, 1110xxxx gives
    // 3 and 11110xxx gives 4; a continuation byte 10xxxxxx, or a byte of 0xF8 and above, gives 0.
    // For example, 0xC3 >> 5 is 6, so the length is 2.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xe ? 3 : (lead >> 3) == 0x1e ? 4 : 0;
    // A sequence cut off by the end of the text counts as invalid.
    if (length == 0 || at + length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i) {
        // Every byte after the lead must be a continuation byte, 10xxxxxx.
        if ((static_cast<unsigned char>(text[at + i]) & 0xc0) != 0x80)
            return 0;
    }
    return length;
}

std::string FormatTextReading(double dbm)
{
    if (ReadingStatusOf(dbm) == ReadingStatus::Failed)
        return "failed\n";
    // Infinite readings still reach this line and print as "-inf dBm" or "inf dBm".
    return FormatPortable("%.3f", dbm) + " dBm\n";
}

std::string FormatTextSummary(const ReadingStatistics &statistics, RunEnd end)
{
    std::string text = "--\n";
    text += "readings  " + std::to_string(statistics.count());
    if (end == RunEnd::Interrupted)
        text += " (stopped by Ctrl-C)";
    else if (end == RunEnd::OutputFailed)
        text += " (stopped: the output could not be written)";
    text += "\n";
    text += "failed    " + std::to_string(statistics.failed()) + "\n";
    if (statistics.outOfRange() > 0)
        text += "infinite  " + std::to_string(statistics.outOfRange()) + " (not in the figures below)\n";
    // With no valid reading there is nothing to average, so the figures are left out instead of
    // being printed from empty statistics.
    if (statistics.valid() == 0) {
        text += "no readings to average\n";
        return text;
    }
    text += "mean      " + FormatNumber("%.3f", statistics.meanDbm()) + " dBm = " +
            FormatNumber("%.6g", statistics.meanMilliwatts()) + " mW (averaged in linear power)\n";
    text += "minimum   " + FormatNumber("%.3f", statistics.minimumDbm()) + " dBm\n";
    text += "maximum   " + FormatNumber("%.3f", statistics.maximumDbm()) + " dBm\n";
    text += "std dev   " + FormatNumber("%.3f", statistics.standardDeviationDb()) + " dB\n";
    return text;
}

std::string FormatCsvHeader()
{
    return "index,time_s,dbm\n";
}

std::string FormatCsvReading(long index, double seconds, double dbm)
{
    // Seconds get millisecond precision and power gets six decimals; non-finite powers are spelled
    // portably so that a spreadsheet reads them back.
    return std::to_string(index) + "," + FormatNumber("%.3f", seconds) + "," +
           FormatPortable("%.6f", dbm) + "\n";
}

std::string FormatJsonReading(long index, double seconds, double dbm)
{
    return "{\"type\":\"reading\",\"index\":" + std::to_string(index) +
           ",\"time_s\":" + FormatJsonNumber("%.3f", seconds) +
           ",\"dbm\":" + FormatJsonNumber("%.6f", dbm) + ",\"status\":\"" +
           ReadingStatusName(ReadingStatusOf(dbm)) + "\"}\n";
}

std::string FormatJsonSummary(const ReadingStatistics &statistics, RunEnd end)
{
    // The summary carries every field on every run. Any non-finite statistic becomes null through
    // FormatJsonNumber.
    return "{\"type\":\"summary\",\"readings\":" + std::to_string(statistics.count()) +
           ",\"failed\":" + std::to_string(statistics.failed()) +
           ",\"infinite\":" + std::to_string(statistics.outOfRange()) +
           ",\"mean_dbm\":" + FormatJsonNumber("%.6f", statistics.meanDbm()) +
           ",\"mean_mw\":" + FormatJsonNumber("%.9g", statistics.meanMilliwatts()) +
           ",\"min_dbm\":" + FormatJsonNumber("%.6f", statistics.minimumDbm()) +
           ",\"max_dbm\":" + FormatJsonNumber("%.6f", statistics.maximumDbm()) +
           ",\"stddev_db\":" + FormatJsonNumber("%.6f", statistics.standardDeviationDb()) +
           ",\"stopped\":\"" + RunEndName(end) + "\"}\n";
}

std::string FormatJsonString(const std::string &text)
{
    std::string json = "\"";
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t length = FormatUtf8Length(text, i);
        if (length == 0) {
            json += "\\ufffd";
            ++i;
            continue;
        }
        // Valid multi-byte sequences are copied unchanged, because JSON allows raw UTF-8.
        if (length > 1) {
            json.append(text, i, length);
            i += length;
            continue;
        }
        switch (c) {
        case '"': json += "\\\""; break;
        case '\\': json += "\\\\"; break;
        case '\n': json += "\\n"; break;
        case '\r': json += "\\r"; break;
        case '\t': json += "\\t"; break;
        default:
            if (c < 0x20 || c == 0x7f) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
                json += escaped;
            } else {
                json += static_cast<char>(c);
            }
        }
        ++i;
    }
    return json + "\"";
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
    case SensorState::Back:
        break;
    }
    // Only Back carries how long the sensor was gone, written with one decimal.
    return json + "back\",\"after_s\":" + FormatJsonNumber("%.1f", news.lostSeconds) + "}\n";
}

std::string FormatPluginLine(const std::string &line)
{
    // An empty plug-in line gives "plugin:" with no trailing space.
    return line.empty() ? "plugin:" : "plugin: " + line;
}

std::string FormatSensorNews(const SensorNews &news)
{
    std::string reading = "reading " + std::to_string(news.index);
    switch (news.state) {
    case SensorState::SetUpAgain:
        return reading + " failed; the sensor was set up again";
    case SensorState::Lost:
        return "sensor lost after " + reading + " (PowerMeterReset returned " + std::to_string(news.setupResult) +
               "); setting it up again once a second";
    case SensorState::Back:
        break;
    }
    // The seconds are rounded to a whole number; for example, 11.6 s prints as 12 s.
    return "sensor set up again after " + FormatNumber("%.0f", news.lostSeconds) + " s";
}
