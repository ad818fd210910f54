// The social library's JSON answers: any body gives entities or an error
// (users and posts of either service, a user filled in place, the answer of
// a Graph request), and new entities merge into held ones, each added at a
// place inside the list.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <type_traits>

#include "FuzzSupport.h"
#include "SFBPost.h"
#include "SFBUser.h"
#include "SFacebookService.h"
#include "STwitterPost.h"
#include "STwitterService.h"
#include "STwitterUser.h"
#include "facebook/FBRequest.h"

namespace {

void checkAdded(const std::set<int32_t>& added, std::size_t count, std::size_t size) {
    // Two entities placed at one index show as one place.
    if (added.size() > count)
        Fuzz::fail("a merge reports more places than entities it placed");
    for (int32_t at : added)
        if (at < 0 || static_cast<std::size_t>(at) >= size)
            Fuzz::fail("a merge reports a place outside the list");
}

SPost::PostList posts(const std::vector<Ref<SEntity>>& entities) {
    SPost::PostList list;
    for (const Ref<SEntity>& entity : entities)
        if (Ref<SPost> post = dynamicRef<SPost>(entity))
            list.push_back(post);
    return list;
}

// Merges and checks the places the merge reports.
template <class Service, class List>
void merge(const Service& service, const List& fresh, List& held) {
    std::set<int32_t> added;
    std::size_t count = 0;
    if constexpr (std::is_same_v<List, SPost::PostList>)
        count = service.mergePostsByDate(fresh, held, added);
    else
        count = service.mergeEntitiesByID(fresh, held, added);
    checkAdded(added, count, held.size());
}

template <class Service>
void mergeInto(const Service& service, const std::vector<Ref<SEntity>>& entities) {
    // Merged into nothing, then into what the first merge made, then the
    // list into itself.
    std::vector<Ref<SEntity>> held;
    merge(service, entities, held);
    merge(service, entities, held);
    merge(service, held, held);

    SPost::PostList list;
    merge(service, posts(entities), list);
    merge(service, list, list);
    (void)service.getSinceIdForPosts(list);
    (void)service.getBeforeIdForPosts(list);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Fuzz::setUp();
    const std::string body(reinterpret_cast<const char*>(data), size);
    static const Ref<STwitterService> twitter = make<STwitterService>();
    static const Ref<SFacebookService> facebook = make<SFacebookService>();

    std::optional<NSError> error;
    if (auto list = twitter->deserializeJsonData<STwitterPost>(body, error))
        mergeInto(*twitter, *list);
    error.reset();
    if (auto list = twitter->deserializeJsonData<STwitterUser>(body, error))
        mergeInto(*twitter, *list);
    error.reset();
    Ref<STwitterUser> user = make<STwitterUser>();
    twitter->updateEntityWithJsonData(body, *user, error);
    (void)user->description();

    // A Graph answer: the user itself, or a "data" list of users or posts.
    error.reset();
    (void)FBRequest::parseAnswer(400, body, error);
    error.reset();
    if (std::optional<SJSON> json = FBRequest::parseAnswer(200, body, error)) {
        Ref<SFBUser> fbUser = make<SFBUser>();
        facebook->updateEntityWithJsonElement(&*json, *fbUser, error);
        mergeInto(*facebook, facebook->deserializeJsonElement<SFBUser>(aVariantValue(&*json, "data"), error));
        mergeInto(*facebook, facebook->deserializeJsonElement<SFBPost>(aVariantValue(&*json, "data"), error));
    }
    return 0;
}
