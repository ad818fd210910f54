#pragma once
// Writes the binary property-list format ("bplist00").
//
// Equal values are written once and referred to wherever they stand, as the
// format allows: a file read with shared objects is written back about as
// small as it was, never expanded.
//
// libplist's own writer stores a string without non-ASCII letters in the
// one-byte form, which its reader cuts at the first NUL; this writer keeps
// such a string in the two-byte form, so that every value read comes back
// as it was.

#include <cstdint>
#include <optional>
#include <string>

#include "foundation/PropertyList.h"

namespace BinaryPropertyList {

// What the file of a value comes to, counted as the reader counts a file.
struct Measure {
    uint64_t bytes = 0;    // the file's size
    uint64_t objects = 0;  // objects in its table, an equal value once
    // With every reference followed, as a reader expands them: the values
    // (dictionary keys included) and the bytes of their strings and data.
    uint64_t values = 0;
    uint64_t expandedBytes = 0;
};

// Counted without writing; nullopt when there is nothing to write (a None
// value at the top) or the nesting is deeper than maxDepth.
std::optional<Measure> measure(const PlistValue& value, int maxDepth);

// The bytes of the file; empty when measure() gives nullopt.
std::string serialize(const PlistValue& value, int maxDepth);

}  // namespace BinaryPropertyList
