/* Where the plug-in's lines and a run's records go while the run lasts:
 * records to the run's output target, the host's own lines and the
 * plug-in's to stderr, or wherever the run shows them (and, in JSON Lines,
 * as records too). An outage is told once: the plug-in's lines from the
 * first set-up are shown, the same lines from later set-ups of the same
 * outage are counted and the count said when it ends. */
#ifndef POWERMETER_HOST_RUN_RECORDS_H
#define POWERMETER_HOST_RUN_RECORDS_H

#include "readings/ReadingTypes.h"

#include <functional>
#include <string>
#include <vector>

class OutputTarget;
class ProgressLine;

class RunRecords {
public:
    RunRecords(OutputTarget &out, ProgressLine &progress, bool json) : out_(out), progress_(progress), json_(json) {}

    /* Once the target is open, records go to it; before, they wait. */
    void opened();

    /* Records are not kept at all (watch without --output). */
    void discard() { discard_ = true; }

    /* False once a write failed: the run stops. */
    bool write(const std::string &text);
    bool failed() const { return failed_; }

    /* What the plug-in prints belongs to this reading (index 0: the first
     * set-up), during it or during the set-up after it. */
    void tie(long index, bool duringSetup);

    /* A line the plug-in printed; first: the first of one call's. */
    void pluginLine(const std::string &line, bool first);
    void sensor(const SensorNews &news);

    /* A note of the host's own: on stderr after the progress line, or to
     * where setShown() sends it. */
    void say(const std::string &text) { show(RunLine::Note, text); }

    /* What a line shown is: the plug-in's (the first of what one call
     * printed, or one that followed it), news of the sensor, a note. */
    enum class RunLine { Plugin, PluginFollowing, Sensor, Note };

    /* Where lines are shown from now on (empty: stderr, each with its
     * prefix), for a screen that shows them its own way. */
    void setShown(std::function<void(RunLine kind, const std::string &text)> shown) { shown_ = std::move(shown); }

private:
    OutputTarget &out_;
    ProgressLine &progress_;
    bool json_;
    bool opened_ = false;
    bool discard_ = false;
    bool failed_ = false;
    std::vector<std::string> waiting_;
    long index_ = 0;
    bool duringSetup_ = true;
    std::function<void(RunLine kind, const std::string &text)> shown_;
    void show(RunLine kind, const std::string &text);
    /* The lines the set-ups after this reading printed; while the sensor
     * is lost, the same lines again are only counted. */
    std::vector<std::string> setupLines_;
    bool outage_ = false;
    long repeated_ = 0;
};

#endif /* POWERMETER_HOST_RUN_RECORDS_H */
