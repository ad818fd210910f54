// Error answers, deserialising and merging.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "SFBPost.h"
#include "SFBUser.h"
#include "SSocialNetworkService.h"
#include "SocialTestSupport.h"
#include "foundation/NSLog.h"

namespace {

// A null id or an empty minute leaves that field unset, which the merge tests need for posts
// without Id or date. Minute 4 becomes 36000 + 240 = 36240 seconds.
Ref<SPost> post(const char* id, std::optional<double> minute) {
    auto p = make<SFBPost>();
    if (id)
        p->setId(std::string(id));
    if (minute)
        p->setCreationDate(36000 + *minute * 60);
    return p;
}

// Posts without an Id show as "-", so their places can be compared too.
std::vector<std::string> ids(const SPost::PostList& list) {
    std::vector<std::string> out;
    for (const auto& p : list)
        out.push_back(p->Id().value_or("-"));
    return out;
}

}  // namespace

TEST(SocialDataHandler, ErrorElements) {
    struct Case {
        const char* name;
        SJSON element;
        bool isError;
    };
    // What counts is that an object has the key "error" or "errors", in lower case and whatever
    // the value, even null. A text counts if it contains "error" in lower case. Arrays are not
    // searched, so a list that holds an error object is still treated as data.
    const Case cases[] = {
        {"error null", SJSON::parse(R"({"error": null})"), true},
        {"Error capitalised", SJSON::parse(R"({"Error": "x"})"), false},
        {"text with error inside", SJSON("an error happened"), true},
        {"text Error", SJSON("Error"), false},
        {"array holding an error object", SJSON::parse(R"([{"error": 1}])"), false},
        {"errors list", SJSON::parse(R"({"errors": [{"message": "Rate limit exceeded", "code": 88}]})"), true},
        {"number", SJSON(5), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SSocialNetworkService::isErrorElement(&c.element), c.isError);
    }
    // No element at all is not an error.
    EXPECT_FALSE(SSocialNetworkService::isErrorElement(nullptr));
}

TEST(SocialDataHandler, ErrorAnswersBecomeErrors) {
    struct Case {
        const char* name;
        std::string body;
        std::string domain;
        int code;
    };
    // An error answer gives its message as the domain, with code 87333. In a list the first entry
    // decides: without a message its own JSON becomes the domain, and an empty list gives the
    // key's name. Anything that cannot be read as an object or array ends as Cocoa error 3840. The
    // deeply nested rows must end that way too, without exhausting the stack.
    const Case cases[] = {
        {"error text", R"({"error": "Not authorized"})", "Not authorized", 87333},
        {"error nested 100,000 deep", R"({"error": )" + std::string(100000, '[') + std::string(100000, ']') + "}",
         "NSCocoaErrorDomain", 3840},
        {"data nested past the reader's bound", std::string(100, '[') + std::string(100, ']'), "NSCocoaErrorDomain",
         3840},
        {"error object", R"({"error": {"message": "Invalid OAuth access token.", "type": "OAuthException", "code": 190}})",
         "Invalid OAuth access token.", 87333},
        {"errors list", R"({"errors": [{"message": "Rate limit exceeded", "code": 88}, {"message": "b"}]})",
         "Rate limit exceeded", 87333},
        {"errors list without a message", R"({"errors": [{"code": 88}]})", R"({"code":88})", 87333},
        {"empty errors list", R"({"errors": []})", "errors", 87333},
        {"bare text", R"("text")", "NSCocoaErrorDomain", 3840},
        {"bare number", "5", "NSCocoaErrorDomain", 3840},
        {"no JSON", "<html>", "NSCocoaErrorDomain", 3840},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto user = make<SFBUser>();
        // Set beforehand so that the check below can show that a failed update leaves the entity
        // as it was.
        user->setName("kept");
        std::optional<NSError> error;
        SSocialNetworkService::updateEntityWithJsonData(c.body, *user, error);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain, c.domain);
        EXPECT_EQ(error->code, c.code);
        EXPECT_EQ(user->name(), "kept");

        std::optional<NSError> listError;
        // This form takes the identifier in place of a service object. On an error it returns no
        // list, which callers can tell from the empty list of an answer without items.
        EXPECT_EQ(SSocialNetworkService::deserializeJsonData<SFBUser>(1000, c.body, listError), std::nullopt);
        ASSERT_TRUE(listError);
        EXPECT_EQ(listError->domain, c.domain);
    }
}

