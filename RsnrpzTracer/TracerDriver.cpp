#include "TracerDriver.h"

#include "DriverIdentity.h"
#include "PluginLibrary.h"
#include "RsnrpzTracer.h"
#include "TracerEnvironment.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

namespace {

std::mutex LoadLock;
/* Published once every operation is bound; never taken back. */
std::atomic<const TracerDriver *> Loaded{nullptr};
TracerDriver Bound;
/* The driver's library, kept while the tracer is loaded: operations on
 * other threads may be inside it at any time. POSIX unloads it with the
 * tracer (dlclose runs the tracer's destructors outside any loader lock);
 * on Windows those destructors run inside DllMain, where FreeLibrary is
 * unsafe, so it stays until the process ends. */
#if defined(_WIN32)
PluginLibrary *Kept = nullptr;
void TracerDriverKeep(std::unique_ptr<PluginLibrary> library) { Kept = library.release(); }
#else
std::unique_ptr<PluginLibrary> Kept;
void TracerDriverKeep(std::unique_ptr<PluginLibrary> library) { Kept = std::move(library); }
#endif
char Problem[512] = "rsnrpz tracer: no rsnrpz_init has loaded the driver yet";

void TracerDriverNoteProblem(const std::string &text)
{
    std::snprintf(Problem, sizeof Problem, "rsnrpz tracer: %s", text.c_str());
}

/* Binds the eleven operations; returns the names it could not find, ", "
 * between them. */
std::string TracerDriverBind(const PluginLibrary &library, TracerDriver &driver)
{
    std::string missing;
#define TRACER_DRIVER_BIND(name, stdcallBytes)                                      \
    driver.name = reinterpret_cast<decltype(driver.name)>(library.symbol(#name)); \
    if (driver.name == nullptr)                                                   \
        missing += (missing.empty() ? "" : ", ") + std::string(#name);
    RSNRPZ_OPERATIONS(TRACER_DRIVER_BIND)
#undef TRACER_DRIVER_BIND
    return missing;
}

const TracerDriver *TracerDriverTryLoad(TracerInitFunction self)
{
    std::string path;
    if (!TracerEnvironmentValue(TRACER_ENV_DRIVER, path)) {
        TracerDriverNoteProblem(TRACER_ENV_DRIVER " is not set");
        return nullptr;
    }
    auto library = std::make_unique<PluginLibrary>();
    std::string error;
    if (!library->load(path, error)) {
        TracerDriverNoteProblem("cannot load " + path + ": " + error);
        return nullptr;
    }
    TracerDriver driver{};
    std::string missing = TracerDriverBind(*library, driver);
    if (!missing.empty()) {
        TracerDriverNoteProblem(path + " lacks " + missing);
        return nullptr;
    }
    if (driver.rsnrpz_init == self) {
        TracerDriverNoteProblem(path + " is the tracer itself, not the driver");
        return nullptr;
    }
    // Readings through the tracer look like a sensor's: say when they are
    // the simulated sensor's, as powermeter says it of that driver.
    auto identity = reinterpret_cast<RsnrpzIdentityFunction>(library->symbol(RSNRPZ_IDENTITY_NAME));
    const char *says = identity != nullptr ? identity() : nullptr;
    if (says != nullptr && std::strncmp(says, "simulated", 9) == 0) {
        std::string::size_type folder = path.find_last_of("/\\");
        std::string file = folder == std::string::npos ? path : path.substr(folder + 1);
        std::fprintf(stderr, "rsnrpz tracer: the driver is the simulated sensor, %s: these readings are made up\n",
                     file.c_str());
        std::fflush(stderr);
    }
    TracerDriverKeep(std::move(library));
    Bound = driver;
    Loaded.store(&Bound, std::memory_order_release);
    return &Bound;
}

} // namespace

const TracerDriver *TracerDriverCurrent(void)
{
    return Loaded.load(std::memory_order_acquire);
}

const TracerDriver *TracerDriverLoad(TracerInitFunction self)
{
    const TracerDriver *driver = TracerDriverCurrent();
    if (driver != nullptr)
        return driver;
    std::lock_guard<std::mutex> hold(LoadLock);
    driver = TracerDriverCurrent();
    if (driver != nullptr)
        return driver; /* another thread's rsnrpz_init loaded it meanwhile */
    try {
        return TracerDriverTryLoad(self);
    } catch (const std::exception &failure) {
        /* Nothing may leave an operation of a C interface. */
        std::snprintf(Problem, sizeof Problem, "rsnrpz tracer: cannot load the driver: %s", failure.what());
        return nullptr;
    }
}

void TracerDriverProblem(char *text, size_t size)
{
    std::lock_guard<std::mutex> hold(LoadLock);
    std::snprintf(text, size, "%s", Problem);
}
