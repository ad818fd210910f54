#pragma once
// Request operations made by a Facebook session: each answers a new
// operation, not yet started; starting it makes the session's request with
// the operation as its delegate.

#include <string>

#include "FBRequestOperation.h"
#include "facebook/Facebook.h"

namespace FacebookBlocks {

using Started = FBRequestOperation::StartedHandler;
using Completion = FBRequestOperation::CompletionHandler;

Ref<FBRequestOperation> requestWithParams(Facebook& session, FBRequest::Parameters params, Started started,
                                          Completion completion);
Ref<FBRequestOperation> requestWithMethodName(Facebook& session, const std::string& methodName,
                                              FBRequest::Parameters params, const std::string& httpMethod,
                                              Started started, Completion completion);
Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath, Started started,
                                             Completion completion);
Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath,
                                             FBRequest::Parameters params, Started started, Completion completion);
Ref<FBRequestOperation> requestWithGraphPath(Facebook& session, const std::string& graphPath,
                                             FBRequest::Parameters params, const std::string& httpMethod,
                                             Started started, Completion completion);

}  // namespace FacebookBlocks