TEST(SocialDataHandler, AnswersBecomeEntitiesAndAreLoggedByKindOnly) {
    auto service = make<SSocialNetworkService>();
    std::optional<NSError> error;
    NSLogCapture log;
    auto list = service->deserializeJsonData<SFBUser>(R"([{"id": "1", "name": "secret name"}, {"id": "2"}])", error);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), 2u);
    EXPECT_FALSE(error);
    EXPECT_TRUE(log.contains("deserializeJsonData : array of 2 items"));
    // The log may tell the kind and the size of an answer, never its content, since answers carry
    // personal data.
    EXPECT_FALSE(log.contains("secret name"));

    // A single object is returned as a list of one, so callers handle both forms alike.
    auto one = service->deserializeJsonData<SFBUser>(R"({"id": "3"})", error);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0]->Id(), "3");

    SJSON empty = SJSON::array();
    EXPECT_TRUE(service->deserializeJsonElement<SFBUser>(&empty, error).empty());
    // A null element gives one blank entity, unlike an empty array, which gives none. Even the
    // blank one gets the service identifier.
    auto nothing = service->deserializeJsonElement<SFBUser>(nullptr, error);
    ASSERT_EQ(nothing.size(), 1u);
    EXPECT_EQ(nothing[0]->Id(), std::nullopt);
    EXPECT_EQ(nothing[0]->socialServiceId(), 1000);

    auto user = make<SFBUser>();
    // The answer below has no email, so this value must be gone afterwards: an update clears
    // fields that the answer leaves out instead of keeping old ones.
    user->setEmail("keep@example.org");
    std::optional<NSError> untouched;
    service->updateEntityWithJsonData(R"({"id": "4", "name": "Four"})", *user, untouched);
    EXPECT_FALSE(untouched);
    EXPECT_EQ(user->name(), "Four");
    EXPECT_EQ(user->email(), std::nullopt);  // named by the rule, absent in the answer
}

