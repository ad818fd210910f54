// Archived login records: round trips, the keychain, damaged and hostile files.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SFBUser.h"
#include "SFacebookService.h"
#include "STwitterService.h"
#include "STwitterUser.h"
#include "SocialTestSupport.h"
#include "Socializer.h"
#include "foundation/NSDate.h"
#include "foundation/NSFileManager.h"
#include "foundation/NSLog.h"

namespace {

// Each test reaches its file through `root` with one of these paths, so they must equal what
// serviceFilename returns; FileNamesPerServiceKind checks that. The number is the service's
// identifier, 1000 for Facebook and 1001 for Twitter, and the same number in decimal is the
// keychain account. A changed identifier therefore has to be changed here and in the keychain
// checks as well.
constexpr const char* kFacebookArchive = "/var/mobile/Documents/Socializer/SSocial1000.qmo";
constexpr const char* kTwitterArchive = "/var/mobile/Documents/Socializer/SSocial1001.qmo";

// An empty optional means that there is no entry for this account. The checks with EXPECT_FALSE
// thus test that the entry is absent, not that its text is empty.
std::optional<std::string> keychainToken(int32_t identifier) {
    return SecKeychain::passwordForService(SSocialNetworkService::kKeychainService, std::to_string(identifier));
}

// A keyed archive edited by hand: parse, change, write back.
struct EditableArchive {
    // Owned by the struct and freed as a whole by the destructor, so the nodes that the methods
    // hand out are borrowed and end with it. It stays null when the bytes do not parse as a binary
    // property list.
    plist_t root = nullptr;
    explicit EditableArchive(const std::string& bytes) {
        plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &root);
    }
    ~EditableArchive() { plist_free(root); }
    // A keyed archive is flat: its objects sit in this one array and refer to each other by UID,
    // which is an index into it.
    plist_t objects() const { return plist_dict_get_item(root, "$objects"); }
    uint32_t count() const { return plist_array_get_size(objects()); }
    plist_t object(uint32_t uid) const { return plist_array_get_item(objects(), uid); }
    // If the key is missing or its value is no UID, v stays 0, which in a keyed archive is the
    // place of $null. A misspelt key therefore shows up as a wrong object, not as an error.
    uint64_t uidOf(plist_t dict, const char* key) const {
        uint64_t v = 0;
        plist_get_uid_val(plist_dict_get_item(dict, key), &v);
        return v;
    }
    // Takes two steps: $top holds the UID of the archived root under "root", and that UID is then
    // looked up in the object table.
    plist_t rootObject() const { return object(static_cast<uint32_t>(uidOf(plist_dict_get_item(root, "$top"), "root"))); }
    // The array takes over the node. Since it goes in at the end, the UIDs already in the archive
    // keep their meaning, and the returned index can be used as a UID at once.
    uint32_t append(plist_t node) {
        plist_array_append_item(objects(), node);
        return count() - 1;
    }
    // plist_to_bin allocates the buffer, so it is copied and then freed here. The length must be
    // passed on, because a binary list contains zero bytes that would end a C string early.
    std::string bytes() const {
        char* out = nullptr;
        uint32_t length = 0;
        plist_to_bin(root, &out, &length);
        std::string s(out, length);
        std::free(out);
        return s;
    }
};

// Builds a complete record in memory. The expiry lies an hour ahead, so that a record restored
// from it still counts as a valid session while the test runs.
Ref<SFacebookService> loggedInFacebook(const std::string& token) {
    auto service = make<SFacebookService>();
    service->init();
    auto details = make<SLoginDetails>();
    auto user = make<SFBUser>();
    user->setSocialServiceId(1000);
    user->setId("100");
    user->setUsername("ann");
    user->setName("Ann Berg");
    user->setEmail("ann@example.org");
    details->setUser(user);
    details->setAccessToken(token);
    details->setAccessExpiration(NSDate::timeIntervalSince1970Now() + 3600);
    service->setLoginDetails(details);
    return service;
}

