/* How readings and run summaries are written: text for people, CSV and
 * JSON Lines for programs. Every function returns whole lines. */
#ifndef POWERMETER_HOST_READING_FORMAT_H
#define POWERMETER_HOST_READING_FORMAT_H

#include "ReadingStatistics.h"
#include "Recovery.h"

#include <string>

enum class OutputFormat { Text, Csv, Json };

/* How a run ended, for its summary. */
enum class RunEnd {
    Completed,
    Interrupted,  /* Ctrl-C */
    OutputFailed, /* its records could not be written */
};

/* ---- Text ------------------------------------------------------------------
 * "-20.003 dBm"; a failed reading is "failed", an infinite one "-inf dBm". */
std::string FormatTextReading(double dbm);
std::string FormatTextSummary(const ReadingStatistics &statistics, RunEnd end);

/* ---- CSV -------------------------------------------------------------------
 * Header "index,time_s,dbm"; a NaN or infinite reading is written "nan",
 * "-inf" or "inf", which spreadsheet and numeric libraries read back. */
std::string FormatCsvHeader();
std::string FormatCsvReading(long index, double seconds, double dbm);

/* ---- JSON Lines ------------------------------------------------------------
 * One object a line. A reading that is not a number has "dbm": null; its
 * "status" says which ("ok", "failed", "-inf", "+inf"). The run ends with
 * one object of "type" "summary". */
std::string FormatJsonReading(long index, double seconds, double dbm);
std::string FormatJsonSummary(const ReadingStatistics &statistics, RunEnd end);

/* A line the plug-in printed, tied to the reading during (or after) which
 * it came: {"type":"message","index":3,"during":"reading","text":"..."}.
 * "during" is "setup" for the set-up before the first reading (index 0)
 * and after a failed one, "reading" for the reading itself. */
std::string FormatJsonMessage(long index, bool duringSetup, const std::string &text);

/* The sensor lost after a failed reading, and back:
 * {"type":"sensor","index":3,"state":"lost"},
 * {"type":"sensor","index":3,"state":"back","after_s":12.0}. */
std::string FormatJsonSensor(const SensorNews &news);

/* ---- Lines for people ---------------------------------------------------------
 * "plugin: <line>" for a line the plug-in printed, and what the run says
 * of the sensor after a failed reading ("sensor lost after reading 3 ...").
 * Without a line end. */
std::string FormatPluginLine(const std::string &line);
std::string FormatSensorNews(const SensorNews &news);

/* A text as a JSON string, quotes included; bytes that are not valid
 * UTF-8 come out as U+FFFD. */
std::string FormatJsonString(const std::string &text);

/* ---- Numbers ---------------------------------------------------------------
 * printf-style, but never "nan"/"inf" in JSON: a non-finite value is null. */
std::string FormatNumber(const char *format, double value);
std::string FormatJsonNumber(const char *format, double value);

#endif /* POWERMETER_HOST_READING_FORMAT_H */
