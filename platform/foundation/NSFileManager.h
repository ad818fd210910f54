#pragma once
// Files and folders by device path.
//
// Every operation takes a device path and maps it below the device root
// (DevicePaths). Failures come back as results; nothing throws.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class NSFileManager {
public:
    static bool fileExistsAtPath(const std::string& path, bool* isDirectory = nullptr);

    // The names in the folder, sorted; empty when it is no folder.
    static std::vector<std::string> contentsOfDirectoryAtPath(const std::string& path);

    // Every file and folder below the folder, as paths relative to it:
    // depth first, the names of each folder sorted, a folder before its
    // contents. Links to folders are listed but not entered.
    static std::vector<std::string> subpathsAtPath(const std::string& path);

    // With intermediates, missing parent folders are made too and an existing
    // folder counts as success; without, the parent must exist and the
    // folder must not.
    [[nodiscard]] static bool createDirectoryAtPath(const std::string& path, bool withIntermediates);

    // Removes a file, or a folder with everything in it. The device root
    // itself is never removed.
    [[nodiscard]] static bool removeItemAtPath(const std::string& path);

    // The bytes of a file; nullopt when it is missing, a folder or unreadable.
    static std::optional<std::string> contentsAtPath(const std::string& path);
    // The same for a file from outside that a reader bounds: a file larger
    // than maxBytes is not read and gives nullopt too (`tooLarge`, when
    // given, tells it apart).
    static std::optional<std::string> contentsAtPath(const std::string& path, std::uint64_t maxBytes,
                                                     bool* tooLarge = nullptr);

    // Replaces the file in one step (AtomicFile): the bytes go to a temporary
    // file in the same folder, are flushed to disk and then renamed over the
    // file, so a reader sees either the old or the new contents. Missing
    // parent folders are created. The file keeps the mode of the one it replaces (0644 when
    // new) unless `mode` names one; a file with a mode of its own never
    // exists with a wider one, even for a moment.
    [[nodiscard]] static bool writeAtomically(const std::string& path, const std::string& bytes, int mode = -1);

    // Copies a file to a place where nothing is yet (an existing destination
    // is refused). On failure `error`, when given, gets a description.
    [[nodiscard]] static bool copyItemAtPath(const std::string& from, const std::string& to,
                                             std::string* error = nullptr);

    // Renames a file or folder within the device root; refused when
    // something is at the destination already.
    [[nodiscard]] static bool moveItemAtPath(const std::string& from, const std::string& to);

    // How many items set aside may stand beside one path.
    static constexpr int kMaxSetAside = 100;
    // Sets aside a file that cannot be read, its bytes kept, so a new one may
    // take its place: renames it to the first free name of
    // "<path>.unreadable", "<path>.1.unreadable", ... "<path>.99.unreadable",
    // so nothing set aside before is ever replaced. The new path; nullopt,
    // the file left where it is, when it is missing or a folder, no name is
    // free or the rename fails.
    [[nodiscard]] static std::optional<std::string> moveItemAsideAtPath(const std::string& path);

    // Sets the permission bits (07777) of a file or folder.
    [[nodiscard]] static bool setPosixPermissions(const std::string& path, unsigned mode);
    // The permission bits; nullopt when nothing is there.
    static std::optional<unsigned> posixPermissions(const std::string& path);
};
