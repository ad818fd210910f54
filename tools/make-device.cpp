// make-device --root DIR [--contacts N] [--first-start]
//
// Builds the sample device below DIR, with the built plug-in installed: a
// phone used for a while, past the add-on's first start. With --first-start
// the add-on has never started on it (its first start shows the help bubble
// and leaves search mode off). With --contacts the address book holds N
// synthetic contacts instead of the sample ones (the calls and favourites
// then name numbers that few of them have).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "devicebuilder/PluginInstall.h"
#include "devicebuilder/SampleDevice.h"

namespace {

int usage() {
    std::fprintf(stderr, "usage: make-device --root DIR [--contacts N] [--first-start]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string root;
    int contacts = -1;
    SampleDevice::Start start = SampleDevice::Start::kPastFirstStart;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--root" && i + 1 < argc) {
            root = argv[++i];
        } else if (arg == "--contacts" && i + 1 < argc) {
            char* end = nullptr;
            long n = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || n < 0 || n > 10000000)
                return usage();
            contacts = static_cast<int>(n);
        } else if (arg == "--first-start") {
            start = SampleDevice::Start::kFirstStart;
        } else {
            return usage();
        }
    }
    if (root.empty())
        return usage();
    if (!buildSampleDevice(root, VELQO_DATA_DIR, start)) {
        std::fprintf(stderr, "make-device: building the sample device in %s failed\n", root.c_str());
        return 1;
    }
#ifdef VELQO_PLUGIN_LIBRARY
    if (!installPlugin(root, VELQO_PLUGIN_LIBRARY)) {
        std::fprintf(stderr, "make-device: installing the plug-in %s in %s failed\n", VELQO_PLUGIN_LIBRARY, root.c_str());
        return 1;
    }
#endif
    if (contacts >= 0 && !buildSyntheticAddressBook(root, contacts)) {
        std::fprintf(stderr, "make-device: writing %d contacts failed\n", contacts);
        return 1;
    }
    std::printf("make-device: device root ready in %s\n", root.c_str());
    return 0;
}
