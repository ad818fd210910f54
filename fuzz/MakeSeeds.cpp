// Writes the generated part of the fuzz targets' seed corpora: inputs in
// binary formats (property lists, keyed archives, PNG, zip and package
// files) made with the project's own writers, and small inputs of every
// other target in the layout its target reads. Run from time to time, never
// by the build:
//     fuzz-seeds <corpus folder>
// It writes only the files it names ("seed-..."); inputs kept by hand (the
// ones that once found a fault) stay as they are.

#include <zip.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "SFBUser.h"
#include "SFacebookService.h"
#include "STwitterService.h"
#include "STwitterUser.h"
#include "SLoginDetails.h"
#include "STwitterLoginDetails.h"
#include "foundation/DevicePaths.h"
#include "foundation/NSFileManager.h"
#include "foundation/PropertyList.h"
#include "security/SecKeychain.h"
#include "uikit/UIImage.h"

namespace fs = std::filesystem;

namespace {

// Set once by main from its only argument, before the first seed is written. seed() builds each
// output path from it.
fs::path corpus;

// Puts the bytes in <corpus>/<target>/seed-<name>, making the folder when it is not there. An
// older seed of the same name is truncated, so a second run replaces it. A failed write ends the
// whole program with status 1.
void seed(const std::string& target, const std::string& name, const std::string& bytes) {
    const fs::path folder = corpus / target;
    fs::create_directories(folder);
    std::ofstream out(folder / ("seed-" + name), std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) {
        std::fprintf(stderr, "fuzz-seeds: cannot write %s/%s\n", target.c_str(), name.c_str());
        std::exit(1);
    }
}

// Reads the file whole and in binary, so NULs and line ends arrive unchanged. A file that cannot
// be opened gives an empty string, not an error.
std::string readHost(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A length byte and the bytes: one piece of a FuzzInput.
std::string piece(const std::string& bytes) { return std::string(1, static_cast<char>(bytes.size())) + bytes; }

// ---- property lists --------------------------------------------------------

PlistValue preferences() {
    // One value of many kinds, nested arrays and an empty dictionary included. Huge is 2^64-1,
    // above the signed range. Negative is the lowest int64_t, written as a subtraction because
    // 9223372036854775808 is no valid signed literal. Blob is given its length of 4, as its first
    // byte is a NUL that would otherwise end it.
    return PlistValue(PlistDictionary{
        {"DefaultPad", PlistValue("en")},
        {"SubPadCount", PlistValue(2)},
        {"SubPad0", PlistValue("\u05E2\u05D1\u05E8\u05D9\u05EA")},
        {"SubPad1", PlistValue("ru")},
        {"ActivateOnStartup", PlistValue(true)},
        {"BackgroundColor", PlistValue("314F73")},
        {"Ratio", PlistValue(0.75)},
        {"Installed", PlistValue::date(354000000.5)},
        {"Blob", PlistValue::data(std::string("\x00\x01\xFF\x80", 4))},
        {"Huge", PlistValue::unsignedInteger(18446744073709551615ULL)},
        {"Negative", PlistValue(static_cast<int64_t>(-9223372036854775807LL - 1))},
        {"Keys", PlistValue(PlistArray{PlistValue("1"), PlistValue(PlistArray{PlistValue(PlistDictionary{})})})},
    });
}

// A binary property list by hand: an array of three references to one
// string, the sharing a writer may use and a reader must expand.
std::string sharedReferences() {
    std::string b = "bplist00";
    // The high half of A3 says array and the low half gives the count, 3. The three references
    // take one byte each, so the object fills bytes 8 to 11.
    b += std::string("\xA3\x01\x01\x01", 4);  // object 0 at 8: array of 3 refs to object 1
    // The literal is split because a, b and c are hex digits and would be taken into the \x53
    // escape.
    b += "\x53" "abc";                        // object 1 at 12: ASCII string "abc"
    // One byte per object: the array at 8, the string at 8 + 4 = 12 (0x0C). The string takes 4
    // bytes more, which puts this table at 16, the 0x10 the trailer ends with.
    b += std::string("\x08\x0C", 2);          // offset table at 16
    // The 32-byte trailer starts here: 6 zero bytes, two sizes, then three big-endian 64-bit
    // numbers. A change to an object above moves the offsets and the table's place with it.
    b += std::string(6, '\0');
    b += std::string("\x01\x01", 2);                  // offset and reference sizes
    b += std::string("\0\0\0\0\0\0\0\x02", 8);        // objects
    b += std::string(8, '\0');                        // top object
    b += std::string("\0\0\0\0\0\0\0\x10", 8);        // offset table's place
    return b;
}

void propertyLists(const fs::path& data) {
    seed("property-list", "preferences.xml", PropertyList::serialize(preferences(), PropertyList::Format::Xml));
    seed("property-list", "preferences.bplist", PropertyList::serialize(preferences(), PropertyList::Format::Binary));
    // A reference has a type of its own in the binary format only, so this value gets no XML twin.
    seed("property-list", "uid.bplist",
         PropertyList::serialize(PlistValue(PlistDictionary{{"root", PlistValue::uid(1)},
                                                            {"$objects", PlistValue(PlistArray{PlistValue("$null")})}}),
                                 PropertyList::Format::Binary));
    seed("property-list", "shared-references.bplist", sharedReferences());
    seed("property-list", "pad.xml", readHost(data / "pads" / "he.plist"));
    // Typed out, not serialized, to hold a numeric character reference, a CDATA section, a
    // hexadecimal integer and a real close to the lower end of a double.
    seed("property-list", "entities.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><array><string>a &amp; b &#x5D0;</string>"
         "<string><![CDATA[<x>]]></string><integer>0x10</integer><real>-1e308</real><false/></array></plist>\n");
    // A speed-dial file of one long text of markup characters, each a
    // reference in XML: libplist's reader took time quadratic in them.
    std::string markup;
    // 45000 characters. Written as &amp;, &lt; and &gt;, each round of three takes 13 bytes, about
    // 195000 in all.
    for (int i = 0; i < 15000; ++i)
        markup += "&<>";
    seed("property-list", "markup-speed-dial.xml",
         PropertyList::serialize(PlistValue(PlistDictionary{{"1", PlistValue("0501234567;12;0")},
                                                            {"2", PlistValue(markup)}}),
                                 PropertyList::Format::Xml));
}

// ---- string tables ---------------------------------------------------------

std::string utf16(const std::u16string& text, bool bigEndian, bool mark) {
    std::string out;
    // Writes one code unit as two bytes: U+05D1 becomes 05 D1 in big-endian order and D1 05 in
    // little-endian. A character above U+FFFF is already two units in the u16string, so it needs
    // no case of its own.
    auto unit = [&](char16_t u) {
        const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    };
    // The mark goes through the same function as the text, so it comes out as FE FF or FF FE to
    // match the order.
    if (mark)
        unit(0xFEFF);
    for (char16_t u : text)
        unit(u);
    return out;
}

void stringTables() {
    // The doubled backslashes leave the escapes in the file for the reader to decode. \UD83D\UDE00
    // is a surrogate pair for the one character U+1F600, and the last line has a key without a
    // value.
    const std::string text =
        "/* The settings app's texts */\n"
        "\"Cancel\" = \"\\U05D1\\U05D9\\U05D8\\U05D5\\U05DC\";\n"
        "// a line comment\n"
        "\"Done\" = \"Fertig\";\n"
        "Bare.Word_1 = \"tab\\tand\\nline \\\"quoted\\\" \\101\\12 \\UD83D\\UDE00\";\n"
        "\"Only key\";\n";
    seed("strings", "text.strings", text);
    seed("strings", "braces.strings", "{ \"a\" = \"b\"; c = d; }");
    // Here the compiler resolves the escapes, so the file holds the characters themselves.
    const std::u16string wide = u"\"Cancel\" = \"\u05D1\u05D9\u05D8\u05D5\u05DC\";\n\"Emoji\" = \"\U0001F600\";\n";
    seed("strings", "utf16le-mark.strings", utf16(wide, false, true));
    seed("strings", "utf16be-mark.strings", utf16(wide, true, true));
    // With no mark, only the bytes hint at the order: each ASCII character has its zero byte
    // second.
    seed("strings", "utf16le-bare.strings", utf16(wide, false, false));
    const PlistValue table(PlistDictionary{{"Cancel", PlistValue("Abbrechen")}, {"Share", PlistValue("Teilen")}});
    seed("strings", "table.xml", PropertyList::serialize(table, PropertyList::Format::Xml));
    seed("strings", "table.bplist", PropertyList::serialize(table, PropertyList::Format::Binary));
}

// ---- keyed archives --------------------------------------------------------

void keyedArchives() {
    // Chosen before any login details are made or a service is saved, so that the rest of the
    // function runs with the memory store.
    SecKeychain::useMemoryStore();
    auto facebook = make<SFacebookService>();
    facebook->init();
    auto details = make<SLoginDetails>();
    auto user = make<SFBUser>();
    // The objects are filled from the inside out, user into details and details into service,
    // because saveToFile is handed the service alone.
    user->setSocialServiceId(1000);
    user->setId("100");
    user->setUsername("ann");
    user->setName("Ann Berg");
    details->setUser(user);
    details->setAccessToken("dummy-token");
    details->setAccessExpiration(1700000000);
    facebook->setLoginDetails(details);
    if (!SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *facebook)) {
        std::fprintf(stderr, "fuzz-seeds: cannot archive the Facebook service\n");
        std::exit(1);
    }
    // The seed is the file just saved, found again through the same serviceFilename. This depends
    // on the device root main has set.
    seed("keyed-archive", "facebook.qmo",
         *NSFileManager::contentsAtPath(SSocialNetworkService::serviceFilename(SFacebookService::facebookClass())));

    // The same steps for the second service, with neither a display name nor an expiration set.
    auto twitter = make<STwitterService>();
    twitter->init();
    auto twitterDetails = make<STwitterLoginDetails>();
    auto twitterUser = make<STwitterUser>();
    twitterUser->setSocialServiceId(1001);
    twitterUser->setId("12");
    twitterUser->setUsername("velqo");
    twitterDetails->setUser(twitterUser);
    twitterDetails->setAccessToken("dummy-token");
    twitter->setLoginDetails(twitterDetails);
    if (!SSocialNetworkService::saveToFile(STwitterService::twitterClass(), *twitter)) {
        std::fprintf(stderr, "fuzz-seeds: cannot archive the Twitter service\n");
        std::exit(1);
    }
    seed("keyed-archive", "twitter.qmo",
         *NSFileManager::contentsAtPath(SSocialNetworkService::serviceFilename(STwitterService::twitterClass())));
}

// ---- pads ------------------------------------------------------------------

void pads(const fs::path& data) {
    // flags (bit 0 multi-tap, bit 1 digits, bit 2 "ru" first, bit 3 "el"
    // second), the keys typed, the pad file.
    struct Pad {
        // The pad file's name without ".plist", also the first half of the seed's name.
        const char* file;
        // Written as the raw first byte and, in decimal, into the seed's name: 8 | 2 gives
        // "el-10".
        char flags;
        // The target takes each byte c as key c % 10 and letter c / 10 % 4. So \x02, \x0C and \x16
        // (2, 12, 22) are letters 0, 1 and 2 of key 2, while the character '2' (50) is letter 1 of
        // key 0.
        const char* typed;
    } const list[] = {{"en", 0, "2345"}, {"en", 1, "\x02\x0C\x16\x03"}, {"ru", 4, "5678"},
                      {"el", 8 | 2, "9\x07"}, {"he", 0, "222"}, {"ar", 1, "234"}, {"elE", 8, "25"}};
    // The typed keys carry a length byte; the pad file needs none, as the target takes all that is
    // left.
    for (const Pad& pad : list)
        seed("pad", std::string(pad.file) + "-" + std::to_string(pad.flags),
             std::string(1, pad.flags) + piece(pad.typed) + readHost(data / "pads" / (std::string(pad.file) + ".plist")));
}

// ---- PNG -------------------------------------------------------------------

void images() {
    seed("image", "1x1.png", UIImagePNGRepresentation(UIImage::imageWithPixels(1, 1, {0xFF336699u}).get()));
    std::vector<std::uint32_t> pixels;
    // Twelve pixels for 4 x 3. The top byte climbs from 0 to 220, and the largest lower part, 11 *
    // 0x010203 = 0x0B1621, stays within 24 bits, so the two never overlap.
    for (int i = 0; i < 12; ++i)
        pixels.push_back((static_cast<std::uint32_t>(i * 20) << 24) | static_cast<std::uint32_t>(i * 0x010203));
    seed("image", "4x3-translucent.png", UIImagePNGRepresentation(UIImage::imageWithPixels(4, 3, pixels).get()));
}

// ---- zip -------------------------------------------------------------------

std::string zipOf(const std::vector<std::pair<std::string, std::string>>& entries, bool stored) {
    // Each call uses this one path, so the file is removed before and after, and two runs at once
    // would disturb each other.
    const fs::path path = fs::temp_directory_path() / "velqo-seed.zip";
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    for (const auto& [name, bytes] : entries) {
        // The 0 leaves the buffer with the caller. libzip reads it only at zip_close, so the
        // entries must live until then; the loop binds by reference and makes no copy that would
        // die early.
        zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
        const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE);
        if (stored)
            zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    // Nothing is written to the path before this call, so the file can be read back only after it.
    zip_close(archive);
    const std::string bytes = readHost(path);
    fs::remove(path);
    return bytes;
}

void archives() {
    const std::string artwork(300, 'A');
    seed("artwork-zip", "stored.zip", zipOf({{"MobilePhonePackedImages.artwork", artwork}}, true));
    // The artwork comes second here, so a reader that takes the first entry gets the wrong one.
    seed("artwork-zip", "deflated.zip",
         zipOf({{"readme.txt", "artwork"}, {"MobilePhonePackedImages.artwork", artwork + "BBBB"}}, false));
    // Neither name is the plain artwork name: one climbs out of its folder, the other lies in a
    // subfolder.
    seed("artwork-zip", "hostile-names.zip", zipOf({{"../MobilePhonePackedImages.artwork", "x"}, {"a/b", "y"}}, true));
}

// ---- packages --------------------------------------------------------------

std::string octal(unsigned long value, int width) {
    // The width counts the closing NUL: octal(0644, 8) is "0000644" and a NUL. A value with more
    // than width - 1 digits would come out longer and, through header.replace, shift all the
    // fields behind it.
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%0*lo", width - 1, value);
    return std::string(buffer) + '\0';
}

// One ustar member; type '0' a file, '5' a folder, '2' a symbolic link.
std::string tarMember(const std::string& name, const std::string& bytes, char type, const std::string& link = "") {
    // Fields not set below stay NUL. Each replace must put in as many bytes as it takes out to
    // keep the header at 512; name and link have room for 100 bytes each.
    std::string header(512, '\0');
    header.replace(0, name.size(), name);
    header.replace(100, 8, octal(type == '5' ? 0755 : 0644, 8));
    header.replace(108, 8, octal(0, 8));
    header.replace(116, 8, octal(0, 8));
    header.replace(124, 12, octal(bytes.size(), 12));
    header.replace(136, 12, octal(1300000000, 12));
    // The checksum is taken with its own field read as eight spaces, so they must be in place
    // before the sum.
    header.replace(148, 8, std::string(8, ' '));
    header[156] = type;
    header.replace(157, link.size(), link);
    // Split because "\000" would be a single escape; the length is given because the text holds a
    // NUL.
    header.replace(257, 8, std::string("ustar\0" "00", 8));
    // Summed as unsigned char, since a signed one would subtract bytes above 127. The sum is at
    // most 512 * 255, which fits the six octal digits written; a NUL and a space fill the field.
    unsigned long sum = 0;
    for (unsigned char c : header)
        sum += c;
    header.replace(148, 8, octal(sum, 7) + " ");
    std::string body = bytes;
    // Rounds up to whole 512-byte blocks: 5 bytes become 512, 512 stay 512, and an empty member
    // gets no body.
    body.resize((bytes.size() + 511) / 512 * 512, '\0');
    return header + body;
}

// Two blocks of zeros mark the end of a tar file.
std::string tarEnd() { return std::string(1024, '\0'); }

std::string arMember(const std::string& name, const std::string& bytes) {
    // The columns add up to 16 + 12 + 6 + 6 + 8 + 10 + 2 = 60; the last byte is for snprintf's
    // NUL, which is not copied out.
    char header[61];
    std::snprintf(header, sizeof header, "%-16s%-12d%-6d%-6d%-8s%-10zu`\n", name.c_str(), 1300000000, 0, 0, "100644",
                  bytes.size());
    std::string out(header, 60);
    out += bytes;
    // Members start at even offsets. The filler byte is not counted in the size field.
    if (bytes.size() % 2)
        out += '\n';
    return out;
}

// A package with uncompressed members, which the package tool reads too.
std::string package(const std::string& control, const std::string& data) {
    // The order matters to readers of the format: the version member first, then control, then
    // data.
    return "!<arch>\n" + arMember("debian-binary", "2.0\n") + arMember("control.tar", tarMember("./", "", '5') +
                                                                                            tarMember("./control", control, '0') +
                                                                                            tarEnd()) +
           arMember("data.tar", data);
}

void packages() {
    const std::string control =
        "Package: com.velqo.dialer\nVersion: 6.12\nArchitecture: iphoneos-arm\nMaintainer: Velqo\n"
        "Description: keypad search\n";
    // Folders come before what they hold, so each exists by the time its contents are unpacked.
    const std::string data = tarMember("./", "", '5') + tarMember("./Library/", "", '5') +
                             tarMember("./Library/VelqoDialer/", "", '5') +
                             tarMember("./Library/VelqoDialer/version.txt", "6.12\n", '0') + tarEnd();
    seed("package", "plain.deb", package(control, data));
    // The link comes before the member below it: an unpacker that follows it would write to
    // /etc/passwd. "../beside" aims next to the device root, where the target looks for strays.
    const std::string hostile = tarMember("./", "", '5') + tarMember("./link", "", '2', "/etc") +
                                tarMember("./link/passwd", "x", '0') + tarMember("../beside", "x", '0') + tarEnd();
    seed("package", "hostile-members.deb", package(control, hostile));
}

// ---- texts -----------------------------------------------------------------

void texts() {
    // The entries differ on purpose of coverage: quoted values, a name made of an entity, CDATA
    // and a child element, then a link one level too deep beside an image address of quotes alone.
    seed("more-apps", "feed.xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TABLEENTRIES>\n"
         "<ENTRY><NAME>\"Velqo Notes\"</NAME><IMAGEURL>\"http://www.velqo.com/a.png\"</IMAGEURL>"
         "<LINKURL>http://itunes.apple.com/app/id1</LINKURL><LINKYOUTUBEURL>http://youtu.be/x</LINKYOUTUBEURL></ENTRY>\n"
         "<ENTRY><NAME>Tom &amp; <![CDATA[Jerry]]><B>bold</B></NAME><LINKURL>[Cydia]cydia://package/x</LINKURL></ENTRY>\n"
         "<ENTRY><OTHER><LINKURL>deep</LINKURL></OTHER><IMAGEURL>\"\"</IMAGEURL></ENTRY>\n"
         "</TABLEENTRIES>\n");
    seed("more-apps", "not-xml", "<TABLEENTRIES><ENTRY>");

    // The leading byte is joined on as a string of its own, because a NUL inside the literal would
    // end it.
    seed("version", "two-lines", std::string(1, '\0') + "6.12\nhttp://www.velqo.com/p/velqo_6.12.deb\nmore\n");
    seed("version", "carriage-returns", std::string(1, '\0') + "7\r\nhttp://h/p/a%2Fb.deb\r\n");
    seed("version", "not-found", std::string(1, '\xFF') + "6.12\n");

    // The pieces join into one JSON text. The indices run to 5 and 9, past the end of the
    // two-character "hi".
    seed("social-json", "twitter-statuses",
         R"([{"id_str":"2","text":"hi","created_at":"Wed Aug 27 13:08:45 +0000 2008",)"
         R"("user":{"id_str":"12","screen_name":"velqo","name":"Velqo","followers_count":3},)"
         R"("entities":{"urls":[{"url":"http://t.co/a","expanded_url":"http://a.org","indices":[0,5]}],)"
         R"("media":[{"media_url":"http://p/x.png","indices":[6,9]}]}},{"id_str":"1","text":"older"}])");
    seed("social-json", "graph-data",
         R"({"data":[{"id":"100_200","message":"Hej","created_time":"2012-03-04T05:06:07+0000",)"
         R"("from":{"id":"100","name":"Ann"},"likes":{"count":1,"data":[{"id":"1"}]},)"
         R"("comments":{"data":[{"id":"c1","message":"a"}]}},{"id":"3","name":"Bo"}]})");
    seed("social-json", "graph-user", R"({"id":"100","name":"Ann Berg","username":"ann","email":"a@b.c"})");
    seed("social-json", "errors", R"({"errors":[{"message":"Rate limit exceeded","code":88}]})");
    seed("social-json", "error-object", R"({"error":{"message":"Invalid OAuth access token.","code":190}})");

    seed("sms-command", "new-conversation", std::string(1, '\0') + piece("+15550100") + "Hello there");
    seed("sms-command", "twice", std::string(1, '\1') + piece("555 1234") + "\u05E9\u05DC\u05D5\u05DD, 'quoted' \"text\"");
    // An empty piece is still one byte, the length 0, so the text after it is found in its usual
    // place.
    seed("sms-command", "no-number", std::string(1, '\0') + piece("") + "text");

    // Trims to "+15550100000".
    seed("number-trim", "formatted", "+1 (555) 010-0000");
    seed("number-trim", "seven-digits", "555 1234");
    // No plain space is among these, so trimming as a number leaves them all, while trimming
    // whitespace takes those at the ends.
    seed("number-trim", "spaces", "\u00A0555\u2007\u3000\t12\n34\u2028");

    seed("url-escape", "mail", piece("ann+x@example.org") + piece("Hi & bye? #1") + "body=a&b 100% \u00E9");
    seed("url-escape", "number", piece("") + piece("") + "*31#+1 (555) 010;ext=1?x");

    // "\x1b" and "7" are kept apart because 7 would be read as a further digit of the escape.
    seed("terminal-keys", "keys",
         std::string(1, '\0') + piece("56\x1b[A\x1b[B\r") + piece("h5\x1b" "7") + piece("x\x7fpq"));
    seed("terminal-keys", "typing", std::string(1, '\1') + piece("hello\tworld\r") + piece("\x1b\x1b[1;5C") + piece("\x7f"));
    // One arrow-key sequence, cut so that each of its bytes comes in a piece of its own.
    seed("terminal-keys", "split-escape", std::string(1, '\x10') + piece("\x1b") + piece("[") + piece("A"));
    // The control character U+009B appears both as UTF-8 (C2 9B) and as a bare byte; the second
    // piece has a character cut short and an overlong form.
    seed("terminal-keys", "controls", std::string(1, '\x18') + piece("Eve\x1b]2;t\x07\xC2\x9B" "2J\x9B\t\r\n") +
                                          piece("\xE2\x82" "a\xC0\xAF\x7f"));

    seed("phone-script", "search", "5 6");
    seed("phone-script", "speed-dial", "hold:4 tap:0 type:5551234 tap:1");
    seed("phone-script", "picker", "hold:6 tap:1 pick:3 pick:0");
    seed("phone-script", "grid", "tab:favorites tile:3 holdtile:11 lock clear rotate:landscape wait:1.5 call:start call:end");
    // 3600 is the longest wait the target accepts of a parsed script.
    seed("phone-script", "words", "home resume memory del add up down send cancel * # alert:2 wait:3600");

    seed("settings-script", "rows", "row:Keypad_Languages toggle:Auto_Off back row:0.1 tab:1 tab:About");
    seed("settings-script", "moves", "move:0.1-0.2 pick:3 pick:English type:%20a%41 share quit");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <corpus folder>\n");
        return 2;
    }
    // Must precede the calls below, as seed() reads it.
    corpus = argv[1];
    const fs::path data = VELQO_DATA_DIR;
    // The archives are written through a device root of their own.
    char pattern[] = "/tmp/velqo-seeds-XXXXXX";
    // mkdtemp writes the folder's real name over the X's, so the pattern has to be a writable
    // array and names the folder from here on.
    if (!mkdtemp(pattern))
        return 1;
    // Has to come before keyedArchives(), which saves its files and reads them back under this
    // root.
    DevicePaths::setRoot(pattern);
    propertyLists(data);
    stringTables();
    keyedArchives();
    pads(data);
    images();
    archives();
    packages();
    texts();
    fs::remove_all(pattern);
    return 0;
}
