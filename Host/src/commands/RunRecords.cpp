/*
 * Carries a run's records and the lines shown during it. Records wait, in order, until opened()
 * and then go to the output target; a failed write stops every later one. tie() and the sensor
 * news together decide which plug-in set-up lines are shown and which are only counted.
 */
#include "commands/RunRecords.h"

#include "files/OutputTarget.h"
#include "formats/ReadingFormat.h"
#include "messages/Messages.h"
#include "terminal/ProgressLine.h"

#include <algorithm>

namespace {

/* Distinct set-up lines remembered in one outage: a plug-in prints four. */
constexpr std::size_t RunRecordsSetupLines = 32;

} // namespace

void RunRecords::opened()
{
    opened_ = true;
    for (const std::string &text : waiting_)
        write(text);
    waiting_.clear();
}

bool RunRecords::write(const std::string &text)
{
    // Discarded records always succeed, so a watch without --output never stops because of them.
    if (discard_)
        return true;
    if (!opened_) {
        waiting_.push_back(text);
        return true;
    }
    if (failed_ || !out_.write(text))
        failed_ = true;
    return !failed_;
}

void RunRecords::tie(long index, bool duringSetup)
{
    // A new index, or a call outside set-up, forgets the remembered lines and the count; the same
    // index again during set-up keeps them.
    if (index != index_ || !duringSetup) {
        setupLines_.clear();
        outage_ = false;
        repeated_ = 0;
    }
    index_ = index;
    duringSetup_ = duringSetup;
}

void RunRecords::pluginLine(const std::string &line, bool first)
{
    if (duringSetup_) {
        bool seen = std::find(setupLines_.begin(), setupLines_.end(), line) != setupLines_.end();
        if (seen && outage_) {
            ++repeated_;
            return;
        }
        // At most 32 distinct lines are kept, and a line beyond them is never remembered, so it is
        // shown every time.
        if (!seen && setupLines_.size() < RunRecordsSetupLines)
            setupLines_.push_back(line);
    }
    show(first ? RunLine::Plugin : RunLine::PluginFollowing, line);
    if (json_)
        write(FormatJsonMessage(index_, duringSetup_, line));
}

void RunRecords::sensor(const SensorNews &news)
{
    // Retry news is neither shown nor recorded; the number of retries is given in the outage's
    // count instead.
    if (news.state == SensorState::Retrying)
        return;
    show(RunLine::Sensor, FormatSensorNews(news));
    if (news.state == SensorState::Lost)
        outage_ = true;
    if (news.state == SensorState::Back || news.state == SensorState::StillLost) {
        // The outage's account: how often the set-up was tried, and what
        // of the plug-in's was left out.
        if (news.retries > 0 || repeated_ > 0)
            show(RunLine::Sensor, FormatOutageCount(news.retries, repeated_));
        outage_ = false;
        repeated_ = 0;
    }
    if (json_ && news.state != SensorState::Retrying)
        write(FormatJsonSensor(news));
}

void RunRecords::show(RunLine kind, const std::string &text)
{
    if (shown_) {
        shown_(kind, text);
        return;
    }
    // The progress line is cleared first so that the message starts on a line of its own.
    progress_.clear();
    bool plugin = kind == RunLine::Plugin || kind == RunLine::PluginFollowing;
    Say(plugin ? MessageKind::Plugin : MessageKind::Note, text);
}
