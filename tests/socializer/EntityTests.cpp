// Entities filled from service answers, the value functions, dates and ages.
#include <gtest/gtest.h>

#include <climits>

#include "foundation/NSDate.h"
#include "SFBPost.h"
#include "SFBUser.h"
#include "SHelperFunctions.h"
#include "STwitterPost.h"
#include "STwitterUser.h"
#include "SocialTestSupport.h"
#include "foundation/NSDate.h"
#include "foundation/NSLog.h"

namespace {

// Gives each test a JSON value it can own, because createEntity and the value functions take a
// pointer to it. The value has to stay a named local while the entity is being filled.
SJSON parse(const char* text) { return SJSON::parse(text); }

// Several fields are set up so that plain copying would fail: the link starts with a blank, the
// picture has a scheme that aURL refuses, and the comments are listed old, new, mid, which is
// neither ascending nor descending by time.
constexpr const char* kGraphPost = R"({
  "id": "100_200", "message": "Hej", "link": " http://example.org/a", "caption": "cap",
  "description": "desc", "picture": "ftp://no", "type": "Photo",
  "created_time": "2012-03-04T05:06:07+0000",
  "from": {"id": "100", "name": "Ann Berg", "username": "ann"},
  "place": {"name": "Cafe Nord", "location": {"city": "Lund", "country": "Sweden", "latitude": 55.7, "longitude": 13.19}},
  "likes": {"count": 2, "data": [{"id": "1", "name": "One"}, {"id": "2", "name": "Two"}]},
  "comments": {"count": 3, "data": [
     {"id": "c1", "message": "old", "created_time": "2012-03-04T05:00:00+0000"},
     {"id": "c3", "message": "new", "created_time": "2012-03-04T07:00:00+0000"},
     {"id": "c2", "message": "mid", "created_time": "2012-03-04T06:00:00+0000"}]}
})";

}  // namespace

TEST(SocialEntities, GraphPostFillsEveryField) {
    SJSON element = parse(kGraphPost);
    // The first argument becomes the entity's socialServiceId. The nested user, likes and comments
    // are created during the same call, so everything checked below comes from this one element.
    auto post = SEntity::createEntity<SFBPost>(1000, &element);
    EXPECT_EQ(post->socialServiceId(), 1000);
    EXPECT_EQ(post->Id(), "100_200");
    EXPECT_EQ(post->text(), "Hej");
    EXPECT_EQ(post->homepage(), "http://example.org/a");
    // A refused address leaves the field unset instead of storing the raw text, so callers can
    // tell "no picture" from a usable address.
    EXPECT_EQ(post->thumbnailUrl(), std::nullopt);
    EXPECT_EQ(post->postType(), SPost::kPhoto);
    EXPECT_EQ(post->creationDate(), 1330837567.0);
    // The order is place name, country, city. It differs from the JSON, where the city stands
    // before the country.
    EXPECT_EQ(post->location(), "Cafe Nord, Sweden, Lund");
    EXPECT_DOUBLE_EQ(post->locationLatitude(), 55.7);
    EXPECT_DOUBLE_EQ(post->locationLongitude(), 13.19);
    ASSERT_TRUE(post->user());
    EXPECT_EQ(post->user()->name(), "Ann Berg");
    // The answer holds no image address for the user. The expected one is built from the user's
    // Id, 100, which is why a user without an Id has no image address either.
    EXPECT_EQ(post->user()->userImageUrl(), "https://graph.facebook.com/100/picture");
    ASSERT_TRUE(post->likes());
    ASSERT_EQ(post->likes()->size(), 2u);
    EXPECT_EQ((*post->likes())[0]->name(), "One");
    EXPECT_EQ((*post->likes())[1]->name(), "Two");
    EXPECT_EQ(post->likesCount(), 2);
    ASSERT_TRUE(post->comments());
    std::vector<std::string> order;
    for (const auto& c : *post->comments())
        order.push_back(*c->text());
    // Comments come out newest first by created_time: 07:00, 06:00, 05:00. The ids and the order
    // in the answer play no part in this.
    EXPECT_EQ(order, (std::vector<std::string>{"new", "mid", "old"}));

    // A refill replaces the lists instead of adding to them.
    post->fillWithElement(&element);
    EXPECT_EQ(post->comments()->size(), 3u);
    EXPECT_EQ(post->likes()->size(), 2u);
}

