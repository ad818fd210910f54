#include "devicebuilder/DeviceRootFolder.h"

#include <algorithm>
#include <filesystem>
#include <initializer_list>
#include <system_error>

namespace fs = std::filesystem;

namespace DeviceRootFolder {

namespace {

// A rebuild's work folders: the new root while it is built, the old one
// while the new one takes its place.
constexpr const char* kNewFolder = ".make-device-new";
constexpr const char* kOldFolder = ".make-device-old";

bool isRootEntry(const std::string& name) {
    for (const char* entry : {"Applications", "Library", "private", "var", kNewFolder, kOldFolder})
        if (name == entry)
            return true;
    return false;
}

// The names at the top of a folder, sorted; false when it cannot be read.
bool entriesOf(const fs::path& folder, std::vector<std::string>& names) {
    std::error_code error;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return !error;
}

// Moves the named entries from one folder into another, up to the first
// that fails; the names moved.
std::vector<std::string> moveEntries(const fs::path& from, const fs::path& to, const std::vector<std::string>& names,
                                     std::error_code& error) {
    std::vector<std::string> moved;
    for (const std::string& name : names) {
        fs::rename(from / name, to / name, error);
        if (error)
            break;
        moved.push_back(name);
    }
    return moved;
}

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
        (isRootEntry(name) ? contents.rootEntries : contents.otherEntries).push_back(name);
    return contents;
}

bool rebuild(const std::string& folder, const std::function<bool(const std::string&)>& build, std::string* error) {
    const Contents contents = survey(folder);
    if (contents.unreadable || !contents.holdsDeviceRoot() || !contents.otherEntries.empty()) {
        *error = "it holds no device root alone";
        return false;
    }
    const fs::path top(folder), fresh = top / kNewFolder, old = top / kOldFolder;
    std::error_code ec;
    // What a rebuild cut short left behind.
    fs::remove_all(fresh, ec);
    if (!ec)
        fs::remove_all(old, ec);
    if (!ec)
        fs::create_directory(fresh, ec);
    if (ec) {
        *error = ec.message();
        return false;
    }
    if (!build(fresh.string())) {
        fs::remove_all(fresh, ec);
        *error = "the new device root could not be built";
        return false;
    }

    std::vector<std::string> current;
    for (const std::string& name : contents.rootEntries)
        if (name != kNewFolder && name != kOldFolder)
            current.push_back(name);
    std::vector<std::string> made;
    fs::create_directory(old, ec);
    std::vector<std::string> retired;
    std::vector<std::string> placed;
    if (!ec)
        retired = moveEntries(top, old, current, ec);
    if (!ec && !entriesOf(fresh, made))
        ec = std::make_error_code(std::errc::io_error);
    if (!ec)
        placed = moveEntries(fresh, top, made, ec);
    if (ec) {
        // The old device root goes back as it was.
        std::error_code ignored;
        moveEntries(top, fresh, placed, ignored);
        moveEntries(old, top, retired, ignored);
        fs::remove(old, ignored);  // only when it is empty again
        fs::remove_all(fresh, ignored);
        *error = "the new device root could not take the old one's place: " + ec.message();
        return false;
    }
    fs::remove_all(old, ec);
    if (!ec)
        fs::remove(fresh, ec);
    if (ec) {
        *error = "the new device root is in place, but the old one could not be removed from " + old.string() + ": " +
                 ec.message();
        return false;
    }
    return true;
}

}  // namespace DeviceRootFolder
