#pragma once
// String tables (".strings" files) of bundles.
//
// Two forms occur on the device: the old text form
//     /* comment */
//     "key" = "value";
//     // comment
//     key2 = "value with \"escapes\" \n and \U05D0";
// in UTF-8 or in UTF-16 (little or big endian, with a byte-order mark), and
// a property list (binary or XML) whose root is a dictionary of strings.

#include <map>
#include <optional>
#include <string>

class StringsFile {
public:
    // The table, or nullopt for anything malformed. Never throws.
    static std::optional<std::map<std::string, std::string>> parse(const std::string& bytes);
};
