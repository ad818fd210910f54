/*
 * Records requests to end programs or install packages, and carries out the installs below the
 * device root. killAll only records. runPackageTool has dpkg-deb unpack into a staging folder
 * through spawnAndWait, and moveIntoPlace then moves the result into the root, so a failed
 * unpacking puts nothing there. packageField uses the same spawnAndWait to read one field of a
 * package. The list of requests is shared and guarded by a mutex.
 */
#include "system/SystemProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <mutex>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"
#include "system/SystemLog.h"

extern char** environ;

namespace {

std::mutex& recordMutex() {
    static std::mutex mutex;
    return mutex;
}

std::vector<std::string>& records() {
    static std::vector<std::string> list;
    return list;
}

void recordRequest(const std::string& request) {
    {
        std::lock_guard<std::mutex> lock(recordMutex());
        records().push_back(request);
    }
    SystemLog::append(request);
}

// The status stays -1 when the program could not be started.
struct ToolRun {
    int status = -1;
    std::string output;
};

// Starts the program (found on PATH) with the arguments, no shell, and waits
// for it; its standard output is kept, standard error too when asked.
ToolRun spawnAndWait(const std::vector<std::string>& argv, bool keepErrors) {
    ToolRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    if (keepErrors)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    // Closed only after the copies to standard output and error are made from it.
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> args;
    // The pointers reach into argv's strings, which outlive the spawn; argv must hold at least the
    // program's name.
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's copy of the write end has to go, or the read loop would never see the end of
    // the output.
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
    // Read to the end before waiting: a child blocked on a full pipe would never exit. A read
    // broken off by a signal is tried again.
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0)
            run.output.append(buffer, static_cast<size_t>(got));
        else if (got == 0 || errno != EINTR)
            break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // An exit code is kept as it is; an end by signal gives 128 plus its number, so signal 9 reads
    // 137.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

namespace fs = std::filesystem;

// Moves what the staging folder holds into the root: a folder is made where
// none is, anything else is renamed over what was there, one entry at a
// time. False (logged) at the first entry that cannot be placed.
bool moveIntoPlace(const fs::path& staging, const fs::path& root) {
    std::error_code ec;
    // Listed first, parents before their contents, then moved.
    std::vector<fs::path> entries;
    for (fs::recursive_directory_iterator it(staging, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    if (ec) {
        SystemLog::append("dpkg: cannot read " + staging.string() + ": " + ec.message());
        return false;
    }
    for (const fs::path& from : entries) {
        // With staging "/s" and root "/r", "/s/usr/bin/tool" goes to "/r/usr/bin/tool".
        const fs::path to = root / from.lexically_relative(staging);
        // Does not follow links, so a link to a folder is moved as a link.
        const fs::file_status kind = fs::symlink_status(from, ec);
        if (fs::is_directory(kind)) {
            // Follows links, so a root entry that links to a folder counts as one, and an existing
            // folder keeps its permissions.
            if (std::error_code missing; fs::is_directory(to, missing))
                continue;
            // False without an error means the name is already taken, here by something other than
            // a folder, so an error is supplied.
            if (!fs::create_directory(to, ec) && !ec)
                ec = std::make_error_code(std::errc::file_exists);
            // create_directory is subject to the process's umask; this sets the packaged mode
            // exactly.
            if (!ec)
                fs::permissions(to, kind.permissions(), ec);
        } else {
            if (fs::is_regular_file(kind)) {
                // On disk before it bears its name.
                const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
                if (fd >= 0) {
                    (void)::fsync(fd);
                    ::close(fd);
                }
            }
            // rename replaces a file in one step but works only within one file system, so staging
            // and root must share one.
            if (::rename(from.c_str(), to.c_str()) != 0)
                ec = std::error_code(errno, std::generic_category());
        }
        if (ec) {
            SystemLog::append("dpkg: cannot put " + to.string() + " in place: " + ec.message());
            return false;
        }
    }
    return true;
}

}  // namespace

void SystemProcesses::killAll(const std::string& processName) {
    recordRequest("killall " + processName);
}

// Answers 2 for a command it does not handle, 1 when staging or moving fails, and otherwise the
// status of dpkg-deb.
int SystemProcesses::runPackageTool(const std::vector<std::string>& arguments) {
    std::string request = "dpkg";
    for (const std::string& argument : arguments)
        request += " " + argument;
    recordRequest(request);
    // The request is recorded whole; only this copy loses the option. {"--force-all", "-i",
    // "/tmp/a.deb"} leaves {"-i", "/tmp/a.deb"}, the one form accepted.
    std::vector<std::string> rest = arguments;
    if (!rest.empty() && rest.front() == "--force-all")
        rest.erase(rest.begin());
    if (rest.size() != 2 || rest[0] != "-i" || rest[1].empty() || rest[1].front() != '/') {
        NSLog("SystemProcesses: the package tool stand-in does not know \"%s\"", request.c_str());
        return 2;
    }
    const std::string staging = DevicePaths::map(kStagingPath);
    std::error_code ec;
    if (fs::exists(fs::symlink_status(staging, ec))) {
        // A killed run's: its files may be incomplete, none is used.
        SystemLog::append("dpkg: removing the staging folder a run left");
        fs::remove_all(staging, ec);
    }
    // Also false when the folder still stands, so a removal that failed stops the install here.
    if (!fs::create_directories(staging, ec)) {
        SystemLog::append("dpkg: cannot make " + std::string(kStagingPath) + ": " + ec.message());
        return 1;
    }
    // Errors are kept with the output so that the log shows why an unpacking failed.
    ToolRun run = spawnAndWait({"dpkg-deb", "--extract", DevicePaths::map(rest[1]), staging}, true);
    if (!run.output.empty())
        SystemLog::append("dpkg: " + run.output);
    int status = run.status;
    if (status == 0 && !moveIntoPlace(staging, DevicePaths::map("/")))
        status = 1;
    // Runs after success and failure alike, and its own error does not change the status.
    fs::remove_all(staging, ec);
    return status;
}

std::optional<std::string> SystemProcesses::packageField(const std::string& devicePath, const std::string& field) {
    // Error text is dropped so that it cannot mix with the value.
    ToolRun run = spawnAndWait({"dpkg-deb", "--field", DevicePaths::map(devicePath), field}, false);
    // Only line ends at the tail go: "1.2\n" becomes "1.2", while breaks inside a longer field
    // stay.
    while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == '\r'))
        run.output.pop_back();
    if (run.status != 0 || run.output.empty())
        return std::nullopt;
    return run.output;
}

std::vector<std::string> SystemProcesses::recordedKills() {
    std::lock_guard<std::mutex> lock(recordMutex());
    // Holds the "dpkg" requests as well as the "killall" ones, oldest first.
    return records();
}

void SystemProcesses::resetRecorded() {
    std::lock_guard<std::mutex> lock(recordMutex());
    records().clear();
}
