/*
 * Checks the property list reader and writer by turning values into bytes and back, in binary and
 * XML, and by feeding the reader bytes built by hand. Helper functions lay out binary files object
 * by object, so that tests can make shapes a serializer would not produce, such as loops, deep
 * nesting and heavily shared objects. The later tests hold reading, writing and size prediction to
 * one budget of values and bytes, so that what was read can be written again. Tests on files use a
 * temporary device root and also check that refused files keep their contents. The last group pins
 * down the strict and the converting accessors of a single value.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "TempRoot.h"
#include "support/SharedPropertyList.h"
#include "foundation/NSLog.h"
#include "foundation/PropertyList.h"

namespace {

using Format = PropertyList::Format;

const char* formatName(Format f) { return f == Format::Binary ? "binary" : "xml"; }

// Builds the dictionary for the round trip. The format matters for one entry: a quarter second in
// "date" would be lost in XML and make the equality check fail, so the fraction is used for binary
// alone.
PlistValue sample(Format format) {
    // The integer 1 and the text "1" stand side by side to show that neither turns into the other
    // inside an array. The dictionary must stay at index 3, where the round-trip test looks for
    // "inner".
    PlistArray nested = {PlistValue(1), PlistValue("1"), PlistValue(PlistArray{}),
                         PlistValue(PlistDictionary{{"inner", PlistValue(false)}})};
    return PlistValue(PlistDictionary{
        {"int", PlistValue(1)},
        {"intString", PlistValue("1")},
        {"zero", PlistValue(0)},
        {"negative", PlistValue(-42)},
        {"big", PlistValue(std::numeric_limits<int64_t>::max())},
        {"small", PlistValue(std::numeric_limits<int64_t>::min())},
        {"real", PlistValue(0.1)},
        {"negativeReal", PlistValue(-2.5)},
        {"yes", PlistValue(true)},
        {"no", PlistValue(false)},
        {"yesString", PlistValue("YES")},
        {"empty", PlistValue("")},
        {"markup", PlistValue("<a & b>")},
        {"\xd7\xa9\xd7\x9c\xd7\x95\xd7\x9d", PlistValue("\xd7\xa2\xd7\x91\xd7\xa8\xd7\x99\xd7\xaa \xe2\x98\x8e")},
        {"emoji", PlistValue("\xf0\x9f\x98\x80")},
        // The XML form keeps whole seconds only.
        {"date", PlistValue::date(format == Format::Binary ? 400000000.25 : 400000000.0)},
        {"oldDate", PlistValue::date(-86400.0)},
        {"data", PlistValue::data(std::string("\0\x01\xff" "abc", 6))},
        {"emptyData", PlistValue::data("")},
        {"array", PlistValue(nested)},
        {"emptyDict", PlistValue(PlistDictionary{})},
    });
}

// Compares the whole value first, then single entries. The second half is needed because an
// equality operator that treated 1 and "1" as equal would hide a lost type.
TEST(PropertyList, RoundTripsKeepEveryType) {
    for (Format format : {Format::Binary, Format::Xml}) {
        SCOPED_TRACE(formatName(format));
        const PlistValue original = sample(format);
        const std::string bytes = PropertyList::serialize(original, format);
        ASSERT_FALSE(bytes.empty());
        // Both sides are booleans, so this demands the magic bytes in binary output and also
        // forbids them in XML output.
        EXPECT_EQ(bytes.compare(0, 8, "bplist00") == 0, format == Format::Binary);

        const auto back = PropertyList::parse(bytes);
        ASSERT_TRUE(back.has_value());
        EXPECT_TRUE(*back == original);

        // The distinctions the system relies on, one by one.
        EXPECT_EQ((*back)["int"].integer(), 1);
        // Accessors that return pointers signal a wrong type with null, while those that return
        // optionals use nullopt. Hence the two kinds of check below.
        EXPECT_EQ((*back)["int"].string(), nullptr);
        ASSERT_NE((*back)["intString"].string(), nullptr);
        EXPECT_EQ(*(*back)["intString"].string(), "1");
        EXPECT_EQ((*back)["intString"].integer(), std::nullopt);
        EXPECT_EQ((*back)["yes"].boolean(), true);
        EXPECT_EQ((*back)["yes"].integer(), std::nullopt);
        EXPECT_EQ((*back)["yesString"].type(), PlistValue::Type::String);
        EXPECT_EQ((*back)["negative"].integer(), -42);
        EXPECT_EQ((*back)["small"].integer(), std::numeric_limits<int64_t>::min());
        // Exact comparison on purpose: the XML text must carry enough digits of 0.1 to give back
        // the same double.
        EXPECT_EQ((*back)["real"].real(), 0.1);
        // The expected date comes from the original because its fraction depends on the format.
        EXPECT_EQ((*back)["date"].date(), *original["date"].date());
        EXPECT_EQ((*back)["oldDate"].date(), -86400.0);
        // The length 6 is needed because the data starts with a NUL. The literal is split after
        // \xff since a, b and c are hex digits and would otherwise be taken into the escape.
        EXPECT_EQ(*(*back)["data"].data(), std::string("\0\x01\xff" "abc", 6));
        ASSERT_NE((*back)["array"].array(), nullptr);
        EXPECT_EQ((*back)["array"].array()->size(), 4u);
        EXPECT_EQ((*(*back)["array"].array())[3]["inner"].boolean(), false);
    }
}

TEST(PropertyList, TopLevelValuesOtherThanDictionaries) {
    const PlistValue values[] = {PlistValue(PlistArray{PlistValue("a"), PlistValue(2)}),
                                 PlistValue("text"), PlistValue(7), PlistValue(true)};
    for (Format format : {Format::Binary, Format::Xml}) {
        for (const PlistValue& value : values) {
            SCOPED_TRACE(formatName(format));
            const auto back = PropertyList::parse(PropertyList::serialize(value, format));
            ASSERT_TRUE(back.has_value());
            EXPECT_TRUE(*back == value);
        }
    }
    // A None value has no form in either format, and the empty string is how serialize reports
    // that nothing could be written.
    EXPECT_EQ(PropertyList::serialize(PlistValue(), Format::Binary), "");
    EXPECT_EQ(PropertyList::serialize(PlistValue(), Format::Xml), "");
}

TEST(PropertyList, NoneEntriesAreLeftOut) {
    // None marks an absent value, so the key "gone" must vanish with it instead of being stored
    // with some placeholder.
    const PlistValue value(PlistDictionary{{"kept", PlistValue(1)}, {"gone", PlistValue()}});
    const auto back = PropertyList::parse(PropertyList::serialize(value, Format::Binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->dictionary()->size(), 1u);
    EXPECT_EQ((*back)["kept"].integer(), 1);
}

TEST(PropertyList, ReadsTheXmlTheDeviceWrites) {
    // Written out by hand, with tabs, line breaks and a document type, so the reader is tested
    // apart from this project's own writer.
    const std::string xml =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n<dict>\n"
        "\t<key>Pad</key>\n\t<string>Hebrew, he</string>\n"
        "\t<key>SubPadCount</key>\n\t<integer>2</integer>\n"
        "\t<key>Neg</key>\n\t<integer>-3</integer>\n"
        "\t<key>On</key>\n\t<true/>\n"
        "\t<key>Ratio</key>\n\t<real>1.5</real>\n"
        "\t<key>When</key>\n\t<date>2001-01-02T00:00:00Z</date>\n"
        "\t<key>Blob</key>\n\t<data>AAEC</data>\n"
        "\t<key>List</key>\n\t<array/>\n"
        "</dict>\n</plist>\n";
    const auto v = PropertyList::parse(xml);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(*v->operator[]("Pad").string(), "Hebrew, he");
    EXPECT_EQ((*v)["SubPadCount"].integer(), 2);
    EXPECT_EQ((*v)["Neg"].integer(), -3);
    EXPECT_EQ((*v)["On"].boolean(), true);
    EXPECT_EQ((*v)["Ratio"].real(), 1.5);
    // Dates count seconds from the start of 2001 in UTC, so midnight one day later is 86400.
    EXPECT_EQ((*v)["When"].date(), 86400.0);
    // Base64 turns the four characters AAEC into three bytes, 0, 1 and 2. The explicit length
    // keeps the leading NUL.
    EXPECT_EQ(*(*v)["Blob"].data(), std::string("\0\1\2", 3));
    ASSERT_NE((*v)["List"].array(), nullptr);
    EXPECT_TRUE((*v)["List"].array()->empty());
}

TEST(PropertyList, MalformedInputGivesNothing) {
    // Two entries give the file several objects. The format's trailer is found from the end of the
    // file, so each cut puts other bytes in its place and the reader has to notice.
    const std::string binary =
        PropertyList::serialize(PlistValue(PlistDictionary{{"a", PlistValue("b")}, {"n", PlistValue(5)}}),
                                Format::Binary);
    // Every cut of a binary file is refused.
    for (size_t length = 0; length < binary.size(); ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(PropertyList::parse(binary.substr(0, length)), std::nullopt);
    }
    const std::string xml = PropertyList::serialize(PlistValue(PlistDictionary{{"a", PlistValue("b")}}),
                                                    Format::Xml);
    // The cuts stop before the closing dict tag, where the dictionary is surely incomplete. Later
    // cuts are not tested.
    const size_t close = xml.find("</dict>");
    // Without this stop, a missing tag would leave close at npos and the loop below would run
    // practically without end.
    ASSERT_NE(close, std::string::npos);
    for (size_t length = 0; length < close; ++length) {
        SCOPED_TRACE(length);
        EXPECT_EQ(PropertyList::parse(xml.substr(0, length)), std::nullopt);
    }
    // The last two entries are complete files with one bad string each. In the first, the
    // dictionary at offset 8 points to a key at 11 and a value at 16, with the offset table at 18
    // (0x12). In the second, the text is at 8 and the table at 12 (0x0c). The explicit lengths 21
    // and 13 are needed because the first literal contains NULs and both are followed by more
    // bytes.
    const std::string garbage[] = {
        "",
        "garbage",
        "bplist00",
        std::string(64, '\0'),
        "bplist00" + std::string(40, '\xff'),
        "<plist><dict><key>a</key><string>b</dict></plist>",
        "\xef\xbb\xbf{ a = b; }",
        // A dictionary whose key is the two-byte string "\u00e9\u0000".
        std::string("bplist00\xd1\x01\x02\x62\x00\xe9\x00\x00\x51\x78\x08\x0b\x10", 21) + std::string(6, '\0') +
            "\x01\x01" + std::string(7, '\0') + "\x03" + std::string(15, '\0') + "\x12",
        // One-byte text "\x82nn": not ASCII.
        std::string("bplist00\x53\x82nn\x08", 13) + std::string(6, '\0') + "\x01\x01" + std::string(7, '\0') +
            "\x01" + std::string(15, '\0') + "\x0c",
    };
    for (const std::string& bytes : garbage) {
        SCOPED_TRACE(bytes);
        EXPECT_EQ(PropertyList::parse(bytes), std::nullopt);
    }
}

// Gives `depth` arrays, each inside the one before, with the innermost empty. Depth 2 yields two
// opening tags followed by two closing ones.
std::string nestedXml(int depth) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int i = 0; i < depth; ++i)
        s += "<array>";
    for (int i = 0; i < depth; ++i)
        s += "</array>";
    return s + "</plist>";
}

// Objects 0..n-1, each an array holding the next; the last one empty.
std::string nestedBinary(uint32_t n) {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    // Appends big-endian, as the format requires. The shift binds tighter than the &, so each
    // round takes one byte, the highest first.
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift & 0xff));
    };
    for (uint32_t i = 0; i < n; ++i) {
        // The offset has to be noted before the object's first byte is written, since the table
        // must point at the marker.
        offsets.push_back(static_cast<uint32_t>(out.size()));
        // The marker's high half a means array and its low half is the number of items, so a1 is
        // followed by one reference and a0 by none.
        if (i + 1 < n) {
            out.push_back('\xa1');
            put32(i + 1);
        } else {
            out.push_back('\xa0');
        }
    }
    const auto table = static_cast<uint32_t>(out.size());
    for (uint32_t o : offsets)
        put32(o);
    // The trailer starts here: six zero bytes, two widths and three 64-bit numbers, 32 bytes in
    // all.
    out += std::string(6, '\0');
    // Offsets and references are four bytes wide because 200,000 objects do not fit in two. Both
    // widths must match what put32 wrote above.
    out.push_back(4);
    out.push_back(4);
    // Number of objects, index of the top object and position of the offset table, each split into
    // two halves for put32.
    for (uint64_t v : {uint64_t{n}, uint64_t{0}, uint64_t{table}}) {
        put32(static_cast<uint32_t>(v >> 32));
        put32(static_cast<uint32_t>(v));
    }
    return out;
}

// Fifty levels must still be read, so a reader that refuses nesting altogether fails here too. At
// 200,000 levels, a reader that recursed without a limit would be likely to exhaust the stack and
// take the test program down.
TEST(PropertyList, DeepNestingIsRefusedWithoutCrashing) {
    EXPECT_TRUE(PropertyList::parse(nestedXml(50)).has_value());
    EXPECT_TRUE(PropertyList::parse(nestedBinary(50)).has_value());
    EXPECT_EQ(PropertyList::parse(nestedXml(200000)), std::nullopt);
    EXPECT_EQ(PropertyList::parse(nestedBinary(200000)), std::nullopt);
}

TEST(PropertyList, LoopsInBinaryFilesAreRefused) {
    // Object 0 is an array that holds itself.
    std::string loop = nestedBinary(2);
    // Object 0 starts at byte 8, right after the magic, and its marker takes one byte, so the
    // reference begins at 9.
    const size_t ref = 8 + 1;  // the reference of object 0
    // References are big-endian, so the last of the four bytes holds the 1. Setting it to 0 makes
    // the array point to itself, while object 1 stays in the table with nothing referring to it.
    loop[ref + 3] = 0;
    EXPECT_EQ(PropertyList::parse(loop), std::nullopt);
}

// Objects 0..levels: each array holds the next one twice, the last one
// holds `leaf` bytes of data, so the file grows by a few bytes a level while
// what it stands for doubles.
std::string sharedBinary(uint32_t levels, uint32_t leaf) {
    std::string out = "bplist00";
    std::vector<uint32_t> offsets;
    auto put32 = [&](uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift & 0xff));
    };
    for (uint32_t i = 0; i < levels; ++i) {
        offsets.push_back(static_cast<uint32_t>(out.size()));
        // An array of two items, whose two references name the same object.
        out.push_back('\xa2');
        put32(i + 1);
        put32(i + 1);
    }
    // The leaf is object number `levels`, so the table ends up with levels + 1 entries, the count
    // given in the trailer.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    // In the marker 4f the low half f says that the length did not fit there and follows as an
    // integer. The 12 announces an integer of four bytes, which put32 then writes.
    out.push_back('\x4f');
    out.push_back('\x12');
    put32(leaf);
    out += std::string(leaf, 'x');
    const auto table = static_cast<uint32_t>(out.size());
    for (uint32_t o : offsets)
        put32(o);
    out += std::string(6, '\0');
    out.push_back(4);
    out.push_back(4);
    for (uint64_t v : {uint64_t{levels + 1}, uint64_t{0}, uint64_t{table}}) {
        put32(static_cast<uint32_t>(v >> 32));
        put32(static_cast<uint32_t>(v));
    }
    return out;
}

// Tests both limits, the number of values and the bytes of data, against what the file stands for
// rather than its size on disk.
TEST(PropertyList, SharedObjectsMayNotExpandBeyondTheBudget) {
    struct Case {
        const char* name;
        uint32_t levels;
        uint32_t leaf;
        bool readable;
    };
    // With n levels there are 2^n leaves and 2^n - 1 arrays: 9 levels make 1,023 values, 18 make
    // 524,287. Five levels over a leaf of 1 MiB stand for 32 MiB of data, seven for 128 MiB.
    const Case cases[] = {
        {"a thousand values", 9, 1, true},
        {"within the byte budget", 5, 1 << 20, true},
        {"a quarter million values", 18, 1, false},
        {"a billion values", 30, 1, false},
        {"128 MB of data", 7, 1 << 20, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bytes = sharedBinary(c.levels, c.leaf);
        const auto value = PropertyList::parse(bytes);
        EXPECT_EQ(value.has_value(), c.readable);
        if (value) {
            const PlistValue* v = &*value;
            // Steps into the last item of each array. After exactly `levels` steps the leaf must
            // be reached, which shows that sharing kept the depth and the data intact. The pointer
            // leads into `value`, which has to outlive the walk.
            for (uint32_t i = 0; i < c.levels; ++i) {
                ASSERT_NE(v->array(), nullptr);
                ASSERT_EQ(v->array()->size(), 2u);
                v = &v->array()->back();
            }
            ASSERT_NE(v->data(), nullptr);
            EXPECT_EQ(v->data()->size(), c.leaf);
        }
    }
}

// An XML array of `count` values.
std::string xmlArrayOf(uint64_t count) {
    std::string s = "<?xml version=\"1.0\"?><plist version=\"1.0\"><array>";
    for (uint64_t i = 0; i < count; ++i)
        s += "<true/>";
    return s + "</array></plist>";
}

// A binary file whose top object is one integer but whose object table lists
// `count` objects, all at that integer.
std::string binaryTableOf(uint64_t count) {
    std::string out = "bplist00";
    out += "\x10\x01";
    // The integer takes bytes 8 and 9, so the table starts at 10. Each entry is the single byte
    // 08, the offset of that integer.
    const uint64_t table = out.size();
    out += std::string(count, '\x08');
    out += std::string(6, '\0');
    // One byte per offset is enough for offset 8. The reference width, also 1, is not put to use,
    // because an integer refers to nothing.
    out.push_back(1);
    out.push_back(1);
    for (uint64_t v : {count, uint64_t{0}, table})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift & 0xff));
    return out;
}

TEST(PropertyList, EveryFormIsHeldToTheSameBudgetOfValues) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    const Case cases[] = {
        // (A whole XML file of the budget is parsed, slowly under the address
        // sanitizer; the binary cases show where the line is.)
        {"XML of one value past the budget", xmlArrayOf(PropertyList::kMaxObjects), false},
        {"XML keys count as values",
         "<plist><dict>" + [] {
             // Half the budget in pairs gives the whole budget in keys and values for an even
             // limit, and the dictionary around them is the one value too many. If keys were not
             // counted, the file would pass.
             std::string entries;
             for (uint64_t i = 0; i < PropertyList::kMaxObjects / 2; ++i)
                 entries += "<key>k" + std::to_string(i) + "</key><true/>";
             return entries;
         }() + "</dict></plist>",
         false},
        {"binary table of the budget", binaryTableOf(PropertyList::kMaxObjects), true},
        {"binary table of one object more", binaryTableOf(PropertyList::kMaxObjects + 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that a refusal logged by one case cannot satisfy the check
        // of the next.
        NSLogCapture log;
        EXPECT_EQ(PropertyList::parse(c.bytes).has_value(), c.readable);
        EXPECT_EQ(log.contains("Property list refused"), !c.readable);
    }
}

class PropertyListFileTest : public ::testing::Test {
protected:
    // Gives each test a device root of its own; device paths such as "~/Library" are resolved
    // inside it, away from the real file system.
    TempRoot root;
};

TEST_F(PropertyListFileTest, AFileOverTheBudgetIsNeverRewritten) {
    // A dictionary whose one entry is the shared tree.
    std::string bytes = sharedBinary(20, 1);
    ASSERT_TRUE(root.write("~/Library/Preferences/shared.plist", bytes));
    EXPECT_EQ(PropertyList::readFile("~/Library/Preferences/shared.plist"), std::nullopt);
    // An empty dictionary here would invite the caller to fill it and write it back over the
    // user's file. Nullopt tells it to leave the file alone.
    EXPECT_EQ(PropertyList::readDictionaryForUpdate("~/Library/Preferences/shared.plist"), std::nullopt);
    EXPECT_EQ(root.read("~/Library/Preferences/shared.plist"), bytes);
}

TEST_F(PropertyListFileTest, AFileLargerThanTheBudgetIsNeitherReadNorRewritten) {
    const std::string path = "~/Library/Preferences/com.velqo.dialer.plist";
    // The file has to exist before resize_file can stretch it.
    ASSERT_TRUE(root.write(path, ""));
    // Sparse: as large as that without taking the space.
    std::filesystem::resize_file(root.host(path), PropertyList::kMaxBytes + 1);
    NSLogCapture log;
    EXPECT_EQ(PropertyList::readFile(path), std::nullopt);
    EXPECT_EQ(PropertyList::readDictionaryForUpdate(path), std::nullopt);
    // The number is spelled out, so this also pins the limit in the message at 64 MiB. A change of
    // kMaxBytes has to change this line as well.
    EXPECT_TRUE(log.contains("larger than 67108864 bytes"));
    EXPECT_EQ(std::filesystem::file_size(root.host(path)), PropertyList::kMaxBytes + 1);
}

// A value nested `levels` arrays deep.
PlistValue nestedIn(PlistValue value, int levels) {
    for (int i = 0; i < levels; ++i)
        value = PlistValue(PlistArray{value});
    return value;
}

// writtenSize has to agree with serialize to the byte, because a size that came out too small
// would let a value past the budget unnoticed. Reals in XML are the one exception and are checked
// apart.
TEST(PropertyList, WrittenSizeIsWhatSerializeWrites) {
    // Starts at 1 because XML cannot hold a NUL. In ascending order the bytes from 0x80 on are not
    // valid UTF-8, so the two functions must also agree on how such text is written.
    std::string everyByte;
    for (int c = 1; c < 256; ++c)
        everyByte.push_back(static_cast<char>(c));
    PlistArray data;
    // Sizes 1, 2 and 3 cover the three cases of base64 padding, and 57 bytes make 76 characters,
    // so its neighbours lie around a possible line end. The depths vary the indent, which also
    // affects how the text is laid out.
    for (size_t size : {0, 1, 2, 3, 38, 39, 40, 56, 57, 58, 200})
        for (int depth : {0, 1, 3, 8, 9, 11})
            data.push_back(nestedIn(PlistValue::data(std::string(size, 'd')), depth));
    struct Case {
        const char* name;
        PlistValue value;
    };
    const Case cases[] = {
        {"data in lines at every indent", PlistValue(data)},
        {"markup and every byte",
         PlistValue(PlistDictionary{{"a<&>\"'", PlistValue("x & y < z > w \"q\" 'p'")},
                                    {everyByte, PlistValue(everyByte)},
                                    {"", PlistValue("")}})},
        {"numbers, dates, switches and references",
         PlistValue(PlistArray{PlistValue(0), PlistValue(-1), PlistValue(std::numeric_limits<int64_t>::min()),
                               PlistValue::unsignedInteger(std::numeric_limits<uint64_t>::max()),
                               PlistValue::date(-86400.5), PlistValue::date(400000000.25), PlistValue(true),
                               PlistValue(false), PlistValue::uid(0), PlistValue::uid(0xFFFFFFFF)})},
        {"empty and skipped entries",
         PlistValue(PlistDictionary{{"a", PlistValue(PlistArray{})},
                                    {"d", PlistValue(PlistDictionary{})},
                                    {"gone", PlistValue()},
                                    {"only none", PlistValue(PlistArray{PlistValue()})},
                                    {"deep", nestedIn(PlistValue(PlistDictionary{{"k", PlistValue(1)}}), 12)}})},
        {"one value shared many times",
         PlistValue(PlistArray(300, PlistValue(PlistDictionary{{"name", PlistValue("\xd7\xa9\xd7\x9c")}})))},
        {"text alone", PlistValue("top")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (Format format : {Format::Binary, Format::Xml}) {
            SCOPED_TRACE(formatName(format));
            const std::string bytes = PropertyList::serialize(c.value, format);
            // Guards the next check: a failed serialize returns an empty string, which says
            // nothing about the size.
            ASSERT_FALSE(bytes.empty());
            EXPECT_EQ(PropertyList::writtenSize(c.value, format), bytes.size());
        }
    }

    // A real counts as its longest text in XML.
    const PlistValue reals(PlistArray{PlistValue(0.1), PlistValue(-1.2345678901234567e-308), PlistValue(1.0)});
    const auto size = PropertyList::writtenSize(reals, Format::Xml);
    ASSERT_TRUE(size.has_value());
    const uint64_t written = PropertyList::serialize(reals, Format::Xml).size();
    // The estimate may be too high but not too low. With three reals it may exceed the real size
    // by 24 characters for each, 72 in all.
    EXPECT_GE(*size, written);
    EXPECT_LE(*size, written + 3 * 24);
    // Where serialize would give nothing, there is no size either: nullopt, not 0.
    EXPECT_EQ(PropertyList::writtenSize(PlistValue(std::string("a\0b", 3)), Format::Xml), std::nullopt);
    EXPECT_EQ(PropertyList::writtenSize(PlistValue(), Format::Binary), std::nullopt);
}

// Preferences as another writer may store them: a switch, and a key whose
// value is 2^levels references to one text, each object written once.
std::string sharedPreferences(int levels, const std::string& leaf) {
    SharedPropertyList file;
    const uint32_t switchKey = file.text("Switch");
    const uint32_t yes = file.text("YES");
    const uint32_t sharedKey = file.text("Shared");
    const uint32_t shared = file.doubling(file.text(leaf), levels);
    return file.file(file.dictionary({{sharedKey, shared}, {switchKey, yes}}));
}

TEST(PropertyList, SharedObjectsStaySharedWhenWrittenAgain) {
    // 4,096 copies of 100 bytes in a file of a few hundred.
    const std::string bytes = sharedPreferences(12, std::string(100, 'x'));
    const auto read = PropertyList::parse(bytes);
    ASSERT_TRUE(read.has_value());
    // Copies the dictionary and changes one switch, as a settings screen would. "Shared" keeps the
    // value that was read, and its sharing has to survive this copy.
    PlistDictionary changed = *read->dictionary();
    changed["Switch"] = PlistValue("NO");

    const std::string binary = PropertyList::serialize(PlistValue(changed), Format::Binary);
    // Written out in full, the copies would take 409,600 bytes. The bound of twice the input can
    // be met only if equal objects are still stored once.
    EXPECT_LE(binary.size(), 2 * bytes.size());
    const auto again = PropertyList::parse(binary);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == PlistValue(changed));

    // XML has no sharing: the copies are written out, as the reader
    // expected when it took the file.
    const std::string xml = PropertyList::serialize(PlistValue(changed), Format::Xml);
    // 4,096 copies of 100 bytes are 409,600 bytes of text before any tags, so a smaller file would
    // have lost some of them.
    EXPECT_GT(xml.size(), 4096u * 100);
    EXPECT_LE(xml.size(), PropertyList::kMaxBytes);
}

TEST(PropertyList, WhatIsReadCanBeWrittenWithinTheBudget) {
    struct Case {
        const char* name;
        std::string bytes;
        bool readable;
    };
    // Six levels give 64 references. 64 times 64 KiB is 4 MiB and fits in both forms. 64 times 256
    // KiB is 16 MiB, which grows to 80 MiB when each "&" becomes "&amp;" and so passes the limit
    // of 64 MiB.
    const Case cases[] = {
        // 4 MB of text, whose XML form is as large.
        {"plain text shared", sharedPreferences(6, std::string(64 * 1024, 'x')), true},
        // 16 MB of text, but every "&" is five bytes in XML.
        {"markup shared beyond the budget in XML", sharedPreferences(6, std::string(256 * 1024, '&')), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NSLogCapture log;
        const auto value = PropertyList::parse(c.bytes);
        // Both inputs are small binary files. The second is refused at reading for its XML size,
        // so that a caller does not end up holding a value it cannot store.
        EXPECT_EQ(value.has_value(), c.readable);
        EXPECT_EQ(log.contains("Property list refused"), !c.readable);
        if (!value)
            continue;
        for (Format format : {Format::Binary, Format::Xml}) {
            SCOPED_TRACE(formatName(format));
            const std::string written = PropertyList::serialize(*value, format);
            EXPECT_LE(written.size(), PropertyList::kMaxBytes);
            // Closes the circle: what the writer puts out has to be within the limits of the
            // reader as well.
            const auto again = PropertyList::parse(written);
            ASSERT_TRUE(again.has_value());
            EXPECT_TRUE(*again == *value);
        }
    }
}

TEST_F(PropertyListFileTest, AValueTheReaderWouldRefuseIsNeverWritten) {
    const std::string path = "~/Library/Preferences/com.velqo.dialer.plist";
    // The old contents are a marker. They must still be there after each refused write, so the
    // check has to come before the file is touched.
    ASSERT_TRUE(root.write(path, "as it was"));
    // The array and its items: one value more than the budget.
    const PlistValue tooMany(PlistArray(PropertyList::kMaxObjects, PlistValue(true)));
    for (Format format : {Format::Binary, Format::Xml}) {
        SCOPED_TRACE(formatName(format));
        NSLogCapture log;
        EXPECT_EQ(PropertyList::serialize(tooMany, format), "");
        EXPECT_FALSE(PropertyList::writeFile(path, tooMany, format));
        EXPECT_TRUE(log.contains("Property list not written"));
        EXPECT_EQ(root.read(path), "as it was");
    }

    // One item fewer, so that the items and their array come to exactly the budget. This shows
    // that the limit itself is still allowed, in writing and in reading.
    const PlistValue within(PlistArray(PropertyList::kMaxObjects - 1, PlistValue(true)));
    ASSERT_TRUE(PropertyList::writeFile(path, within, Format::Binary));
    const auto back = PropertyList::readFile(path);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == within);
}

// One UTF-16 string object: what libplist reads with its NUL characters.
std::string utf16Binary(const std::u16string& text) {
    std::string out = "bplist00";
    out.push_back(static_cast<char>(0x60 | text.size()));
    for (char16_t c : text) {
        out.push_back(static_cast<char>(c >> 8));
        out.push_back(static_cast<char>(c & 0xff));
    }
    // Taken before the table is appended. For four characters this is 8 + 1 + 2 * 4 = 17, and it
    // fits in one byte for the short texts allowed here.
    const auto table = static_cast<char>(out.size());
    out.push_back(8);
    out += std::string(6, '\0');
    out.push_back(1);
    out.push_back(1);
    // One object, top object 0 and the table position, each as a big-endian 64-bit number, of
    // which just the last byte differs from zero.
    out += std::string(7, '\0') + '\x01' + std::string(8, '\0') + std::string(7, '\0') + table;
    return out;
}

TEST(PropertyList, BinaryRewritesKeepEveryValueRead) {
    constexpr uint64_t kMaxUnsigned = std::numeric_limits<uint64_t>::max();
    // One more than the largest signed 64-bit integer, the first value that needs the unsigned
    // accessor.
    constexpr uint64_t kAboveSigned = uint64_t{1} << 63;
    // Gathers values that a careless rewrite would change: uids that could turn into integers,
    // text with a NUL that could be cut, and numbers above the signed range that could come back
    // negative.
    const PlistValue original(PlistDictionary{
        {"uid", PlistValue::uid(7)},
        {"bigUid", PlistValue::uid(0x12345678)},
        {"uids", PlistValue(PlistArray{PlistValue::uid(0), PlistValue("x"), PlistValue::uid(300)})},
        {"nul", PlistValue(std::string("a\0b", 3))},
        {"nulHebrew", PlistValue(std::string("\xd7\xa9\0\xd7\x9c", 5))},
        {"maxUnsigned", PlistValue::unsignedInteger(kMaxUnsigned)},
        {"aboveSigned", PlistValue::unsignedInteger(kAboveSigned)},
        {"minusOne", PlistValue(-1)},
        {"long", PlistValue(std::string(40, 'y'))},
    });
    const auto back = PropertyList::parse(PropertyList::serialize(original, Format::Binary));
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == original);
    EXPECT_EQ((*back)["uid"].uid(), 7u);
    EXPECT_EQ((*back)["bigUid"].uid(), 0x12345678u);
    ASSERT_NE((*back)["uids"].array(), nullptr);
    EXPECT_EQ((*back)["uids"].array()->size(), 3u);
    ASSERT_NE((*back)["nul"].string(), nullptr);
    EXPECT_EQ(*(*back)["nul"].string(), std::string("a\0b", 3));
    EXPECT_EQ((*back)["maxUnsigned"].unsignedInteger(), kMaxUnsigned);
    EXPECT_EQ((*back)["aboveSigned"].unsignedInteger(), kAboveSigned);
    EXPECT_EQ((*back)["minusOne"].integer(), -1);
    // -1 and the largest unsigned number have the same 64 bits, so the value has to remember which
    // of the two it is.
    EXPECT_EQ((*back)["minusOne"].unsignedInteger(), std::nullopt);

    // A string as another writer stores it, read and written again.
    const auto read = PropertyList::parse(utf16Binary(std::u16string(u"a\0b\u00e9", 4)));
    ASSERT_TRUE(read.has_value());
    ASSERT_NE(read->string(), nullptr);
    EXPECT_EQ(*read->string(), std::string("a\0b\xc3\xa9", 5));
    const auto again = PropertyList::parse(PropertyList::serialize(*read, Format::Binary));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(*again == *read);
}

TEST(PropertyList, XmlRewritesKeepIntegersAndRefuseWhatXmlCannotHold) {
    const PlistValue numbers(PlistArray{PlistValue::unsignedInteger(std::numeric_limits<uint64_t>::max()),
                                        PlistValue(-1), PlistValue::unsignedInteger(uint64_t{1} << 63)});
    const std::string xml = PropertyList::serialize(numbers, Format::Xml);
    // Looks at the text itself: a writer that went through a signed integer would put -1 here, and
    // reading that back alone might not show where the error was.
    EXPECT_NE(xml.find("<integer>18446744073709551615</integer>"), std::string::npos);
    const auto back = PropertyList::parse(xml);
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == numbers);

    // XML has no NUL character: rather nothing than a cut file.
    const PlistValue nul(PlistDictionary{{"k", PlistValue(std::string("a\0b", 3))}});
    EXPECT_EQ(PropertyList::serialize(nul, Format::Xml), "");
}

TEST(PlistValue, IntegersAboveTheSignedRange) {
    const PlistValue big = PlistValue::unsignedInteger(std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(big.type(), PlistValue::Type::Integer);
    // The strict accessor refuses what does not fit in int64_t, while integerValue below gives the
    // nearest value that does.
    EXPECT_EQ(big.integer(), std::nullopt);
    EXPECT_EQ(big.integerValue(), std::numeric_limits<int64_t>::max());
    EXPECT_TRUE(big.boolValue());
    EXPECT_FALSE(big == PlistValue(-1));
    // Equality goes by the number and not by how it was made. A uid is a type of its own, so uid 5
    // and integer 5 differ.
    EXPECT_TRUE(PlistValue::unsignedInteger(5) == PlistValue(5));
    EXPECT_EQ(PlistValue::uid(5).type(), PlistValue::Type::Uid);
    EXPECT_FALSE(PlistValue::uid(5) == PlistValue(5));
    EXPECT_EQ(PlistValue::uid(5).integer(), std::nullopt);
}

// These accessors do not convert: the text "5" is no integer, and 2.0 is none either although it
// is whole. Callers who want conversion use boolValue and integerValue.
TEST(PlistValue, WrongTypesReadAsAbsent) {
    const PlistValue text("5");
    EXPECT_EQ(text.integer(), std::nullopt);
    EXPECT_EQ(text.real(), std::nullopt);
    EXPECT_EQ(text.boolean(), std::nullopt);
    EXPECT_EQ(text.dictionary(), nullptr);
    EXPECT_EQ(text.array(), nullptr);
    EXPECT_EQ(text.data(), nullptr);
    EXPECT_EQ(text.date(), std::nullopt);
    EXPECT_TRUE(text["key"].isNone());

    const PlistValue dict(PlistDictionary{{"a", PlistValue(1)}});
    EXPECT_TRUE(dict["missing"].isNone());
    // Looking up a key in something that is no dictionary gives None instead of failing, so
    // lookups can be chained without a check at each step.
    EXPECT_TRUE(dict["a"]["deeper"].isNone());
    EXPECT_EQ(dict.string(), nullptr);
    EXPECT_TRUE(PlistValue()["x"].isNone());
    EXPECT_EQ(PlistValue().type(), PlistValue::Type::None);
    EXPECT_EQ(PlistValue(2.0).integer(), std::nullopt);
    EXPECT_EQ(PlistValue(1).real(), std::nullopt);
}

// Covers the converting accessors, which give false or 0 where the strict ones report a missing
// value.
TEST(PlistValue, ReadsSwitchesAndNumbersAsTheDeviceDoes) {
    struct Case {
        const char* name;
        PlistValue value;
        bool boolean;
        int64_t integer;
    };
    // Numbers in text are read after leading spaces, with an optional sign, up to the first
    // character that is no digit: "  42abc" gives 42 and "3.9" gives 3. Values out of range stop
    // at the limits of int64_t. The two answers are independent: "YES" is true but 0, and the real
    // 0.25 is true but 0, while the text "0.5" is false because its first digit is 0 and the point
    // ends the reading.
    const Case cases[] = {
        {"YES", PlistValue("YES"), true, 0},
        {"NO", PlistValue("NO"), false, 0},
        {"yes", PlistValue("yes"), true, 0},
        {"true", PlistValue("true"), true, 0},
        {"T", PlistValue("T"), true, 0},
        {"false", PlistValue("false"), false, 0},
        {"spaces before Y", PlistValue(" \t\nY"), true, 0},
        {"1", PlistValue("1"), true, 1},
        {"0", PlistValue("0"), false, 0},
        {"leading zeros", PlistValue("007"), true, 7},
        {"zeros only", PlistValue("000"), false, 0},
        {"signed", PlistValue("+3"), true, 3},
        {"negative", PlistValue("-1"), true, -1},
        {"decimal", PlistValue("0.5"), false, 0},
        {"decimal above one", PlistValue("3.9"), true, 3},
        {"number then text", PlistValue("  42abc"), true, 42},
        {"text", PlistValue("abc"), false, 0},
        {"empty", PlistValue(""), false, 0},
        {"sign only", PlistValue("-"), false, 0},
        {"too large", PlistValue("99999999999999999999"), true,
         std::numeric_limits<int64_t>::max()},
        {"too small", PlistValue("-99999999999999999999"), true,
         std::numeric_limits<int64_t>::min()},
        {"integer 0", PlistValue(0), false, 0},
        {"integer -3", PlistValue(-3), true, -3},
        {"real 2.9", PlistValue(2.9), true, 2},
        {"real -2.9", PlistValue(-2.9), true, -2},
        {"real 0.25", PlistValue(0.25), true, 0},
        {"real 0", PlistValue(0.0), false, 0},
        {"true", PlistValue(true), true, 1},
        {"false", PlistValue(false), false, 0},
        {"data", PlistValue::data("1"), false, 0},
        {"array", PlistValue(PlistArray{PlistValue(1)}), false, 0},
        {"none", PlistValue(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.boolValue(), c.boolean);
        EXPECT_EQ(c.value.integerValue(), c.integer);
    }
}

TEST_F(PropertyListFileTest, WritesAndReadsFilesByDevicePath) {
    const PlistValue value(PlistDictionary{{"1", PlistValue("0501234567;12;0")}});
    ASSERT_TRUE(PropertyList::writeFile("~/Library/VelqoDialer/speeddial.plist", value, Format::Xml));
    // Written with "~" and read by the full path, which shows that "~" stands for /var/mobile
    // inside the root.
    EXPECT_EQ(root.read("/var/mobile/Library/VelqoDialer/speeddial.plist").compare(0, 5, "<?xml"), 0);
    const auto back = PropertyList::readFile("/var/mobile/Library/VelqoDialer/speeddial.plist");
    ASSERT_TRUE(back.has_value());
    EXPECT_TRUE(*back == value);

    ASSERT_TRUE(PropertyList::writeFile("~/p.plist", value, Format::Binary));
    EXPECT_EQ(root.read("~/p.plist").compare(0, 8, "bplist00"), 0);
    EXPECT_EQ(PropertyList::readFile("~/missing.plist"), std::nullopt);
    // A None value yields no bytes, and that must not leave an empty file behind, as the next
    // check confirms.
    EXPECT_FALSE(PropertyList::writeFile("~/none.plist", PlistValue(), Format::Binary));
    EXPECT_FALSE(std::filesystem::exists(root.host("~/none.plist")));
}

// Separates two answers that are easily confused. An empty dictionary means there is nothing to
// lose and the caller may write. Nullopt means the file holds something that could not be taken as
// a dictionary, and writing would destroy it.
TEST_F(PropertyListFileTest, DictionaryForUpdateTellsWhatMayBeRewritten) {
    const std::string dict = PropertyList::serialize(PlistValue(PlistDictionary{{"k", PlistValue("v")}}),
                                                     Format::Binary);
    const std::string array = PropertyList::serialize(PlistValue(PlistArray{PlistValue("v")}),
                                                      Format::Xml);
    struct Case {
        const char* name;
        std::optional<std::string> contents;  // nullopt: no file
        std::optional<size_t> entries;        // nullopt: must be left alone
    };
    const Case cases[] = {
        {"missing", std::nullopt, 0},
        {"empty", std::string(), 0},
        {"dictionary", dict, 1},
        {"array root", array, std::nullopt},
        {"garbage", std::string("not a plist"), std::nullopt},
        {"truncated", dict.substr(0, dict.size() - 3), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("~/Library/Preferences/") + c.name + ".plist";
        if (c.contents) {
            ASSERT_TRUE(root.write(path, *c.contents));
        }
        const auto result = PropertyList::readDictionaryForUpdate(path);
        // Stops the test on a mismatch, so that c.entries surely has a value when it is read
        // below.
        ASSERT_EQ(result.has_value(), c.entries.has_value());
        if (result) {
            EXPECT_EQ(result->size(), *c.entries);
        }
    }
    // Writing a file below it makes "/folder.plist" a folder, which exists but cannot be read as a
    // file.
    ASSERT_TRUE(root.write("/folder.plist/x", ""));
    EXPECT_EQ(PropertyList::readDictionaryForUpdate("/folder.plist"), std::nullopt);
}

}  // namespace
