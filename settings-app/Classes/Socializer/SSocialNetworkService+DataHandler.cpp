// JSON handling and merging shared by every service.
#include <algorithm>
#include <cstddef>
#include <numeric>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "SSocialNetworkService.h"
#include "foundation/NSJSONSerialization.h"
#include "foundation/NSLog.h"

namespace {

// Counts how many of the marked places lie below a place (a Fenwick tree).
class PlaceCounter {
public:
    explicit PlaceCounter(std::size_t places) : counts(places + 1, 0) {}
    void mark(std::size_t place) {
        for (std::size_t i = place + 1; i < counts.size(); i += i & (~i + 1))
            ++counts[i];
    }
    std::size_t below(std::size_t place) const {
        std::size_t n = 0;
        for (std::size_t i = place; i > 0; i -= i & (~i + 1))
            n += counts[i];
        return n;
    }

private:
    std::vector<std::size_t> counts;
};

// Merges new entities into held ones kept in the order `before` gives, as
// walking from the front for each in turn would: one equal to an entity
// held (or added before it) is skipped; any other goes in front of the
// first entity it goes before, or at the end, and `placed` hears of the
// place it took then.
// A new entity later in order finds the first held one it goes before no
// nearer the front, whether or not the held list is in order (as every
// merge leaves it). So the held entities and the new ones, put in order,
// merge in one pass; the place a new entity took then was the held ones in
// front of it and the new ones before it that it does not go before.
// Equal entities are found by a hash of their Ids.
template <class T, class Before, class Placed>
std::size_t mergeInOrder(const std::vector<Ref<T>>& freshIn, std::vector<Ref<T>>& held,
                         std::set<int32_t>& addedIndexes, Before before, Placed placed) {
    // A copy, so that a list merged into itself is read as it was.
    const std::vector<Ref<T>> fresh = freshIn;
    std::unordered_map<std::string, std::vector<T*>> byId;
    for (const Ref<T>& entity : held)
        if (entity && entity->Id())
            byId[*entity->Id()].push_back(entity.get());
    std::vector<Ref<T>> added;
    for (const Ref<T>& entity : fresh) {
        if (!entity)
            continue;
        if (entity->Id()) {
            std::vector<T*>& same = byId[*entity->Id()];
            if (std::any_of(same.begin(), same.end(), [&](T* other) { return other->isEqual(entity.get()); }))
                continue;
            same.push_back(entity.get());
        }
        added.push_back(entity);
    }

    // The new ones in order, equal ones as they came, and each one's rank there.
    std::vector<std::size_t> sorted(added.size());
    std::iota(sorted.begin(), sorted.end(), std::size_t{0});
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return before(*added[a], *added[b]); });
    std::vector<std::size_t> rank(added.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        rank[sorted[i]] = i;

    std::vector<Ref<T>> merged;
    merged.reserve(held.size() + added.size());
    std::vector<std::size_t> heldBefore(added.size());
    std::size_t next = 0;
    for (std::size_t i : sorted) {
        for (; next < held.size() && !before(*added[i], *held[next]); ++next)
            merged.push_back(held[next]);
        heldBefore[i] = next;
        merged.push_back(added[i]);
    }
    merged.insert(merged.end(), held.begin() + static_cast<std::ptrdiff_t>(next), held.end());

    // As they came: a new one does not go before those earlier of a lower rank.
    const std::size_t heldCount = held.size();
    PlaceCounter earlier(added.size());
    std::set<int32_t> places;
    for (std::size_t i = 0; i < added.size(); ++i) {
        const std::size_t place = heldBefore[i] + earlier.below(rank[i]);
        placed(static_cast<int32_t>(place), place == heldCount + i);
        places.insert(static_cast<int32_t>(place));
        earlier.mark(rank[i]);
    }
    held = std::move(merged);
    addedIndexes = std::move(places);
    return added.size();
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
