#pragma once
// The command line of the host programs:
//   --root DIR              the device root (required, except with --help)
//   --help                  print the usage and exit
//   --system-version V      the system version to stand for (default 6.1)
//   --screen 320x568        the 4-inch screen (6.0 and later) in place of
//                           the 3.5-inch 320x480 one
//   --keys "SCRIPT"         the scripted presses (ScreenScript.h)
//   --json                  print the final screen as one JSON object
//   --png FILE              write the screen as a PNG file (in the terminal,
//                           the file the screenshot key writes)

#include <optional>
#include <string>

struct HostOptions {
    std::string root;
    std::string systemVersion;
    std::string screen;
    std::string keys;
    bool keysGiven = false;
    bool json = false;
    bool help = false;
    std::string png;

    // The screen's height in points for --screen: 480 or 568; nullopt for
    // another screen.
    static std::optional<int> screenHeight(const std::string& screen);

    // nullopt with the error text for an unknown option or a missing value.
    static std::optional<HostOptions> parse(int argc, char** argv, std::string* error);

    // A device root holds the mobile user's home, "var/mobile", as every
    // device (and every root make-device builds) does; an empty or missing
    // folder is none, and the programs write nothing into it.
    static constexpr const char* kHomeFolder = "var/mobile";
    static bool isDeviceRoot(const std::string& root);
    // The error for a folder that is none, with the way to make one: there,
    // when it is missing or empty, else in a new folder.
    static std::string noDeviceRoot(const std::string& root);
    // make-device builds a device root anew beside the old one, in work
    // folders whose names start with this, and then swaps the two; a build
    // cut short leaves them, and the root half old, half new, until
    // make-device runs there again.
    static constexpr const char* kWorkFolderPrefix = ".make-device-";
    static bool holdsWorkFolder(const std::string& root);
    // Why the programs do not run on the folder, with the way out: a build
    // cut short there, or no device root; empty for a device root. Nothing
    // is written into the folder either way.
    static std::string refusalOf(const std::string& root);
};