// A Facebook service's keyed archive written byte by byte, so that objects
// can be shared: besides its class, the root object holds `levels` arrays,
// each holding the next one twice, down to one string. Each level adds five
// bytes and doubles the values the archive stands for.
std::string sharedReferenceArchive(int levels) {
    // A position in this vector is the object's reference number in the binary list. UIDs count
    // differently: they index the $objects array, which is object 10 and lists objects 11, 12 and
    // 13. So UID 0 is $null, UID 1 the service (object 12) and UID 2 its class (object 13).
    // Inserting an object in the middle shifts the numbers written into the other ones.
    std::vector<std::string> objects;
    // The high half of the marker byte is 5 for ASCII text and the low half holds the length:
    // "root" starts with 0x54. "NSKeyedArchiver" has exactly 15 letters and so already needs the
    // longer form.
    auto text = [](const std::string& s) {
        // 15 letters and more: the length follows as a one-byte integer.
        return s.size() < 15 ? static_cast<char>(0x50 | s.size()) + s
                             : std::string("\x5f\x10") + static_cast<char>(s.size()) + s;
    };
    // An array of the objects, or a dictionary of the keys then the values.
    auto refs = [](char marker, std::initializer_list<int> list) {
        // A dictionary counts pairs while the list holds keys and values: the top dictionary has 8
        // references, so its count is 4 and its marker 0xd4. The count must stay below 15 to fit
        // the marker's low half, and each reference takes one byte.
        const size_t count = marker == '\xd0' ? list.size() / 2 : list.size();
        std::string o(1, static_cast<char>(marker | count));
        for (int r : list)
            o.push_back(static_cast<char>(r));
        return o;
    };
    // Must equal the number of objects in the list below, since the arrays are appended right
    // behind it. With no levels at all it would be the number of the closing text.
    const int first = 22;  // the first shared array
    objects = {
        refs('\xd0', {1, 2, 3, 4, 5, 6, 7, 10}),  // {$archiver, $version, $top, $objects}
        text("$archiver"), text("$version"), text("$top"), text("$objects"),
        text("NSKeyedArchiver"),
        std::string("\x12\x00\x01\x86\xa0", 5),  // 100000
        refs('\xd0', {8, 9}),                      // {root: UID 1}
        text("root"),
        std::string("\x80\x01", 2),
        refs('\xa0', {11, 12, 13}),                 // $null, the service, its class
        text("$null"),
        refs('\xd0', {14, 16, 15, first}),          // {$class: UID 2, shared: the arrays}
        refs('\xd0', {17, 19, 18, 20}),             // {$classname, $classes}
        text("$class"),
        std::string("\x80\x02", 2),
        text("shared"),
        text("$classname"),
        text("SFacebookService"),
        text("$classes"),
        refs('\xa0', {18, 21}),
        text("NSObject"),
    };
    // Level i becomes object 22 + i and names object 23 + i twice. One marker, two references and
    // a two-byte table entry make the five bytes. Nine levels stand for 512 texts and 511 arrays,
    // 1023 values together.
    for (int i = 0; i < levels; ++i)
        objects.push_back(refs('\xa0', {first + i + 1, first + i + 1}));
    // The last level's two references point here, so this must be appended directly after the
    // loop.
    objects.push_back(text("x"));
    std::string out = "bplist00";
    // Offsets count from the start of the file, header included, so the first object lies at 8.
    std::vector<size_t> offsets;
    for (const std::string& o : objects) {
        offsets.push_back(out.size());
        out += o;
    }
    const size_t table = out.size();
    // Two bytes for each offset, high byte first. That is enough for files below 64 KiB, and even
    // 30 levels stay far below it.
    for (size_t o : offsets) {
        out.push_back(static_cast<char>(o >> 8));
        out.push_back(static_cast<char>(o & 0xff));
    }
    // The trailer is the last 32 bytes of the file, and readers find it from the end: 6 bytes of
    // zero, 2 sizes and 3 numbers of 8 bytes. Nothing may be written after it.
    out += std::string(6, '\0');
    out.push_back(2);  // offset size
    out.push_back(1);  // reference size
    // The number of objects, the number of the top object (0, the first in the vector) and the
    // place of the offset table, each with the high byte first.
    for (uint64_t v : {uint64_t{objects.size()}, uint64_t{0}, uint64_t{table}})
        for (int shift = 56; shift >= 0; shift -= 8)
            out.push_back(static_cast<char>(v >> shift & 0xff));
    return out;
}

}  // namespace

