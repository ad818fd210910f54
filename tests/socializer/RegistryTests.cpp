// The registry on a device without archives.
#include <gtest/gtest.h>

#include <climits>

#include "SFacebookService.h"
#include "STwitterService.h"
#include "SocialTestSupport.h"
#include "Socializer.h"
#include "foundation/NSFileManager.h"

class SocialRegistryTest : public SocialTest {};

TEST_F(SocialRegistryTest, LookUpsWithoutArchives) {
    auto registry = make<Socializer>();
    registry->init();
    // A null className marks an identifier for which the registry must return nothing.
    struct Case {
        int32_t identifier;
        const char* className;
    };
    const Case cases[] = {{1000, "SFacebookService"}, {1001, "STwitterService"}, {0, nullptr}, {INT32_MAX, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto service = registry->serviceForIdentifier(c.identifier);
        if (!c.className) {
            EXPECT_FALSE(service);
            continue;
        }
        ASSERT_TRUE(service);
        EXPECT_EQ(service->className(), c.className);
        // Without an archive a service still exists, but it has no login details and asks for a
        // login.
        EXPECT_FALSE(service->loginDetails());
        EXPECT_TRUE(service->shouldLogin());
    }
    EXPECT_EQ(registry->allServices().size(), 2u);
    // Starts false, so the later check proves the call set it.
    bool isFolder = false;
    EXPECT_TRUE(NSFileManager::fileExistsAtPath("/var/mobile/Documents/Socializer", &isFolder));
    EXPECT_TRUE(isFolder);
    // init creates the folder but writes no archive into it.
    EXPECT_TRUE(NSFileManager::contentsOfDirectoryAtPath("/var/mobile/Documents/Socializer").empty());
    EXPECT_FALSE(registry->createSocialService(nullptr));
    // Unknown identifiers do nothing.
    registry->login(7, [](int32_t, const std::optional<NSError>&, Ref<SLoginDetails>) { ADD_FAILURE(); });
    registry->logout(7);
    // Gives a wrongly posted login callback the chance to run and fail the test.
    loop().runUntilIdle();
    // The Facebook service made its client session; nothing went out.
    auto facebook = dynamicRef<SFacebookService>(registry->serviceForIdentifier(1000));
    ASSERT_TRUE(facebook);
    EXPECT_TRUE(facebook->facebook());
    // A request in flight on a worker thread would show up in this count.
    EXPECT_EQ(loop().liveThreadCount(), 0);
}

TEST_F(SocialRegistryTest, RestoresFromArchives) {
    auto twitter = make<STwitterService>();
    twitter->init();
    auto details = make<STwitterLoginDetails>();
    details->init();
    auto user = make<SUser>();
    user->setUsername("bob");
    details->setUser(user);
    twitter->setLoginDetails(details);
    // Must happen before the registry's init, which is where the archive is read back. The file is
    // saved under the Twitter class, so only that service is affected.
    ASSERT_TRUE(SSocialNetworkService::saveToFile(STwitterService::twitterClass(), *twitter));

    auto registry = make<Socializer>();
    registry->init();
    auto restored = registry->serviceForIdentifier(1001);
    ASSERT_TRUE(restored);
    // Stops the test here if nothing was restored, since the next line reads through the details.
    ASSERT_TRUE(restored->loginDetails());
    EXPECT_EQ(restored->loginDetails()->user()->username(), "bob");
    // Only Twitter was archived, so the Facebook service is present but has no details.
    EXPECT_FALSE(registry->serviceForIdentifier(1000)->loginDetails());
}

TEST_F(SocialRegistryTest, LoadCreatesTheSharedRegistryOnce) {
    Socializer::load();
    // Keeps the address from the first load; the second load must leave the same object in place,
    // or this reference would no longer match.
    Socializer& first = Socializer::sharedInstance();
    Socializer::load();
    EXPECT_EQ(&Socializer::sharedInstance(), &first);
    EXPECT_TRUE(first.serviceForIdentifier(1000));
    EXPECT_TRUE(first.serviceForIdentifier(1001));
}
