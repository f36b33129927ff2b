/* The process's standard streams as powermeter found them at start, and
 * the checked end of everything a command prints to standard output. */
#ifndef POWERMETER_HOST_STANDARD_STREAMS_H
#define POWERMETER_HOST_STANDARD_STREAMS_H

#include <string>

/* Opens a closed descriptor 0, 1 or 2 on the null device, so that no file
 * opened later takes its number (and then receives what is meant for the
 * stream). Standard output is opened for reading only: every write to it
 * fails and is reported. Standard error is opened for writing: messages
 * are dropped. Call first thing in main. */
void StandardStreamsOpen();

/* True when standard output was closed when powermeter started. */
bool StandardOutputClosed();

/* The failure of a write to standard output as a message:
 * "standard output is closed" or "cannot write to standard output: why". */
std::string StandardOutputFailure(int error);

/* For a command whose output is standard output, before it does
 * anything: false, with "powermeter: standard output is closed" on
 * stderr, when it was closed at start. */
bool StandardOutputReady();

/* Flushes standard output and checks that everything printed reached it;
 * on failure prints "powermeter: <why>" on stderr and returns false. */
bool StandardOutputFinish();

#endif /* POWERMETER_HOST_STANDARD_STREAMS_H */
