// JSON handling and merging shared by every service.
#include <algorithm>

#include "SSocialNetworkService.h"
#include "foundation/NSJSONSerialization.h"
#include "foundation/NSLog.h"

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

std::size_t SSocialNetworkService::mergePostsByDate(const SPost::PostList& newPostsIn, SPost::PostList& posts,
                                                    std::set<int32_t>& addedIndexes) {
    // A copy, so that a list merged into itself is read as it was.
    const SPost::PostList newPosts = newPostsIn;
    const std::size_t before = posts.size();
    std::set<int32_t> added;
    for (const Ref<SPost>& post : newPosts) {
        if (!post)
            continue;
        if (std::any_of(posts.begin(), posts.end(), [&](const Ref<SPost>& held) { return held->isEqual(post.get()); }))
            continue;
        bool inserted = false;
        for (std::size_t i = 0; i < posts.size(); ++i) {
            if (posts[i]->compareWithPostDate(*post) == NSOrderedDescending) {
                NSLog("Inserting at index %d", static_cast<int>(i));
                posts.insert(posts.begin() + static_cast<std::ptrdiff_t>(i), post);
                added.insert(static_cast<int32_t>(i));
                inserted = true;
                break;
            }
        }
        if (!inserted) {
            posts.push_back(post);
            added.insert(static_cast<int32_t>(posts.size() - 1));
        }
    }
    addedIndexes = std::move(added);
    return posts.size() - before;
}

std::size_t SSocialNetworkService::mergeEntitiesByID(const std::vector<Ref<SEntity>>& newEntitiesIn,
                                                     std::vector<Ref<SEntity>>& entities,
                                                     std::set<int32_t>& addedIndexes) {
    const std::vector<Ref<SEntity>> newEntities = newEntitiesIn;
    const std::size_t before = entities.size();
    std::set<int32_t> added;
    for (const Ref<SEntity>& entity : newEntities) {
        if (!entity)
            continue;
        if (std::any_of(entities.begin(), entities.end(),
                        [&](const Ref<SEntity>& held) { return held->isEqual(entity.get()); }))
            continue;
        auto at = std::find_if(entities.begin(), entities.end(),
                               [&](const Ref<SEntity>& held) { return held->compare(*entity) == NSOrderedDescending; });
        const auto position = static_cast<int32_t>(at - entities.begin());
        entities.insert(at, entity);
        added.insert(position);
    }
    addedIndexes = std::move(added);
    return entities.size() - before;
}
