/* The simulated NRP-Z11: one sensor on USB behind the eleven driver
 * operations. Its statuses are public so that tests can name them. */
#ifndef POWERMETER_SIMULATOR_SIMULATED_SENSOR_H
#define POWERMETER_SIMULATOR_SIMULATED_SENSOR_H

#include <stdint.h>

/* ---- Statuses ------------------------------------------------------------
 * Negative values in the VISA error range, as an instrument driver's are. */
enum {
    SimStatusSuccess = 0,
    SimStatusNoSensor = (int32_t)0xBFFF0011,       /* nothing at the resource */
    SimStatusInvalidSession = (int32_t)0xBFFF000E, /* handle never issued */
    SimStatusSensorRemoved = (int32_t)0xBFFF00A6,  /* connection lost */
    SimStatusInvalidResource = (int32_t)0xBFFF0012,
    SimStatusInvalidChannel = (int32_t)0xBFFC0002,
    SimStatusInvalidArgument = (int32_t)0xBFFC0003,
    SimStatusNullPointer = (int32_t)0xBFFC0004,
    SimStatusNotInitiated = (int32_t)0xBFFA0001,  /* fetch without a measurement */
    SimStatusNotComplete = (int32_t)0xBFFA0002,   /* fetch before it completed */
    SimStatusWrongMode = (int32_t)0xBFFA0003,     /* fetch outside buffered mode */
    SimStatusBadTrace = (int32_t)0xBFFA0010,      /* RSNRPZ_SIM_TRACE's file refused at the open */
    SimStatusBadSetting = (int32_t)0xBFFA0011,    /* a RSNRPZ_SIM_* value refused at the open */
    /* Replaying a trace (RSNRPZ_SIM_REPLAY): */
    SimStatusReplayMismatch = (int32_t)0xBFFA0020, /* the call is not the one recorded */
    SimStatusReplayEnded = (int32_t)0xBFFA0021,    /* a call past the end of the recording */
    SimStatusReplayUnusable = (int32_t)0xBFFA0022, /* a record cut short or unreadable, a bad setting */
};

/* ---- Environment ----------------------------------------------------------
 * Read when the library loads and at every rsnrpz_init. */
#define SIM_ENV_LEVEL_DBM "RSNRPZ_SIM_LEVEL_DBM"       /* power at the sensor, default -20 */
#define SIM_ENV_NOISE_DB "RSNRPZ_SIM_NOISE_DB"         /* standard deviation, default 0.02 */
#define SIM_ENV_SEED "RSNRPZ_SIM_SEED"                 /* noise seed at each open, default none */
#define SIM_ENV_ABSENT "RSNRPZ_SIM_ABSENT"             /* set, and not 0: no sensor attached */
#define SIM_ENV_REMOVE_AFTER "RSNRPZ_SIM_REMOVE_AFTER" /* readings after an open before the sensor is pulled */
#define SIM_ENV_BACK_AFTER_MS "RSNRPZ_SIM_BACK_AFTER_MS" /* a pulled sensor is plugged in again this much later */
#define SIM_ENV_APERTURE_MS "RSNRPZ_SIM_APERTURE_MS"   /* per-trigger aperture, default 20 */
#define SIM_ENV_TRACE "RSNRPZ_SIM_TRACE"               /* file of levels successive measurements follow */

/* Read at the first call of any operation. */
#define SIM_ENV_REPLAY "RSNRPZ_SIM_REPLAY"               /* a trace to answer from instead */
#define SIM_ENV_REPLAY_TIMING "RSNRPZ_SIM_REPLAY_TIMING" /* "recorded": each call takes its recorded time */
#define SIM_ENV_REPLAY_PID "RSNRPZ_SIM_REPLAY_PID"       /* the process replayed, default the first */

#endif /* POWERMETER_SIMULATOR_SIMULATED_SENSOR_H */
