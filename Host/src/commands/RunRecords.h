/* Where the plug-in's lines and a run's records go while the run lasts:
 * records to the run's output target, the host's own lines and the
 * plug-in's to stderr (and, in JSON Lines, as records too). */
#ifndef POWERMETER_HOST_RUN_RECORDS_H
#define POWERMETER_HOST_RUN_RECORDS_H

#include "readings/ReadingTypes.h"

#include <string>
#include <vector>

class OutputTarget;
class ProgressLine;

class RunRecords {
public:
    RunRecords(OutputTarget &out, ProgressLine &progress, bool json) : out_(out), progress_(progress), json_(json) {}

    /* Once the target is open, records go to it; before, they wait. */
    void opened();

    /* False once a write failed: the run stops. */
    bool write(const std::string &text);
    bool failed() const { return failed_; }

    /* What the plug-in prints belongs to this reading (index 0: the first
     * set-up), during it or during the set-up after it. */
    void tie(long index, bool duringSetup)
    {
        index_ = index;
        duringSetup_ = duringSetup;
    }

    void pluginLine(const std::string &line);
    void sensor(const SensorNews &news);

    /* A line of the host's own on stderr, after the progress line. */
    void say(const std::string &line);

private:
    OutputTarget &out_;
    ProgressLine &progress_;
    bool json_;
    bool opened_ = false;
    bool failed_ = false;
    std::vector<std::string> waiting_;
    long index_ = 0;
    bool duringSetup_ = true;
};

#endif /* POWERMETER_HOST_RUN_RECORDS_H */
