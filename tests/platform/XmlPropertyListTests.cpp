// The XML property-list reader against libplist's, which it replaced: the
// same value or the same refusal for every input, but where libplist's
// answer was an accident, and there the answer chosen, case by case.

#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

namespace {

// ---- libplist's reading, as the reader before this one took it ---------------

std::optional<PlistValue> fromLibplist(plist_t node) {
    // Turns a node and what lies under it into a PlistValue by recursion. The node stays the
    // caller's, and one nested item that cannot be turned makes the whole result empty.
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t b = 0;
        plist_get_bool_val(node, &b);
        return PlistValue(b != 0);
    }
    case PLIST_UINT: {
        uint64_t u = 0;
        plist_get_uint_val(node, &u);
        // Its XML form tells an integer above the signed range from a
        // negative one of the same bits.
        char* xml = nullptr;
        uint32_t length = 0;
        plist_to_xml(node, &xml, &length);
        // The getter gives bare bits: -1 and 18446744073709551615 look the same in a uint64_t. The
        // minus sign in the printed form decides which one was meant.
        const bool negative = std::string_view(xml, length).find("<integer>-") != std::string_view::npos;
        // The search above looked into this buffer, so it is released only after the answer has
        // been stored.
        plist_to_xml_free(xml);
        // For -42 the cast brings the signed number back from its bits. Other integers go through
        // unsignedInteger(), the small ones too.
        return negative ? PlistValue(static_cast<int64_t>(u)) : PlistValue::unsignedInteger(u);
    }
    case PLIST_REAL: {
        double d = 0;
        plist_get_real_val(node, &d);
        return PlistValue(d);
    }
    case PLIST_STRING: {
        uint64_t length = 0;
        const char* s = plist_get_string_ptr(node, &length);
        // Built from pointer and length, so the length that libplist reports decides where the
        // text ends.
        return PlistValue(std::string(s, length));
    }
    case PLIST_DATE: {
        int32_t sec = 0;
        int32_t usec = 0;
        plist_get_date_val(node, &sec, &usec);
        // The fraction is moved away from zero on the side of the seconds: -5 seconds and 250000
        // microseconds give -5.25, not -4.75. The absolute value makes the sign of the
        // microseconds irrelevant.
        const double fraction = std::abs(usec) / 1e6;
        return PlistValue::date(sec < 0 ? sec - fraction : sec + fraction);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* d = plist_get_data_ptr(node, &length);
        // A null pointer is read as empty data, because std::string must not be built from a null
        // pointer.
        return PlistValue::data(std::string(d ? d : "", d ? length : 0));
    }
    case PLIST_ARRAY: {
        PlistArray items;
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i) {
            // The array keeps its items, so nothing has to be released when the loop is left
            // early.
            auto item = fromLibplist(plist_array_get_item(node, i));
            if (!item)
                return std::nullopt;
            items.push_back(*item);
        }
        return PlistValue(items);
    }
    case PLIST_DICT: {
        PlistDictionary entries;
        // The iterator and each key come from the heap and are freed here. The items still belong
        // to the dictionary.
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iter, &key, &item);
            // A null item marks the end of the dictionary. The key may be null then, which free()
            // accepts.
            if (!item) {
                free(key);
                break;
            }
            auto value = fromLibplist(item);
            if (value)
                entries.insert_or_assign(key, *value);
            // The map has its own copy of the key by now. Freeing it before the check on the value
            // covers the good and the failing path alike.
            free(key);
            if (!value) {
                free(iter);
                return std::nullopt;
            }
        }
        free(iter);
        return PlistValue(entries);
    }
    // A node type without a case above counts as refused, so a new kind of node shows up as a
    // difference instead of as a wrong value.
    default:
        return std::nullopt;
    }
}

std::optional<PlistValue> libplistReads(const std::string& xml) {
    // Stays null when libplist refuses the text, and that is the test for a refusal below.
    plist_t root = nullptr;
    plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
    if (!root)
        return std::nullopt;
    std::optional<PlistValue> value = fromLibplist(root);
    // The values were copied out of the tree, so it can be freed before they are returned.
    plist_free(root);
    return value;
}

