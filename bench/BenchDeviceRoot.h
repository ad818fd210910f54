#pragma once
// A device root of one benchmark process's own, removed at its end, so that
// no other size or run reads or replaces what it holds.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

class BenchDeviceRoot {
public:
    explicit BenchDeviceRoot(const std::string& name) {
        std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data()))
            std::abort();
        path = pattern;
    }
    ~BenchDeviceRoot() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchDeviceRoot(const BenchDeviceRoot&) = delete;
    BenchDeviceRoot& operator=(const BenchDeviceRoot&) = delete;

    std::string path;
};
