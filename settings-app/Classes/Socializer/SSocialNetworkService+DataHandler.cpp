// JSON handling and merging shared by every service.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "SSocialNetworkService.h"
#include "foundation/NSJSONSerialization.h"
#include "foundation/NSLog.h"

namespace {

// Merges new entities into held ones kept in the order `before` gives: one
// equal to an entity held (or added before it) is skipped; any other goes
// in front of the first entity it goes before, or at the end, and `placed`
// hears of the place it took then. Equal entities are found by a hash of
// their Ids, and in a list in order (as every merge leaves it) that first
// entity by halving, so a merge does not take time in the square of the
// entities; a held list out of order is walked from the front.
template <class T, class Before, class Placed>
std::size_t mergeInOrder(const std::vector<Ref<T>>& freshIn, std::vector<Ref<T>>& held,
                         std::set<int32_t>& addedIndexes, Before before, Placed placed) {
    // A copy, so that a list merged into itself is read as it was.
    const std::vector<Ref<T>> fresh = freshIn;
    std::unordered_map<std::string, std::vector<T*>> byId;
    for (const Ref<T>& entity : held)
        if (entity && entity->Id())
            byId[*entity->Id()].push_back(entity.get());
    const auto goesBefore = [&](const Ref<T>& a, const Ref<T>& b) { return before(*a, *b); };
    const bool inOrder = std::is_sorted(held.begin(), held.end(), goesBefore);
    std::set<int32_t> places;
    std::size_t added = 0;
    for (const Ref<T>& entity : fresh) {
        if (!entity)
            continue;
        if (entity->Id()) {
            std::vector<T*>& same = byId[*entity->Id()];
            if (std::any_of(same.begin(), same.end(), [&](T* other) { return other->isEqual(entity.get()); }))
                continue;
            same.push_back(entity.get());
        }
        const auto at = inOrder ? std::upper_bound(held.begin(), held.end(), entity, goesBefore)
                                : std::find_if(held.begin(), held.end(),
                                               [&](const Ref<T>& other) { return before(*entity, *other); });
        const auto place = static_cast<int32_t>(at - held.begin());
        placed(place, at == held.end());
        held.insert(at, entity);
        places.insert(place);
        ++added;
    }
    addedIndexes = std::move(places);
    return added;
}

}  // namespace

bool SSocialNetworkService::isErrorElement(const SJSON* element) {
    if (!element)
        return false;
    if (element->is_object()) {
        if (element->contains("error"))
            return true;
        auto errors = element->find("errors");
        return errors != element->end() && errors->is_array();
    }
    if (element->is_string())
        return element->get_ref<const std::string&>().find("error") != std::string::npos;
    return false;
}

NSError SSocialNetworkService::jsonErrorOf(const SJSON& element) {
    if (element.is_object()) {
        if (auto it = element.find("error"); it != element.end()) {
            if (it->is_object()) {
                if (auto message = aStrValue(&*it, "message"))
                    return NSError{*message, kJsonErrorCode, {}};
            }
            return NSError{textForm(*it).value_or("null"), kJsonErrorCode, {}};
        }
        if (auto it = element.find("errors"); it != element.end() && it->is_array()) {
            if (it->empty())
                return NSError{"errors", kJsonErrorCode, {}};
            const SJSON& first = it->front();
            return NSError{aStrValue(&first, "message").value_or(aStr(textForm(first))), kJsonErrorCode, {}};
        }
    }
    return NSError{aStr(textForm(element)), kJsonErrorCode, {}};
}

std::optional<SJSON> SSocialNetworkService::parseAnswer(const char* what, const std::string& body,
                                                        std::optional<NSError>& error) {
    std::optional<NSError> failure;
    std::optional<SJSON> value =
        NSJSONSerialization::JSONObjectWithData(body, NSJSONSerialization::kNone, failure);
    if (value && !isErrorElement(&*value)) {
        NSLog(std::string(what) + " : " + describeKindAndSize(*value));
        return value;
    }
    // Malformed (the reader's error) or an error element (its own error).
    if (value)
        failure = jsonErrorOf(*value);
    NSLog(std::string(what) + " error: " + (failure ? failure->domain : std::string("(null)")));
    error = failure;
    return std::nullopt;
}

void SSocialNetworkService::updateEntityWithJsonElement(const SJSON* element, SEntity& entity,
                                                        std::optional<NSError>&) {
    entity.fillWithElement(element);
}

void SSocialNetworkService::updateEntityWithJsonData(const std::string& body, SEntity& entity,
                                                     std::optional<NSError>& error) {
    auto value = parseAnswer("updateEntityWithJsonData", body, error);
    if (value)
        updateEntityWithJsonElement(&*value, entity, error);
}

std::size_t SSocialNetworkService::mergePostsByDate(const SPost::PostList& newPosts, SPost::PostList& posts,
                                                    std::set<int32_t>& addedIndexes) {
    // Newest first: a post goes before the first one older than itself.
    return mergeInOrder(
        newPosts, posts, addedIndexes,
        [](const SPost& a, const SPost& b) { return b.compareWithPostDate(a) == NSOrderedDescending; },
        [](int32_t place, bool appended) {
            if (!appended)
                NSLog("Inserting at index %d", static_cast<int>(place));
        });
}

std::size_t SSocialNetworkService::mergeEntitiesByID(const std::vector<Ref<SEntity>>& newEntities,
                                                     std::vector<Ref<SEntity>>& entities,
                                                     std::set<int32_t>& addedIndexes) {
    // By ascending Id: an entity goes before the first one of a greater Id.
    return mergeInOrder(
        newEntities, entities, addedIndexes,
        [](const SEntity& a, const SEntity& b) { return a.compare(b) == NSOrderedAscending; },
        [](int32_t, bool) {});
}