// The tests count on starting without archives or keychain entries from an earlier one:
// TwitterRoundTrip, for instance, expects that there is no Facebook file.
class SocialArchiveTest : public SocialTest {};

TEST_F(SocialArchiveTest, FileNamesPerServiceKind) {
    EXPECT_EQ(SSocialNetworkService::serviceFilename(SFacebookService::facebookClass()),
              "/var/mobile/Documents/Socializer/SSocial1000.qmo");
    EXPECT_EQ(SSocialNetworkService::serviceFilename(STwitterService::twitterClass()),
              "/var/mobile/Documents/Socializer/SSocial1001.qmo");
    // The base class has no identifier of its own kind, and its file is named after the greatest
    // 32-bit integer, so it cannot meet the files of the two real services.
    EXPECT_EQ(SSocialNetworkService::serviceFilename(SSocialNetworkService::baseClass()),
              "/var/mobile/Documents/Socializer/SSocial2147483647.qmo");
    // The test saves nothing, yet the folder must already be there once the names have been asked
    // for.
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer"));
}

TEST_F(SocialArchiveTest, FacebookRoundTripKeepsTheTokenOutOfTheFile) {
    auto service = loggedInFacebook("tok-VERYSECRET");
    ASSERT_TRUE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    const std::string bytes = root.read(kFacebookArchive);
    ASSERT_EQ(bytes.compare(0, 8, "bplist00"), 0);
    EXPECT_EQ(bytes.find("tok-VERYSECRET"), std::string::npos);
    // This is the control for the search above: ASCII text lies unencoded in a binary list, so a
    // token kept in the file would be found the same way.
    EXPECT_NE(bytes.find("SFacebookService"), std::string::npos);
    EXPECT_EQ(keychainToken(1000), "tok-VERYSECRET");

    // loadFromFile returns the base type; the cast gives null for another class, so the assertion
    // also checks which class was restored.
    auto restored = dynamicRef<SFacebookService>(SSocialNetworkService::loadFromFile(SFacebookService::facebookClass()));
    ASSERT_TRUE(restored);
    auto details = restored->loginDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->accessToken(), "tok-VERYSECRET");
    // Compared exactly: the archive must carry the full double, without rounding to seconds.
    EXPECT_EQ(details->accessExpiration(), service->loginDetails()->accessExpiration());
    EXPECT_TRUE(details->isSessionValid());
    auto user = dynamicRef<SFBUser>(details->user());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Id(), "100");
    EXPECT_EQ(user->username(), "ann");
    EXPECT_EQ(user->name(), "Ann Berg");
    EXPECT_EQ(user->email(), "ann@example.org");
    // The user was saved with 1000, so the 0 shows that this field is not restored from the
    // archive.
    EXPECT_EQ(user->socialServiceId(), 0);
    // No image address was set before saving; this one contains the restored Id.
    EXPECT_EQ(user->userImageUrl(), "https://graph.facebook.com/100/picture");
    // The restored session can make authorised requests at once.
    EXPECT_EQ(restored->facebook()->accessToken(), "tok-VERYSECRET");
    EXPECT_FALSE(restored->shouldLogin());
}

