#pragma once
// Where device paths live on the host.
//
// Code names files exactly as on the device ("/var/mobile/Library/...",
// "~/Library/Preferences/..."). Every such path is mapped below one host
// folder, the device root, which the programs take from their --root option
// and tests point at a fresh temporary folder. Without a root the mapping is
// the identity, as on the device itself.

#include <string>

class DevicePaths {
public:
    // The mobile user's home folder, which "~" stands for.
    static constexpr const char* kHome = "/var/mobile";

    static void setRoot(const std::string& hostFolder);
    // A copy: another thread may set the root meanwhile.
    static std::string root();

    // The host path of a device path. "~" is expanded; "." and ".." are
    // resolved by name, and ".." never climbs above the device root, so no
    // device path reaches outside it. A relative path counts from "/".
    static std::string map(const std::string& devicePath);

    // The device path with a leading "~" ("~" alone or "~/...") replaced by
    // the home folder; any other path comes back unchanged.
    static std::string expandTilde(const std::string& path);

    // The absolute device path with "." and ".." resolved and duplicate
    // slashes removed; "/" for the root itself.
    static std::string normalize(const std::string& devicePath);
};