TEST(SocialEntities, GraphPlacesLikesAndCommentsInTheirShapes) {
    struct Case {
        const char* name;
        const char* json;
        // An unset location and an empty one are different results. A place object holding a
        // location object, even an empty one, gives "", while a place with neither name nor
        // location gives nullopt.
        std::optional<std::string> location;
        double latitude;
        // The Graph answer may give likes as a bare number or as an object with count and data.
        // With the bare number 5 the count is 5 but no list exists, so likesCount must not be
        // taken from the size of the list.
        int likesCount;
        bool hasLikes;
        bool hasComments;
    };
    // In every row a value of an unexpected shape must be ignored without an exception. The row
    // with a comment count of 0 and one item shows that the count wins: no list is made although
    // data is not empty.
    const Case cases[] = {
        {"likes as a number", R"({"likes": 5})", std::nullopt, 0, 5, false, false},
        {"likes absent", R"({})", std::nullopt, 0, 0, false, false},
        {"likes as a text", R"({"likes": "x"})", std::nullopt, 0, 0, false, false},
        {"comments count 0 with items", R"({"comments": {"count": 0, "data": [{"id": "1"}]}})", std::nullopt, 0, 0,
         false, false},
        {"comments as a number", R"({"comments": 4})", std::nullopt, 0, 0, false, false},
        {"place without location", R"({"place": {"name": "Cafe Nord"}})", "Cafe Nord", 0, 0, false, false},
        {"place with empty name", R"({"place": {"name": "", "location": {"city": "Lund", "country": "Sweden"}}})",
         "Sweden, Lund", 0, 0, false, false},
        {"place as a text", R"({"place": "Lund"})", std::nullopt, 0, 0, false, false},
        {"place without name or location", R"({"place": {"id": "7"}})", std::nullopt, 0, 0, false, false},
        {"place without name, empty location", R"({"place": {"location": {}}})", "", 0, 0, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SJSON element = parse(c.json);
        auto post = SEntity::createEntity<SFBPost>(1000, &element);
        EXPECT_EQ(post->location(), c.location);
        EXPECT_DOUBLE_EQ(post->locationLatitude(), c.latitude);
        EXPECT_EQ(post->likesCount(), c.likesCount);
        EXPECT_EQ(post->likes().has_value(), c.hasLikes);
        EXPECT_EQ(post->comments().has_value(), c.hasComments);
    }
}

// The id 1234567890123456789 is above 2^53, so a detour through a double would change its last
// digits. There is no id_str for the status here, which means the text has to come from the number
// itself.
TEST(SocialEntities, TwitterStatusKeepsLongIdsAndEntityOrder) {
    SJSON element = parse(R"({
      "id": 1234567890123456789, "text": "Hi @bo", "geo": null, "retweeted": true, "retweet_count": 7,
      "created_at": "Wed Aug 29 17:12:58 +0000 2012",
      "in_reply_to_status_id": null,
      "user": {"id_str": "12", "screen_name": "alice", "name": "Alice", "followers_count": 40000,
               "friends_count": 3, "url": "https://alice.example", "description": "motto"},
      "entities": {
        "urls": [{"id_str": "u1", "url": "http://t.co/1", "expanded_url": "http://example.org", "display_url": "example.org", "indices": [1, 5]}],
        "hashtags": [{"text": "x"}],
        "media": [{"id_str": "m1", "type": "video", "media_url": "http://m/1"}, {"id_str": "m2", "type": "PHOTO"}]
      }})");
    // Must exist before the post is created, because the message about the unknown entity kind is
    // logged while the element is being filled.
    NSLogCapture log;
    auto post = SEntity::createEntity<STwitterPost>(1001, &element);
    EXPECT_EQ(post->Id(), "1234567890123456789");
    EXPECT_EQ(post->location(), std::nullopt);
    EXPECT_TRUE(post->retweeted());
    EXPECT_EQ(post->retweetCount(), 7);
    EXPECT_EQ(post->creationDate(), 1346260378.0);
    // in_reply_to_status_id is present but null, and that must count as no reply. Testing for the
    // key alone would produce an empty parent post.
    EXPECT_FALSE(post->parentPost());
    auto user = dynamicRef<STwitterUser>(post->user());
    ASSERT_TRUE(user);
    EXPECT_EQ(user->followersCount(), 40000);
    EXPECT_EQ(user->displayName(), "@alice");
    EXPECT_EQ(user->website(), "https://alice.example");
    std::vector<std::string> ids;
    for (const auto& e : post->inlineEntities())
        ids.push_back(*e->Id());
    // The url entity comes before the media ones, as in the answer, although "media" sorts before
    // "urls" by name. The hashtag adds no entity and is merely logged.
    EXPECT_EQ(ids, (std::vector<std::string>{"u1", "m1", "m2"}));
    EXPECT_EQ(post->mediaEntities().size(), 2u);
    EXPECT_EQ(post->urlEntities().size(), 1u);
    // The first media entity is a video, so it is skipped and m2 is chosen. Its type is written
    // "PHOTO", so the match has to ignore case.
    ASSERT_TRUE(post->firstPhotoEntity());
    EXPECT_EQ(post->firstPhotoEntity()->Id(), "m2");
    EXPECT_TRUE(log.contains("** Unknown Inline entity found: hashtags"));
}

