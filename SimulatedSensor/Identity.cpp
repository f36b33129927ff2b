/* Says what this library is, so that a host never takes it for a sensor. */
#include "DriverIdentity.h"

extern "C" const char *powermeter_driver_identity(void)
{
    return "simulated sensor (not a real sensor)";
}