TEST_F(SocialArchiveTest, TwitterRoundTrip) {
    auto service = make<STwitterService>();
    service->init();
    auto details = make<STwitterLoginDetails>();
    details->init();
    auto user = make<STwitterUser>();
    user->setUsername("bob");
    user->setMoto("@bob's account");
    user->setWebsite("https://bob.example");
    details->setUser(user);
    service->setLoginDetails(details);
    ASSERT_TRUE(SSocialNetworkService::saveToFile(STwitterService::twitterClass(), *service));
    // The Twitter record was given no access token, so the save has nothing to put into the
    // keychain.
    EXPECT_FALSE(keychainToken(1001));

    auto restored = dynamicRef<STwitterService>(SSocialNetworkService::loadFromFile(STwitterService::twitterClass()));
    ASSERT_TRUE(restored);
    auto record = dynamicRef<STwitterLoginDetails>(restored->loginDetails());
    ASSERT_TRUE(record);
    auto restoredUser = dynamicRef<STwitterUser>(record->user());
    ASSERT_TRUE(restoredUser);
    EXPECT_EQ(restoredUser->username(), "bob");
    EXPECT_EQ(restoredUser->moto(), "@bob's account");
    EXPECT_EQ(restoredUser->website(), "https://bob.example");
    EXPECT_FALSE(restored->shouldLogin());  // a user name is enough

    // Each kind reads only its own file.
    EXPECT_FALSE(SSocialNetworkService::loadFromFile(SFacebookService::facebookClass()));
}

TEST_F(SocialArchiveTest, NoRecordRemovesKeyAndKeychainEntry) {
    auto service = loggedInFacebook("tok-1");
    // The first save has to leave an entry, or its absence after the second one would prove
    // nothing.
    ASSERT_TRUE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    ASSERT_TRUE(keychainToken(1000));
    service->setLoginDetails(nullptr);
    ASSERT_TRUE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    EXPECT_FALSE(keychainToken(1000));
    EditableArchive archive(root.read(kFacebookArchive));
    // Checked in the file itself: the key must be gone, not merely refer to $null, which the
    // loaded service could not tell apart.
    EXPECT_EQ(plist_dict_get_item(archive.rootObject(), "loginDetails"), nullptr);
    auto restored = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    // A file without a record still loads as a service. That differs from a damaged file, for
    // which loadFromFile returns nothing.
    ASSERT_TRUE(restored);
    EXPECT_FALSE(restored->loginDetails());
    EXPECT_TRUE(restored->shouldLogin());
}

TEST_F(SocialArchiveTest, LegacyTokenMovesToTheKeychainAtOnce) {
    // The keychain starts with another token than the one edited into the file, so the checks show
    // which wins: the archive's, which then replaces the keychain's.
    auto service = loggedInFacebook("tok-keychain");
    ASSERT_TRUE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    EditableArchive archive(root.read(kFacebookArchive));
    plist_t details = archive.object(static_cast<uint32_t>(archive.uidOf(archive.rootObject(), "loginDetails")));
    // Values are stored by reference, so the text goes into the object table and the record gets
    // its UID.
    const uint32_t text = archive.append(plist_new_string("tok-LEGACY-CLEAR"));
    plist_dict_set_item(details, "accessToken", plist_new_uid(text));
    ASSERT_TRUE(root.write(kFacebookArchive, archive.bytes()));

    auto restored = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->loginDetails()->accessToken(), "tok-LEGACY-CLEAR");
    EXPECT_EQ(keychainToken(1000), "tok-LEGACY-CLEAR");
    // No save was called since the edit, so loading itself must have rewritten the file.
    EXPECT_EQ(root.read(kFacebookArchive).find("tok-LEGACY-CLEAR"), std::string::npos);
}

