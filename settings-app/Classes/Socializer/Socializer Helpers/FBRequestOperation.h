#pragma once
// A Facebook client request driven as an operation that reports through two
// closures on the main thread: started (when loading began) and completion
// (with the parsed result or the error). Starting the operation makes and
// sends the request; the operation keeps itself alive until its completion
// has run.

#include <functional>
#include <optional>

#include "SHelperFunctions.h"
#include "facebook/FBRequest.h"
#include "foundation/NSBlockOperation.h"

class FBRequestOperation : public NSBlockOperation, public FBRequestDelegate {
    OBJECT_CLASS(FBRequestOperation, NSBlockOperation)
public:
    using StartedHandler = std::function<void(FBRequestOperation& operation)>;
    using CompletionHandler =
        std::function<void(FBRequestOperation& operation, const SJSON* result, const std::optional<NSError>& error)>;

    static Ref<FBRequestOperation> operationWithBlock(std::function<void()> block, StartedHandler started,
                                                      CompletionHandler completion);

    void dealloc() override;
    void requestLoading(FBRequest& request) override;
    void requestDidFailWithError(FBRequest& request, const NSError& error) override;
    void requestDidLoad(FBRequest& request, const nlohmann::ordered_json& result) override;

    const Ref<FBRequest>& request() const { return request_; }
    void setRequest(Ref<FBRequest> r);
    const StartedHandler& startedHandler() const { return started_; }
    void setStartedHandler(StartedHandler h) { started_ = std::move(h); }
    const CompletionHandler& completionHandler() const { return completion_; }
    void setCompletionHandler(CompletionHandler h) { completion_ = std::move(h); }

private:
    void complete(std::optional<SJSON> result, std::optional<NSError> error);

    Ref<FBRequest> request_;
    StartedHandler started_;
    CompletionHandler completion_;
    // Held from the request's sending until its completion has run.
    Ref<FBRequestOperation> inFlight;
};
