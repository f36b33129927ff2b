/* Calls into a plug-in with what it prints captured and handed on, line by
 * line, to whoever places it: a plug-in prints through the C runtime's
 * standard output, where the host's own records go, and its lines must
 * never land among them. */
#ifndef POWERMETER_HOST_PLUGIN_CALLS_H
#define POWERMETER_HOST_PLUGIN_CALLS_H

#include "PowerMeterPlugin.h"
#include "StdoutCapture.h"

#include <functional>
#include <string>

class PluginCalls {
public:
    /* One line the plug-in printed, its line end ("\n", "\r\n") stripped;
     * a line it left unended comes at the end of the call that printed it.
     * first: the first line of one call's. */
    using LineSink = std::function<void(const std::string &line, bool first)>;

    explicit PluginCalls(const PowerMeterPlugin &plugin) : plugin_(plugin) {}

    /* Captures from now on, handing every line to sink. With passThrough
     * the plug-in prints straight to standard output instead, as it always
     * did, and sink gets nothing. When no capture can be made, says so on
     * stderr once and sends the plug-in's lines there as it prints them,
     * never among the records: that is no reason to stop a run. */
    void start(bool passThrough, LineSink sink);

    int32_t equipmentSetup();
    int32_t powerMeterReset();
    double powerMeterPower();
    PowerMeterDescription describe();

    const PowerMeterPlugin &plugin() const { return plugin_; }

private:
    template <typename Call> auto captured(Call call) -> decltype(call());
    void deliver(std::string_view bytes);

    const PowerMeterPlugin &plugin_;
    StdoutCapture capture_;
    bool capturing_ = false;
    LineSink sink_;
};

/* Splits bytes into lines without their line ends ("\n", with any "\r"
 * before it); a last line without "\n" counts too. */
void PluginCallsSplit(std::string_view bytes, const PluginCalls::LineSink &sink);

#endif /* POWERMETER_HOST_PLUGIN_CALLS_H */
