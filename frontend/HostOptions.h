#pragma once
// The command line of the host programs:
//   --root DIR              the device root (required, except with --help)
//   --help                  print the usage and exit
//   --system-version V      the system version to stand for (default 6.1)
//   --keys "SCRIPT"         the scripted presses (ScreenScript.h)
//   --json                  print the final screen as one JSON object
//   --png FILE              write the screen as a PNG file (in the terminal,
//                           the file the screenshot key writes)

#include <optional>
#include <string>

struct HostOptions {
    std::string root;
    std::string systemVersion;
    std::string keys;
    bool keysGiven = false;
    bool json = false;
    bool help = false;
    std::string png;

    // nullopt with the error text for an unknown option or a missing value.
    static std::optional<HostOptions> parse(int argc, char** argv, std::string* error);
};
