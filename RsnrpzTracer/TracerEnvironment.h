/* The tracer's variables, read as the operating system holds them. */
#ifndef POWERMETER_TRACER_TRACER_ENVIRONMENT_H
#define POWERMETER_TRACER_TRACER_ENVIRONMENT_H

#include <string>

/* The value of the variable name, in UTF-8; false when it is unset or
 * empty. On Windows it is read from the process's environment block, which
 * every C runtime's putenv updates, so whichever runtime the host uses. */
bool TracerEnvironmentValue(const char *name, std::string &value);

#endif /* POWERMETER_TRACER_TRACER_ENVIRONMENT_H */
