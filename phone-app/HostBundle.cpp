/*
 * Makes a program's folder the main bundle, first writing a four-key Info.plist when there is
 * none.
 */
#include "HostBundle.h"

#include <filesystem>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

NSBundle* HostBundle::install(const std::string& bundlePath, const std::string& identifier,
                              const std::string& executable, const std::string& displayName) {
    const std::string infoPath = bundlePath + "/Info.plist";
    std::error_code ec;
    // The test asks the host's file system, so the device path is mapped first. With ec, a failed
    // test throws nothing and counts as missing.
    if (!std::filesystem::exists(DevicePaths::map(infoPath), ec)) {
        PlistDictionary info{
            {"CFBundleIdentifier", PlistValue(identifier)},
            {"CFBundleExecutable", PlistValue(executable)},
            {"CFBundleDisplayName", PlistValue(displayName)},
            {"CFBundleDevelopmentRegion", PlistValue("English")},
        };
        // A failed write is only logged; the bundle still becomes the main one.
        if (!PropertyList::writeFile(infoPath, PlistValue(info), PropertyList::Format::Binary))
            NSLog("%s: could not write %s", executable.c_str(), infoPath.c_str());
    }
    NSBundle::setMainBundle(NSBundle::bundleWithPath(bundlePath));
    return NSBundle::mainBundle();
}
