// The Phone app stand-in:
//     MobilePhone --root DIR [--system-version V] [--screen 320x568] [--keys "5 6 # call"] [--json]
//                 [--png FILE]
//     MobilePhone --help
// installs its bundle into the device root, loads the plug-ins whose filter
// names it and builds its window and tabs. With --keys (or --json, or when
// not run in a terminal) it runs the scripted presses on the manual clock and
// prints what a person would see: one "plugin:" line per library, then the
// screen as text lines (ScreenSnapshot::toText), or with --json the screen
// as one JSON object (plug-ins included); --png also writes the screen as a
// PNG. Otherwise it runs in the terminal (frontend/TerminalFrontEnd.h), on
// the system clock, until q.
//
// The device root must exist: `bash tools/run-phone.sh` builds the sample
// device into ./sample-device on first use (tools/make-device) and runs the
// Phone app on it.

#include "HostBundle.h"
#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "frontend/FrontEndProgram.h"
#include "uikit/UIDevice.h"

int main(int argc, char** argv) {
    FrontEndProgram program("MobilePhone", argc, argv, PhoneScript());
    if (!program.isValid())
        return program.exitStatus();
    program.start();
    HostBundle::install(PhoneApplication::kBundlePath, PhoneApplication::kBundleIdentifier, "MobilePhone", "Phone");
    PhoneAppClasses::registerClasses(PhoneAppClasses::profileForSystemVersion(UIDevice::currentDevice()->systemVersion()));
    program.loadPlugins(PhoneApplication::kBundleIdentifier);

    Ref<PhoneApplication> app = make<PhoneApplication>();
    app->applicationDidFinishLaunching();
    PhoneScript host(*app);
    return program.run(host);
}