// ---- Values in words, for the failure messages ------------------------------

std::string describe(const PlistValue& v) {
    // Gives each type a form of its own, so a failure message shows a wrong type as well as a
    // wrong value: 1, 1.000000, true and "1" all differ.
    switch (v.type()) {
    case PlistValue::Type::Dictionary: {
        std::string s = "{";
        for (const auto& [key, item] : *v.dictionary())
            s += "\"" + key + "\": " + describe(item) + ", ";
        return s + "}";
    }
    case PlistValue::Type::Array: {
        std::string s = "[";
        for (const PlistValue& item : *v.array())
            s += describe(item) + ", ";
        return s + "]";
    }
    case PlistValue::Type::String: {
        std::string s = "\"";
        // Going through unsigned char keeps bytes from 0x80 up positive. The byte 0xD7 prints as
        // \xd7, four characters and a terminator, which fit the buffer.
        for (unsigned char c : *v.string()) {
            char hex[8];
            std::snprintf(hex, sizeof hex, c < 0x20 || c >= 0x7F ? "\\x%02x" : "%c", c);
            s += hex;
        }
        return s + "\"";
    }
    case PlistValue::Type::Integer:
        // An integer above the signed range has no signed form and is printed from the unsigned
        // one with a "u" behind it.
        return v.integer() ? std::to_string(*v.integer()) : std::to_string(*v.unsignedInteger()) + "u";
    case PlistValue::Type::Real:
        // Six decimals are printed, so a value near 1e-308 reads as zero. The tests therefore
        // compare the values themselves as well as these words.
        return std::to_string(*v.real());
    case PlistValue::Type::Boolean:
        return *v.boolean() ? "true" : "false";
    case PlistValue::Type::Date:
        return "date " + std::to_string(*v.date());
    case PlistValue::Type::Data: {
        std::string s = "data ";
        for (unsigned char c : *v.data()) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%02x", c);
            s += hex;
        }
        return s;
    }
    default:
        return "none";
    }
}

std::string describe(const std::optional<PlistValue>& v) { return v ? describe(*v) : "refused"; }

// ---- Where the two agree -----------------------------------------------------

