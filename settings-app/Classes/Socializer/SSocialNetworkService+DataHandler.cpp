// JSON handling and merging shared by every service.
#include <algorithm>
#include <string>
#include <unordered_map>
#include <vector>

#include "SSocialNetworkService.h"
#include "foundation/NSJSONSerialization.h"
#include "foundation/NSLog.h"

namespace {

// Counts, by rank, how many ranks up to one have been marked (a Fenwick tree).
class RankCounter {
public:
    explicit RankCounter(std::size_t ranks) : counts(ranks + 1, 0) {}
    void mark(std::size_t rank) {
        for (std::size_t i = rank + 1; i < counts.size(); i += i & (~i + 1))
            ++counts[i];
    }
    std::size_t upTo(std::size_t rank) const {
        std::size_t n = 0;
        for (std::size_t i = rank + 1; i > 0; i -= i & (~i + 1))
            n += counts[i];
        return n;
    }

private:
    std::vector<std::size_t> counts;
};

// Merges new entities into held ones kept in the order `before` gives: one
// equal to an entity held (or added before it) is skipped; any other goes
// in front of the first entity it goes before, or at the end, and `placed`
// hears of the place it took then. Equal entities are found by a hash of
// their Ids and places by counting, so that a merge takes time in
// proportion to the entities, not to their square. A held list out of order,
// which no merge leaves, is walked from the front for every entity instead.
template <class T, class Before, class Placed>
std::size_t mergeInOrder(const std::vector<Ref<T>>& freshIn, std::vector<Ref<T>>& held,
                         std::set<int32_t>& addedIndexes, Before before, Placed placed) {
    // A copy, so that a list merged into itself is read as it was.
    const std::vector<Ref<T>> fresh = freshIn;
    const std::size_t heldCount = held.size();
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

    std::set<int32_t> places;
    auto goesBefore = [&](const Ref<T>& a, const Ref<T>& b) { return before(*a, *b); };
    if (!std::is_sorted(held.begin(), held.end(), goesBefore)) {
        for (const Ref<T>& entity : added) {
            const auto at = std::find_if(held.begin(), held.end(), [&](const Ref<T>& h) { return before(*entity, *h); });
            const auto place = static_cast<int32_t>(at - held.begin());
            placed(place, at == held.end());
            held.insert(at, entity);
            places.insert(place);
        }
        addedIndexes = std::move(places);
        return added.size();
    }

    // In order, each goes after every held entity it does not go before and
    // after every one added earlier that it does not go before.
    std::vector<std::size_t> sorted(added.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = i;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](std::size_t a, std::size_t b) { return before(*added[a], *added[b]); });
    std::vector<std::size_t> rank(added.size());
    std::size_t ranks = 0;
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i > 0 && before(*added[sorted[i - 1]], *added[sorted[i]]))
            ++ranks;
        rank[sorted[i]] = ranks;
    }
    RankCounter earlier(added.size());
    for (std::size_t i = 0; i < added.size(); ++i) {
        const auto heldBefore = std::upper_bound(held.begin(), held.end(), added[i], goesBefore) - held.begin();
        const auto place = static_cast<int32_t>(static_cast<std::size_t>(heldBefore) + earlier.upTo(rank[i]));
        placed(place, static_cast<std::size_t>(place) == heldCount + i);
        places.insert(place);
        earlier.mark(rank[i]);
    }
    std::vector<Ref<T>> inOrder;
    inOrder.reserve(sorted.size());
    for (std::size_t i : sorted)
        inOrder.push_back(added[i]);
    std::vector<Ref<T>> merged;
    merged.reserve(heldCount + added.size());
    std::merge(held.begin(), held.end(), inOrder.begin(), inOrder.end(), std::back_inserter(merged), goesBefore);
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
