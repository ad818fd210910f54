#pragma once
// A host program's own bundle on the device: its folder with an Info.plist
// naming the bundle identifier. The program installs it into the device
// root when it is not there yet, and makes it the main bundle.

#include <string>

#include "foundation/NSBundle.h"

class HostBundle {
public:
    // Writes "<path>/Info.plist" when missing (an unreadable one is left
    // alone) and makes the bundle the main bundle. Answers the bundle; null
    // when its folder cannot be made.
    static NSBundle* install(const std::string& bundlePath, const std::string& identifier,
                             const std::string& executable, const std::string& displayName);
};
