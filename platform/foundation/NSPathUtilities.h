#pragma once
// The standard folders of the mobile user, as device paths.

#include <string>
#include <vector>

enum NSSearchPathDirectory { NSDocumentDirectory = 9, NSLibraryDirectory = 5, NSCachesDirectory = 13 };
enum NSSearchPathDomainMask { NSUserDomainMask = 1 };

// With expandTilde the paths begin with the home folder ("/var/mobile"),
// otherwise with "~".
std::vector<std::string> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory,
                                                             NSSearchPathDomainMask domainMask, bool expandTilde);