TEST(XmlPropertyList, ReadsWhatLibplistRead) {
    // The flag states whether libplist is expected to read the text. The value is not written
    // down, since libplist supplies it when the test runs.
    struct Case {
        const char* name;
        std::string xml;
        bool readable;
    };
    // Readable documents come first, refused ones after. Many rows pack several forms into one
    // array, so a single row compares, for instance, the signed and unsigned limits, hexadecimal,
    // trailing letters and overflow of integers together.
    const Case cases[] = {
        {"the device's form",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
         "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n<plist version=\"1.0\">\n<dict>\n\t<key>1</key>\n"
         "\t<string>0501234567;12;0</string>\n</dict>\n</plist>\n",
         true},
        {"a value without <plist>", "<dict><key>a</key><true/></dict>", true},
        {"blanks, comments and instructions between values",
         " <!-- a --> <plist a=\"1\">\r\n<?p x?><array> <!-- b --> <true/>\t<?xml version=\"1.0\"?><false/>"
         "</array> <!-- c --> </plist> <!-- d --> <?q?> ",
         true},
        {"several DOCTYPEs", "<!DOCTYPE a><!DOCTYPE b [ <!ENTITY e \"x\"> ]><true/>", true},
        {"attributes on values", "<array><string id=\"a>b\" x=\"<\">s</string><true x='1'/></array>", true},
        {"end tags with blanks", "<array ><string\t>a</string\n></array >", true},
        {"references", "<string>&amp;&lt;&gt;&quot;&apos;&#65;&#x5D0;&#X1F600;&#0065;&#27;&#13;</string>", true},
        {"markup kept as text", "<string>a > b \" ' ]]> c</string>", true},
        {"CDATA and comments inside text", "<string>a<![CDATA[<&>]]>b<!-- c -->&amp;<![CDATA[]]></string>", true},
        {"blanks and control characters as they stand", std::string("<string> \r\n\t\x1b\x7f </string>"), true},
        {"text that is not UTF-8", "<string>\xff\xd7</string>", true},
        {"empty forms",
         "<array><string/><string></string><array/><dict/><integer/><integer></integer><real/><data/>"
         "<data></data><date/><true></true><false> x </false></array>",
         true},
        {"a key outside a dictionary is a string", "<array><key>k</key></array>", true},
        {"the last of equal keys wins", "<dict><key>a</key><integer>1</integer><key>a</key><integer>2</integer></dict>",
         true},
        {"an empty key", "<dict><key></key><true/></dict>", true},
        {"a reference dictionary stays one", "<dict><key>CF$UID</key><integer>7</integer></dict>", true},
        {"integers",
         "<array><integer>-42</integer><integer>+7</integer><integer> \n 9 \n</integer><integer>0x1F</integer>"
         "<integer>010</integer><integer>12abc</integer><integer>abc</integer><integer>-0</integer>"
         "<integer>9223372036854775807</integer><integer>9223372036854775808</integer>"
         "<integer>18446744073709551615</integer><integer>99999999999999999999</integer>"
         "<integer>-9223372036854775808</integer><integer><![CDATA[5]]></integer></array>",
         true},
        {"reals",
         "<array><real>1.5</real><real> -2.5e3</real><real>1e400</real><real>-infinity</real><real>0x1p3</real>"
         "<real>1,5</real><real>x</real></array>",
         true},
        {"dates",
         "<array><date>2001-01-02T00:00:00Z</date><date> 1999-12-31T23:59:59Z\n</date>"
         "<date>2001-01-02T</date><date>x</date><date>2068-01-19T03:14:07Z</date></array>",
         true},
        {"data",
         "<array><data>\n\tAAEC\n\t/w==\n</data><data>QU=D</data><data>Q=JD</data><data>=QUJD</data>"
         "<data>QU!J*D</data><data>QUJDQQ</data></array>",
         true},
        {"true with text", "<true>junk</true>", true},

        {"nothing", "", false},
        {"blanks", " \n", false},
        {"an empty plist", "<plist></plist>", false},
        {"an empty plist element", "<plist/>", false},
        {"an unknown element", "<array><foo/></array>", false},
        {"names are exact", "<Array/>", false},
        {"a prefixed name", "<x:string>a</x:string>", false},
        {"mismatched end", "<array></dict>", false},
        {"an end tag with a blank first", "<string>x</ string>", false},
        {"text between values", "<array>x<true/></array>", false},
        {"a reference between values", "<array>&#32;</array>", false},
        {"CDATA between values", "<array><![CDATA[x]]></array>", false},
        {"text before the value", "x<true/>", false},
        {"an element inside text", "<string>a<b/></string>", false},
        {"an element inside true", "<true><x/></true>", false},
        {"a value without a key", "<dict><string>v</string></dict>", false},
        {"unknown entity", "<string>&bogus;</string>", false},
        {"entity without its semicolon", "<string>&amp</string>", false},
        {"a lone ampersand", "<string>a &b</string>", false},
        {"an empty entity", "<string>&;</string>", false},
        {"a reference to NUL", "<string>&#0;</string>", false},
        {"a reference beyond Unicode", "<string>&#x110000;</string>", false},
        {"a reference without digits", "<string>&#x;</string>", false},
        {"a reference without its semicolon", "<string>&#65</string>", false},
        {"an unended CDATA section", "<string><![CDATA[x</string>", false},
        {"an unended value", "<plist><array><true/></plist>", false},
        {"a cut document", "<plist><dict><key>a</key><string>b</string>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlistValue> expected = libplistReads(c.xml);
        // Checks the table against libplist before the reader is tried. Without this a document
        // that both refuse by mistake would pass as agreement.
        ASSERT_EQ(expected.has_value(), c.readable) << describe(expected);
        const std::optional<PlistValue> read = PropertyList::parse(c.xml);
        // Compared in words first, which gives a legible message, and then by value, which also
        // catches what the words round away.
        EXPECT_EQ(describe(read), describe(expected));
        EXPECT_TRUE(read == expected);
    }
}

// ---- Where libplist's answer was an accident ----------------------------------

TEST(XmlPropertyList, WhereLibplistWasWrong) {
    // Integers below the signed range are expected to stop at this limit: -9223372036854775809 is
    // one less and reads as -9223372036854775808.
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    struct Case {
        // The answer in brackets is a note for the reader of the table. libplist is not called in
        // this test.
        const char* name;  // and libplist's answer
        std::string xml;
        // An empty optional means that the text must be refused.
        std::optional<PlistValue> expected;
    };
    // Dates are seconds from the start of 2001. 2080 is 28854 days later, and 28854 * 86400 =
    // 2492985600, more than 32 signed bits hold. -3187382400 is 36891 days before 2001, the last
    // day of 1899. The NUL row passes the length 20 (8 + 3 + 9 characters), as a plain literal
    // would end at the NUL. In the split data row each QUJD stands for "ABC", so both halves
    // together give "ABCABC".
    const Case cases[] = {
        // Well-formed XML of a clear meaning that libplist refused.
        {"a byte-order mark (refused)", "\xef\xbb\xbf<true/>", PlistValue(true)},
        {"an instruction inside text (refused)", "<string>a<?p?>b</string>", PlistValue("ab")},
        {"<key/> (refused, or a string after a key)", "<dict><key/><string>x</string></dict>",
         PlistValue(PlistDictionary{{"", PlistValue("x")}})},
        {"leading zeros past 8 characters (refused)", "<string>&#00000065;</string>", PlistValue("A")},
        // References mean the same in every text.
        {"a reference in an integer (0)", "<integer>&#49;</integer>", PlistValue(1)},
        {"a bad reference in a switch (true)", "<true>&bogus;</true>", std::nullopt},
        // Malformed property lists that libplist read as something.
        {"a key after a key (its string value)", "<dict><key>a</key><key>b</key></dict>", std::nullopt},
        {"a key at the end (left out)", "<dict><key>a</key><true/><key>k</key></dict>", std::nullopt},
        {"two values in plist (the first)", "<plist><true/><false/></plist>", std::nullopt},
        {"two values (the first)", "<true/><false/>", std::nullopt},
        {"text after the value (left out)", "<true/>x", std::nullopt},
        {"text after the value in plist (left out)", "<plist><true/>x</plist>", std::nullopt},
        {"text after plist (left out)", "<plist><true/></plist>x", std::nullopt},
        {"entries after plist (added to its dictionary)", "<plist><dict/></plist><key>k</key><string>v</string>",
         std::nullopt},
        {"a plist in an array (its value)", "<plist><array><plist><true/></plist></array></plist>", std::nullopt},
        {"an unended comment after the value (the value)", "<plist><string>a</string><!--", std::nullopt},
        // Malformed XML.
        {"a DOCTYPE between values (skipped)", "<array><!DOCTYPE x><true/></array>", std::nullopt},
        {"an unquoted attribute (skipped)", "<plist version=1.0><true/></plist>", std::nullopt},
        {"an ampersand ending the text (kept)", "<string>a&</string>", std::nullopt},
        {"a named entity's prefix (its character)", "<string>&ltx;</string>", std::nullopt},
        {"a surrogate (text that is not UTF-8)", "<string>&#xD800;</string>", std::nullopt},
        {"a reference with blanks or 0x (its character)", "<string>&# 65;&#x0x41;</string>", std::nullopt},
        {"a NUL byte (text cut to NULs)", std::string("<string>a\0b</string>", 20), std::nullopt},
        // Numbers.
        {"a second sign (5)", "<integer>--5</integer>", PlistValue(0)},
        {"below the signed range (1)", "<integer>-99999999999999999999</integer>", PlistValue(kMin)},
        {"just below the signed range (the largest)", "<integer>-9223372036854775809</integer>", PlistValue(kMin)},
        {"blanks after the sign (the number)", "<integer>- 5</integer>", PlistValue(0)},
        // Dates.
        {"an empty date (1970, but <date/> 2001)", "<array><date></date><date> </date></array>",
         PlistValue(PlistArray{PlistValue::date(0), PlistValue::date(0)})},
        {"past 32 bits of seconds (clamped, wrongly signed)", "<date>2080-01-01T00:00:00Z</date>",
         PlistValue::date(2492985600.0)},
        {"no date in 11 characters (1899, clamped)", "<date>xxxxxxxxxxx</date>", PlistValue::date(-3187382400.0)},
        {"data split by a comment (its first part only)", "<data>QUJD<!-- -->QUJD</data>",
         PlistValue::data("ABCABC")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<PlistValue> read = PropertyList::parse(c.xml);
        // Expected values come from the table alone, so a change in what the reader accepts must
        // be made there too.
        EXPECT_EQ(describe(read), describe(c.expected));
        EXPECT_TRUE(read == c.expected);
    }
}

// ---- A generated corpus ------------------------------------------------------

class Documents {
public:
    // The seed fixes the engine's sequence, so a failing document comes up again in the next run.
    // How a distribution maps that sequence is left to the standard library, and another one may
    // produce other documents.
    explicit Documents(uint32_t seed) : random(seed) {}

    // A document: a value with or without <plist>, formatted at random.
    // With `quiet`, no comments or instructions, and always in <plist>: a
    // cut of it before its value's end is then refused by both readers.
    std::string document(bool quiet) {
        // Kept in the field because between() and text() look at it deep inside the recursion. The
        // parameter hides the field, hence this->.
        this->quiet = quiet;
        std::string prolog;
        if (chance(2))
            prolog += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
        if (chance(2))
            prolog += "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
                      "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
        if (quiet || chance(3)) {
            const std::string start = prolog + kPlist + between() + value(0, false);
            // Measured before the trailing blanks and end tag are added, so a cut at a smaller
            // index loses at least the last character of the value.
            valueEnd = start.size();
            return start + between() + "</plist>";
        }
        const std::string start = prolog + between() + value(0, false);
        valueEnd = start.size();
        return start + between();
    }

    // Public because the test of broken documents looks for this exact start tag to find where the
    // value begins.
    static constexpr const char* kPlist = "<plist version=\"1.0\">";
    // Where the last document's value ends.
    size_t valueEnd = 0;

    // Gives 0 to n - 1 with equal chance. n must be at least 1, as the distribution needs a range
    // that is not empty.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }

private:
    // True once in oneIn draws on average: chance(2) is a coin toss, chance(8) one in eight.
    bool chance(int oneIn) { return below(oneIn) == 0; }

    template <size_t N>
    const char* pick(const char* const (&items)[N]) {
        // The draw is even over the entries, so listing an entry twice doubles its weight, as the
        // empty string among the blanks does.
        return items[below(N)];
    }

    std::string blanks() {
        static const char* const kBlanks[] = {"", "", " ", "\n", "\t", "\r\n", "\n\t\t", "  "};
        return pick(kBlanks);
    }

    std::string between() {
        std::string s = blanks();
        // Comments and instructions go only where the grammar allows them between values, so they
        // never change what a document means.
        if (!quiet && chance(4))
            s += chance(2) ? "<!-- note -->" : "<?p x?>";
        return s + blanks();
    }

    std::string text() {
        // Each piece is complete in itself, with whole characters, whole references and whole
        // CDATA sections. They can be joined in any order and still form text that both readers
        // accept. "]]" followed by ">" makes "]]>", which is plain text here.
        static const char* const kPieces[] = {
            "a", "Z", "0", " ", "\t", "\r", "\n", "\xd7\xa9", "\xf0\x9f\x98\x80", ">", "\"", "'", "]]", "\x1b",
            "&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#38;", "&#x3C;", "&#X3e;", "&#1488;", "&#x1F600;",
            "&#27;", "&#13;", "&#0065;", "<![CDATA[<&>]]>", "<![CDATA[]]>", "&amp;&lt;&gt;"};
        std::string s;
        // Takes 0 to 6 pieces, so empty strings turn up as well.
        for (int n = below(7); n > 0; --n) {
            s += pick(kPieces);
            if (!quiet && chance(8))
                s += "<!-- c -->";
        }
        return s;
    }

    std::string key() {
        // The list is short so that one dictionary often repeats a key and the rule that the last
        // one wins gets tested. The empty key is written as a start and an end tag, since the two
        // readers differ on <key/>.
        static const char* const kKeys[] = {"a", "b", "1", "", "&amp;", "\xd7\xa9\xd7\x9c", "CF$UID", " "};
        return chance(3) ? text() : pick(kKeys);
    }

    std::string integer() {
        // Holds the edges of the signed and unsigned ranges and one step past the unsigned one.
        // Forms on which the readers differ, such as a second sign or a number below the signed
        // range, are left out.
        static const char* const kForms[] = {
            "0", "-1", "+7", " \n 42\t", "0x1F", "0X1f", "010", "9223372036854775807", "9223372036854775808",
            "18446744073709551615", "18446744073709551616", "-9223372036854775808", "12abc", "abc", "", "-0"};
        // A distribution without arguments runs from 0 to the largest int64_t, so negative numbers
        // come from the list and not from here.
        if (chance(2))
            return "<integer>" + std::to_string(std::uniform_int_distribution<int64_t>()(random)) + "</integer>";
        return chance(10) ? "<integer/>" : std::string("<integer>") + pick(kForms) + "</integer>";
    }

    std::string real() {
        // Mixes ordinary numbers with infinities, a hexadecimal form, an overflowing exponent and
        // text that is no number.
        static const char* const kForms[] = {"1.5",  "-0.25",     "1e10", "  3.25", "inf", "-infinity",
                                             "0x1p3", "1e400", "abc",  "",       "0.1", "-1.2345678901234567e-308"};
        return chance(10) ? "<real/>" : std::string("<real>") + pick(kForms) + "</real>";
    }

    std::string date() {
        if (chance(8))
            return "<date/>";
        // Within libplist's 32 bits of seconds from 2001.
        const auto seconds = std::uniform_int_distribution<int64_t>(-2147483647, 2147483647)(random);
        // 978307200 is the start of 2001 in Unix time. A draw of 0 gives 2001-01-01T00:00:00Z, and
        // the range reaches about 68 years to either side.
        const time_t t = static_cast<time_t>(seconds + 978307200);
        std::tm fields{};
        // Broken down in UTC, so the result does not depend on the time zone of the machine and
        // the Z is true.
        gmtime_r(&t, &fields);
        char out[32];
        std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &fields);
        return "<date>" + blanks() + out + blanks() + "</date>";
    }

    std::string data() {
        if (chance(8))
            return "<data/>";
        static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string bytes;
        // Between 0 and 39 bytes, so all three lengths of a last group, and no bytes at all,
        // occur.
        for (int n = below(40); n > 0; --n)
            bytes += static_cast<char>(below(256));
        std::string base64;
        for (size_t i = 0; i < bytes.size(); i += 3) {
            // Packs up to three bytes into 24 bits, the first one on top. Bytes missing at the end
            // stay zero.
            uint32_t group = static_cast<unsigned char>(bytes[i]) << 16;
            if (i + 1 < bytes.size())
                group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
            if (i + 2 < bytes.size())
                group |= static_cast<unsigned char>(bytes[i + 2]);
            // A group of n bytes has n + 1 digits and is filled up with "=". For the single byte
            // 65 the group is 0x410000: its top two sixes of bits are both 16, the letter Q, and
            // the result is "QQ==".
            for (size_t k = 0; k < 4; ++k)
                base64 += i + k <= bytes.size() ? kAlphabet[group >> (18 - 6 * k) & 63] : '=';
        }
        // Broken into lines, now and then with a stray character.
        std::string out = "<data>";
        for (size_t i = 0; i < base64.size(); ++i) {
            if (chance(12))
                out += blanks();
            // A stray "=" or "!" may change which bytes come out. That is no trouble, as the
            // expected bytes are taken from libplist's reading and not from the ones drawn above.
            if (chance(40))
                out += chance(2) ? "=" : "!";
            out += base64[i];
        }
        return out + blanks() + "</data>";
    }

    // A <key> is a string outside a dictionary, but no value inside one.
    std::string value(int depth, bool inDictionary) {
        // Kinds 8 to 10 are the containers. From depth 4 on they are not drawn, which ends the
        // recursion after four nested containers.
        int kind = below(depth >= 4 ? 8 : 11);
        // Inside a dictionary a <key> in place of a value would be a key after a key, where the
        // readers differ, so a string is written instead.
        if (kind == 7 && inDictionary)
            kind = 0;
        switch (kind) {
        case 0:
        case 1:
            return chance(8) ? "<string/>" : "<string>" + text() + "</string>";
        case 2:
            return integer();
        case 3:
            return real();
        case 4:
            return date();
        case 5:
            return data();
        case 6:
            return chance(2) ? (chance(2) ? "<true/>" : "<true></true>") : "<false/>";
        case 7:
            return "<key>" + text() + "</key>";  // a string, outside a dictionary
        case 8:
        case 9: {
            if (chance(6))
                return "<dict/>";
            std::string s = "<dict>";
            // Up to four entries, each a key followed by its value, with filler allowed before
            // either of them.
            for (int n = below(5); n > 0; --n)
                s += between() + "<key>" + key() + "</key>" + between() + value(depth + 1, true);
            return s + between() + "</dict>";
        }
        default: {
            if (chance(6))
                return "<array/>";
            std::string s = "<array>";
            for (int n = below(5); n > 0; --n)
                s += between() + value(depth + 1, false);
            return s + between() + "</array>";
        }
        }
    }

    // All draws of a document come from this one engine, so adding or removing a draw changes what
    // follows it for the same seed.
    std::mt19937 random;
    bool quiet = false;
};

TEST(XmlPropertyList, AGeneratedCorpusReadsAsLibplistReadIt) {
    Documents documents(20240611);
    int readable = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string xml = documents.document(false);
        // Prints the whole document with a failure, since it is not stored elsewhere.
        SCOPED_TRACE(xml);
        const std::optional<PlistValue> expected = libplistReads(xml);
        const std::optional<PlistValue> read = PropertyList::parse(xml);
        // Stops at the first difference, which keeps one cause from filling the output with up to
        // 1500 long documents.
        ASSERT_EQ(describe(read), describe(expected));
        ASSERT_TRUE(read == expected);
        readable += expected.has_value();
    }
    // The corpus is mostly well-formed, so that values are compared.
    EXPECT_EQ(readable, 1500);
}

