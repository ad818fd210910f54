// The SpringBoard stand-in:
//     SpringBoard --root DIR [--system-version V]
// installs its bundle into the device root, loads the plug-ins whose filter
// names it and prints one "plugin:" line per library, then "springboard: up".

#include <cstdio>

#include "HostBundle.h"
#include "frontend/HostOptions.h"
#include "frontend/TerminalFrontEnd.h"
#include "PhoneAppClasses.h"
#include "SpringBoard.h"
#include "foundation/DevicePaths.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIDevice.h"

int main(int argc, char** argv) {
    std::string error;
    std::optional<HostOptions> options = HostOptions::parse(argc, argv, &error);
    if (options && !options->keys.empty())
        error = "--keys is MobilePhone's";
    else if (options)
        error = HostOptions::refusalOf(options->root);
    if (!options || !error.empty()) {
        std::fprintf(stderr, "SpringBoard: %s\nusage: SpringBoard --root DIR [--system-version V]\n", error.c_str());
        return 2;
    }
    DevicePaths::setRoot(options->root);
    if (!options->systemVersion.empty())
        UIDevice::currentDevice()->setSystemVersion(options->systemVersion);
    HostBundle::install(SpringBoard::kBundlePath, SpringBoard::kBundleIdentifier, "SpringBoard", "SpringBoard");
    PhoneAppClasses::registerSpringBoardClasses();
    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(SpringBoard::kBundleIdentifier)) {
        // A file's name and the loader's error are printed harmless, as the Phone app prints them.
        const std::string path = TerminalFrontEnd::harmless(library.devicePath);
        if (library.loaded)
            std::printf("plugin: loaded %s\n", path.c_str());
        else
            std::printf("plugin: failed %s: %s\n", path.c_str(), TerminalFrontEnd::harmless(library.error).c_str());
    }
    Ref<SpringBoard> springBoard = make<SpringBoard>();
    std::printf("springboard: up\n");
    return 0;
}
