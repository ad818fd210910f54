// make-device --root DIR [--reset] [--contacts N] [--first-start]
//
// Builds the sample device below DIR, with the built plug-in installed: a
// phone used for a while, past the add-on's first start. With --first-start
// the add-on has never started on it (its first start shows the help bubble
// and leaves search mode off). With --contacts the address book holds N
// synthetic contacts instead of the sample ones (the calls and favourites
// then name numbers that few of them have).
//
// DIR is a new or empty folder. One that already holds a device root is left
// as it is, since a person's changes live there; --reset builds it anew. A
// build is made beside and then takes the old root's place (DeviceRootFolder.h):
// the next run finishes or undoes one cut short, and says so.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devicebuilder/DeviceRootFolder.h"
#include "devicebuilder/PluginInstall.h"
#include "devicebuilder/SampleDevice.h"

namespace {

constexpr const char* kUsage = "usage: make-device --root DIR [--reset] [--contacts N] [--first-start]\n";
constexpr const char* kHelp =
    "       make-device --help\n"
    "Builds the sample device in DIR, a new or empty folder, with the built plug-in installed:\n"
    "one person's phone, used for a while.\n"
    "  --root DIR      where; a folder that already holds a device root is left as it is\n"
    "                  (a build there cut short is finished, or undone when its new root was not complete)\n"
    "  --reset         builds the device root in DIR anew: everything changed on it is lost\n"
    "  --contacts N    an address book of N synthetic contacts instead of the sample's\n"
    "  --first-start   a phone on which the add-on has never started (help bubble, search mode off)\n";

int usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

bool buildDevice(const std::string& root, SampleDevice::Start start, int contacts) {
    if (!buildSampleDevice(root, VELQO_DATA_DIR, start)) {
        std::fprintf(stderr, "make-device: building the sample device in %s failed\n", root.c_str());
        return false;
    }
#ifdef VELQO_PLUGIN_LIBRARY
    if (!installPlugin(root, VELQO_PLUGIN_LIBRARY)) {
        std::fprintf(stderr, "make-device: installing the plug-in %s in %s failed\n", VELQO_PLUGIN_LIBRARY, root.c_str());
        return false;
    }
#endif
    if (contacts >= 0 && !buildSyntheticAddressBook(root, contacts)) {
        std::fprintf(stderr, "make-device: writing %d contacts failed\n", contacts);
        return false;
    }
    return true;
}

// A build that failed: what went wrong, and, when it got as far as moving
// the old root aside, the way to finish it.
int failed(const std::string& root, std::string error) {
    if (DeviceRootFolder::survey(root).isCutShort())
        error += "; run make-device --root " + root + " again to finish it";
    std::fprintf(stderr, "make-device: building the device root in %s failed: %s\n", root.c_str(), error.c_str());
    return 1;
}

std::string joined(const std::vector<std::string>& names) {
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : ", ") + name;
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    int contacts = -1;
    bool reset = false;
    SampleDevice::Start start = SampleDevice::Start::kPastFirstStart;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        } else if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--contacts" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 10000000)
                return usage();
            contacts = static_cast<int>(n);
        } else if (arg == "--first-start") {
            start = SampleDevice::Start::kFirstStart;
        } else if (arg == "--reset") {
            reset = true;
        } else {
            return usage();
        }
    }
    if (root.empty())
        return usage();

    const char* at = root.c_str();
    DeviceRootFolder::Contents contents = DeviceRootFolder::survey(root);
    if (contents.unreadable) {
        std::fprintf(stderr, "make-device: %s is no folder that can be read; nothing changed\n", at);
        return 1;
    }
    if (contents.isCutShort()) {
        // A build killed half way: first a whole device root again, the new
        // one if it was complete, else the one that was there.
        std::string error;
        const std::optional<DeviceRootFolder::Recovery> recovery = DeviceRootFolder::recover(root, &error);
        if (!recovery) {
            std::fprintf(stderr, "make-device: the build cut short in %s could be neither finished nor undone: %s\n",
                         at, error.c_str());
            return 1;
        }
        contents = DeviceRootFolder::survey(root);
        if (*recovery == DeviceRootFolder::Recovery::kFinished) {
            std::printf("make-device: finished the build cut short in %s; device root ready\n", at);
        } else if (contents.holdsDeviceRoot()) {
            std::printf("make-device: undid the build cut short in %s, whose new device root was not complete; the "
                        "device root there is as it was%s\n", at, reset ? "" : " (add --reset to build it anew)");
        } else {
            std::printf("make-device: removed the build cut short in %s, whose new device root was not complete\n",
                        at);
        }
        std::fflush(stdout);
        // A plain run ends with the device root there; --reset goes on to build it anew.
        if (!reset && contents.holdsDeviceRoot())
            return 0;
    }
    if (!contents.isEmpty() && !contents.holdsDeviceRoot()) {
        std::fprintf(stderr, "make-device: %s is not empty and holds no device root; nothing changed (give a new or "
                             "empty folder)\n", at);
        return 1;
    }
    if (contents.holdsDeviceRoot() && !reset) {
        std::fprintf(stderr, "make-device: %s already holds a device root; nothing changed (give a new folder, or add "
                             "--reset to build it anew, losing what was changed on it)\n", at);
        return 1;
    }
    if (contents.holdsDeviceRoot() && !contents.otherEntries.empty()) {
        std::fprintf(stderr, "make-device: %s holds more than a device root (%s); nothing changed (move those away, or "
                             "give a new folder)\n", at, joined(contents.otherEntries).c_str());
        return 1;
    }
    std::string error;
    if (!DeviceRootFolder::rebuild(
            root, [&](const std::string& folder) { return buildDevice(folder, start, contacts); }, &error))
        return failed(root, error);
    std::printf("make-device: device root ready in %s\n", at);
    return 0;
}
