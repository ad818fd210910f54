#pragma once
// A fresh device root in a temporary folder for one test. It becomes the
// device root on construction; the previous root comes back and the folder is
// removed on destruction.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "foundation/DevicePaths.h"

class TempRoot {
public:
    TempRoot() : previous(DevicePaths::root()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/velqo-root-XXXXXX";
        char* made = ::mkdtemp(pattern.data());
        // Without a folder of its own a test would work on the host's real
        // paths; stop instead.
        if (!made)
            std::abort();
        folder = made;
        DevicePaths::setRoot(folder);
    }
    ~TempRoot() {
        DevicePaths::setRoot(previous);
        std::error_code ec;
        if (!folder.empty())
            std::filesystem::remove_all(folder, ec);
    }
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::string& path() const { return folder; }

    // The host path of a device path.
    std::string host(const std::string& devicePath) const { return DevicePaths::map(devicePath); }

    // Writes a file at a device path directly on the host, making its folders.
    bool write(const std::string& devicePath, const std::string& bytes) const {
        const std::filesystem::path file = host(devicePath);
        std::error_code ec;
        std::filesystem::create_directories(file.parent_path(), ec);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
        return static_cast<bool>(out);
    }

    // The bytes of a file at a device path, read directly on the host; empty
    // when it cannot be read.
    std::string read(const std::string& devicePath) const {
        std::ifstream in(host(devicePath), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    std::string previous;
    std::string folder;
};
