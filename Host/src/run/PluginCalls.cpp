/*
 * Each plug-in call goes through captured. While capturing, captured wraps the call in the
 * capture's begin and end and passes what was taken to deliver, which splits it into lines for the
 * sink set by start. Without capturing, the call simply runs.
 */
#include "run/PluginCalls.h"

#include "messages/Messages.h"

#include <utility>

void PluginCalls::start(bool passThrough, LineSink sink)
{
    sink_ = std::move(sink);
    capturing_ = !passThrough;
    std::string error;
    if (passThrough || capture_.open(error))
        return;
    // Better the plug-in's lines on stderr than among the records.
    SayError(error + "; the plug-in's lines go to stderr as it prints them");
    capture_.divert(2);
}

template <typename Call> auto PluginCalls::captured(Call call) -> decltype(call())
{
    if (!capturing_)
        return call();
    capture_.begin();
    auto result = call();
    capture_.end(); // flushes what the plug-in left in stdout's buffer
    deliver(capture_.take());
    return result;
}

void PluginCalls::deliver(std::string_view bytes)
{
    // With no sink, the captured bytes are dropped.
    if (sink_)
        PluginCallsSplit(bytes, sink_);
}

int32_t PluginCalls::equipmentSetup()
{
    return captured([this] { return plugin_.EquipmentSetup(); });
}

int32_t PluginCalls::powerMeterReset()
{
    return captured([this] { return plugin_.PowerMeterReset(); });
}

double PluginCalls::powerMeterPower()
{
    return captured([this] { return plugin_.PowerMeterPower(); });
}

PowerMeterDescription PluginCalls::describe()
{
    return captured([this] { return PowerMeterDescribe(plugin_); });
}

void PluginCallsSplit(std::string_view bytes, const PluginCalls::LineSink &sink)
{
    bool first = true;
    // For example, "a\r\nb" gives "a" with first true, then "b" with first false; "a\n" gives only
    // "a", because the empty remainder ends the loop.
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        sink(std::string(line), first);
        first = false;
    }
}
