/* The plain words every part of the host uses of readings and runs: how
 * they are written, in which unit, how a run ended, where a reading lies
 * against the limits and what happened to the sensor. No dependencies. */
#ifndef POWERMETER_HOST_READING_TYPES_H
#define POWERMETER_HOST_READING_TYPES_H

#include <cstdint>

enum class OutputFormat { Text, Csv, Json };

/* How a run ended, for its summary. */
enum class RunEnd {
    Completed,
    Interrupted,  /* Ctrl-C, SIGTERM, SIGHUP */
    OutputFailed, /* its records could not be written */
    SensorLost,   /* the sensor stayed away longer than the run waits for it */
};

/* How a run ended, with what its summary says of it. */
struct RunStop {
    RunStop(RunEnd how = RunEnd::Completed) : end(how) {}
    RunEnd end;
    const char *signal = nullptr; /* Interrupted: "SIGINT", "SIGTERM", "SIGHUP"; nullptr: Ctrl-C */
    double sensorAwaySeconds = 0.0; /* SensorLost: how long the sensor was away */
};

/* The unit readings are written in, for text and CSV; JSON is in dBm. */
enum class PowerUnit { Dbm, Milliwatt, Watt };

/* Where a reading lies against the plug-in's own power limits. Only a
 * finite reading is flagged. */
enum class LimitFlag { Inside, BelowMinimum, AboveMaximum };

/* The run's limits, for the flags' words. */
struct PowerLimits {
    double minimum = -100.0;
    double maximum = 100.0;
};

/* A user's pass/fail limits (--limits LOW,HIGH), in dBm after the offset:
 * the run's mean must lie within them, or with Every each reading. */
enum class LimitRule { Mean, Every };

/* Where a reading lies against the user's limits under --limit-on every. */
enum class PassFlag { Inside, Low, High };

struct PassLimits {
    bool given = false;
    double low = 0.0;
    double high = 0.0;
    LimitRule rule = LimitRule::Mean;
};

/* What a caller hears of the sensor after a failed reading. */
enum class SensorState {
    SetUpAgain, /* the set-up right after the failed reading succeeded */
    Lost,       /* it failed: the sensor is taken to be gone */
    Back,       /* a later set-up succeeded: the sensor is back */
    Retrying,   /* one more set-up failed while the sensor is lost */
    StillLost,  /* the run ended while the sensor was lost */
};

struct SensorNews {
    SensorState state;
    long index;           /* the failed reading's number */
    double lostSeconds;   /* Back, StillLost: how long the sensor was gone */
    int32_t setupResult;  /* Lost, Retrying: what PowerMeterReset returned */
    long retries = 0;     /* Retrying, Back, StillLost: set-ups tried after the first failed one */
};

#endif /* POWERMETER_HOST_READING_TYPES_H */
