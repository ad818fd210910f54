/*
 * Runs tables of values through percent-encoding with a list of characters to keep, and through
 * decoding with either meaning of the plus sign.
 */
#include <gtest/gtest.h>

#include "foundation/URLEncoding.h"

TEST(URLEncoding, ValuesCannotAddPartsToALink) {
    struct Case {
        const char* value;
        const char* keep;
        const char* encoded;
    };
    // The percent sign is itself escaped, so "100%" becomes "100%25" and cannot be mistaken for an
    // escape later. Text outside ASCII is escaped byte by byte.
    const Case cases[] = {
        {"+15551234", "+*", "+15551234"},
        {"555#1;ext=2?x", "+*", "555%231%3Bext%3D2%3Fx"},
        {"a.b@example.com", "@+", "a.b@example.com"},
        {"a@b.com?subject=x&cc=y", "@+", "a@b.com%3Fsubject%3Dx%26cc%3Dy"},
        {"100%", "", "100%25"},
        {"\xD7\x90", "", "%D7%90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(URLEncoding::encodeComponent(c.value, c.keep), c.encoded);
    }
}

TEST(URLEncoding, DecodingUndoesWellFormedEscapesOnly) {
    struct Case {
        const char* text;
        URLEncoding::PlusSign plus;
        const char* decoded;
    };
    // An escape needs two hex digits: "%zz" has none and "%4" ends too early, so both stay as
    // written.
    const Case cases[] = {
        {"a%20b%2Bc", URLEncoding::PlusSign::kLiteral, "a b+c"},
        {"a+b", URLEncoding::PlusSign::kLiteral, "a+b"},
        {"a+b", URLEncoding::PlusSign::kSpace, "a b"},
        {"100%", URLEncoding::PlusSign::kLiteral, "100%"},
        {"%zz%4", URLEncoding::PlusSign::kLiteral, "%zz%4"},
        {"%D7%90", URLEncoding::PlusSign::kLiteral, "\xD7\x90"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(URLEncoding::decodeComponent(c.text, c.plus), c.decoded);
    }
    EXPECT_EQ(URLEncoding::decodeComponent(URLEncoding::encodeComponent("a b&c=%")), "a b&c=%");
}
