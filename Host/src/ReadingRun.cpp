#include "ReadingRun.h"

#include "Interrupt.h"
#include "Recovery.h"

#include <chrono>
#include <cmath>

RunEnd ReadingRunLoop(const PowerMeterPlugin &plugin, long count, const ReadingRunHandlers &handlers,
                      std::FILE *report)
{
    auto start = std::chrono::steady_clock::now();
    for (long index = 1; count == 0 || index <= count; ++index) {
        if (InterruptRequested())
            return RunEnd::Interrupted;
        Reading reading;
        reading.index = index;
        reading.dbm = plugin.PowerMeterPower();
        reading.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        handlers.taken(reading);
        bool more = count == 0 || index < count;
        if (std::isnan(reading.dbm) && more)
            RecoverAfterFailedReading(plugin, index, report);
        if (handlers.settled)
            handlers.settled(reading);
    }
    return RunEnd::Completed;
}
