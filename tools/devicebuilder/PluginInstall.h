#pragma once
// Puts the built plug-in where the hooking framework of a device root finds
// it: "VelqoDialerLib.dylib" in "/Library/MobileSubstrate/DynamicLibraries"
// (a link to the built library, so a rebuild reaches the device) with its
// filter "VelqoDialerLib.plist", which names the Phone app and SpringBoard.

#include <string>

// libraryPath is a host path; an existing installation is replaced. Whether
// both files are in place.
[[nodiscard]] bool installPlugin(const std::string& hostRoot, const std::string& libraryPath);
