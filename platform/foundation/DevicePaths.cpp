/*
 * Maps device paths to host paths below one process-wide root. map() first brings the path into
 * absolute form through normalize(), which expands "~" before it splits the path, and then puts
 * the root in front. The root is shared by all threads, so it is set and copied under one mutex.
 */
#include "foundation/DevicePaths.h"

#include <mutex>
#include <vector>

namespace {

std::mutex& rootMutex() {
    static std::mutex m;
    return m;
}

std::string& rootStorage() {
    // Never destroyed: a file written or a line logged while the process
    // exits (by an object let go then) still finds the device root.
    static auto* r = new std::string;
    return *r;
}

}  // namespace

void DevicePaths::setRoot(const std::string& hostFolder) {
    std::string r = hostFolder;
    while (r.size() > 1 && r.back() == '/')
        r.pop_back();
    // An empty root means the identity mapping, so "/" is stored as empty; otherwise map() would
    // turn "/var" into "//var".
    if (r == "/")
        r.clear();
    std::lock_guard lock(rootMutex());
    rootStorage() = r;
}

std::string DevicePaths::root() {
    std::lock_guard lock(rootMutex());
    return rootStorage();
}

std::string DevicePaths::expandTilde(const std::string& path) {
    if (path == "~")
        return kHome;
    // Only "~" before a slash is expanded, and the slash is kept: "~/Library" becomes
    // "/var/mobile/Library", while "~name/x" stays as it is.
    if (path.size() >= 2 && path[0] == '~' && path[1] == '/')
        return kHome + path.substr(1);
    return path;
}

std::string DevicePaths::normalize(const std::string& devicePath) {
    const std::string path = expandTilde(devicePath);
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        std::string part = path.substr(pos, slash - pos);
        pos = slash + 1;
        if (part.empty() || part == ".")
            continue;
        // At the top there is nothing to pop, so "/../../etc" gives "/etc".
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
            continue;
        }
        parts.push_back(std::move(part));
    }
    // On the device "/var" is a link to "/private/var": both name one file.
    if (parts.size() >= 2 && parts[0] == "private" && parts[1] == "var")
        parts.erase(parts.begin());
    std::string out;
    for (const auto& part : parts)
        out += "/" + part;
    return out.empty() ? "/" : out;
}

std::string DevicePaths::map(const std::string& devicePath) {
    const std::string device = normalize(devicePath);
    const std::string base = root();
    if (base.empty())
        return device;
    // The device root maps to the folder itself, without a trailing slash.
    return device == "/" ? base : base + device;
}
