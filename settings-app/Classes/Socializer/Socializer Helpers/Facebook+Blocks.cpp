/*
 * Builds Facebook request operations whose network request is not made until the operation runs.
 * Each public function wraps one session call in a small closure and hands it to the shared
 * operation template, which installs the handlers and an execution block. When that block runs, it
 * calls the closure with the session and the operation as delegate, then stores the returned
 * request through setRequest, so the delegate callbacks lead to the handlers.
 */
#include "Facebook+Blocks.h"

namespace FacebookBlocks {

namespace {

// An operation whose block makes the request through `makeRequest`.
template <class MakeRequest>
Ref<FBRequestOperation> operation(Facebook& session, Started started, Completion completion, MakeRequest makeRequest) {
    // Made directly rather than through operationWithBlock, because the block needs a weak
    // reference to an operation that already exists.
    auto op = make<FBRequestOperation>();
    op->setStartedHandler(std::move(started));
    op->setCompletionHandler(std::move(completion));
    // The session is held strongly so that it outlives the wait before the start. The operation is
    // held weakly, since it owns this block and a strong reference would keep both alive forever.
    op->addExecutionBlock([session = Ref<Facebook>(&session), weakOp = WeakRef<FBRequestOperation>(op),
                           makeRequest = std::move(makeRequest)] {
        // If the operation is already gone, no request is made and neither handler runs.
        if (Ref<FBRequestOperation> self = weakOp.lock())
            self->setRequest(makeRequest(*session, self.get()));
    });
    return op;
}

}  // namespace

Ref<FBRequestOperation> requestWithParams(Facebook& session, FBRequest::Parameters params, Started started,
                                          Completion completion) {
    return operation(session, std::move(started), std::move(completion),
                     [params](Facebook& s, Object* delegate) { return s.requestWithParams(params, delegate); });
}

Ref<FBRequestOperation> requestWithMethodName(Facebook& session, const std::string& methodName,
                                              FBRequest::Parameters params, const std::string& httpMethod,
                                              Started started, Completion completion) {
    // The name, parameters and method are captured by value, because the block may run long after
    // the caller's arguments are gone.
    return operation(session, std::move(started), std::move(completion),
                     [methodName, params, httpMethod](Facebook& s, Object* delegate) {
                         return s.requestWithMethodName(methodName, params, httpMethod, delegate);
                     });
}

Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath, Started started,
                                             Completion completion) {
    // Without parameters or an HTTP method, the matching shorter session overload is called, which
    // leaves those choices to the session.
    return operation(session, std::move(started), std::move(completion),
                     [graphPath](Facebook& s, Object* delegate) { return s.requestWithGraphPath(graphPath, delegate); });
}

Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath,
                                             FBRequest::Parameters params, Started started, Completion completion) {
    return operation(session, std::move(started), std::move(completion),
                     [graphPath, params](Facebook& s, Object* delegate) {
                         return s.requestWithGraphPath(graphPath, params, delegate);
                     });
}

Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath,
                                             FBRequest::Parameters params, const std::string& httpMethod,
                                             Started started, Completion completion) {
    return operation(session, std::move(started), std::move(completion),
                     [graphPath, params, httpMethod](Facebook& s, Object* delegate) {
                         return s.requestWithGraphPath(graphPath, params, httpMethod, delegate);
                     });
}

}  // namespace FacebookBlocks