TEST(SocialDataHandler, MergeByDate) {
    auto service = make<SSocialNetworkService>();
    struct Case {
        const char* name;
        SPost::PostList held;
        SPost::PostList incoming;
        std::vector<std::string> result;
        // Places at the moment of each insertion, not in the finished list. As a set it drops
        // repeats, so it can be smaller than the number added.
        std::set<int32_t> indexes;
        std::size_t added;
    };
    // The list runs from newest to oldest. In the first row, 5 goes to place 0 and makes 5, 4, 2,
    // 0; then 1 goes before 0 at place 3, hence {0, 3}. Into the empty list x is appended at 0,
    // then y goes in front at 0: two added, one index. A known Id is skipped even if its date
    // differs, and the held post keeps its old one.
    const Case cases[] = {
        {"two into three", {post("4", 4), post("2", 2), post("0", 0)}, {post("5", 5), post("1", 1)},
         {"5", "4", "2", "1", "0"}, {0, 3}, 2},
        {"equal date goes after", {post("a", 3)}, {post("b", 3)}, {"a", "b"}, {1}, 1},
        {"into empty, in order", {}, {post("x", 0), post("y", 5)}, {"y", "x"}, {0}, 2},
        {"duplicate by Id, other date", {post("a", 3)}, {post("a", 9)}, {"a"}, {}, 0},
        {"no Id is always added", {post("a", 3)}, {post(nullptr, 5), post(nullptr, 5)}, {"-", "-", "a"}, {0, 1}, 2},
        {"undated goes last", {post("a", 3)}, {post("u", std::nullopt)}, {"a", "u"}, {1}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SPost::PostList held = c.held;
        // The leftover 99 must vanish: the merge clears the set before it fills it.
        std::set<int32_t> indexes = {99};
        EXPECT_EQ(service->mergePostsByDate(c.incoming, held, indexes), c.added);
        EXPECT_EQ(ids(held), c.result);
        EXPECT_EQ(indexes, c.indexes);
    }
}

TEST(SocialDataHandler, MergeAListIntoItself) {
    auto service = make<SSocialNetworkService>();
    // Both arguments are the same list, so the merge has to read from a copy, or inserting would
    // disturb the walk. "b" equals itself by Id and is skipped, while a post without an Id equals
    // nothing, not even itself.
    SPost::PostList list = {post("b", 2), post(nullptr, 1)};
    std::set<int32_t> indexes;
    EXPECT_EQ(service->mergePostsByDate(list, list, indexes), 1u);  // only the post without an Id
    EXPECT_EQ(list.size(), 3u);
}

TEST(SocialDataHandler, MergeById) {
    auto service = make<SSocialNetworkService>();
    auto entity = [](const char* id) {
        auto e = make<SFBUser>();
        e->setId(std::string(id));
        return Ref<SEntity>(e);
    };
    std::vector<Ref<SEntity>> held = {entity("100"), entity("300")};
    std::set<int32_t> indexes;
    // Ids are compared as text, not as numbers: "99" sorts behind "300". So "200" goes to place 1,
    // "99" is appended at 3, and "100" is known.
    EXPECT_EQ(service->mergeEntitiesByID({entity("200"), entity("99"), entity("100")}, held, indexes), 2u);
    std::vector<std::string> order;
    for (const auto& e : held)
        order.push_back(*e->Id());
    EXPECT_EQ(order, (std::vector<std::string>{"100", "200", "300", "99"}));
    EXPECT_EQ(indexes, (std::set<int32_t>{1, 3}));
}

namespace {

// The merges as their steps put them: a new entity equal to one held (or
// added before it) is skipped; any other is put in front of the first held
// entity it goes before, found by walking from the front, or appended.
// `insertions` gets the log lines of the posts' merge.
template <class T, class Before>
std::size_t mergeByWalking(const std::vector<Ref<T>>& freshIn, std::vector<Ref<T>>& held, std::set<int32_t>& added,
                           Before before, std::vector<std::string>* insertions = nullptr) {
    // Copied first, because the caller may pass the held list itself and the insertions below
    // would then invalidate the loop.
    const std::vector<Ref<T>> fresh = freshIn;
    std::size_t count = 0;
    added.clear();
    for (const Ref<T>& entity : fresh) {
        // The held entity is asked, not the new one. That matters for a base and a derived entity,
        // whose equality holds one way only. Entities added earlier in the same call are in `held`
        // too, so repeats within the new list are skipped as well.
        if (std::any_of(held.begin(), held.end(), [&](const Ref<T>& h) { return h->isEqual(entity.get()); }))
            continue;
        // `before` is false for equal entities, so a new one ends up behind the held ones it
        // equals in order. With an unsorted list the first match still decides.
        const auto at = std::find_if(held.begin(), held.end(), [&](const Ref<T>& h) { return before(*entity, *h); });
        // Appending writes no log line, so the end position is left out here.
        if (insertions && at != held.end())
            insertions->push_back("Inserting at index " + std::to_string(at - held.begin()));
        // Taken before the insertion, which invalidates the iterator.
        added.insert(static_cast<int32_t>(at - held.begin()));
        held.insert(at, entity);
        ++count;
    }
    return count;
}

// Strictly ascending, so two equal Ids go before each other in neither direction.
bool byId(const SEntity& a, const SEntity& b) { return a.compare(b) == NSOrderedAscending; }
// The receiver is b: "descending" means that b sorts behind a, in an order that puts the newest
// first.
bool newer(const SPost& a, const SPost& b) { return b.compareWithPostDate(a) == NSOrderedDescending; }

// Few Ids and dates, so that equal ones meet; some missing; entities of
// a base class and a derived one, which equal each other one way only.
Ref<SPost> randomPost(std::mt19937& random, unsigned ids, unsigned dates) {
    Ref<SPost> p = random() % 2 ? make<SPost>() : Ref<SPost>(make<SFBPost>());
    // About one post in eight has no Id, and likewise one in eight no date. The rest draw from
    // small ranges: with 4 Ids and 3 dates, nearly every list has repeats.
    if (random() % 8)
        p->setId(std::to_string(random() % ids));
    if (random() % 8)
        p->setCreationDate(static_cast<double>(random() % dates));
    return p;
}

std::vector<Ref<SPost>> randomPosts(std::mt19937& random, std::size_t count, unsigned ids = 40, unsigned dates = 12) {
    std::vector<Ref<SPost>> list;
    for (std::size_t i = 0; i < count; ++i)
        list.push_back(randomPost(random, ids, dates));
    return list;
}

// Copies the references, not the posts, so both lists hold the same objects.
std::vector<Ref<SEntity>> asEntities(const std::vector<Ref<SPost>>& posts) {
    return std::vector<Ref<SEntity>>(posts.begin(), posts.end());
}

enum class Arrival { AsDrawn, InOrder, Reversed };

// The list as drawn, or put in the merge's order (equal ones as drawn),
// or that order reversed.
template <class T, class Before>
std::vector<Ref<T>> arranged(std::vector<Ref<T>> list, Arrival arrival, Before before) {
    // The stable sort keeps equal entities as drawn. Reversing then turns those around as well, so
    // ties reach the merge in both orders.
    if (arrival != Arrival::AsDrawn)
        std::stable_sort(list.begin(), list.end(), [&](const Ref<T>& a, const Ref<T>& b) { return before(*a, *b); });
    if (arrival == Arrival::Reversed)
        std::reverse(list.begin(), list.end());
    return list;
}

}  // namespace

// Checks the service's merges against the plain walk above, which is slow but easy to follow.
// Lists, counts, places and log lines must all agree, so a faster search in the service may not
// change where anything goes.
TEST(SocialDataHandler, MergesPlaceAsAWalkFromTheFrontDoes) {
    auto service = make<SSocialNetworkService>();
    struct Shape {
        const char* name;
        unsigned ids, dates;
        Arrival arrival;
    };
    const Shape shapes[] = {
        {"as drawn", 40, 12, Arrival::AsDrawn},
        {"many equal, as drawn", 4, 3, Arrival::AsDrawn},
        {"in order", 40, 12, Arrival::InOrder},
        {"many equal, in order", 4, 3, Arrival::InOrder},
        {"reversed", 40, 12, Arrival::Reversed},
        {"many equal, reversed", 4, 3, Arrival::Reversed},
    };
    // A fixed seed repeats the same draws in each run, so a failing round named by the trace can
    // be run again. Adding or moving a draw changes the rounds behind it.
    std::mt19937 random(7);
    for (const Shape& shape : shapes) {
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(std::string(shape.name) + ", round " + std::to_string(round));
            // Held lists as merges leave them, and, every fourth round, shuffled.
            const bool shuffled = round % 4 == 3;
            SPost::PostList posts, expectedPosts;
            std::vector<Ref<SEntity>> entities, expectedEntities;
            std::set<int32_t> ignored;
            // Merging into an empty list leaves `posts` in order and without repeats, as the
            // service would hold it.
            mergeByWalking(randomPosts(random, random() % 30, shape.ids, shape.dates), posts, ignored, newer);
            mergeByWalking(asEntities(randomPosts(random, random() % 30, shape.ids, shape.dates)), entities, ignored,
                           byId);
            // Rounds 3, 7, 11 and so on break that order. A search that relies on sorted lists
            // finds another place there than the walk, so the service has to notice it or give the
            // same answer.
            if (shuffled) {
                std::shuffle(posts.begin(), posts.end(), random);
                std::shuffle(entities.begin(), entities.end(), random);
            }
            // Copied after the shuffle: both merges must start from the same list.
            expectedPosts = posts;
            expectedEntities = entities;
            const SPost::PostList drawn = randomPosts(random, random() % 30, shape.ids, shape.dates);
            const SPost::PostList fresh = arranged(drawn, shape.arrival, newer);
            const std::vector<Ref<SEntity>> freshEntities = arranged(asEntities(drawn), shape.arrival, byId);

            std::set<int32_t> added, expectedAdded;
            std::vector<std::string> insertions;
            // Begins after the setup, so it sees just the lines of the service's merge. They are
            // compared before the merge by Id starts.
            NSLogCapture log;
            EXPECT_EQ(service->mergePostsByDate(fresh, posts, added),
                      mergeByWalking(fresh, expectedPosts, expectedAdded, newer, &insertions));
            EXPECT_EQ(posts, expectedPosts);
            EXPECT_EQ(added, expectedAdded);
            EXPECT_EQ(log.lines(), insertions);

            EXPECT_EQ(service->mergeEntitiesByID(freshEntities, entities, added),
                      mergeByWalking(freshEntities, expectedEntities, expectedAdded, byId));
            EXPECT_EQ(entities, expectedEntities);
            EXPECT_EQ(added, expectedAdded);
        }
    }
}

