/*
 * Turns a host program's arguments into a HostOptions and decides whether the folder they name can
 * be run on. These are separate steps: parse looks at the words alone and never at the disk, while
 * refusalOf reads the folder and answers with an error text, empty when the folder will do. Both
 * stop at the first problem they meet, so one message comes back at a time.
 */
#include "frontend/HostOptions.h"

#include <filesystem>

std::optional<HostOptions> HostOptions::parse(int argc, char** argv, std::string* error) {
    HostOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (option == "--json") {
            options.json = true;
            continue;
        }
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        // Points at the field that takes the option's value; null marks an unknown word.
        std::string* slot = option == "--root"             ? &options.root
                            : option == "--system-version" ? &options.systemVersion
                            : option == "--screen"         ? &options.screen
                            : option == "--keys"           ? &options.keys
                            : option == "--png"            ? &options.png
                                                           : nullptr;
        // The next argument is taken as the value whatever it looks like, even when it begins with
        // a dash.
        if (!slot || i + 1 >= argc) {
            if (error)
                *error = slot ? option + " needs a value" : "unknown option " + option;
            return std::nullopt;
        }
        *slot = argv[++i];
        // Noted apart from the text, since an empty script after --keys still counts as given.
        if (slot == &options.keys)
            options.keysGiven = true;
    }
    if (!options.screen.empty() && !screenHeight(options.screen)) {
        if (error)
            *error = "--screen is 320x480 or 320x568, not " + options.screen;
        return std::nullopt;
    }
    if (options.root.empty() && !options.help) {
        if (error)
            *error = "--root DIR is required";
        return std::nullopt;
    }
    return options;
}

std::optional<int> HostOptions::screenHeight(const std::string& screen) {
    if (screen == "320x480")
        return 480;
    if (screen == "320x568")
        return 568;
    return std::nullopt;
}

bool HostOptions::isDeviceRoot(const std::string& root) {
    std::error_code error;
    // With an error code the query answers false for an unreadable path, where the other overload
    // would throw.
    return !root.empty() && std::filesystem::is_directory(std::filesystem::path(root) / kHomeFolder, error);
}

std::string HostOptions::noDeviceRoot(const std::string& root) {
    // make-device builds only in a new or empty folder.
    std::error_code error;
    const bool empty = !std::filesystem::exists(root, error) ||
                       (std::filesystem::is_directory(root, error) && std::filesystem::is_empty(root, error));
    if (!empty)
        return "no device root at " + root + "; make one in a new folder with build/default/tools/make-device --root DIR";
    return "no device root at " + root + "; make one with build/default/tools/make-device --root " + root;
}

bool HostOptions::holdsWorkFolder(const std::string& root) {
    std::error_code error;
    for (std::filesystem::directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().rfind(kWorkFolderPrefix, 0) == 0)
            return true;
    return false;
}

std::string HostOptions::refusalOf(const std::string& root) {
    // Asked first, because a half-built root may already hold var/mobile and would then pass
    // isDeviceRoot.
    if (!root.empty() && holdsWorkFolder(root))
        return "a build of the device root at " + root + " was cut short; finish it with "
               "build/default/tools/make-device --root " + root;
    return isDeviceRoot(root) ? std::string() : noDeviceRoot(root);
}
