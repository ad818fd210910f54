// The archive format against fixtures laid out by hand in the device's
// keyed-archive form (tests/support/MakeSocialArchiveFixtures.cpp): the
// library reads them field by field and writes the same object graph.
#include <gtest/gtest.h>
#include <plist/plist.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "SFBUser.h"
#include "SFacebookService.h"
#include "STwitterService.h"
#include "STwitterUser.h"
#include "SocialTestSupport.h"
#include "foundation/NSDate.h"

namespace {

// The number in the file name is the service's own: 1000 for Facebook, 1001 for Twitter. The
// Facebook token is kept in the keychain under the same "1000".
constexpr const char* kFacebookArchivePath = "/var/mobile/Documents/Socializer/SSocial1000.qmo";
constexpr const char* kTwitterArchivePath = "/var/mobile/Documents/Socializer/SSocial1001.qmo";
// The fixtures' expiry, 2100-01-01 00:00:00.25 UTC, as seconds since 1970.
constexpr double kFixtureExpiry = 4102444800.25;

// Opened as binary so that no byte is changed on the way. A missing file gives an empty string,
// not an error.
std::string fixture(const std::string& name) {
    std::ifstream in(std::string(SOCIAL_FIXTURE_DIR) + "/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// The object graph of a keyed archive as one text: UIDs followed, members
// sorted, so that two archives of the same graph read the same whatever
// their object order.
std::string render(plist_t objects, plist_t node, int depth) {
    // The depth limit ends the walk if objects refer back to each other. A UID takes a level of
    // its own, so a member reached through one lies two levels down.
    if (!node || depth > 32)
        return "<missing>";
    char buffer[64];
    switch (plist_get_node_type(node)) {
    case PLIST_UID: {
        uint64_t uid = 0;
        plist_get_uid_val(node, &uid);
        return render(objects, plist_array_get_item(objects, static_cast<uint32_t>(uid)), depth + 1);
    }
    case PLIST_DICT: {
        // The map puts the members in order of their keys, which makes the text independent of the
        // order in the file.
        std::map<std::string, std::string> members;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // libplist marks the end with a null key. Each key and the iterator belong to the
            // caller and are freed here; the values stay part of the tree.
            if (!key)
                break;
            members[key] = render(objects, value, depth + 1);
            std::free(key);
        }
        std::free(it);
        std::string out = "{";
        for (const auto& [key, value] : members)
            out += key + ": " + value + "; ";
        return out + "}";
    }
    case PLIST_ARRAY: {
        std::string out = "[";
        for (uint32_t i = 0; i < plist_array_get_size(node); ++i)
            out += render(objects, plist_array_get_item(node, i), depth + 1) + ", ";
        return out + "]";
    }
    case PLIST_STRING: {
        char* text = nullptr;
        plist_get_string_val(node, &text);
        std::string out = "\"" + std::string(text ? text : "") + "\"";
        std::free(text);
        return out;
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        // 17 significant digits tell any two different doubles apart, so a rounded time would show
        // up as a difference.
        std::snprintf(buffer, sizeof buffer, "real %.17g", value);
        return buffer;
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return "int " + std::to_string(value);
    }
    // Types without a case of their own read alike, so a difference between two such values would
    // not be seen.
    default:
        return "<other>";
    }
}

std::string graphOf(const std::string& bytes) {
    plist_t archive = nullptr;
    plist_from_bin(bytes.data(), static_cast<uint32_t>(bytes.size()), &archive);
    if (!archive)
        return "<no property list>";
    // Belongs to the archive, as do the nodes below it, so plist_free comes after the text is
    // finished.
    plist_t objects = plist_dict_get_item(archive, "$objects");
    std::string out = "archiver " + render(objects, plist_dict_get_item(archive, "$archiver"), 0) + ", version " +
                      render(objects, plist_dict_get_item(archive, "$version"), 0) + ", root " +
                      render(objects, plist_dict_get_item(plist_dict_get_item(archive, "$top"), "root"), 0);
    plist_free(archive);
    return out;
}

// Builds by hand the service that the fixture describes. The values must stay the same as those
// expected in ReadsTheFacebookFixture. The gender is set as well, to show that it does not reach
// the archive.
Ref<SFacebookService> facebookLikeTheFixture() {
    auto service = make<SFacebookService>();
    service->init();
    auto user = make<SFBUser>();
    user->setId("100");
    user->setUsername("ann");
    user->setFirstname("Ann");
    user->setLastname("Berg");
    user->setName("Ann Berg");
    user->setWebsite("https://ann.example/");
    user->setEmail("ann@example.org");
    user->setMoto("Hej");
    user->setGender("f");  // not archived
    auto details = make<SLoginDetails>();
    details->setUser(user);
    details->setAccessToken(std::string("tok-K"));
    details->setAccessExpiration(kFixtureExpiry);
    service->setLoginDetails(details);
    return service;
}

// No token or expiry is set, matching the fixture, where both read back as missing. The followers
// count is there to show that it is left out.
Ref<STwitterService> twitterLikeTheFixture() {
    auto service = make<STwitterService>();
    service->init();
    auto user = make<STwitterUser>();
    user->setId("12");
    user->setUsername("bob");
    user->setName("Bob B");
    user->setMoto("@bob's motto");
    user->setUserImageUrl("http://images.example/bob.png");
    user->setFollowersCount(40000);  // not archived
    auto details = make<STwitterLoginDetails>();
    details->init();
    details->setUser(user);
    service->setLoginDetails(details);
    return service;
}

}  // namespace

class SocialArchiveFixtureTest : public SocialTest {};

// Checks the tool before it is relied on: if render gave the same text for every archive,
// WritesTheFixturesObjectGraph would pass whatever was written.
TEST_F(SocialArchiveFixtureTest, TheRendererTellsArchivesApart) {
    EXPECT_EQ(graphOf(fixture("SSocial1000.qmo")), graphOf(fixture("SSocial1000.qmo")));
    EXPECT_NE(graphOf(fixture("SSocial1000.qmo")), graphOf(fixture("SSocial1000-legacy.qmo")));
    // NS.time counts from 2001-01-01, which is 978307200 seconds after 1970: 4102444800.25 -
    // 978307200 = 3124137600.25. The quarter second is exact in binary, so nothing is lost to
    // rounding.
    EXPECT_NE(graphOf(fixture("SSocial1000.qmo")).find("NS.time: real 3124137600.25"), std::string::npos);
}

TEST_F(SocialArchiveFixtureTest, ReadsTheFacebookFixture) {
    // The token is looked up in the keychain, so it has to be there before the file is loaded.
    ASSERT_TRUE(SecKeychain::setPassword("tok-K", SSocialNetworkService::kKeychainService, "1000"));
    ASSERT_TRUE(root.write(kFacebookArchivePath, fixture("SSocial1000.qmo")));
    auto restored = dynamicRef<SFacebookService>(SSocialNetworkService::loadFromFile(SFacebookService::facebookClass()));
    ASSERT_TRUE(restored);
    Ref<SLoginDetails> details = restored->loginDetails();
    ASSERT_TRUE(details);
    EXPECT_EQ(details->className(), "SLoginDetails");
    EXPECT_EQ(details->accessToken(), "tok-K");
    EXPECT_EQ(details->accessExpiration(), kFixtureExpiry);
    // Holds because the fixture's expiry lies in 2100; a nearer date would make this test fail
    // some day.
    EXPECT_TRUE(details->isSessionValid());
    auto user = dynamicRef<SFBUser>(details->user());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Id(), "100");
    EXPECT_EQ(user->username(), "ann");
    EXPECT_EQ(user->firstname(), "Ann");
    EXPECT_EQ(user->lastname(), "Berg");
    EXPECT_EQ(user->name(), "Ann Berg");
    EXPECT_EQ(user->website(), "https://ann.example/");
    EXPECT_EQ(user->email(), "ann@example.org");
    EXPECT_EQ(user->moto(), "Hej");
    // Loading must also hand token and expiry on to the service's facebook object, not just to the
    // login details.
    EXPECT_EQ(restored->facebook()->accessToken(), "tok-K");
    EXPECT_EQ(restored->facebook()->expirationDate(), kFixtureExpiry);
}

