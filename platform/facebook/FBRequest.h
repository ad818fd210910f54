#pragma once
// One Graph or REST request of the Facebook client.
//
// The request goes out on a worker thread; its three notices reach the
// delegate on the main run loop: loading (when it is sent), then either
// loaded with the parsed JSON answer or failed with an error. An answer with
// an HTTP error status, one whose JSON object has an "error" member and one
// that is no JSON (or nests deeper than NSJSONSerialization reads) are
// failures: the domain is the answer's error message (else the status text),
// the code the HTTP status (10000 for a 2xx answer). An answer longer than
// kMaximumAnswerLength fails with the transport's data-length error
// (NSURLErrorDataLengthExceedsMaximum) before it is read.
// The URL, which carries the access token, is never logged. The delegate is
// held weakly; the request keeps itself alive until its last notice.

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "foundation/NSError.h"
#include "runtime/Class.h"
#include "runtime/Ref.h"

class FBRequest;

class FBRequestDelegate {
public:
    virtual ~FBRequestDelegate() = default;
    virtual void requestLoading(FBRequest& request) {}
    virtual void requestDidFailWithError(FBRequest& request, const NSError& error) {}
    virtual void requestDidLoad(FBRequest& request, const nlohmann::ordered_json& result) {}
};

class FBRequest : public Object {
    OBJECT_CLASS(FBRequest, Object)
public:
    using Parameters = std::map<std::string, std::string>;

    // Far above the longest answer of the Graph and REST interfaces.
    static constexpr long long kMaximumAnswerLength = 4 * 1024 * 1024;

    // `delegate` must be an Object that adopts FBRequestDelegate.
    FBRequest(std::string url, Parameters params, std::string httpMethod, Object* delegate);

    const std::string& url() const { return requestURL; }
    const Parameters& params() const { return parameters; }
    const std::string& httpMethod() const { return method; }

    void connect();

    // Turns an answer into its result or its error.
    static std::optional<nlohmann::ordered_json> parseAnswer(int statusCode, const std::string& body,
                                                             std::optional<NSError>& error);

private:
    std::string requestURL;
    Parameters parameters;
    std::string method;
    WeakRef<Object> delegate;
};