TEST(SocialDataHandler, MergesOfTwentyThousandEntities) {
    auto service = make<SSocialNetworkService>();
    NSLogCapture log;
    // Padded to five digits so that the order of the texts is the order of the numbers: 42 becomes
    // "00042", which sorts before "00100".
    auto id = [](int n) {
        std::string text = std::to_string(n);
        return std::string(5 - text.size(), '0') + text;
    };
    // Held: the even Ids; new: the odd ones from the greatest down, and
    // the held ones again.
    std::vector<Ref<SEntity>> held, fresh;
    SPost::PostList heldPosts, freshPosts;
    for (int n = 0; n < 20000; n += 2) {
        auto user = make<SFBUser>();
        user->setId(id(n));
        held.push_back(user);
        auto post = make<SFBPost>();
        post->setId(id(n));
        // The dates fall as the Ids rise. Newest first is then the same as smallest Id first, and
        // both merges must end in the same order.
        post->setCreationDate(20000 - n);
        heldPosts.push_back(post);
    }
    for (int n = 19999; n > 0; n -= 2) {
        auto user = make<SFBUser>();
        user->setId(id(n));
        fresh.push_back(user);
        auto post = make<SFBPost>();
        post->setId(id(n));
        post->setCreationDate(20000 - n);
        freshPosts.push_back(post);
    }
    // These 10000 repeats must be skipped, so the counts below stay at 10000 although 20000
    // entities come in.
    fresh.insert(fresh.end(), held.begin(), held.end());
    freshPosts.insert(freshPosts.end(), heldPosts.begin(), heldPosts.end());

    std::set<int32_t> added;
    EXPECT_EQ(service->mergeEntitiesByID(fresh, held, added), 10000u);
    ASSERT_EQ(held.size(), 20000u);
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(held[n]->Id(), id(n));
    // Id 2k+1 went in behind the k+1 even Ids below it.
    EXPECT_EQ(added.size(), 10000u);
    // The greatest Id comes first and the later ones go in before it, so no earlier insertion
    // shifts a place: 19999 is appended behind all 10000 held ones, and 1 goes in last, behind Id
    // 0 alone.
    EXPECT_EQ(*added.begin(), 1);
    EXPECT_EQ(*added.rbegin(), 10000);

    // The set still holds the places of the merge by Id; the merge by date replaces them.
    EXPECT_EQ(service->mergePostsByDate(freshPosts, heldPosts, added), 10000u);
    ASSERT_EQ(heldPosts.size(), 20000u);
    for (int n = 0; n < 20000; ++n)
        ASSERT_EQ(heldPosts[n]->Id(), id(n));
    EXPECT_EQ(added.size(), 10000u);
    // The first went in at the end: appended, not inserted.
    EXPECT_TRUE(log.contains("Inserting at index 9999"));
    EXPECT_FALSE(log.contains("Inserting at index 10000"));
}

