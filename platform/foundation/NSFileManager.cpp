/*
 * Carries out file operations on the host's file system after mapping the device path, and reports
 * failure through the return value. Listings, plain reads and permission changes work on the
 * mapped path directly, while whole-file writes go through AtomicFile. Copying and setting aside
 * are put together from the other methods, so they take over those methods' rules on links,
 * folders and empty paths. No state is kept between calls.
 */
#include "foundation/NSFileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "foundation/AtomicFile.h"
#include "foundation/DevicePaths.h"

namespace fs = std::filesystem;

namespace {

// A folder tree deeper than this is not walked further; it can only come from
// a loop or a hostile tree.
constexpr int kMaxDepth = 64;

// The host lists names in no particular order, so they are sorted, by byte value: "B" comes before
// "a". A folder that cannot be opened gives an empty list, and an error part way keeps the names
// read so far.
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
    // Depth 0 is the folder asked for, so a folder at depth 64 is still listed, and its subfolders
    // are named but not entered.
    if (depth > kMaxDepth)
        return;
    for (const std::string& name : sortedNames(folder)) {
        const std::string relative = prefix.empty() ? name : prefix + "/" + name;
        out.push_back(relative);
        std::error_code ec;
        const fs::path child = folder / name;
        // symlink_status looks at the link itself. Following it would let a link to a parent
        // folder repeat the tree until the depth limit.
        if (fs::is_directory(fs::symlink_status(child, ec)))
            collectSubpaths(child, relative, depth + 1, out);
    }
}

}  // namespace

bool NSFileManager::fileExistsAtPath(const std::string& path, bool* isDirectory) {
    struct stat st {};
    // stat follows links, so a link whose target is gone counts as missing.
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
        // create_directories returns false for a folder that was already there, so success is
        // judged by the error code and by what now stands at the path.
        return !ec && fs::is_directory(host, ec);
    }
    // An existing folder gives false without an error, which is how it is refused here.
    return fs::create_directory(host, ec) && !ec;
}

bool NSFileManager::removeItemAtPath(const std::string& path) {
    if (path.empty() || DevicePaths::normalize(path) == "/")
        return false;
    const fs::path host = DevicePaths::map(path);
    std::error_code ec;
    // Checking the link rather than its target lets a dangling link be removed. remove_all
    // likewise deletes a link and leaves its target alone.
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
    // Opening a folder as a stream can succeed on some hosts and a pipe could block, so only
    // regular files go on.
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

std::optional<std::string> NSFileManager::contentsAtPath(const std::string& path, std::uint64_t maxBytes,
                                                       bool* tooLarge) {
    if (tooLarge)
        *tooLarge = false;
    if (path.empty())
        return std::nullopt;
    const int fd = ::open(DevicePaths::map(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat st {};
    std::optional<std::string> bytes;
    // The open descriptor is examined, not the path, so the type and size belong to the very file
    // being read even if the path is replaced meanwhile.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
            if (tooLarge)
                *tooLarge = true;
        } else {
            // Read no further than the bound even if the file grows meanwhile.
            bytes.emplace();
            char buffer[64 * 1024];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof buffer);
                // A signal arrived before any byte was read; the read is simply repeated.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0) {
                    bytes.reset();
                    break;
                }
                if (n == 0)
                    break;
                // Checked before appending, so the result never outgrows the bound: with maxBytes
                // 100 and 90 bytes held, a read of 20 discards everything, while a read of 10
                // still fits.
                if (bytes->size() + static_cast<std::size_t>(n) > maxBytes) {
                    bytes.reset();
                    if (tooLarge)
                        *tooLarge = true;
                    break;
                }
                bytes->append(buffer, static_cast<std::size_t>(n));
            }
        }
    }
    ::close(fd);
    return bytes;
}

bool NSFileManager::writeAtomically(const std::string& path, const std::string& bytes, int requestedMode) {
    AtomicFile file;
    // Each step runs only if the one before succeeded, so a failed write is never committed.
    return file.open(path, requestedMode) && file.write(bytes) && file.commit();
}

// Copies the bytes only, holding them all in memory; the source's mode is not passed on. A folder
// as source is refused, because contentsAtPath gives nothing for it.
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
    // Writing would create missing parent folders by itself, so this check is what makes a copy
    // into a missing folder fail.
    if (!fileExistsAtPath(parent, &isFolder) || !isFolder)
        return fail("The folder \"" + parent + "\" doesn't exist.");
    if (!writeAtomically(to, *bytes))
        return fail("The file \"" + to + "\" couldn't be saved.");
    return true;
}

bool NSFileManager::setPosixPermissions(const std::string& path, unsigned mode) {
    if (path.empty())
        return false;
    // The mask drops the file type bits, so a full st_mode of 0100644 is applied as 0644.
    return ::chmod(DevicePaths::map(path).c_str(), static_cast<mode_t>(mode & 07777)) == 0;
}

std::optional<unsigned> NSFileManager::posixPermissions(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(DevicePaths::map(path).c_str(), &st) != 0)
        return std::nullopt;
    return static_cast<unsigned>(st.st_mode & 07777);
}

bool NSFileManager::moveItemAtPath(const std::string& from, const std::string& to) {
    // rename would silently replace an existing file, so the destination is checked first.
    if (from.empty() || to.empty() || !fileExistsAtPath(from) || fileExistsAtPath(to))
        return false;
    return ::rename(DevicePaths::map(from).c_str(), DevicePaths::map(to).c_str()) == 0;
}

std::optional<std::string> NSFileManager::moveItemAsideAtPath(const std::string& path) {
    bool isDirectory = false;
    if (!fileExistsAtPath(path, &isDirectory) || isDirectory)
        return std::nullopt;
    for (int n = 0; n < kMaxSetAside; ++n) {
        const std::string aside = path + (n == 0 ? "" : "." + std::to_string(n)) + ".unreadable";
        if (fileExistsAtPath(aside))
            continue;
        // Only a taken name moves on to the next number; a failed rename ends the search.
        if (!moveItemAtPath(path, aside))
            return std::nullopt;
        return aside;
    }
    return std::nullopt;
}
