#pragma once
// The types every social service shares: callbacks, answers and results.
//
// Callbacks may be empty; an empty one is not called. Started, finished and
// login callbacks always run on the main thread; a response handler runs
// where its service says (Facebook: main thread; Twitter: the request's
// thread).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Entities/SEntity.h"
#include "foundation/NSError.h"
#include "net/NSURLRequest.h"

class SLoginDetails;

// Request methods, as the services take them.
enum SRequestMethod : int32_t { kSRequestGET = 0, kSRequestPOST = 1, kSRequestDELETE = 2 };

// What a request produced: one entity, a list of entities, or nothing.
struct SResult {
    Ref<SEntity> entity;
    std::optional<std::vector<Ref<SEntity>>> entities;

    bool isEmpty() const { return !entity && !entities; }
};

// An answer as it arrived: parsed JSON (Facebook) or the body bytes
// (Twitter); neither after a failure.
struct SAnswerData {
    const SJSON* json = nullptr;
    const std::string* bytes = nullptr;

    bool isEmpty() const { return !json && !bytes; }
};

using SStartedCallback = std::function<void(int32_t serviceId)>;
using SFinishedCallback = std::function<void(int32_t serviceId, const std::optional<NSError>& error, const SResult& result)>;
using SResponseHandler = std::function<SResult(int32_t serviceId, Object* request, const SAnswerData& data,
                                               const NSHTTPURLResponse* response, std::optional<NSError>& error)>;
using SLoginCallback =
    std::function<void(int32_t serviceId, const std::optional<NSError>& error, Ref<SLoginDetails> loginDetails)>;
