/* A shared library loaded at run time: dlopen on POSIX, LoadLibraryEx on
 * Windows (PluginLibrary_posix.cpp, PluginLibrary_windows.cpp). Its dependencies are looked for in its own folder first, so a
 * plug-in finds the driver that sits beside it. */
#ifndef POWERMETER_HOST_PLUGIN_LIBRARY_H
#define POWERMETER_HOST_PLUGIN_LIBRARY_H

#include <filesystem>
#include <string>
#include <vector>

class PluginLibrary {
public:
    PluginLibrary() = default;
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary &) = delete;
    PluginLibrary &operator=(const PluginLibrary &) = delete;

    /* Loads the library at path. On failure returns false and sets error to
     * a readable reason (without the path, which the caller prints). */
    bool load(const std::string &path, std::string &error);

    /* The address of an exported name, or nullptr. */
    void *symbol(const char *name) const;

    bool loaded() const { return handle_ != nullptr; }

private:
    /* The platform's load (PluginLibrary_posix.cpp, _windows.cpp): false
     * with the system's reason, dependencyMissing when it names a library
     * the plug-in needs. */
    bool open(const std::filesystem::path &file, std::string &error, bool &dependencyMissing);

    void *handle_ = nullptr;
};

/* The path of the library with this file name that the process has already
 * loaded (the driver a plug-in brought in, say), or "" when there is none. */
std::string PluginLibraryLoadedPath(const std::string &fileName);

/* The files of every library the process has loaded, and of the program
 * itself: what no output file may be. */
std::vector<std::string> PluginLibraryLoadedFiles();

/* The system's text for an error code (Windows: GetLastError), "... (error N)". */
std::string PluginLibrarySystemMessage(unsigned long code);

#endif /* POWERMETER_HOST_PLUGIN_LIBRARY_H */
