// The Phone app stand-in:
//     MobilePhone --root DIR [--system-version V] [--keys "5 6 # call"]
// installs its bundle into the device root, loads the plug-ins whose filter
// names it, builds its window and tabs, runs the scripted presses on the
// manual clock, and prints what a person would see: one "plugin:" line per
// library, then "display:" with the number shown, "url:" per opened URL and
// "alert:" per alert on screen.

#include <cstdio>

#include "HostBundle.h"
#include "HostOptions.h"
#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "foundation/DevicePaths.h"
#include "foundation/RunLoop.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIDevice.h"

int main(int argc, char** argv) {
    std::string error;
    std::optional<HostOptions> options = HostOptions::parse(argc, argv, &error);
    std::optional<std::vector<PhoneScript::Step>> script;
    if (options)
        script = PhoneScript::parse(options->keys, &error);
    if (!options || !script) {
        std::fprintf(stderr, "MobilePhone: %s\nusage: MobilePhone --root DIR [--system-version V] [--keys \"5 6 # call\"]\n",
                     error.c_str());
        return 2;
    }
    DevicePaths::setRoot(options->root);
    if (!options->systemVersion.empty())
        UIDevice::currentDevice()->setSystemVersion(options->systemVersion);
    RunLoop::main().useManualClock(0);
    HostBundle::install(PhoneApplication::kBundlePath, PhoneApplication::kBundleIdentifier, "MobilePhone", "Phone");
    PhoneAppClasses::registerClasses(PhoneAppClasses::profileForSystemVersion(UIDevice::currentDevice()->systemVersion()));

    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(PhoneApplication::kBundleIdentifier)) {
        if (library.loaded)
            std::printf("plugin: loaded %s\n", library.devicePath.c_str());
        else
            std::printf("plugin: failed %s: %s\n", library.devicePath.c_str(), library.error.c_str());
    }

    Ref<PhoneApplication> app = make<PhoneApplication>();
    app->applicationDidFinishLaunching();
    RunLoop::main().runUntilIdle();
    PhoneScript(*app).run(*script);

    DialerController* dialer = app->dialerController();
    PhoneNumberField* field = dialer ? dialer->numberField() : nullptr;
    std::printf("display: %s\n", field ? field->displayedText().c_str() : "");
    for (const std::string& url : UIApplication::sharedApplication()->openedURLs())
        std::printf("url: %s\n", url.c_str());
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        std::printf("alert: %s\n", alert->title().c_str());
    return 0;
}
