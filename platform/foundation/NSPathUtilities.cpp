/*
 * Turns a folder constant of the user domain into a list of one path, left in its "~" form or
 * expanded through DevicePaths; another domain or folder gives an empty list, so callers must
 * check before taking the first element.
 */
#include "foundation/NSPathUtilities.h"

#include "foundation/DevicePaths.h"

std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde) {
    if (domainMask != NSUserDomainMask)
        return {};
    std::string path;
    switch (directory) {
    case NSDocumentDirectory:
        path = "~/Documents";
        break;
    case NSLibraryDirectory:
        path = "~/Library";
        break;
    case NSCachesDirectory:
        path = "~/Library/Caches";
        break;
    default:
        return {};
    }
    return {expandTilde ? DevicePaths::expandTilde(path) : path};
}
