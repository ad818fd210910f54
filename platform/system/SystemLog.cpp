/*
 * Appends lines to the log file below the device root, making its folder first when needed; a
 * folder error does not throw.
 */
#include "system/SystemLog.h"

#include <filesystem>

#include "foundation/DevicePaths.h"
#include "foundation/NSLog.h"

void SystemLog::append(const std::string& line) {
    const std::string host = DevicePaths::map(kPath);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    NSLogFileHandler(host)(line);
}