TEST(XmlPropertyList, BrokenDocumentsAreRefusedAsLibplistRefusedThem) {
    Documents documents(7);
    for (int i = 0; i < 300; ++i) {
        const std::string whole = documents.document(true);
        // Holds four cuts, one document with text before the value and, where there is a string,
        // one with a bad reference.
        std::vector<std::string> broken;
        // Cut anywhere before its value's end (libplist read no further).
        for (int n = 0; n < 4; ++n)
            broken.push_back(whole.substr(0, static_cast<size_t>(documents.below(static_cast<int>(documents.valueEnd)))));
        // Text where a value stands, and a bad reference in a text.
        const size_t plist = whole.find(Documents::kPlist) + std::strlen(Documents::kPlist);
        // The index points just past the <plist> start tag, which is present in each quiet
        // document, so the "x" stands where only a value may be.
        broken.push_back(whole.substr(0, plist) + "x" + whole.substr(plist));
        // 8 is the length of "<string>", so the bad reference becomes the first thing in the text.
        // A document without that tag gets no such variant.
        if (const size_t text = whole.find("<string>"); text != std::string::npos)
            broken.push_back(whole.substr(0, text + 8) + "&bogus;" + whole.substr(text + 8));
        for (const std::string& xml : broken) {
            SCOPED_TRACE(xml);
            // Asks libplist too, so the test proves that both refuse and not merely that the new
            // reader is strict.
            ASSERT_EQ(describe(libplistReads(xml)), "refused");
            ASSERT_EQ(describe(PropertyList::parse(xml)), "refused");
        }
    }
}

