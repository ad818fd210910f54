// The Phone app stand-in:
//     MobilePhone --root DIR [--system-version V] [--keys "5 6 # call"] [--json] [--png FILE]
// installs its bundle into the device root, loads the plug-ins whose filter
// names it and builds its window and tabs. With --keys (or --json, or when
// not run in a terminal) it runs the scripted presses on the manual clock and
// prints what a person would see: one "plugin:" line per library, then the
// screen as text lines (ScreenSnapshot::toText), or with --json the screen
// as one JSON object (plug-ins included); --png also writes the screen as a
// PNG. Otherwise it runs in the terminal (TerminalFrontEnd.h), on the system
// clock, until q.
//
// The device root must exist: `bash tools/run-phone.sh` builds the sample
// device into ./sample-device on first use (tools/make-device) and runs the
// Phone app on it.

#include <cstdio>
#include <filesystem>
#include <unistd.h>

#include "HostBundle.h"
#include "HostOptions.h"
#include "PhoneAppClasses.h"
#include "PhoneApplication.h"
#include "PhoneScript.h"
#include "ScreenSnapshot.h"
#include "TerminalFrontEnd.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIDevice.h"
#include "uikit/ViewRenderer.h"

namespace {

constexpr const char* kUsage =
    "usage: MobilePhone --root DIR [--system-version V] [--keys \"5 6 hold:# 2 call\"] [--json] [--png FILE]\n"
    "  script words: 0-9 * # call del up down hold:K wait:S tap:N tab:NAME home resume memory\n"
    "  bash tools/run-phone.sh builds the sample device and runs the Phone app on it\n";

// The app is closing: questions still open are answered with their cancel
// button, so the flows behind them end.
void cancelOpenQuestions() {
    for (int round = 0; round < 8; ++round) {
        std::vector<Ref<UIActionSheet>> sheets = UIActionSheet::visibleSheets();
        std::vector<Ref<UIAlertView>> alerts = UIAlertView::visibleAlerts();
        if (sheets.empty() && alerts.empty())
            return;
        for (const Ref<UIActionSheet>& sheet : sheets)
            if (!sheet->tapButton(sheet->cancelButtonIndex()))
                sheet->dismissWithClickedButtonIndex(sheet->cancelButtonIndex(), false);
        for (const Ref<UIAlertView>& alert : alerts)
            if (!alert->tapButton(alert->cancelButtonIndex()))
                alert->dismissWithClickedButtonIndex(alert->cancelButtonIndex(), false);
        RunLoop::main().runUntilIdle();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::optional<HostOptions> options = HostOptions::parse(argc, argv, &error);
    std::optional<std::vector<PhoneScript::Step>> script;
    if (options)
        script = PhoneScript::parse(options->keys, &error);
    if (options && script && !std::filesystem::is_directory(options->root))
        error = "no device root at " + options->root;
    if (!options || !script || !error.empty()) {
        std::fprintf(stderr, "MobilePhone: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    const bool interactive = !options->keysGiven && !options->json && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);

    DevicePaths::setRoot(options->root);
    // On screen, the log would cut into the drawing: it goes to the device's
    // system log instead.
    if (interactive) {
        std::filesystem::create_directories(DevicePaths::map("/var/log"));
        setNSLogHandler(NSLogFileHandler(DevicePaths::map("/var/log/syslog")));
    }
    if (!options->systemVersion.empty())
        UIDevice::currentDevice()->setSystemVersion(options->systemVersion);
    // Scripts run on the manual clock, so they give the same screen every time.
    if (!interactive)
        RunLoop::main().useManualClock(0);
    HostBundle::install(PhoneApplication::kBundlePath, PhoneApplication::kBundleIdentifier, "MobilePhone", "Phone");
    PhoneAppClasses::registerClasses(PhoneAppClasses::profileForSystemVersion(UIDevice::currentDevice()->systemVersion()));

    std::vector<ScreenSnapshot::Plugin> plugins;
    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(PhoneApplication::kBundleIdentifier)) {
        plugins.push_back({library.devicePath, library.loaded, library.error});
        if (options->json || interactive)
            continue;
        if (library.loaded)
            std::printf("plugin: loaded %s\n", library.devicePath.c_str());
        else
            std::printf("plugin: failed %s: %s\n", library.devicePath.c_str(), library.error.c_str());
    }

    Ref<PhoneApplication> app = make<PhoneApplication>();
    app->applicationDidFinishLaunching();
    RunLoop::main().runUntilIdle();
    if (interactive) {
        int status = TerminalFrontEnd(*app, options->png).run();
        cancelOpenQuestions();
        return status;
    }

    PhoneScript(*app).run(*script);
    ScreenSnapshot shot = ScreenSnapshot::capture(*app);
    shot.plugins = plugins;
    int status = 0;
    if (!options->png.empty() && !renderViewToPNG(app->window(), options->png)) {
        std::fprintf(stderr, "MobilePhone: could not write %s\n", options->png.c_str());
        status = 1;
    }
    if (options->json)
        std::printf("%s\n", shot.toJSON().c_str());
    else
        std::fputs(shot.toText().c_str(), stdout);
    cancelOpenQuestions();
    return status;
}