TEST_F(SocialArchiveFixtureTest, ReadsTheTwitterFixture) {
    ASSERT_TRUE(root.write(kTwitterArchivePath, fixture("SSocial1001.qmo")));
    auto restored = SSocialNetworkService::loadFromFile(STwitterService::twitterClass());
    ASSERT_TRUE(restored);
    auto details = dynamicRef<STwitterLoginDetails>(restored->loginDetails());
    ASSERT_TRUE(details);
    // Both values are optional, so this asks that they are absent, not that they are empty or
    // zero.
    EXPECT_FALSE(details->accessToken());
    EXPECT_FALSE(details->accessExpiration());
    auto user = dynamicRef<STwitterUser>(details->user());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->Id(), "12");
    EXPECT_EQ(user->username(), "bob");
    EXPECT_EQ(user->name(), "Bob B");
    EXPECT_EQ(user->moto(), "@bob's motto");
    EXPECT_EQ(user->userImageUrl(), "http://images.example/bob.png");
    // Made from the username with "@" in front, not from the name "Bob B".
    EXPECT_EQ(user->displayName(), "@bob");
}

// The way back: services built in memory are saved and compared with the fixtures as graphs.
// Comparing bytes would also fail on a mere change in the order of objects.
TEST_F(SocialArchiveFixtureTest, WritesTheFixturesObjectGraph) {
    struct Case {
        const char* name;
        const SServiceClass& cls;
        Ref<SSocialNetworkService> service;
        const char* path;
        const char* fixtureName;
    };
    const Case cases[] = {
        {"Facebook", SFacebookService::facebookClass(), facebookLikeTheFixture(), kFacebookArchivePath, "SSocial1000.qmo"},
        {"Twitter", STwitterService::twitterClass(), twitterLikeTheFixture(), kTwitterArchivePath, "SSocial1001.qmo"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(SSocialNetworkService::saveToFile(c.cls, *c.service));
        EXPECT_EQ(graphOf(root.read(c.path)), graphOf(fixture(c.fixtureName)));
    }
}
