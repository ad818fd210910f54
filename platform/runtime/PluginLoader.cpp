/*
 * Finds the plug-in libraries meant for one host program and opens them with dlopen.
 * loadLibrariesForBundle drives the rest: librariesForBundle scans the folder and keeps the names
 * whose filter lists the bundle, then load opens each in turn. The methods pass device paths to
 * one another; DevicePaths::map is applied where the folder is listed and where a library is
 * opened. Failures come back as values, so one library that does not open leaves the loop running.
 */
#include "runtime/PluginLoader.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <mutex>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

namespace {
constexpr const char* kLibraryExtension = ".dylib";
constexpr const char* kFilterExtension = ".plist";
}  // namespace

bool PluginLoader::filterNamesBundle(const std::string& filterDevicePath, const std::string& bundleIdentifier) {
    if (bundleIdentifier.empty())
        return false;
    std::optional<PlistValue> filter = PropertyList::readFile(filterDevicePath);
    if (!filter)
        return false;
    const PlistArray* bundles = (*filter)["Filter"]["Bundles"].array();
    if (!bundles)
        return false;
    return std::any_of(bundles->begin(), bundles->end(), [&](const PlistValue& entry) {
        const std::string* name = entry.string();
        return name && *name == bundleIdentifier;
    });
}

std::vector<std::string> PluginLoader::librariesForBundle(const std::string& bundleIdentifier) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::directory_iterator it(DevicePaths::map(kLibraryFolder), ec);
    // An error, such as a folder that is not there, ends the scan without throwing; names found so
    // far are kept.
    for (; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::filesystem::path& file = it->path();
        if (file.extension() == kLibraryExtension && !it->is_directory(ec))
            names.push_back(file.stem().string());
    }
    // Directory order is unspecified, so the sort is what fixes the opening order.
    std::sort(names.begin(), names.end());
    std::vector<std::string> out;
    const std::string folder = kLibraryFolder;
    for (const std::string& name : names)
        if (filterNamesBundle(folder + "/" + name + kFilterExtension, bundleIdentifier))
            out.push_back(folder + "/" + name + kLibraryExtension);
    return out;
}

PluginLoader::Library PluginLoader::load(const std::string& devicePath) {
    // dlerror's text belongs to the calling thread and to the last failure;
    // one load at a time keeps each failure with its own text.
    static std::mutex loadMutex;
    std::lock_guard lock(loadMutex);
    Library library;
    library.devicePath = devicePath;
    // Clears an earlier failure's text, so that what is read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW resolves every symbol now, so a missing function fails here with a text instead of
    // at its first call.
    void* handle = dlopen(DevicePaths::map(devicePath).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle) {
        library.loaded = true;  // never closed: its classes and replacements live on
    } else {
        const char* text = dlerror();
        library.error = text ? text : "unknown error";
    }
    return library;
}

std::vector<PluginLoader::Library> PluginLoader::loadLibrariesForBundle(const std::string& bundleIdentifier) {
    std::vector<Library> out;
    for (const std::string& path : librariesForBundle(bundleIdentifier)) {
        Library library = load(path);
        if (!library.loaded)
            NSLog("PluginLoader: %s not loaded: %s", path.c_str(), library.error.c_str());
        out.push_back(std::move(library));
    }
    return out;
}