TEST(SocialEntities, TwitterReplyGetsAParentPost) {
    SJSON element = parse(R"({"id": 5, "in_reply_to_status_id": 4, "in_reply_to_status_id_str": "4",
                              "in_reply_to_user_id_str": "9", "in_reply_to_screen_name": "bo"})");
    // The parent is a stub made from the in_reply_to fields: its own Id, plus a user with Id and
    // username. Its text stays unset because the answer does not carry it, so code that shows a
    // parent must cope with missing text.
    auto post = SEntity::createEntity<STwitterPost>(1001, &element);
    ASSERT_TRUE(post->parentPost());
    EXPECT_EQ(post->parentPost()->Id(), "4");
    EXPECT_EQ(post->parentPost()->user()->Id(), "9");
    EXPECT_EQ(post->parentPost()->user()->username(), "bo");
    EXPECT_EQ(post->parentPost()->text(), std::nullopt);
}

TEST(SocialEntities, NothingFillsNothingButTheService) {
    auto user = SEntity::createEntity<SFBUser>(0);
    // The service passed in was 0, yet the Facebook user reports 1000. The user image address
    // stays unset because there is no Id to build it from.
    EXPECT_EQ(user->socialServiceId(), 1000);
    EXPECT_EQ(user->Id(), std::nullopt);
    EXPECT_EQ(user->userImageUrl(), std::nullopt);
    // This is a valid pointer to a JSON null, which is a different case from the missing element
    // above. Both must leave the entity unfilled.
    SJSON nullReply = nullptr;
    auto post = SEntity::createEntity<STwitterPost>(1001, &nullReply);
    EXPECT_EQ(post->Id(), std::nullopt);
    EXPECT_TRUE(post->inlineEntities().empty());
}