TEST_F(SocialArchiveTest, ALegacyTokenStaysInTheArchiveUntilTheKeychainTakesIt) {
    std::ifstream in(std::string(SOCIAL_FIXTURE_DIR) + "/SSocial1000-legacy.qmo", std::ios::binary);
    const std::string legacy((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_NE(legacy.find("tok-LEGACY-CLEAR"), std::string::npos);
    ASSERT_TRUE(root.write(kFacebookArchive, legacy));
    SecKeychain::useFileStore();
    // With this content the file store cannot take the token, while the archive stays writable.
    // Only the keychain half of the move fails.
    ASSERT_TRUE(root.write(SecKeychain::kFilePath, "a damaged keychain"));

    {
        NSLogCapture log;
        auto restored = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->loginDetails()->accessToken(), "tok-LEGACY-CLEAR");
        // The whole file is compared, not just the token: as long as the keychain refuses, the
        // archive holds the one lasting copy and must not be rewritten.
        EXPECT_EQ(root.read(kFacebookArchive), legacy);
        EXPECT_TRUE(log.contains("stays in its archive"));
        // A save that cannot keep the token answers NO and leaves the file.
        EXPECT_FALSE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *restored));
        EXPECT_EQ(root.read(kFacebookArchive), legacy);
        // The failed attempts must not replace the damaged keychain either, since that could wipe
        // other entries.
        EXPECT_EQ(root.read(SecKeychain::kFilePath), "a damaged keychain");
    }

    // Once the keychain can be written, the next launch moves the token.
    ASSERT_TRUE(std::filesystem::remove(root.host(SecKeychain::kFilePath)));
    auto restored = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    ASSERT_TRUE(restored);
    EXPECT_EQ(keychainToken(1000), "tok-LEGACY-CLEAR");
    EXPECT_EQ(root.read(kFacebookArchive).find("tok-LEGACY-CLEAR"), std::string::npos);
    // By now the file no longer has the token, so this load can get it only from the keychain.
    auto relaunched = SSocialNetworkService::loadFromFile(SFacebookService::facebookClass());
    ASSERT_TRUE(relaunched);
    EXPECT_EQ(relaunched->loginDetails()->accessToken(), "tok-LEGACY-CLEAR");
}

// Saving without a record removes the keychain entry, but the file has to be written first. If the
// entry went first and the write then failed, the token would be lost although the save reported
// failure.
TEST_F(SocialArchiveTest, AnArchiveThatCannotBeWrittenKeepsItsToken) {
    // Put in directly, because a save could not get past the blocked file.
    ASSERT_TRUE(SecKeychain::setPassword("tok-1", SSocialNetworkService::kKeychainService, "1000"));
    // A folder where the file should be: every write of it fails.
    ASSERT_TRUE(std::filesystem::create_directories(root.host(kFacebookArchive)));
    auto service = loggedInFacebook("tok-1");
    service->setLoginDetails(nullptr);
    EXPECT_FALSE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    EXPECT_EQ(keychainToken(1000), "tok-1");
}

