#pragma once
// Reading one file out of a zip archive, in the process (libzip); no tool
// runs.

#include <cstdint>
#include <string>
#include <vector>

class ZipArchive {
public:
    enum class Result {
        kExtracted,
        kNoArchive,       // missing or not a readable zip archive
        kNoEntry,         // the archive has no entry of that name
        kRefusedName,     // the entry name holds "/" or ".."
        kReadFailed,      // the entry could not be read whole, or held more than it said
        kWriteFailed,     // the destination could not be written
        kTooLarge,        // the archive, an entry or all entries together exceed the bound
    };

    // Writes the bytes of the archive's entry `entryName` to `destination`
    // (device paths), replacing it; only a plain file name is taken as the
    // entry name. Before anything is read, the archive file, each entry and
    // all entries together must be within `maxBytes` as the archive states
    // their sizes; the entry is then streamed to the destination's temporary
    // file and never held whole, and refused as soon as it gives more than it
    // stated. The destination is written whole or not at all.
    [[nodiscard]] static Result extractEntry(const std::string& archivePath, const std::string& entryName,
                                             const std::string& destination, std::uint64_t maxBytes);
    // The names of the archive's entries; empty when it cannot be opened.
    static std::vector<std::string> entryNames(const std::string& archivePath);
};