TEST(SocialEntities, ValueFunctions) {
    SJSON e = parse(R"({"s": "  42abc", "n": 2147483648, "neg": -2147483649, "big": 1234567890123456789,
                        "f": 1.5, "t": true, "z": false, "null": null, "yes": "  +0Yes", "no": "No", "obj": {"a": 1}})");
    // Each key is read as text, as integer and as flag, since the services are not consistent
    // about the types they send.
    struct Case {
        const char* key;
        std::optional<std::string> text;
        int32_t integer;
        bool flag;
    };
    // Integers outside 32 bits are clamped, not wrapped: 2147483648 is one above INT32_MAX and
    // gives INT32_MAX. Text is read up to the first character that does not fit, so "  42abc"
    // gives 42. For flags, blanks, a sign and leading zeros are skipped before the deciding
    // character, so "  +0Yes" is true although its integer is 0.
    const Case cases[] = {
        {"s", "  42abc", 42, true},
        {"n", "2147483648", INT32_MAX, true},
        {"neg", "-2147483649", INT32_MIN, true},
        {"big", "1234567890123456789", INT32_MAX, true},
        {"f", "1.5", 1, true},
        {"t", "1", 1, true},
        {"z", "0", 0, false},
        {"null", std::nullopt, 0, false},
        {"missing", std::nullopt, 0, false},
        {"yes", "  +0Yes", 0, true},
        {"no", "No", 0, false},
        {"obj", R"({"a":1})", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(aStrValue(&e, c.key), c.text);
        EXPECT_EQ(aIntValue(&e, c.key), c.integer);
        EXPECT_EQ(aBoolValue(&e, c.key), c.flag);
    }
    // The element is a bare number instead of an object, so looking up a key in it must find
    // nothing and must not throw.
    SJSON number = 5;
    EXPECT_EQ(aStrValue(&number, "count"), std::nullopt);
    EXPECT_EQ(aVariantValue(&number, "count"), nullptr);
    EXPECT_EQ(aStrValue(nullptr, "x"), std::nullopt);
    EXPECT_EQ(aStr(std::nullopt), "");
    EXPECT_EQ(aInt(-7), "-7");
    EXPECT_EQ(aURL("  https://a.b"), "https://a.b");
    EXPECT_EQ(aURL("www.a.b"), std::nullopt);
    EXPECT_EQ(aURL("ftp://a.b"), std::nullopt);
    // The scheme is compared with case, so an upper-case one is refused. Leading blanks are
    // dropped before the comparison, as the first aURL check shows.
    EXPECT_EQ(aURL("HTTP://a.b"), std::nullopt);
    EXPECT_EQ(aURL(""), std::nullopt);
}

