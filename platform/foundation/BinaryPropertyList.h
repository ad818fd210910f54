#pragma once
// Writes the binary property-list format ("bplist00").
//
// libplist's own writer stores a string without non-ASCII letters in the
// one-byte form, which its reader cuts at the first NUL; this writer keeps
// such a string in the two-byte form, so that every value read comes back
// as it was.

#include <string>

#include "foundation/PropertyList.h"

namespace BinaryPropertyList {

// The bytes of the file; empty when there is nothing to write (a None
// value at the top) or the nesting is deeper than maxDepth.
std::string serialize(const PlistValue& value, int maxDepth);

}  // namespace BinaryPropertyList
