/* Hand-written driver traces for the replay's tests: records as the tracer
 * writes them, a line each. */
#ifndef POWERMETER_TESTS_REPLAY_RECORDS_H
#define POWERMETER_TESTS_REPLAY_RECORDS_H

#include <string>

/* The process and session the records are of, unless a test says. */
constexpr long ReplayPid = 4242;
constexpr long ReplaySession = 77;

/* One record; in and out are the members of "in" and "out". */
inline std::string ReplayRecord(long seq, const char *op, const std::string &in, const std::string &out, long status,
                                long pid = ReplayPid, long durationUs = 3)
{
    return "{\"time\":\"2026-12-12T15:17:39.782822Z\",\"seq\":" + std::to_string(seq) +
           ",\"pid\":" + std::to_string(pid) + ",\"thread\":" + std::to_string(pid) + ",\"op\":\"" + op +
           "\",\"in\":{" + in + "},\"out\":{" + out + "},\"status\":" + std::to_string(status) +
           ",\"start_us\":0,\"duration_us\":" + std::to_string(durationUs) + "}\n";
}

/* The plug-in's open, answered with session. */
inline std::string ReplayOpen(long seq, long session = ReplaySession, long pid = ReplayPid)
{
    return ReplayRecord(seq, "rsnrpz_init", "\"resource\":\"USB::0x0aad::0x000c::*\",\"id_query\":1,\"reset\":1",
                        "\"session\":" + std::to_string(session), 0, pid);
}

/* An operation on channel 1 of the session, with nothing else in. */
inline std::string ReplayOnChannel(long seq, const char *op, const std::string &out = "", long status = 0)
{
    return ReplayRecord(seq, op, "\"session\":" + std::to_string(ReplaySession) + ",\"channel\":1", out, status);
}

/* A channel setting's record: "mode":1 and the like after session and channel. */
inline std::string ReplaySetting(long seq, const char *op, const std::string &setting, long status = 0)
{
    return ReplayRecord(seq, op, "\"session\":" + std::to_string(ReplaySession) + ",\"channel\":1," + setting, "",
                        status);
}

/* The plug-in's open and set-up, seq from `from` to from + 6, all
 * successful. */
inline std::string ReplaySetUp(long from)
{
    return ReplayOpen(from) +
           ReplayRecord(from + 1, "rsnrpz_revision_query", "\"session\":" + std::to_string(ReplaySession),
                        "\"driver_revision\":\"bench driver 3.1\",\"firmware_revision\":\"fw 2\"", 0) +
           ReplayOnChannel(from + 2, "rsnrpz_chan_reset") + ReplaySetting(from + 3, "rsnrpz_chan_mode", "\"mode\":1") +
           ReplaySetting(from + 4, "rsnrpz_chan_setContAvBufferSize", "\"buffer_size\":4") +
           ReplaySetting(from + 5, "rsnrpz_trigger_setCount", "\"count\":4") +
           ReplaySetting(from + 6, "rsnrpz_avg_setEnabled", "\"enabled\":0");
}

/* A fetch of the plug-in's (count 4) with these outputs. */
inline std::string ReplayFetch(long seq, const std::string &out, long status = 0)
{
    return ReplayRecord(seq, "rsnrpz_meass_fetchBufferMeasurement",
                        "\"session\":" + std::to_string(ReplaySession) + ",\"channel\":1,\"count\":4", out, status);
}

#endif /* POWERMETER_TESTS_REPLAY_RECORDS_H */
