// A plug-in for the loader's tests: at load it replaces the host's
// "greeting" and keeps the host's own under the prefixed selector.

#include <string>

#include "foundation/NSLog.h"
#include "runtime/Messaging.h"
#include "runtime/Substrate.h"

namespace {

std::string pluginGreeting(Object* self) {
    return "plugin over " + send<std::string>(self, "__$DH_Original_PluginHostProbe_greeting");
}

__attribute__((constructor)) void LoaderTestPluginInitialize() {
    Class* host = Class::named("PluginHostProbe");
    if (!host) {
        NSLog("LoaderTestPlugin: no PluginHostProbe here");
        return;
    }
    MSHookMessage(host, "greeting", IMP::of(&pluginGreeting), "__$DH_Original_PluginHostProbe_");
}

}  // namespace
