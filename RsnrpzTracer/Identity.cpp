/* Says what this library is and which driver it forwards to, so that a
 * host shows the tracer for what it is. Called by hosts, never on the
 * driver's path. */
#include "DriverIdentity.h"
#include "RsnrpzTracer.h"
#include "TracerEnvironment.h"

#include <cstdio>
#include <exception>
#include <string>

namespace {

char IdentityText[600];

} // namespace

extern "C" const char *powermeter_driver_identity(void)
{
    try {
        std::string driver;
        if (TracerEnvironmentValue(TRACER_ENV_DRIVER, driver))
            std::snprintf(IdentityText, sizeof IdentityText, "tracer, forwarding to %s", driver.c_str());
        else
            std::snprintf(IdentityText, sizeof IdentityText, "tracer, forwarding to nothing (" TRACER_ENV_DRIVER
                                                             " is not set)");
    } catch (const std::exception &) {
        /* Nothing may leave a function of a C interface. */
        std::snprintf(IdentityText, sizeof IdentityText, "tracer");
    }
    return IdentityText;
}
