/* Sets the variables the simulated sensor reads, from inside a test
 * process, for itself and for the programs it starts. */
#ifndef POWERMETER_TESTS_ENVIRONMENT_H
#define POWERMETER_TESTS_ENVIRONMENT_H

/* Sets name to value, or removes it when value is nullptr. On Windows an
 * empty value removes it too. */
void EnvironmentSet(const char *name, const char *value);

/* The simulated sensor as a test starts from: attached, answering at once,
 * at its default level and noise, the noise seeded with seed, following
 * no level trace and pulled by nothing. The test then sets what it is
 * about. */
void EnvironmentSimulatedSensor(const char *seed);

#endif /* POWERMETER_TESTS_ENVIRONMENT_H */
