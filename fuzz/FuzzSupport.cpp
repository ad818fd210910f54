/*
 * Gives fuzz targets a private device root, a way to place files in it, a way to report a finding,
 * and a reader that cuts an input into pieces. setUp must run before writeFile, because device
 * paths are mapped below the root it sets.
 */
#include "FuzzSupport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"

namespace Fuzz {

namespace {

std::string& rootFolder() {
    static std::string folder;
    return folder;
}

void removeRoot() {
    // The error code overload keeps a failed removal from throwing while the process exits.
    std::error_code ec;
    if (!rootFolder().empty())
        std::filesystem::remove_all(rootFolder(), ec);
}

}  // namespace

const std::string& setUp() {
    // The static initialiser runs once per process, so calling this for every input costs almost
    // nothing after the first.
    static const bool done = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velqo-fuzz-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            fail("cannot make a device root under " + pattern);
        // The root's own folder inside, so that a write beside the root
        // still lands in the temporary folder and can be seen there.
        rootFolder() = pattern;
        std::filesystem::create_directories(pattern + "/root");
        DevicePaths::setRoot(pattern + "/root");
        // Registered after rootFolder's string was constructed, so removeRoot runs before that
        // string is destroyed.
        std::atexit(removeRoot);
        setNSLogHandler([](const std::string&) {});
        return true;
    }();
    (void)done;
    static const std::string root = rootFolder() + "/root";
    return root;
}

void writeFile(const std::string& devicePath, const std::string& bytes) {
    const std::filesystem::path path = DevicePaths::map(devicePath);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Also catches a folder that could not be made, since the open then fails.
    if (!out)
        fail("cannot write " + devicePath);
}

void fail(const std::string& message) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n", message.c_str());
    std::fflush(stderr);
    // abort skips the atexit handlers, so the temporary folder stays after a finding.
    std::abort();
}

std::uint8_t FuzzInput::byte() {
    // At the end the position stays put, so piece() on used-up input gives an empty string.
    return at < size ? data[at++] : 0;
}

std::string FuzzInput::piece() {
    const std::size_t length = std::min<std::size_t>(byte(), size - std::min(at, size));
    std::string out(reinterpret_cast<const char*>(data) + std::min(at, size), length);
    at += length;
    return out;
}

std::string FuzzInput::rest() {
    std::string out(reinterpret_cast<const char*>(data) + std::min(at, size), size - std::min(at, size));
    at = size;
    return out;
}

}  // namespace Fuzz
