#include <gtest/gtest.h>

#include "foundation/URLEncoding.h"

TEST(URLEncoding, ValuesCannotAddPartsToALink) {
    struct Case {
        const char* value;
        const char* keep;
        const char* encoded;
    };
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

TEST(URLEncoding, DecodingTurnsEscapesBackAndRefusesBrokenOnes) {
    struct Case {
        const char* value;
        std::optional<std::string> decoded;
    };
    const Case cases[] = {
        {"a%2Fb%2e%2E", std::string("a/b..")},
        {"a+b%20c", std::string("a+b c")},
        {"%D7%90", std::string("\xD7\x90")},
        {"", std::string()},
        {"100%", std::nullopt},
        {"%4", std::nullopt},
        {"%zz", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(URLEncoding::decodeComponent(c.value), c.decoded);
    }
}
