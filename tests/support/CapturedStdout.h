/* What an action prints to standard output, byte for byte, through the
 * host's own capture. */
#ifndef POWERMETER_TESTS_CAPTURED_STDOUT_H
#define POWERMETER_TESTS_CAPTURED_STDOUT_H

#include "StdoutCapture.h"

#include <string>

/* Runs action with descriptor 1 sent to a temporary file and returns the
 * bytes it printed, flushed or not. */
template <typename Action> std::string CapturedStdout(Action action)
{
    StdoutCapture capture;
    std::string error;
    if (!capture.open(error))
        return "(capture failed: " + error + ")";
    capture.begin();
    action();
    capture.end();
    return std::string(capture.take());
}

#endif /* POWERMETER_TESTS_CAPTURED_STDOUT_H */
