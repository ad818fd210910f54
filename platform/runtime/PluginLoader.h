#pragma once
// Loads the hooking framework's plug-in libraries into a host program.
//
// Every library "<name>.dylib" in the library folder whose filter property
// list "<name>.plist" (key "Filter" > "Bundles", an array of bundle
// identifiers) names the host's bundle identifier is opened, in name order;
// its load-time initialisers run as it opens. A library without a readable
// filter, or whose filter names other bundles only, is not opened. A library
// that fails to open is reported with the dynamic loader's error text and
// the others still load: the host goes on either way.
//
// A loaded library stays loaded for the life of the process. It shares the
// host's platform library, so there is one class registry and one run loop.

#include <string>
#include <vector>

class PluginLoader {
public:
    // The hooking framework's library folder, a device path.
    static constexpr const char* kLibraryFolder = "/Library/MobileSubstrate/DynamicLibraries";

    struct Library {
        std::string devicePath;
        bool loaded = false;
        std::string error;  // the loader's text when not loaded
    };

    // The device paths of the libraries whose filter names the bundle, in
    // name order; nothing is opened.
    static std::vector<std::string> librariesForBundle(const std::string& bundleIdentifier);

    // Whether the filter property list at the device path names the bundle.
    static bool filterNamesBundle(const std::string& filterDevicePath, const std::string& bundleIdentifier);

    // Opens one library by device path: loaded, or the loader's error text.
    [[nodiscard]] static Library load(const std::string& devicePath);

    // Opens every library for the bundle and reports each outcome; failures
    // are also logged.
    static std::vector<Library> loadLibrariesForBundle(const std::string& bundleIdentifier);
};
