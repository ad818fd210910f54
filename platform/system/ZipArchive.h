#pragma once
// Reading one file out of a zip archive, in the process (libzip); no tool
// runs.

#include <string>
#include <vector>

class ZipArchive {
public:
    enum class Result {
        kExtracted,
        kNoArchive,       // missing or not a readable zip archive
        kNoEntry,         // the archive has no entry of that name
        kRefusedName,     // the entry name holds "/" or ".."
        kReadFailed,      // the entry could not be read whole
        kWriteFailed,     // the destination could not be written
    };

    // Writes the bytes of the archive's entry `entryName` to `destination`
    // (device paths), replacing it; only a plain file name is taken as the
    // entry name. The destination is written whole or not at all.
    [[nodiscard]] static Result extractEntry(const std::string& archivePath, const std::string& entryName,
                                             const std::string& destination);
    // The names of the archive's entries; empty when it cannot be opened.
    static std::vector<std::string> entryNames(const std::string& archivePath);
};
