#include "devicebuilder/DeviceRootFolder.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace fs = std::filesystem;

namespace DeviceRootFolder {

namespace {

// The new root while it is built and while the old root's entries move out.
constexpr const char* kNewFolder = ".make-device-new";
// The old root's entries, from the moment the new root is complete until they are removed.
constexpr const char* kOldFolder = ".make-device-old";
// The new root once the old root's entries are all out, while its own move in.
constexpr const char* kPlacingFolder = ".make-device-placing";

bool isRootEntry(const std::string& name) {
    for (const char* entry : {"Applications", "Library", "private", "var"})
        if (name == entry)
            return true;
    return false;
}

bool isWorkFolder(const std::string& name) { return name.rfind(kWorkFolderPrefix, 0) == 0; }

// The names at the top of a folder, sorted; false when it cannot be read.
bool entriesOf(const fs::path& folder, std::vector<std::string>& names) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return !error;
}

bool isThere(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// The steps of a build from the new root's completion on, over one folder.
// Each starts from wherever a kill left the one before it.
class Steps {
public:
    Steps(const fs::path& top, const StepHook& afterStep) : top(top), afterStep(afterStep) {}

    // The old root's entries still at the top move into the old folder.
    bool moveOldOut() {
        std::vector<std::string> names;
        if (!read(top, names))
            return false;
        for (const std::string& name : names)
            if (isRootEntry(name) && !move(top / name, top / kOldFolder / name))
                return false;
        return true;
    }

    // The new root's entries move to the top, then its folder goes.
    bool placeNew() {
        const fs::path fresh = top / kNewFolder, placing = top / kPlacingFolder;
        if (isThere(fresh) && !move(fresh, placing))
            return false;
        if (!isThere(placing))
            return true;
        std::vector<std::string> names;
        if (!read(placing, names))
            return false;
        for (const std::string& name : names)
            if (!move(placing / name, top / name))
                return false;
        return remove(placing);
    }

    // The old root's entries are removed, then their folder.
    bool removeOld() {
        const fs::path old = top / kOldFolder;
        if (!isThere(old))
            return true;
        std::vector<std::string> names;
        if (!read(old, names))
            return false;
        for (const std::string& name : names)
            if (!removeAll(old / name))
                return false;
        return remove(old);
    }

    bool makeFolder(const fs::path& folder) {
        std::error_code ec;
        fs::create_directory(folder, ec);
        return done(ec, "cannot make " + folder.string());
    }

    bool removeAll(const fs::path& path) {
        std::error_code ec;
        fs::remove_all(path, ec);
        return done(ec, "cannot remove " + path.string());
    }

    std::string error;

private:
    bool read(const fs::path& folder, std::vector<std::string>& names) {
        if (entriesOf(folder, names))
            return true;
        error = "cannot read " + folder.string();
        return false;
    }

    // Never over something already there: that is no state a build leaves.
    bool move(const fs::path& from, const fs::path& to) {
        if (isThere(to)) {
            error = "cannot move " + from.string() + ": " + to.string() + " is in the way";
            return false;
        }
        std::error_code ec;
        fs::rename(from, to, ec);
        return done(ec, "cannot move " + from.string() + " to " + to.string());
    }

    bool remove(const fs::path& folder) {
        std::error_code ec;
        fs::remove(folder, ec);
        return done(ec, "cannot remove " + folder.string());
    }

    bool done(const std::error_code& ec, const std::string& what) {
        if (ec) {
            error = what + ": " + ec.message();
            return false;
        }
        if (afterStep)
            afterStep();
        return true;
    }

    const fs::path top;
    const StepHook& afterStep;
};

}  // namespace

Contents survey(const std::string& folder) {
    Contents contents;
    std::error_code error;
    const fs::file_status status = fs::status(folder, error);
    if (status.type() == fs::file_type::not_found)
        return contents;
    std::vector<std::string> names;
    if (!fs::is_directory(status) || !entriesOf(folder, names)) {
        contents.unreadable = true;
        return contents;
    }
    for (const std::string& name : names)
        (isRootEntry(name)    ? contents.rootEntries
         : isWorkFolder(name) ? contents.workFolders
                              : contents.otherEntries)
            .push_back(name);
    return contents;
}

bool rebuild(const std::string& folder, const std::function<bool(const std::string&)>& build, std::string* error,
             const StepHook& afterStep) {
    const Contents contents = survey(folder);
    if (contents.unreadable || contents.isCutShort() || !contents.otherEntries.empty()) {
        *error = "it holds more than a device root";
        return false;
    }
    const fs::path top(folder), fresh = top / kNewFolder;
    std::error_code ec;
    fs::create_directories(top, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    Steps steps(top, afterStep);
    if (!steps.makeFolder(fresh)) {
        *error = steps.error;
        return false;
    }
    if (!build(fresh.string())) {
        fs::remove_all(fresh, ec);
        *error = "the new device root could not be built";
        return false;
    }
    if (afterStep)
        afterStep();
    // From the old folder's making on, the new root is complete: a build cut
    // short later is finished, never undone.
    if (!steps.makeFolder(top / kOldFolder)) {
        fs::remove_all(fresh, ec);
        *error = steps.error;
        return false;
    }
    if (!steps.moveOldOut() || !steps.placeNew() || !steps.removeOld()) {
        *error = "the new device root is only partly in place: " + steps.error;
        return false;
    }
    return true;
}

std::optional<Recovery> recover(const std::string& folder, std::string* error, const StepHook& afterStep) {
    const Contents contents = survey(folder);
    if (contents.unreadable) {
        *error = "it cannot be read";
        return std::nullopt;
    }
    if (!contents.isCutShort())
        return Recovery::kNothingCutShort;
    const auto has = [&](const char* name) {
        return std::count(contents.workFolders.begin(), contents.workFolders.end(), name) > 0;
    };
    for (const std::string& name : contents.workFolders) {
        if (name != kNewFolder && name != kOldFolder && name != kPlacingFolder) {
            *error = name + " is no work folder of make-device's (move it away)";
            return std::nullopt;
        }
    }
    if (has(kNewFolder) && has(kPlacingFolder)) {
        *error = std::string("it holds both ") + kNewFolder + " and " + kPlacingFolder + ", which no build leaves";
        return std::nullopt;
    }
    const fs::path top(folder);
    Steps steps(top, afterStep);
    if (has(kNewFolder) && !has(kOldFolder)) {
        if (!steps.removeAll(top / kNewFolder)) {
            *error = steps.error;
            return std::nullopt;
        }
        return Recovery::kUndone;
    }
    if ((has(kNewFolder) && !steps.moveOldOut()) || !steps.placeNew() || !steps.removeOld()) {
        *error = steps.error;
        return std::nullopt;
    }
    return Recovery::kFinished;
}

}  // namespace DeviceRootFolder
