#include "commands/RunRecords.h"

#include "formats/OutputTarget.h"
#include "formats/ReadingFormat.h"
#include "terminal/ProgressLine.h"

#include <cstdio>

void RunRecords::opened()
{
    opened_ = true;
    for (const std::string &text : waiting_)
        write(text);
    waiting_.clear();
}

bool RunRecords::write(const std::string &text)
{
    if (!opened_) {
        waiting_.push_back(text);
        return true;
    }
    if (failed_ || !out_.write(text))
        failed_ = true;
    return !failed_;
}

void RunRecords::pluginLine(const std::string &line)
{
    say(FormatPluginLine(line));
    if (json_)
        write(FormatJsonMessage(index_, duringSetup_, line));
}

void RunRecords::sensor(const SensorNews &news)
{
    say("powermeter: " + FormatSensorNews(news));
    if (json_)
        write(FormatJsonSensor(news));
}

void RunRecords::say(const std::string &line)
{
    progress_.clear();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}
