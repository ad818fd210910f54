#pragma once
// The run of a host program around its app, alike for every host:
//   1. start(options): the device root, the log, the clock (a script runs on
//      the manual clock, so it gives the same screen every time);
//   2. loadPlugins(bundle identifier): the plug-ins whose filter names the
//      host, each reported on a "plugin:" line in a text script;
//   3. the host launches its app;
//   4. run(host): in the terminal until q (or Ctrl-C, or a closed terminal),
//      or the script, then the screen as text (or JSON with --json; --png
//      writes it as a PNG too). The end answers no question: one still open
//      is left unanswered, and a step or key waiting for its answer gets none.

#include <optional>
#include <string>
#include <vector>

#include "frontend/FrontEndHost.h"
#include "frontend/HostOptions.h"
#include "frontend/ScreenScript.h"

class FrontEndProgram {
public:
    // How long after a script's last step its delayed work may still run.
    static constexpr double kLastKeyLimit = 0.5;

    static constexpr const char* kSystemLog = "/var/log/syslog";

    // Checks the options, the script and the device root (before anything
    // is written there); on failure prints the error to stderr, pointing to
    // --help, and `exitStatus` is set to 2. --help prints the usage to
    // stdout; the program is then not valid and its status 0.
    FrontEndProgram(const char* programName, int argc, char** argv, const FrontEndHost& words);
    // The usage: options, every script word (the host's first), the terminal's keys.
    static std::string usage(const char* programName, const FrontEndHost& host);

    bool isValid() const { return options.has_value() && script.has_value(); }
    int exitStatus() const { return status; }
    const HostOptions& hostOptions() const { return *options; }
    bool isInteractive() const { return interactive; }

    // Step 1: the device root, the log (to the device's system log), the clock.
    void start();
    // Step 2.
    void loadPlugins(const std::string& bundleIdentifier);
    // Step 4; answers the program's exit status.
    int run(FrontEndHost& host);

private:
    const char* programName;
    std::optional<HostOptions> options;
    std::optional<std::vector<ScreenScript::Step>> script;
    std::vector<ScreenSnapshot::Plugin> plugins;
    // Said on start: no plug-in is installed for the host.
    std::string notice;
    bool interactive = false;
    int status = 0;
};
