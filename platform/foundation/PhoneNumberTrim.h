#pragma once
// Removing characters from texts: phone-number punctuation, whitespace.
//
// The contact index, its presence lists and every number search compare
// numbers with " )(-" removed and nothing else, so "+1 (555) 010-0000" and
// "+15550100000" are the same number while "+", "." and "/" still count.

#include <string>
#include <string_view>

#include <unicode/uniset.h>
#include <unicode/unistr.h>

// " )(-": the characters a phone number is written with for readability.
const icu::UnicodeSet& phoneNumberPunctuationCharacterSet();
// Space, tab and the other Unicode space separators; no line breaks.
const icu::UnicodeSet& whitespaceCharacterSet();
// The whitespace set plus the line breaks (U+000A to U+000D, U+0085) and the
// line and paragraph separators.
const icu::UnicodeSet& whitespaceAndNewlineCharacterSet();

// A copy of `text` without any character of `charSet`, wherever it stands.
std::string trimByCharacterSet(const std::string& text, const icu::UnicodeSet& charSet);
icu::UnicodeString trimByCharacterSet(const icu::UnicodeString& text, const icu::UnicodeSet& charSet);

// `number` with every space, "(", ")" and "-" removed.
std::string trimPhoneNumber(std::string_view number);

// `text` with every whitespace and line-break character removed.
std::string trim(const std::string& text);
icu::UnicodeString trim(const icu::UnicodeString& text);
