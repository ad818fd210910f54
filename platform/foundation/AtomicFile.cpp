/*
 * Writes a file's new contents to a temporary beside it and swaps that in by a rename. The calls
 * run open, write as often as needed, then commit; discard undoes an unfinished round and also
 * serves the destructor, a repeated open and a failed commit. An fd of -1 means nothing is being
 * written, and a temporary name that is not empty means there is a file to remove.
 */
#include "foundation/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <filesystem>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"

namespace fs = std::filesystem;

namespace {

// mkstemp's letters.
constexpr std::size_t kUniqueLength = 6;

// Signal 0 only tests whether the process exists; a refusal for lack of rights (EPERM) means that
// it does.
bool processIsGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes the temporaries of `name` in `folder` whose writer has ended.
void removeAbandonedTemporaries(const fs::path& folder, const std::string& name, const std::string& devicePath) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec)
        return;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec)
            break;
        const std::string entry = it->path().filename().string();
        const pid_t writer = AtomicFile::writerOfTemporary(name, entry);
        // Another AtomicFile of this process may still be writing, so temporaries with its own
        // process id are kept.
        if (writer <= 0 || writer == ::getpid() || !processIsGone(writer))
            continue;
        if (::unlink(it->path().c_str()) == 0)
            NSLog("Removed %s beside %s, left by a writer that ended before it finished", entry.c_str(),
                  devicePath.c_str());
    }
}

void syncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

pid_t AtomicFile::writerOfTemporary(const std::string& name, const std::string& temporary) {
    // For "a.plist" the name ".a.plist.123.AbCdEf" gives 123.
    const std::string prefix = "." + name + ".";
    if (name.empty() || temporary.compare(0, prefix.size(), prefix) != 0)
        return -1;
    std::size_t at = prefix.size();
    long long pid = 0;
    const std::size_t digits = at;
    // Ten digits hold every pid up to INT_MAX and cannot overflow the sum; an eleventh digit fails
    // the test for the dot below.
    while (at < temporary.size() && temporary[at] >= '0' && temporary[at] <= '9' && at - digits < 10) {
        pid = pid * 10 + (temporary[at] - '0');
        ++at;
    }
    if (at == digits || pid <= 0 || pid > INT_MAX || at >= temporary.size() || temporary[at] != '.')
        return -1;
    // Tells apart files whose names begin alike: for "a", ".a.12.345.AbCdEf" leaves ten characters
    // after "12." and is refused, as it belongs to "a.12".
    if (temporary.size() - at - 1 != kUniqueLength)
        return -1;
    return static_cast<pid_t>(pid);
}

AtomicFile::~AtomicFile() { discard(); }

bool AtomicFile::open(const std::string& devicePath, int mode) {
    discard();
    failed = false;
    if (devicePath.empty() || DevicePaths::normalize(devicePath) == "/")
        return false;
    const fs::path host = DevicePaths::map(devicePath);
    const fs::path folder = host.parent_path();
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return false;
    if (fs::is_directory(host, ec))
        return false;

    // Keep the mode of the file being replaced; a new file gets the usual one.
    fileMode = 0644;
    struct stat st {};
    if (mode >= 0)
        fileMode = static_cast<mode_t>(mode) & 07777;
    else if (::stat(host.c_str(), &st) == 0)
        fileMode = st.st_mode & 07777;

    const std::string name = host.filename().string();
    removeAbandonedTemporaries(folder, name, devicePath);
    std::string pattern =
        (folder / ("." + name + "." + std::to_string(::getpid()) + "." + std::string(kUniqueLength, 'X'))).string();
    fd = ::mkstemp(pattern.data());
    if (fd < 0)
        return false;
    target = host.string();
    temporary = pattern;
    return true;
}

bool AtomicFile::write(const char* bytes, std::size_t size) {
    if (fd < 0 || failed)
        return false;
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, bytes + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            // The failure is remembered, so later writes and the commit refuse and a file with a
            // gap never replaces the old one.
            failed = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool AtomicFile::commit() {
    if (fd < 0)
        return false;
    // mkstemp makes the file 0600, hence the fchmod. The flush comes before the rename, so that
    // the name does not come to stand for data that is not yet on disk.
    bool ok = !failed && ::fchmod(fd, fileMode) == 0 && ::fsync(fd) == 0;
    // close stands first in the condition so that it runs even after a failure.
    ok = ::close(fd) == 0 && ok;
    fd = -1;
    ok = ok && ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        discard();
        return false;
    }
    // The temporary now bears the target's name; forgetting the old one keeps discard from
    // unlinking it.
    temporary.clear();
    // Flushes the folder entry, so the rename itself can outlast a crash; a failure here does not
    // change the result.
    syncFolder(fs::path(target).parent_path().string());
    return true;
}

void AtomicFile::discard() {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
    if (!temporary.empty()) {
        ::unlink(temporary.c_str());
        temporary.clear();
    }
}
