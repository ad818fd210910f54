// A host program for the loader's tests, so that load-time behaviour runs in
// a process of its own:
//     plugin_host --root DIR --bundle IDENTIFIER
// loads the plug-ins for the bundle, prints one line per library
// ("loaded PATH" or "failed PATH: ERROR"), then "greeting: " and what its
// probe object answers to "greeting".

#include <cstdio>
#include <string>

#include "foundation/DevicePaths.h"
#include "runtime/Messaging.h"
#include "runtime/PluginLoader.h"

namespace {

class PluginHostProbe : public Object {
    OBJECT_CLASS_WITH_METHODS(PluginHostProbe, Object)
private:
    static void registerMethods(Class& cls) {
        [[maybe_unused]] bool added =
            cls.addMethod("greeting", IMP::of([](PluginHostProbe*) { return std::string("host"); }));
    }
};
REGISTER_OBJECT_CLASS(PluginHostProbe)

}  // namespace

int main(int argc, char** argv) {
    std::string bundle;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string option = argv[i];
        if (option == "--root")
            DevicePaths::setRoot(argv[i + 1]);
        else if (option == "--bundle")
            bundle = argv[i + 1];
    }
    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(bundle)) {
        if (library.loaded)
            std::printf("loaded %s\n", library.devicePath.c_str());
        else
            std::printf("failed %s: %s\n", library.devicePath.c_str(), library.error.c_str());
    }
    Ref<PluginHostProbe> probe = make<PluginHostProbe>();
    std::printf("greeting: %s\n", send<std::string>(probe.get(), "greeting").c_str());
    return 0;
}
