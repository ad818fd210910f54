#pragma once
// Requests to end other programs ("killall <name>") and runs of the
// device's package tool.
//
// Nothing is ended and no shell runs: each request is written to the device's
// system log ("/var/log/syslog" below the device root) and kept in an
// in-memory list, oldest first, which hosts print and tests read. The
// package tool's stand-in installs a package file into the device root with
// Debian's own dpkg-deb, started directly with its arguments: it unpacks the
// package into a staging folder of the device root (kStagingPath) and only
// then moves each file into place with a rename, so that however a run ends
// every file is either the old one or the new one, never part of each. A
// staging folder that a killed run left is removed by the next run, unused.

#include <optional>
#include <string>
#include <vector>

class SystemProcesses {
public:
    static constexpr const char* kStagingPath = "/var/lib/dpkg/staging";

    // Records "killall <processName>".
    static void killAll(const std::string& processName);

    // Runs the device's package tool "dpkg" with the arguments and waits for
    // it; its exit status, or -1 when it could not start. The install of one
    // package file ("-i" and a device path, "--force-all" before it or not)
    // is what the stand-in knows: it extracts the package (dpkg-deb
    // --extract) into the staging folder and, when that succeeded, moves it
    // into the device root: folders made as needed, files and links renamed
    // over the old ones. A failure to move answers 1. Any other use is logged
    // and answered 2.
    // Recorded as "dpkg <arguments>".
    [[nodiscard]] static int runPackageTool(const std::vector<std::string>& arguments);
    // A field of a package file's control data (dpkg-deb --field), trailing
    // line breaks cut; nullopt when the file is not a package or lacks it.
    static std::optional<std::string> packageField(const std::string& devicePath, const std::string& field);

    // The recorded requests ("killall MobilePhone", "dpkg -i ...", ...), oldest first.
    static std::vector<std::string> recordedKills();
    static void resetRecorded();
};