// The worst case for searching from either end or for moving elements one by one: 99900 insertions
// spread over just 100 places. Work that grows with the square of the length would show here as a
// very long run.
TEST(SocialDataHandler, MergesOfAHundredThousandEachGoingToTheFront) {
    auto service = make<SSocialNetworkService>();
    NSLogCapture log;
    // Six digits this time, so that Ids up to 99999 still sort as text in number order.
    auto id = [](int n) {
        std::string text = std::to_string(n);
        return std::string(6 - text.size(), '0') + text;
    };
    // Post n has Id n and date n. Held: every thousandth; new: all of them,
    // each going in front of those added before it (Ids from the greatest
    // down, posts oldest first).
    SPost::PostList posts, heldPosts;
    std::vector<Ref<SEntity>> held;
    for (int n = 0; n < 100000; ++n) {
        auto post = make<SFBPost>();
        post->setId(id(n));
        post->setCreationDate(n);
        posts.push_back(post);
        if (n % 1000 == 0) {
            // Each newer post goes to the front, which gives the newest-first order the date merge
            // expects, while `held` is filled in rising order of Id.
            heldPosts.insert(heldPosts.begin(), post);
            held.push_back(post);
        }
    }
    const std::vector<Ref<SEntity>> fresh(posts.rbegin(), posts.rend());

    std::set<int32_t> added;
    // All 100000 come in, but the 100 held ones are among them and are skipped.
    EXPECT_EQ(service->mergeEntitiesByID(fresh, held, added), 99900u);
    ASSERT_EQ(held.size(), 100000u);
    for (int n = 0; n < 100000; ++n)
        ASSERT_EQ(held[n]->Id(), id(n));
    // Id n went in behind the held ones up to it: n / 1000 + 1 of them.
    std::set<int32_t> expected;
    // For example, Id 99999 goes behind all 100 held ones, at place 100, and Id 1 behind Id 0
    // alone, at place 1. The thousand Ids that share a place collapse into one index.
    for (int32_t place = 1; place <= 100; ++place)
        expected.insert(place);
    EXPECT_EQ(added, expected);

    // Oldest first: posts 1 to 999 are newer than held post 0 but older than the other 99, so each
    // goes in at place 99.
    EXPECT_EQ(service->mergePostsByDate(posts, heldPosts, added), 99900u);
    ASSERT_EQ(heldPosts.size(), 100000u);
    for (int n = 0; n < 100000; ++n)
        ASSERT_EQ(heldPosts[n]->Id(), id(99999 - n));
    // Post n went in behind the held ones newer than itself, at 99 - n / 1000.
    expected.clear();
    for (int32_t place = 0; place < 100; ++place)
        expected.insert(place);
    EXPECT_EQ(added, expected);
    const std::vector<std::string> lines = log.lines();
    // Held post 0 is the oldest of all, so nothing is appended and each added post writes a line.
    // The capture also covers the merge by Id, so the exact count shows that it logs no
    // insertions.
    ASSERT_EQ(lines.size(), 99900u);
    // Post 1 is the first one added, and post 99999, newer than all the others, the last.
    EXPECT_EQ(lines.front(), "Inserting at index 99");
    EXPECT_EQ(lines.back(), "Inserting at index 0");
}
