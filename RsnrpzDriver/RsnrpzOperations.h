/*
 * RsnrpzOperations.h - the one list of the eleven driver operations, in
 * the order the plug-in first calls them.
 *
 * RSNRPZ_OPERATIONS(X) expands X(name, stdcallBytes) once per operation;
 * stdcallBytes is the size of its arguments on 32-bit Windows, where
 * __stdcall exports it as name@stdcallBytes. The build reads this list to
 * write the drivers' export lists, so keep one X(...) a line.
 */
#ifndef POWERMETER_DRIVER_RSNRPZ_OPERATIONS_H
#define POWERMETER_DRIVER_RSNRPZ_OPERATIONS_H

#define RSNRPZ_OPERATIONS(X)                    \
    X(rsnrpz_init, 16)                          \
    X(rsnrpz_revision_query, 12)                \
    X(rsnrpz_error_message, 12)                 \
    X(rsnrpz_chan_reset, 8)                     \
    X(rsnrpz_chan_mode, 12)                     \
    X(rsnrpz_chan_setContAvBufferSize, 12)      \
    X(rsnrpz_trigger_setCount, 12)              \
    X(rsnrpz_avg_setEnabled, 12)                \
    X(rsnrpz_chan_initiate, 8)                  \
    X(rsnrpz_chan_isMeasurementComplete, 12)    \
    X(rsnrpz_meass_fetchBufferMeasurement, 20)

#endif /* POWERMETER_DRIVER_RSNRPZ_OPERATIONS_H */