TEST_F(SocialArchiveTest, DamagedOrHostileArchivesCountAsNoFile) {
    auto service = loggedInFacebook("tok");
    ASSERT_TRUE(SSocialNetworkService::saveToFile(SFacebookService::facebookClass(), *service));
    const std::string good = root.read(kFacebookArchive);

    struct Case {
        // Names the failing row through SCOPED_TRACE. The bytes come from a function, so each row
        // parses and edits its own copy of `good` when its turn comes.
        const char* name;
        std::function<std::string()> bytes;
    };
    const Case cases[] = {
        {"empty", [] { return std::string(); }},
        {"garbage", [] { return std::string("not a property list at all"); }},
        {"truncated", [&] { return good.substr(0, good.size() / 2); }},
        {"XML instead of a keyed archive", [] { return std::string("<?xml version=\"1.0\"?><plist><dict/></plist>"); }},
        {"UID beyond the table",
         [&] {
             EditableArchive a(good);
             // The archive holds only a handful of objects, so this index lies far outside the
             // table.
             plist_dict_set_item(a.rootObject(), "loginDetails", plist_new_uid(100000));
             return a.bytes();
         }},
        {"unknown class",
         [&] {
             EditableArchive a(good);
             // The service names its class by UID, so the name is changed in the class entry, not
             // in the service.
             plist_t cls = a.object(static_cast<uint32_t>(a.uidOf(a.rootObject(), "$class")));
             plist_dict_set_item(cls, "$classname", plist_new_string("NSFileManager"));
             return a.bytes();
         }},
        {"another kind's service",
         [&] {
             EditableArchive a(good);
             plist_t cls = a.object(static_cast<uint32_t>(a.uidOf(a.rootObject(), "$class")));
             // This class can be archived, but it belongs to file 1001. A loader that checked only
             // for known classes would hand a Twitter service to the Facebook caller.
             plist_dict_set_item(cls, "$classname", plist_new_string("STwitterService"));
             return a.bytes();
         }},
        {"record refers back to the service",
         [&] {
             EditableArchive a(good);
             plist_t details = a.object(static_cast<uint32_t>(a.uidOf(a.rootObject(), "loginDetails")));
             // Makes a cycle of two steps, service to record to service. Following it without a
             // limit would never end.
             plist_dict_set_item(details, "user", plist_new_uid(a.uidOf(plist_dict_get_item(a.root, "$top"), "root")));
             return a.bytes();
         }},
        {"record refers to itself",
         [&] {
             EditableArchive a(good);
             const uint64_t self = a.uidOf(a.rootObject(), "loginDetails");
             // The shortest cycle: the record is its own user.
             plist_dict_set_item(a.object(static_cast<uint32_t>(self)), "user", plist_new_uid(self));
             return a.bytes();
         }},
        {"user is a text",
         [&] {
             EditableArchive a(good);
             plist_t details = a.object(static_cast<uint32_t>(a.uidOf(a.rootObject(), "loginDetails")));
             // The text stands directly in the record where a reference to a user object belongs.
             plist_dict_set_item(details, "user", plist_new_string("ann"));
             return a.bytes();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(root.write(kFacebookArchive, c.bytes()));
        EXPECT_FALSE(SSocialNetworkService::loadFromFile(SFacebookService::facebookClass()));
        // Starting the registry over the same file must still offer Facebook, with a service that
        // has no record.
        auto registry = make<Socializer>();
        registry->init();
        auto fresh = registry->serviceForIdentifier(1000);
        ASSERT_TRUE(fresh);
        EXPECT_FALSE(fresh->loginDetails());
    }
}

TEST_F(SocialArchiveTest, SharedObjectsThatExpandPastTheBudgetCountAsNoFile) {
    struct Case {
        const char* name;
        int levels;
        bool loads;
    };
    const Case cases[] = {
        {"a thousand values", 9, true},
        {"a quarter million values", 17, false},
        {"four million values", 22, false},
        {"a billion values", 30, false},
    };
    // The size of the file says little about the work: 30 levels take only 105 bytes more than 9.
    // The limit has to count the values while they are expanded, and the refusal must come before
    // they fill the memory.
    for (const Case& c : cases) {
        const std::string bytes = sharedReferenceArchive(c.levels);
        SCOPED_TRACE(std::string(c.name) + " in " + std::to_string(bytes.size()) + " bytes");
        ASSERT_TRUE(root.write(kFacebookArchive, bytes));
        NSLogCapture log;
        EXPECT_EQ(static_cast<bool>(SSocialNetworkService::loadFromFile(SFacebookService::facebookClass())), c.loads);
        // An empty result alone could also mean that the bytes were malformed. The log line shows
        // that the budget was the reason, and the small case shows that the layout itself can be
        // read.
        EXPECT_EQ(log.contains("Property list refused"), !c.loads);
        // What the app's start makes of the file.
        auto registry = make<Socializer>();
        registry->init();
        ASSERT_TRUE(registry->serviceForIdentifier(1000));
    }
}

TEST_F(SocialArchiveTest, SessionValidity) {
    struct Case {
        const char* name;
        std::optional<std::string> token;
        // Seconds from now; without a value the expiry is never set.
        std::optional<double> expiresIn;
        bool valid;
    };
    // A session needs a token that is present, even if empty, and an expiry strictly ahead of the
    // clock. "expiry now" fails even when both clock readings are the same.
    const Case cases[] = {
        {"expiry now", "t", 0, false},
        {"no token", std::nullopt, 60, false},
        {"no expiry", "t", std::nullopt, false},
        {"empty token, future expiry", "", 60, true},
        {"past expiry", "t", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto details = make<SLoginDetails>();
        details->setAccessToken(c.token);
        if (c.expiresIn)
            details->setAccessExpiration(NSDate::timeIntervalSince1970Now() + *c.expiresIn);
        EXPECT_EQ(details->isSessionValid(), c.valid);
    }
}
