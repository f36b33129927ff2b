/*
 * Tells which driver a library is by loading it and calling its identity function, then sorting
 * the returned text by its prefix. A library without that function, or whose function returns
 * null, counts as Other and is described by its file's version texts instead.
 */
#include "LoadedDriver.h"

#include "DriverIdentity.h"
#include "PluginLibrary.h"

DriverIdentity DriverIdentityOfFile(const std::string &path)
{
    DriverIdentity identity;
    PluginLibrary library;
    std::string error;
    // A file that will not load gives kind None with an empty path.
    if (!library.load(path, error))
        return identity;
    identity.path = path;
    auto function = reinterpret_cast<RsnrpzIdentityFunction>(library.symbol(RSNRPZ_IDENTITY_NAME));
    const char *text = function != nullptr ? function() : nullptr;
    if (text == nullptr) {
        identity.kind = DriverKind::Other;
        identity.description = DriverIdentityVersionTexts(path);
        return identity;
    }
    // The text is copied here because the library is closed when this function returns.
    identity.description = text;
    // rfind from position 0 matches only at the start: "simulated sensor ..." gives Simulated,
    // "tracer, forwarding ..." gives Tracer, anything else Other.
    identity.kind = identity.description.rfind("simulated", 0) == 0 ? DriverKind::Simulated
                    : identity.description.rfind("tracer", 0) == 0  ? DriverKind::Tracer
                                                                    : DriverKind::Other;
    return identity;
}

DriverIdentity DriverIdentityLoaded(const std::string &fileName)
{
    std::string path = PluginLibraryLoadedPath(fileName);
    // An empty path means no library of that name is loaded, so kind stays None without loading
    // anything.
    return path.empty() ? DriverIdentity() : DriverIdentityOfFile(path);
}
