/* Sets the variables the simulated sensor reads, from inside a test
 * process, for itself and for the programs it starts. */
#ifndef POWERMETER_TESTS_ENVIRONMENT_H
#define POWERMETER_TESTS_ENVIRONMENT_H

#include <filesystem>

/* Sets name to value, or removes it when value is nullptr. On Windows an
 * empty value removes it too. */
void EnvironmentSet(const char *name, const char *value);

/* Sets name to a path, as the system names files: UTF-16 on Windows, so
 * that a path beyond the code page reaches the program whole. */
void EnvironmentSetPath(const char *name, const std::filesystem::path &value);

/* The simulated sensor as a test starts from: attached, answering at once,
 * at its default level and noise, the noise seeded with seed, following
 * no level trace and pulled by nothing. The test then sets what it is
 * about. */
void EnvironmentSimulatedSensor(const char *seed);

#endif /* POWERMETER_TESTS_ENVIRONMENT_H */
