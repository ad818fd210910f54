#pragma once
// A file replaced in one step, written piece by piece.
//
// The bytes go to a temporary file in the file's own folder, named
// ".<name>.<process id>.<six letters>"; commit() flushes it and renames it
// over the file, so a reader sees the old or the new contents, never part of
// them. Without a commit the temporary is removed when the object goes.
//
// A writer that is killed leaves its temporary behind. Opening removes the
// temporaries of the same file whose process is gone; a temporary of a
// process that still runs (another program writing the same file right now)
// and any file not named that way are left alone.

#include <sys/types.h>

#include <cstddef>
#include <string>

class AtomicFile {
public:
    AtomicFile() = default;
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Starts the temporary for the file at the device path, creating missing
    // parent folders. The file keeps the mode of the one it replaces (0644
    // when new) unless `mode` names one. False for the device root, a folder
    // or a folder that cannot be made.
    [[nodiscard]] bool open(const std::string& devicePath, int mode = -1);
    // Appends to the temporary; false once anything has failed.
    [[nodiscard]] bool write(const char* bytes, std::size_t size);
    [[nodiscard]] bool write(const std::string& bytes) { return write(bytes.data(), bytes.size()); }
    // Flushes the temporary and renames it over the file. False (and the
    // file as it was) when anything failed.
    [[nodiscard]] bool commit();

    // The process id in a temporary's name for the file `name`; -1 when the
    // name is not one of its temporaries.
    static pid_t writerOfTemporary(const std::string& name, const std::string& temporary);

private:
    void discard();

    int fd = -1;
    mode_t fileMode = 0644;
    std::string target;     // host paths
    std::string temporary;
    bool failed = false;
};
