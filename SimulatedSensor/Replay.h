/* The simulated sensor answering as a traced driver did: with
 * RSNRPZ_SIM_REPLAY naming a trace the tracer wrote, each operation
 * answers with the next record of the replayed process, after checking
 * that the call is the one recorded. The records are read one at a time,
 * as the calls come, so a long trace takes no more memory than a short
 * one. */
#ifndef POWERMETER_SIMULATOR_REPLAY_H
#define POWERMETER_SIMULATOR_REPLAY_H

#include "RsnrpzRecord.h"
#include "rsnrpz.h"

#include <initializer_list>

/* One argument of a call, in the order the record's description lists the
 * operation's fields. */
struct SimReplayArgument {
    long long whole = 0;        /* an input Flag, Whole or Session */
    const char *text = nullptr; /* an input Text */
    void *target = nullptr;     /* an output: the caller's buffer, nullptr for none */
};

inline SimReplayArgument SimReplayIn(long long whole)
{
    SimReplayArgument argument;
    argument.whole = whole;
    return argument;
}

inline SimReplayArgument SimReplayInText(const char *text)
{
    SimReplayArgument argument;
    argument.text = text;
    return argument;
}

inline SimReplayArgument SimReplayOut(void *target)
{
    SimReplayArgument argument;
    argument.target = target;
    return argument;
}

/* Whether this process replays a trace, as RSNRPZ_SIM_REPLAY says at the
 * first call of any operation and at every open (atOpen): the same name
 * carries on, another one (or none) starts over. Every other RSNRPZ_SIM_*
 * variable is then ignored, and said so once on stderr. */
bool SimReplaying(bool atOpen = false);

/* Answers a call with the next record: the recorded outputs written, the
 * recorded status returned. A call that is not the recorded one, a call
 * past the end and a record that cannot be used each fail with a status of
 * the replay's own whose text names the record; the replay stays stopped
 * there, so every later call fails alike. capacity is the number of values
 * the caller's buffer holds (the fetch's count). */
RsnrpzStatus SimReplayCall(RsnrpzOperation operation, std::initializer_list<SimReplayArgument> inputs,
                           std::initializer_list<SimReplayArgument> outputs, long long capacity = 0);

/* The text of one of the replay's own statuses, into a buffer of
 * RSNRPZ_TEXT_LENGTH; false, and nothing written, for any other status. */
bool SimReplayStatusText(RsnrpzStatus status, char *message);

#endif /* POWERMETER_SIMULATOR_REPLAY_H */
