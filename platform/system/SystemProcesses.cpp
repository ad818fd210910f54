#include "system/SystemProcesses.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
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
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t child = 0;
    const int started = posix_spawnp(&child, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (started != 0) {
        close(pipeEnds[0]);
        return run;
    }
    char buffer[4096];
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
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    return run;
}

}  // namespace

void SystemProcesses::killAll(const std::string& processName) {
    recordRequest("killall " + processName);
}

int SystemProcesses::runPackageTool(const std::vector<std::string>& arguments) {
    std::string request = "dpkg";
    for (const std::string& argument : arguments)
        request += " " + argument;
    recordRequest(request);
    std::vector<std::string> rest = arguments;
    if (!rest.empty() && rest.front() == "--force-all")
        rest.erase(rest.begin());
    if (rest.size() != 2 || rest[0] != "-i" || rest[1].empty() || rest[1].front() != '/') {
        NSLog("SystemProcesses: the package tool stand-in does not know \"%s\"", request.c_str());
        return 2;
    }
    ToolRun run = spawnAndWait({"dpkg-deb", "--extract", DevicePaths::map(rest[1]), DevicePaths::root()}, true);
    if (!run.output.empty())
        SystemLog::append("dpkg: " + run.output);
    return run.status;
}

std::optional<std::string> SystemProcesses::packageField(const std::string& devicePath, const std::string& field) {
    ToolRun run = spawnAndWait({"dpkg-deb", "--field", DevicePaths::map(devicePath), field}, false);
    while (!run.output.empty() && (run.output.back() == '\n' || run.output.back() == '\r'))
        run.output.pop_back();
    if (run.status != 0 || run.output.empty())
        return std::nullopt;
    return run.output;
}

std::vector<std::string> SystemProcesses::recordedKills() {
    std::lock_guard<std::mutex> lock(recordMutex());
    return records();
}

void SystemProcesses::resetRecorded() {
    std::lock_guard<std::mutex> lock(recordMutex());
    records().clear();
}
