/*
 * Bridges Facebook request delegate callbacks to two closures posted to the main run loop. The
 * execution block is expected to call setRequest, which makes the operation hold itself; both the
 * failure and the success callback go through complete, which runs the completion closure and then
 * drops that hold.
 */
#include "FBRequestOperation.h"

#include "foundation/RunLoop.h"

Ref<FBRequestOperation> FBRequestOperation::operationWithBlock(std::function<void()> block, StartedHandler started,
                                                               CompletionHandler completion) {
    auto operation = make<FBRequestOperation>();
    operation->addExecutionBlock(std::move(block));
    operation->setStartedHandler(std::move(started));
    operation->setCompletionHandler(std::move(completion));
    return operation;
}

void FBRequestOperation::dealloc() {
    request_ = nullptr;
    started_ = nullptr;
    completion_ = nullptr;
    NSBlockOperation::dealloc();
}

void FBRequestOperation::setRequest(Ref<FBRequest> r) {
    request_ = std::move(r);
    // A deliberate reference cycle: the operation survives without outside owners until complete
    // breaks it. A null request takes no hold.
    inFlight = request_ ? Ref<FBRequestOperation>(this) : nullptr;
}

void FBRequestOperation::requestLoading(FBRequest&) {
    RunLoop::main().post([self = Ref<FBRequestOperation>(this)] {
        if (self->started_)
            self->started_(*self);
    });
}

void FBRequestOperation::complete(std::optional<SJSON> result, std::optional<NSError> error) {
    RunLoop::main().post([self = Ref<FBRequestOperation>(this), result = std::move(result), error = std::move(error)] {
        // The result pointer refers to the posted closure's own copy, so a handler must copy the
        // JSON if it needs it after returning.
        if (self->completion_)
            self->completion_(*self, result ? &*result : nullptr, error);
        // Dropped only after the handler has run; the closure's self still keeps the object valid
        // through this line.
        self->inFlight = nullptr;
    });
}

void FBRequestOperation::requestDidFailWithError(FBRequest&, const NSError& error) { complete(std::nullopt, error); }

void FBRequestOperation::requestDidLoad(FBRequest&, const nlohmann::ordered_json& result) {
    complete(result, std::nullopt);
}
