#pragma once
// The folder a device root is built in, as make-device sees it. A device
// root is the entries at its top that make-device writes and the programs
// write below: "Applications", "Library", "private" and "var". Beside them,
// while a build runs, stand its work folders, whose names all start with
// kWorkFolderPrefix (the programs refuse a folder that holds one, see
// frontend/HostOptions.h). Whatever else a folder holds is someone else's:
// nothing here removes or writes it.
//
// A build goes in these steps, in an order such that wherever a kill stops
// it, recover() brings the folder to a whole device root: the old one while
// the new one was not complete, else the new one. Only renames move entries.
//   1. The new root is built in the work folder ".make-device-new".
//   2. ".make-device-old" is made: from here on the build is finished.
//   3. The old root's entries move into it, one by one.
//   4. ".make-device-new" is renamed ".make-device-placing".
//   5. Its entries move to the top, one by one; it is removed.
//   6. The old root's entries are removed, one by one, then their folder.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace DeviceRootFolder {

constexpr const char* kWorkFolderPrefix = ".make-device-";

struct Contents {
    // The folder is missing or an empty folder: a device root can be built in it.
    bool isEmpty() const { return !unreadable && rootEntries.empty() && workFolders.empty() && otherEntries.empty(); }
    // It holds a device root, or part of one.
    bool holdsDeviceRoot() const { return !rootEntries.empty(); }
    // A build was cut short there: recover() finishes or undoes it.
    bool isCutShort() const { return !workFolders.empty(); }

    // A path that is there but no folder, or a folder that cannot be read.
    bool unreadable = false;
    // The entries at its top, by name, sorted.
    std::vector<std::string> rootEntries;
    std::vector<std::string> workFolders;
    std::vector<std::string> otherEntries;
};

// What the folder at the host path holds; a missing folder is empty.
Contents survey(const std::string& folder);

// Called after each step of a build or a recovery; tests end the process
// there to see what a kill leaves.
using StepHook = std::function<void()>;

// Builds a device root in `folder`, a missing or empty folder or one that
// holds a device root and nothing else, in the steps above: `build` makes
// the new one in a work folder, and only when it succeeds do its entries
// take the place of the old device root's, which are removed. False, with
// the reason in `error`, when something fails: before step 2 the device
// root is as it was (a missing folder is left empty); after it the work
// folders stay for recover() to finish.
[[nodiscard]] bool rebuild(const std::string& folder, const std::function<bool(const std::string&)>& build,
                           std::string* error, const StepHook& afterStep = {});

// What recover() found and did.
enum class Recovery {
    kNothingCutShort,
    // The new root was not complete: it is gone, and the folder is as it was.
    kUndone,
    // The new root was complete: it is in place, and the old one is gone.
    kFinished,
};

// Finishes or undoes a build cut short in `folder`, from the step it had
// reached; the rest of the folder is left as it is. nullopt, with the
// reason in `error`, when a step fails or the work folders are in no state
// that a build leaves.
[[nodiscard]] std::optional<Recovery> recover(const std::string& folder, std::string* error,
                                              const StepHook& afterStep = {});

}  // namespace DeviceRootFolder
