#include "frontend/FrontEndProgram.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <vector>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "frontend/JsonWriter.h"
#include "frontend/TerminalFrontEnd.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIActionSheet.h"
#include "uikit/UIAlertView.h"
#include "uikit/UIDevice.h"
#include "uikit/UIScreen.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

namespace {

// The program ends with a question still open as the device ends an app:
// the question is neither answered nor taken down, and what waits behind it
// (a dialog that owns itself until it is answered) goes with the process.
// Held here, outside what the exit takes down, it is still there at the end.
void keepOpenQuestionsToTheEnd() {
    static auto* const kept = new std::vector<Ref<Object>>();
    for (const Ref<UIAlertView>& alert : UIAlertView::visibleAlerts())
        kept->push_back(alert);
    for (const Ref<UIActionSheet>& sheet : UIActionSheet::visibleSheets())
        kept->push_back(sheet);
}

}  // namespace

std::string FrontEndProgram::usage(const char* programName, const FrontEndHost& host) {
    std::string text = std::string("usage: ") + programName +
                       " --root DIR [--system-version V] [--screen 320x568] [--keys \"SCRIPT\"] [--json]\n"
                       "       [--png FILE]\n"
                       "       " + programName + " --help\n"
                       "In a terminal it runs until q; with --keys (or --json, or not in a terminal) it runs\n"
                       "the script on a clock of its own and prints the screen (--json: as one JSON object;\n"
                       "--png: also as a PNG). Keys wait until the app is up; at the end of a script what\n"
                       "the last key set going runs; questions still open are printed and left unanswered.\n"
                       "The words after one whose question waits for its answer run while it waits.\n"
                       "DIR must be a device root (with var/mobile in it): build/default/tools/make-device\n"
                       "--root DIR makes one.\n"
                       "script words (separated by spaces):\n"
                       "  " + host.scriptWords() + "\n";
    if (!host.scriptWordsMore().empty())
        text += host.scriptWordsMore() + "\n";
    text += "  hold:K     hold key or button K for 1 second\n"
            "  wait:S     let S seconds pass (at most 3600)\n"
            "  tap:N      tap button N of the alert, sheet or modal screen on top (alert:N too)\n"
            "  pick:N     tap row N of the list of the modal screen on top\n"
            "  type:TEXT  type TEXT into the open form or the alert's text field (%20 a space, %XX a byte)\n"
            "  callout    tap the button of the callout on screen\n"
            "A step that finds nothing to act on (no such key, button, row or tile on screen) ends the\n"
            "script with a one-line error and exit status 1.\n"
            "in the terminal: ";
    text += TerminalFrontEnd::helpLineFor(host) + "\n";
    return text;
}

FrontEndProgram::FrontEndProgram(const char* programName, int argc, char** argv, const FrontEndHost& words)
    : programName(programName) {
    std::string error;
    options = HostOptions::parse(argc, argv, &error);
    if (options && options->help) {
        std::fputs(usage(programName, words).c_str(), stdout);
        options.reset();
        return;
    }
    if (options)
        script = ScreenScript::parse(options->keys, words, &error);
    // Checked before anything is written: a folder that is no device root,
    // or one that make-device is building anew, stays as it is.
    if (options && script)
        error = HostOptions::refusalOf(options->root);
    // The 4-inch phones came with 6.0.
    if (options && script && error.empty() && HostOptions::screenHeight(options->screen).value_or(480) > 480 &&
        UIDevice::versionValue(options->systemVersion.empty() ? UIDevice::currentDevice()->systemVersion()
                                                              : options->systemVersion) < 6.0)
        error = "the 320x568 screen needs --system-version 6.0 or later";
    if (!options || !script || !error.empty()) {
        std::fprintf(stderr, "%s: %s (see --help)\n", programName, error.c_str());
        options.reset();
        status = 2;
        return;
    }
    interactive = !options->keysGiven && !options->json && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void FrontEndProgram::start() {
    DevicePaths::setRoot(options->root);
    // The log goes to the device's system log in every form: on screen it
    // would cut into the drawing, and in a script into what it prints.
    std::filesystem::create_directories(DevicePaths::map("/var/log"));
    setNSLogHandler(NSLogFileHandler(DevicePaths::map(kSystemLog)));
    if (!options->systemVersion.empty())
        UIDevice::currentDevice()->setSystemVersion(options->systemVersion);
    if (std::optional<int> height = HostOptions::screenHeight(options->screen))
        UIScreen::setMainScreen(make<UIScreen>(CGRectMake(0, 0, 320, *height), 2.0));
    if (!interactive)
        RunLoop::main().useManualClock(0);
}

void FrontEndProgram::loadPlugins(const std::string& bundleIdentifier) {
    if (PluginLoader::librariesForBundle(bundleIdentifier).empty()) {
        notice = "no plug-in installed in " + options->root + PluginLoader::kLibraryFolder +
                 " (bash tools/run-phone.sh makes a sample device with it)";
        if (!interactive)
            std::fprintf(stderr, "%s: %s\n", programName, notice.c_str());
    }
    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(bundleIdentifier)) {
        plugins.push_back({library.devicePath, library.loaded, library.error});
        if (options->json || interactive)
            continue;
        // A file's name and the loader's error are printed harmless, as the screen is.
        const std::string path = TerminalFrontEnd::harmless(library.devicePath);
        if (library.loaded)
            std::printf("plugin: loaded %s\n", path.c_str());
        else
            std::printf("plugin: failed %s: %s\n", path.c_str(), TerminalFrontEnd::harmless(library.error).c_str());
    }
}

int FrontEndProgram::run(FrontEndHost& host) {
    RunLoop::main().runUntilIdle();
    if (interactive) {
        int exit = TerminalFrontEnd(host, options->png, notice).run();
        // The program ends only once the workers the app started are done,
        // never with one still using what the exit takes down.
        ScreenScript::settle();
        keepOpenQuestionsToTheEnd();
        return exit;
    }

    // Keys wait for the app's launch work, as in the terminal; after the
    // last one, what it set going (a search a moment later) is let run.
    ScreenScript::finishPending(TerminalFrontEnd::kLaunchLimit);
    int exit = 0;
    // The screen is printed while a question the script left waiting is
    // still open; the end answers no question (ScreenScript.h). A step that
    // found nothing to act on ended the script: the error is all that is
    // printed.
    ScreenScript runner(host);
    runner.run(*script, [&] {
        ScreenScript::finishPending(kLastKeyLimit);
        if (runner.failure())
            return;
        std::unique_ptr<ScreenSnapshot> shot = host.capture(0, std::numeric_limits<long>::max());
        shot->plugins = plugins;
        if (!options->png.empty() && !renderViewToPNG(host.window(), options->png)) {
            std::fprintf(stderr, "%s: could not write %s\n", programName, options->png.c_str());
            exit = 1;
        }
        if (options->json) {
            // Streamed: a screen listing every contact is never one string.
            JsonWriter json(stdout);
            shot->writeJSON(json);
            if (json.flush())
                std::fputc('\n', stdout);
        } else {
            // Printed where a terminal may show it: its texts from data made
            // harmless (the JSON keeps them exact, escaped).
            std::fputs(TerminalFrontEnd::harmless(shot->toText()).c_str(), stdout);
        }
        std::fflush(stdout);
    });
    // What the steps set going, and the steps that waited on a question,
    // once its run has ended.
    ScreenScript::settle();
    keepOpenQuestionsToTheEnd();
    if (runner.failure()) {
        std::fprintf(stderr, "%s: %s\n", programName, runner.failure()->c_str());
        return 1;
    }
    return exit;
}
