#include "frontend/FrontEndProgram.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "frontend/ScreenPrompts.h"
#include "frontend/TerminalFrontEnd.h"
#include "runtime/PluginLoader.h"
#include "uikit/UIDevice.h"
#include "uikit/UIWindow.h"
#include "uikit/ViewRenderer.h"

FrontEndProgram::FrontEndProgram(const char* programName, std::string usage, int argc, char** argv,
                                 const FrontEndHost& words)
    : programName(programName) {
    std::string error;
    options = HostOptions::parse(argc, argv, &error);
    if (options)
        script = ScreenScript::parse(options->keys, words, &error);
    if (options && script && !std::filesystem::is_directory(options->root))
        error = "no device root at " + options->root;
    if (!options || !script || !error.empty()) {
        std::fprintf(stderr, "%s: %s\n%s", programName, error.c_str(), usage.c_str());
        options.reset();
        status = 2;
        return;
    }
    interactive = !options->keysGiven && !options->json && ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO);
}

void FrontEndProgram::start() {
    DevicePaths::setRoot(options->root);
    if (interactive) {
        std::filesystem::create_directories(DevicePaths::map("/var/log"));
        setNSLogHandler(NSLogFileHandler(DevicePaths::map("/var/log/syslog")));
    }
    if (!options->systemVersion.empty())
        UIDevice::currentDevice()->setSystemVersion(options->systemVersion);
    if (!interactive)
        RunLoop::main().useManualClock(0);
}

void FrontEndProgram::loadPlugins(const std::string& bundleIdentifier) {
    for (const PluginLoader::Library& library : PluginLoader::loadLibrariesForBundle(bundleIdentifier)) {
        plugins.push_back({library.devicePath, library.loaded, library.error});
        if (options->json || interactive)
            continue;
        if (library.loaded)
            std::printf("plugin: loaded %s\n", library.devicePath.c_str());
        else
            std::printf("plugin: failed %s: %s\n", library.devicePath.c_str(), library.error.c_str());
    }
}

int FrontEndProgram::run(FrontEndHost& host) {
    RunLoop::main().runUntilIdle();
    if (interactive) {
        int exit = TerminalFrontEnd(host, options->png).run();
        ScreenPrompts::cancelOpenQuestions();
        return exit;
    }

    // Keys wait for the app's launch work, as in the terminal; after the
    // last one, what it set going (a search a moment later) is let run.
    ScreenScript::finishPending(TerminalFrontEnd::kLaunchLimit);
    ScreenScript(host).run(*script);
    ScreenScript::finishPending(kLastKeyLimit);
    std::unique_ptr<ScreenSnapshot> shot = host.capture(0, std::numeric_limits<long>::max());
    shot->plugins = plugins;
    int exit = 0;
    if (!options->png.empty() && !renderViewToPNG(host.window(), options->png)) {
        std::fprintf(stderr, "%s: could not write %s\n", programName, options->png.c_str());
        exit = 1;
    }
    if (options->json)
        std::printf("%s\n", shot->toJSON().c_str());
    else
        std::fputs(shot->toText().c_str(), stdout);
    ScreenPrompts::cancelOpenQuestions();
    return exit;
}
