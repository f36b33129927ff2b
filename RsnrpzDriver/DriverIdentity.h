/*
 * DriverIdentity.h - the one function of our own that our libraries in the
 * driver's place (the simulated sensor, the tracer) export beside the
 * eleven operations, so that a host can tell them from the maker's driver,
 * which lacks it. The plug-in never calls it.
 */
#ifndef POWERMETER_DRIVER_DRIVER_IDENTITY_H
#define POWERMETER_DRIVER_DRIVER_IDENTITY_H

#include "rsnrpz.h"

/* The exported name, for the export lists and for hosts' look-ups. */
#define RSNRPZ_IDENTITY_NAME "powermeter_driver_identity"

/* What the library is, in a few words: "simulated sensor (not a real
 * sensor)" or "tracer, forwarding to <file>". Static text; the C calling
 * convention on every platform, so the name is undecorated everywhere. */
typedef const char *(*RsnrpzIdentityFunction)(void);

#ifdef __cplusplus
extern "C" {
#endif
RSNRPZ_API const char *powermeter_driver_identity(void);
#ifdef __cplusplus
}
#endif

#endif /* POWERMETER_DRIVER_DRIVER_IDENTITY_H */
