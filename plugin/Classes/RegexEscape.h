#pragma once
// Letters from data files and the search text go into ICU patterns as
// literals: every character that is not a letter or digit gets a backslash,
// so "-", "]", "\\", "^", "&" or "[" cannot change what the pattern means.

#include <unicode/unistr.h>

icu::UnicodeString escapeForRegexClass(const icu::UnicodeString& letters);
