#include "RegexEscape.h"

#include <unicode/uchar.h>

icu::UnicodeString escapeForRegexClass(const icu::UnicodeString& letters) {
    icu::UnicodeString out;
    for (int32_t i = 0; i < letters.length(); i = letters.moveIndex32(i, 1)) {
        UChar32 c = letters.char32At(i);
        // A backslash before a letter or digit starts an escape sequence
        // (\d, \p, \1...), so those stay bare; they are literal as they are.
        if (!u_isalnum(c))
            out.append(u'\\');
        out.append(c);
    }
    return out;
}
