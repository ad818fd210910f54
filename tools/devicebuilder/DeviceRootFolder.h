#pragma once
// The folder a device root is built in, as make-device sees it. A device
// root is the entries at its top that make-device writes and the programs
// write below: "Applications", "Library", "private" and "var" (and the work
// folders of a rebuild cut short). Whatever else a folder holds is someone
// else's: nothing here removes or writes it.

#include <functional>
#include <string>
#include <vector>

namespace DeviceRootFolder {

struct Contents {
    // The folder is missing or an empty folder: a device root can be built in it.
    bool isEmpty() const { return !unreadable && rootEntries.empty() && otherEntries.empty(); }
    // It holds a device root, or part of one.
    bool holdsDeviceRoot() const { return !rootEntries.empty(); }

    // A path that is there but no folder, or a folder that cannot be read.
    bool unreadable = false;
    // The entries at its top, by name, sorted.
    std::vector<std::string> rootEntries;
    std::vector<std::string> otherEntries;
};

// What the folder at the host path holds; a missing folder is empty.
Contents survey(const std::string& folder);

// Builds a device root anew where one is: `build` makes the new one in a
// work folder inside `folder`, and only when it succeeds do the new entries
// take the place of the old device root's, which are removed. The folder
// must hold a device root and nothing else. False, with the reason in
// `error` and the old device root as it was, when something fails.
[[nodiscard]] bool rebuild(const std::string& folder, const std::function<bool(const std::string&)>& build,
                           std::string* error);

}  // namespace DeviceRootFolder
