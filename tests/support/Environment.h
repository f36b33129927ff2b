/* Sets the variables the simulated sensor reads, from inside a test
 * process, for itself and for the programs it starts. */
#ifndef POWERMETER_TESTS_ENVIRONMENT_H
#define POWERMETER_TESTS_ENVIRONMENT_H

/* Sets name to value, or removes it when value is nullptr. On Windows an
 * empty value removes it too. */
void EnvironmentSet(const char *name, const char *value);

#endif /* POWERMETER_TESTS_ENVIRONMENT_H */