TEST(SocialEntities, DatesApplyTheirOffset) {
    const char* fb = "yyyy-MM-dd'T'HH:mm:ssZZZZ";
    const char* tw = "EEE MMM dd HH:mm:ss ZZZZ yyyy";
    struct Case {
        const char* name;
        const char* text;
        const char* pattern;
        std::optional<double> seconds;
    };
    // The first five rows name the same moment. With +0530, 10:36:07 minus 5:30 is 05:06:07 UTC;
    // with -0800, 21:06:07 on March 3 plus 8 hours is 05:06:07 on March 4. Parsing is strict: the
    // whole text must match the pattern, and February 31 is refused instead of rolling over into
    // March.
    const Case cases[] = {
        {"+0000", "2012-03-04T05:06:07+0000", fb, 1330837567},
        {"+0530", "2012-03-04T10:36:07+0530", fb, 1330837567},
        {"-0800", "2012-03-03T21:06:07-0800", fb, 1330837567},
        {"Twitter +0000", "Sun Mar 04 05:06:07 +0000 2012", tw, 1330837567},
        {"Twitter -0800", "Sat Mar 03 21:06:07 -0800 2012", tw, 1330837567},
        {"other pattern's text", "2012-03-04T05:06:07+0000", tw, std::nullopt},
        {"no zone", "2012-03-04T05:06:07", fb, std::nullopt},
        {"day 31 of February", "2012-02-31T05:06:07+0000", fb, std::nullopt},
        {"unknown month", "Sun Foo 04 05:06:07 +0000 2012", tw, std::nullopt},
        {"trailing text", "2012-03-04T05:06:07+0000x", fb, std::nullopt},
        {"leap day", "2012-02-29T00:00:00+0000", fb, 1330473600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(aDateTimeFromString(std::string(c.text), c.pattern), c.seconds);
    }
    EXPECT_EQ(aDateTimeFromString(std::nullopt, fb), std::nullopt);
}

// googletest does not allow TEST and TEST_F under one suite name, so the case that needs the
// SocialTest set-up gets a fixture of its own.
class SocialAgeTest : public SocialTest {};

TEST_F(SocialAgeTest, AgeTextOnTheClock) {
    // Read once for the whole table. The edge rows need the same reading inside formattedTimeAgo:
    // one second later, the age of 59 would already give "1m".
    const double now = NSDate::timeIntervalSince1970Now();
    struct Case {
        double age;
        const char* text;
    };
    // Units are cut off, not rounded: 59.9 minutes stay "59m" and 23:59 hours stay "23h". Years
    // start above 365 days, so 365 days are still 52 weeks and 366 days are "1y". A date in the
    // future gives a negative number of seconds.
    const Case cases[] = {
        {-30, "-30s"}, {59, "59s"}, {60, "1m"}, {119, "1m"}, {59.9 * 60, "59m"}, {3600, "1h"},
        {23 * 3600 + 59 * 60, "23h"}, {86400, "1d"}, {6 * 86400 + 23 * 3600, "6d"}, {7 * 86400, "1w"},
        {364 * 86400.0, "52w"}, {365 * 86400.0, "52w"}, {366 * 86400.0, "1y"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto post = make<SPost>();
        post->setCreationDate(now - c.age);
        EXPECT_EQ(post->formattedTimeAgo(), c.text);
    }
    EXPECT_EQ(make<SPost>()->formattedTimeAgo(), std::nullopt);
}

TEST(SocialEntities, EqualityFollowsClassAndId) {
    auto post = make<SPost>();
    post->setId("7");
    auto fbPost = make<SFBPost>();
    fbPost->setId("7");
    EXPECT_TRUE(post->isEqual(fbPost.get()));
    // Equality is not symmetric. The argument must be of the receiver's class or derived from it,
    // so a general post accepts a Facebook post with the same Id, but not the other way round.
    EXPECT_FALSE(fbPost->isEqual(post.get()));
    auto noId = make<SPost>();
    // Without an Id an entity does not even equal itself, so isEqual cannot be used to find
    // unsaved entities in a list.
    EXPECT_FALSE(noId->isEqual(noId.get()));
    EXPECT_FALSE(noId->isEqual(make<SPost>().get()));
    auto user = make<SUser>();
    user->setId("7");
    EXPECT_FALSE(post->isEqual(user.get()));
}

TEST(SocialEntities, OrdersAreStrictWeak) {
    auto withId = [](std::optional<std::string> id) {
        auto e = make<SEntity>();
        e->setId(std::move(id));
        return e;
    };
    // The first characters decide, since '9' is greater than '1'. An entity without an Id sorts
    // before those that have one.
    EXPECT_EQ(withId("99")->compare(*withId("100")), NSOrderedDescending);  // text, not number
    EXPECT_EQ(withId(std::nullopt)->compare(*withId("1")), NSOrderedAscending);
    EXPECT_EQ(withId("1")->compare(*withId(std::nullopt)), NSOrderedDescending);
    EXPECT_EQ(withId(std::nullopt)->compare(*withId(std::nullopt)), NSOrderedSame);

    auto dated = [](std::optional<double> date) {
        auto p = make<SPost>();
        p->setCreationDate(date);
        return p;
    };
    // The undated post is older than any dated one, whichever side asks.
    EXPECT_EQ(dated(10)->compareWithPostDate(*dated(std::nullopt)), NSOrderedAscending);
    EXPECT_EQ(dated(std::nullopt)->compareWithPostDate(*dated(10)), NSOrderedDescending);
    EXPECT_EQ(dated(5)->compareWithPostDate(*dated(10)), NSOrderedDescending);
    // Two undated posts are included because they must compare as equal to each other. If each
    // claimed to come before the other, the order would not be strict weak and sorting with it
    // would be undefined.
    SPost::PostList list = {dated(std::nullopt), dated(1), dated(3), dated(std::nullopt), dated(2)};
    sortPostsByDate(list);
    std::vector<std::optional<double>> dates;
    for (const auto& p : list)
        dates.push_back(p->creationDate());
    EXPECT_EQ(dates, (std::vector<std::optional<double>>{3, 2, 1, std::nullopt, std::nullopt}));
}

TEST(SocialEntities, PostAndMediaTypes) {
    struct Case {
        const char* text;
        int32_t postType;
        int32_t mediaType;
    };
    // Case is ignored, and an unknown or empty post type falls back to 0, the value for a status.
    // Media types use another scale: photo is 0 and everything else, video included, is -1, so the
    // two numbers must not be mixed.
    const Case cases[] = {{"Photo", 2, 0}, {"PHOTO", 2, 0}, {"video", 3, -1}, {"link", 1, -1},
                          {"status", 0, -1}, {"", 0, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SJSON e = {{"type", c.text}};
        EXPECT_EQ(postTypeFromElement(&e), c.postType);
        EXPECT_EQ(mediaTypeFromString(std::string(c.text)), c.mediaType);
    }
    EXPECT_EQ(postTypeFromElement(nullptr), 0);
    EXPECT_EQ(mediaTypeFromString(std::nullopt), -1);
}
