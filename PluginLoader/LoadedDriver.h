/* Which driver library a plug-in brought in, and what it is: our simulated
 * sensor or our tracer (each names itself through the identity function of
 * DriverIdentity.h), or another driver, named by what its file says of
 * itself: the version resource on Windows, the soname elsewhere. */
#ifndef POWERMETER_LOADER_LOADED_DRIVER_H
#define POWERMETER_LOADER_LOADED_DRIVER_H

#include <string>

enum class DriverKind {
    None,      /* no driver of that name loaded */
    Simulated, /* our simulated sensor */
    Tracer,    /* our tracer */
    Other,     /* any driver without our identity function: the maker's */
};

struct DriverIdentity {
    DriverKind kind = DriverKind::None;
    std::string path;        /* the file, as the system loaded it */
    std::string description; /* "simulated sensor (not a real sensor)", "tracer, forwarding to <file>",
                              * or the file's own version texts */
};

/* The driver library of this file name that the process has loaded (the
 * one the plug-in brought in), or kind None. */
DriverIdentity DriverIdentityLoaded(const std::string &fileName);

/* The driver library at path, loaded for the question if it is not yet. */
DriverIdentity DriverIdentityOfFile(const std::string &path);

/* What a library file says of itself without being ours: on Windows its
 * version resource ("company <c>, product <p>, file version <v>"), else
 * its soname ("soname <name>"); or that it says nothing. */
std::string DriverIdentityVersionTexts(const std::string &path);

#endif /* POWERMETER_LOADER_LOADED_DRIVER_H */
