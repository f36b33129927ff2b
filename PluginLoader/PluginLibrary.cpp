#include "PluginLibrary.h"

#include "Utf8Path.h"

#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

/* The loader's own messages rarely say which dependency is missing; the
 * usual one is the driver, so say whether it is beside the plug-in. */
std::string PluginLibraryDriverHint(const fs::path &plugin, const std::string &given)
{
    std::error_code ignored;
    fs::path driver = plugin.parent_path() / POWERMETER_DRIVER_FILE;
    if (fs::exists(driver, ignored))
        return std::string();
    // The folder as the user named it.
    fs::path folder = PathFromUtf8(given).parent_path();
    return "; the driver " + std::string(POWERMETER_DRIVER_FILE) + " is not beside the plug-in in " +
           (folder.empty() ? std::string(".") : Utf8FromPath(folder));
}

} // namespace

bool PluginLibrary::load(const std::string &path, std::string &error)
{
    std::error_code failure;
    // An absolute path keeps the system from searching its own folders for
    // the plug-in, and lets Windows search the plug-in's folder for the driver.
    fs::path file = fs::absolute(PathFromUtf8(path), failure);
    if (failure) {
        error = failure.message();
        return false;
    }
    if (!fs::exists(file, failure)) {
        error = "no such file";
        return false;
    }
    if (fs::is_directory(file, failure)) {
        error = "is a folder, not a library";
        return false;
    }

    bool dependencyMissing = false;
    if (open(file, error, dependencyMissing))
        return true;
    if (dependencyMissing)
        error += PluginLibraryDriverHint(file, path);
    return false;
}