// ---- Budgets and size ---------------------------------------------------------

std::string repeated(const std::string& piece, size_t times) {
    std::string s;
    // The total size is known, so room is made once and the long documents below are built without
    // moving the text around.
    s.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        s += piece;
    return s;
}

TEST(XmlPropertyList, TheBudgetHoldsWhereMarkupInAttributesMisleadsTheQuickScan) {
    struct Case {
        const char* name;
        std::string xml;
        bool readable;
    };
    // Each "<array>" carries a "</array>" inside its attributes, and a
    // comment's opening inside an attribute seems to hide what follows it.
    const std::string fakeEnd = "<array a='>' b='</array>'>";
    // The array, this first <true> and the one in the closing part are three values. Adding
    // kMaxObjects - 3 more reaches the limit exactly, and kMaxObjects - 2 goes one past it.
    const std::string hidden = "<plist><array><true a='<!--'/>";
    const std::string shown = "<true a='-->'/></array></plist>";
    // For nesting, 256 levels must be read and 300 refused. For the number of values the two cases
    // lie directly on either side of the limit.
    const Case cases[] = {
        {"nesting within the budget", repeated(fakeEnd, 256) + repeated("</array>", 256), true},
        {"nesting past the budget", repeated(fakeEnd, 300) + repeated("</array>", 300), false},
        {"values within the budget", hidden + repeated("<true/>", PropertyList::kMaxObjects - 3) + shown, true},
        {"values past the budget", hidden + repeated("<true/>", PropertyList::kMaxObjects - 2) + shown, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSLogCapture log;
        EXPECT_EQ(PropertyList::parse(c.xml).has_value(), c.readable);
        // Ties the refusal to its reason: a document turned down as malformed would lack this
        // message, and one that is read must not cause it.
        EXPECT_EQ(log.contains("Property list refused: it holds more than"), !c.readable);
    }
}

TEST(XmlPropertyList, DeepElementsAreReadWithoutRecursion) {
    // Within the quick scan's count of values, so the parser sees them all.
    const std::string deep = repeated("<string>", 90000) + repeated("</string>", 90000);
    // A reader that called itself for each element would need 90000 nested calls here and could
    // run out of stack. The refusal itself is due to elements inside a string, and below to an
    // unknown name.
    EXPECT_EQ(PropertyList::parse(deep), std::nullopt);
    const std::string deepInPlist = "<plist>" + repeated("<x>", 90000) + repeated("</x>", 90000) + "</plist>";
    EXPECT_EQ(PropertyList::parse(deepInPlist), std::nullopt);
}

TEST(XmlPropertyList, AStringOfManyEntitiesReadsWhole) {
    // A speed-dial file of one string of markup characters, as the settings
    // app writes it: 200,000 references.
    const std::string markup = repeated("&<>", 200000 / 3);
    // 200000 / 3 is 66666 rounds of three characters, 199998 in all. Serializing first also tests
    // that what is written can be read back.
    const std::string xml =
        PropertyList::serialize(PlistValue(PlistDictionary{{"1", PlistValue(markup)}}), PropertyList::Format::Xml);
    // Checked on its own, so a failure to write is not taken for a failure to read.
    ASSERT_FALSE(xml.empty());
    const std::optional<PlistValue> read = PropertyList::parse(xml);
    ASSERT_TRUE(read.has_value());
    // Must stop the test when the entry is missing or not a string, because the next line
    // dereferences the pointer.
    ASSERT_NE((*read)["1"].string(), nullptr);
    EXPECT_EQ(*(*read)["1"].string(), markup);
}

}  // namespace
