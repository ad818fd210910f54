#pragma once
// What the fuzz targets share.
//
// A target is one source file that defines LLVMFuzzerTestOneInput. The fuzz
// preset links it with libFuzzer; the sanitizer build links it with
// ReplayMain.cpp, which feeds it every file of its corpus, so the same code
// runs in both.
//
// An input is read in pieces with FuzzInput: a piece is a byte of length and
// that many bytes, the last piece whatever is left, so a mutation of one
// piece leaves the others in place.

#include <cstddef>
#include <cstdint>
#include <string>

namespace Fuzz {

// Once per process: a device root of its own in a temporary folder (removed
// at exit) and a log that discards every line, so that runs are fast and
// leave nothing behind. Answers the root's host folder.
const std::string& setUp();

// Writes a file at a device path, making its folders; a plain write, no
// flush to the disk, since an input's file lives for one run.
void writeFile(const std::string& devicePath, const std::string& bytes);

// Ends the process with the message, as a finding.
[[noreturn]] void fail(const std::string& message);

class FuzzInput {
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    bool empty() const { return at >= size; }
    // The next byte; 0 past the end.
    std::uint8_t byte();
    // A piece of at most 255 bytes: a length byte and the bytes that follow.
    std::string piece();
    // Everything not taken yet.
    std::string rest();

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;
};

}  // namespace Fuzz
