/* How readings and run summaries are written: text for people, CSV and
 * JSON Lines for programs. Every function returns whole lines. */
#ifndef POWERMETER_HOST_READING_FORMAT_H
#define POWERMETER_HOST_READING_FORMAT_H

#include "readings/LimitVerdict.h"
#include "readings/ReadingStatistics.h"
#include "readings/ReadingTypes.h"

#include <string>

LimitFlag LimitFlagOf(double dbm, double minimum, double maximum);

/* One reading with what every format says of it. */
struct ReadingLine {
    long index = 0;
    std::string utc;       /* wall-clock time, FormatUtc */
    double seconds = 0.0;  /* since the start of the run */
    double dbm = 0.0;
    LimitFlag flag = LimitFlag::Inside;
    PassFlag pass = PassFlag::Inside; /* against --limits, with --limit-on every */
};

/* ---- Text ------------------------------------------------------------------
 * "-20.003 dBm", "0.00999271 mW", "9.99271e-06 W"; a failed reading is
 * "failed", an infinite one "-inf dBm"; a flagged one is followed by
 * "  (below the minimum of -100 dBm)". The summary's std dev is "n/a" for
 * fewer than two readings. */
std::string FormatTextReading(const ReadingLine &reading, PowerUnit unit, const PowerLimits &limits);
std::string FormatTextSummary(const ReadingStatistics &statistics, const RunStop &stop);

/* The summary's lines of a run with an offset or limits, after the rest:
 * "offset    +30 dB (added to every reading)", "" for none;
 * "limits    -20.5 to -19.5 dBm on the mean: PASS (mean -20.003 dBm)". */
std::string FormatTextOffset(double offsetDb);
std::string FormatTextVerdict(const PassLimits &limits, const LimitVerdict &verdict, long readings);

/* ---- CSV -------------------------------------------------------------------
 * Header "index,time_utc,time_s,dbm,flag" (the power column "mw" or "w"
 * in those units); a NaN or infinite reading is written "nan", "-inf" or
 * "inf", which spreadsheet and numeric libraries read back; flag is empty,
 * "below_minimum" or "above_maximum" (the plug-in's range), or with
 * --limit-on every "low" or "high" (outside --limits). A run given
 * --offset has one more column, "offset_db", the offset already added to
 * the power on that row; a run given --limits three more,
 * "limit_low_dbm", "limit_high_dbm" and "limit_on" ("mean", "every"), so
 * that a reader can judge the run again. */
struct CsvColumns {
    bool offset = false;
    double offsetDb = 0.0;
    PassLimits limits; /* given: the limit columns */
};
std::string FormatCsvHeader(PowerUnit unit, const CsvColumns &columns = CsvColumns());
std::string FormatCsvReading(const ReadingLine &reading, PowerUnit unit, const CsvColumns &columns = CsvColumns());

/* ---- JSON Lines ------------------------------------------------------------
 * One object a line. The run starts with one object of "type" "run" (the
 * instrument and its limits). A reading that is not a number has "dbm":
 * null; its "status" says which ("ok", "failed", "-inf", "+inf"); "flag" is
 * null or as CSV's. The run ends with one object of
 * "type" "summary" ("outside_plugin_range" counts the readings flagged
 * beyond the plug-in's range): "stopped" is "completed", "interrupted" (with the
 * "signal"), "output_failed" or "sensor_lost" (with "sensor_away_s"); with
 * --limits it carries "limit_low_dbm", "limit_high_dbm", "limit_on" ("mean",
 * "every"), "verdict" ("pass", "fail") and the deciding figure,
 * "verdict_dbm" and "verdict_index" (the reading, or null for the mean). */
struct RunDescription {
    std::string instrument;
    std::string model;
    PowerLimits limits;
    std::string startedUtc;
    double offsetDb = 0.0;      /* added to every reading: "offset_db" */
    std::string driver;         /* the driver file the plug-in loaded: "driver", null if "" */
    std::string driverIdentity; /* what it is: "driver_identity", null if "" */
};
std::string FormatJsonRun(const RunDescription &run);
std::string FormatJsonReading(const ReadingLine &reading);
std::string FormatJsonSummary(const ReadingStatistics &statistics, const RunStop &stop);
std::string FormatJsonSummary(const ReadingStatistics &statistics, const RunStop &stop, const PassLimits &limits,
                              const LimitVerdict &verdict);

/* A line the plug-in printed, tied to the reading during (or after) which
 * it came: {"type":"message","index":3,"during":"reading","text":"..."}.
 * "during" is "setup" for the set-up before the first reading (index 0)
 * and after a failed one, "reading" for the reading itself. */
std::string FormatJsonMessage(long index, bool duringSetup, const std::string &text);

/* The pace asked for with --interval could not be held: a reading (and
 * what followed it) took longer. Said once a run.
 * {"type":"pace","index":5,"interval_s":0.250,"took_s":0.412}. */
std::string FormatJsonPace(long index, double intervalSeconds, double tookSeconds);

/* The sensor lost after a failed reading, and back, or still lost when the
 * run ended, with the set-ups tried after the first failed one:
 * {"type":"sensor","index":3,"state":"lost"},
 * {"type":"sensor","index":3,"state":"back","after_s":12.0,"retries":11},
 * {"type":"sensor","index":3,"state":"still_lost","after_s":30.0,"retries":29}.
 * Empty for Retrying, which is not recorded. */
std::string FormatJsonSensor(const SensorNews &news);

/* ---- Lines for people ---------------------------------------------------------
 * What the run says of the sensor after a failed reading ("sensor lost
 * after reading 3 ..."), without "powermeter: " or a line end. */
std::string FormatSensorNews(const SensorNews &news);

/* The same of a sensor absent at the start (index 0), waited for under
 * --wait-for-sensor: "no sensor at the start ...". */
std::string FormatSensorAtStart(const SensorNews &news);

/* The count of an outage, said once when it ends: "the set-up was tried
 * 57 more times; 228 plug-in lines that repeated the first try's are not
 * shown". */
std::string FormatOutageCount(long retries, long repeatedLines);

#endif /* POWERMETER_HOST_READING_FORMAT_H */
