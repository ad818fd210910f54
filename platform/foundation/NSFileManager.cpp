#include "foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/DevicePaths.h"

namespace fs = std::filesystem;

namespace {

// A folder tree deeper than this is not walked further; it can only come from
// a loop or a hostile tree.
constexpr int kMaxDepth = 64;

std::vector<std::string> sortedNames(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return names;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        names.push_back(it->path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

void collectSubpaths(const fs::path& folder, const std::string& prefix, int depth,
                     std::vector<std::string>& out) {
    if (depth > kMaxDepth)
        return;
    for (const std::string& name : sortedNames(folder)) {
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        out.push_back(relative);
        std::error_code ec;
        const fs::path child = folder / name;
        if (fs::is_directory(fs::symlink_status(child, ec)))
            collectSubpaths(child, relative, depth + 1, out);
    }
}

bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) {
    struct stat st {};
    const bool exists = !path.empty() && ::stat(DevicePaths::map(path).c_str(), &st) == 0;
    if (isDirectory)
        *isDirectory = exists && S_ISDIR(st.st_mode);
    return exists;
}

std::vector<std::string> NSFileManager::contentsOfDirectoryAtPath(const std::string& path) {
    if (path.empty())
        return {};
    return sortedNames(DevicePaths::map(path));
}

std::vector<std::string> NSFileManager::subpathsAtPath(const std::string& path) {
    std::vector<std::string> out;
    if (!path.empty())
        collectSubpaths(DevicePaths::map(path), "", 0, out);
    return out;
}

bool NSFileManager::createDirectoryAtPath(const std::string& path, bool withIntermediates) {
    if (path.empty())
        return false;
    const fs::path host = DevicePaths::map(path);
    std::error_code ec;
    if (withIntermediates) {
        fs::create_directories(host, ec);
        return !ec && fs::is_directory(host, ec);
    }
    return fs::create_directory(host, ec) && !ec;
}

bool NSFileManager::removeItemAtPath(const std::string& path) {
    if (path.empty() || DevicePaths::normalize(path) == "/")
        return false;
    const fs::path host = DevicePaths::map(path);
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(host, ec)))
        return false;
    fs::remove_all(host, ec);
    return !ec;
}

std::optional<std::string> NSFileManager::contentsAtPath(const std::string& path) {
    if (path.empty())
        return std::nullopt;
    const fs::path host = DevicePaths::map(path);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return std::nullopt;
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return std::nullopt;
    return bytes;
}

bool NSFileManager::writeAtomically(const std::string& path, const std::string& bytes, int requestedMode) {
    if (path.empty() || DevicePaths::normalize(path) == "/")
        return false;
    const fs::path host = DevicePaths::map(path);
    const fs::path folder = host.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return false;
    if (fs::is_directory(host, ec))
        return false;

    // Keep the mode of the file being replaced; a new file gets the usual one.
    mode_t mode = 0644;
    struct stat st {};
    if (requestedMode >= 0)
        mode = static_cast<mode_t>(requestedMode) & 07777;
    else if (::stat(host.c_str(), &st) == 0)
        mode = st.st_mode & 07777;

    std::string temp = (folder / ("." + host.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return false;
    bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), host.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    syncFolder(folder.string());
    return true;
}

bool NSFileManager::copyItemAtPath(const std::string& from, const std::string& to, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error)
            *error = why;
        return false;
    };
    std::optional<std::string> bytes = contentsAtPath(from);
    if (!bytes)
        return fail("The file \"" + from + "\" couldn't be opened because there is no such file.");
    if (fileExistsAtPath(to))
        return fail("The file \"" + to + "\" couldn't be saved because a file with the same name already exists.");
    bool isFolder = false;
    const std::string parent = fs::path(DevicePaths::normalize(to)).parent_path().string();
    if (!fileExistsAtPath(parent, &isFolder) || !isFolder)
        return fail("The folder \"" + parent + "\" doesn't exist.");
    if (!writeAtomically(to, *bytes))
        return fail("The file \"" + to + "\" couldn't be saved.");
    return true;
}

bool NSFileManager::setPosixPermissions(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    return ::chmod(DevicePaths::map(path).c_str(), static_cast<mode_t>(mode & 07777)) == 0;
}

std::optional<unsigned> NSFileManager::posixPermissions(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(DevicePaths::map(path).c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<unsigned>(st.st_mode & 07777);
}

bool NSFileManager::moveItemAtPath(const std::string& from, const std::string& to) {
    if (from.empty() || to.empty() || !fileExistsAtPath(from) || fileExistsAtPath(to))
        return false;
    return ::rename(DevicePaths::map(from).c_str(), DevicePaths::map(to).c_str()) == 0;
}
