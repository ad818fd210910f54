/*
 * Feeds byte strings to StringsFile::parse and compares the whole table that comes back, or checks
 * that none does. Tables hold UTF-8 whatever the input was, so one expected map serves all the
 * encodings and both property list formats. An input without entries gives an empty table and a
 * malformed one gives nullopt, which keeps the two apart for a caller.
 */
#include <gtest/gtest.h>

#include "foundation/PropertyList.h"
#include "foundation/StringsFile.h"

namespace {

using Table = std::map<std::string, std::string>;

// The bytes of UTF-16 text in the byte order, with or without a mark.
std::string utf16(const std::u16string& text, bool bigEndian, bool mark = true) {
    // The mark goes through the same byte split as the text, so it comes out as FF FE in little
    // endian and FE FF in big endian.
    std::u16string units = mark ? u"\uFEFF" + text : text;
    std::string out;
    for (char16_t u : units) {
        const char hi = static_cast<char>(u >> 8);
        const char lo = static_cast<char>(u & 0xff);
        // U+05DB becomes 05 DB in big endian and DB 05 in little endian. Units are not checked, so
        // a test can also write half of a surrogate pair.
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

TEST(StringsFile, ReadsTheTextFormWithCommentsAndEscapes) {
    // A doubled backslash reaches the parser as an escape, while a single one is already resolved
    // by the compiler: "\\n" inside a key is a backslash and an n, and "\n" at the end of a row is
    // a real line break.
    const std::string text =
        "/* Localizable strings\n   of the settings app */\n"
        "\"Search Contact\" = \"\xd7\x97\xd7\x99\xd7\xa4\xd7\x95\xd7\xa9\";\n"
        "// a line comment with \"quotes\" = \"x\";\n"
        "\"Sure you want to clear\\nthe speed dial\" = \"Line\\tone\\r\\n\\\"two\\\" \\\\ end\";\n"
        "English = \"he\"; /* trailing */\n"
        "key.with-odd_chars$ = bare/value:1+2;\n"
        "\"hebrew\" = \"\\U05D0\\u05d1\";\n"
        "\"pair\" = \"\\UD83D\\UDE00\";\n"
        "\"octal\" = \"\\101\\102\";\n"
        "\"Only key\";\n"
        "\"dup\" = \"first\"; \"dup\" = \"second\";\n"
        "\"\" = \"empty key\";\n";
    const auto table = StringsFile::parse(text);
    ASSERT_TRUE(table.has_value());
    // The two \U escapes of the pair join into one character, U+1F600, of four UTF-8 bytes, and
    // octal 101 and 102 are 65 and 66, "A" and "B". A key without a value stands for itself, the
    // later of two equal keys wins, and an empty key is kept.
    const Table expected = {
        {"Search Contact", "\xd7\x97\xd7\x99\xd7\xa4\xd7\x95\xd7\xa9"},
        {"Sure you want to clear\nthe speed dial", "Line\tone\r\n\"two\" \\ end"},
        {"English", "he"},
        {"key.with-odd_chars$", "bare/value:1+2"},
        {"hebrew", "\xd7\x90\xd7\x91"},
        {"pair", "\xf0\x9f\x98\x80"},
        {"octal", "AB"},
        {"Only key", "Only key"},
        {"dup", "second"},
        {"", "empty key"},
    };
    EXPECT_EQ(*table, expected);
}

TEST(StringsFile, ReadsEveryEncodingTheDeviceUses) {
    // Hebrew values make a wrong encoding or byte order visible, since plain ASCII would read the
    // same in several of them.
    const std::u16string text = u"/* c */ \"Yes\" = \"\u05DB\u05DF\";\n\"No\" = \"\u05DC\u05D0\";";
    const Table expected = {{"Yes", "\xd7\x9b\xd7\x9f"}, {"No", "\xd7\x9c\xd7\x90"}};
    const std::string utf8 =
        "/* c */ \"Yes\" = \"\xd7\x9b\xd7\x9f\";\n\"No\" = \"\xd7\x9c\xd7\x90\";";
    struct Case {
        const char* name;
        std::string bytes;
    };
    // Without a mark the order has to be told from the text itself: its first character, a slash,
    // is 2F 00 in little endian and 00 2F in big endian.
    const Case cases[] = {
        {"UTF-8", utf8},
        {"UTF-8 with mark", "\xef\xbb\xbf" + utf8},
        {"UTF-16 LE", utf16(text, false)},
        {"UTF-16 BE", utf16(text, true)},
        {"UTF-16 LE without mark", utf16(text, false, false)},
        {"UTF-16 BE without mark", utf16(text, true, false)},
        {"XML property list",
         PropertyList::serialize(PlistValue(PlistDictionary{{"Yes", PlistValue(expected.at("Yes"))},
                                                             {"No", PlistValue(expected.at("No"))}}),
                                 PropertyList::Format::Xml)},
        {"binary property list",
         PropertyList::serialize(PlistValue(PlistDictionary{{"Yes", PlistValue(expected.at("Yes"))},
                                                             {"No", PlistValue(expected.at("No"))}}),
                                 PropertyList::Format::Binary)},
        {"braces", "{ " + utf8 + " }"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto table = StringsFile::parse(c.bytes);
        ASSERT_TRUE(table.has_value());
        EXPECT_EQ(*table, expected);
    }
}

TEST(StringsFile, EmptyTablesAreTables) {
    // The comment line ends with the input instead of a line break, and the two bytes FF FE are a
    // UTF-16 mark with no text after it.
    for (const std::string& bytes : {std::string(), std::string(" \n\t"), std::string("/* only */ // a comment"),
                                    std::string("\xff\xfe", 2), std::string("{}")}) {
        SCOPED_TRACE(bytes);
        const auto table = StringsFile::parse(bytes);
        ASSERT_TRUE(table.has_value());
        EXPECT_TRUE(table->empty());
    }
}

TEST(StringsFile, MalformedInputGivesNothing) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // One bad entry voids the whole table: the row with the missing semicolon holds readable pairs
    // and still gives nothing. An equals sign without a value is an error, although a key with no
    // equals sign at all is accepted. Property lists have to be a dictionary of strings, so an
    // array or a number is refused even when the list itself is well formed.
    const Case cases[] = {
        {"string left open", "\"a\" = \"b;"},
        {"missing semicolon", "\"a\" = \"b\"\n\"c\" = \"d\";"},
        {"missing value", "\"a\" = ;"},
        {"missing key", "= \"b\";"},
        {"comment left open", "\"a\" = \"b\"; /* open"},
        {"escape at the end", "\"a\" = \"b\\"},
        {"short \\U escape", "\"a\" = \"\\U05\";"},
        {"bad hex", "\"a\" = \"\\U05ZZ\";"},
        {"lone high surrogate", "\"a\" = \"\\UD83D\";"},
        {"lone low surrogate", "\"a\" = \"\\UDE00\";"},
        {"high surrogate with non-surrogate", "\"a\" = \"\\UD83D\\U0041\";"},
        {"invalid UTF-8", "\"a\" = \"\xc3\x28\";"},
        {"odd UTF-16", utf16(u"\"a\" = \"b\";", false) + "x"},
        {"unpaired UTF-16 surrogate", utf16(u"\"a\" = \"\xD800\";", false)},
        {"brace left open", "{ \"a\" = \"b\";"},
        {"text after the closing brace", "{ \"a\" = \"b\"; } \"c\" = \"d\";"},
        {"array value", "\"a\" = (\"b\");"},
        {"array property list",
         PropertyList::serialize(PlistValue(PlistArray{PlistValue("a")}), PropertyList::Format::Xml)},
        {"property list with a number",
         PropertyList::serialize(PlistValue(PlistDictionary{{"a", PlistValue(1)}}),
                                 PropertyList::Format::Binary)},
        {"broken XML", "<?xml version=\"1.0\"?><plist><dict><key>a</key>"},
        {"truncated binary", "bplist00\xd1\x01"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing with nullopt also rejects an empty table, which would wrongly pass for a file
        // without entries.
        EXPECT_EQ(StringsFile::parse(c.bytes), std::nullopt);
    }
}

}  // namespace
