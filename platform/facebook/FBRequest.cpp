/*
 * Sends one request with its parameters form-encoded, gathers the pieces of the answer and turns
 * them into parsed JSON or an error for the delegate. connect builds the request and gives its
 * event handlers to the connection; the last handler passes status and body to parseAnswer, which
 * asks errorMessage for failures reported inside the JSON. The handlers share one answer buffer,
 * and those that notify hold the request and look the delegate up anew, because it may have gone
 * meanwhile.
 */
#include "facebook/FBRequest.h"

#include <memory>

#include "foundation/NSJSONSerialization.h"
#include "net/NSURLConnection.h"
#include "twitter/OAuth1Signer.h"

namespace {

// The message of an answer's "error" member (Graph: an object with
// "message"; REST: "error_msg").
std::optional<std::string> errorMessage(const nlohmann::ordered_json& answer) {
    if (!answer.is_object())
        return std::nullopt;
    if (auto it = answer.find("error"); it != answer.end()) {
        if (it->is_object() && it->contains("message") && (*it)["message"].is_string())
            return (*it)["message"].get<std::string>();
        if (it->is_string())
            return it->get<std::string>();
        // An "error" member of another shape still makes the answer a failure, even when it is
        // null or an object without a message text.
        return std::string("error");
    }
    if (auto it = answer.find("error_msg"); it != answer.end() && it->is_string())
        return it->get<std::string>();
    return std::nullopt;
}

}  // namespace

FBRequest::FBRequest(std::string url, Parameters params, std::string httpMethod, Object* delegate)
    : requestURL(std::move(url)), parameters(std::move(params)), method(std::move(httpMethod)), delegate(delegate) {}

std::optional<nlohmann::ordered_json> FBRequest::parseAnswer(int statusCode, const std::string& body,
                                                             std::optional<NSError>& error) {
    std::optional<NSError> malformed;
    auto parsed = NSJSONSerialization::JSONObjectWithData(body, NSJSONSerialization::NSJSONReadingAllowFragments,
                                                          malformed);
    const bool success = statusCode >= 200 && statusCode <= 299;
    std::optional<std::string> message = parsed ? errorMessage(*parsed) : std::nullopt;
    if (success && parsed && !message)
        return parsed;
    // Status 200 with {"error":{"message":"Bad"}} gives "Bad" and code 10000; status 404 with {}
    // gives the status text and code 404.
    if (!message)
        message = success ? "the answer is no JSON" : NSHTTPURLResponse::localizedStringForStatusCode(statusCode);
    error = NSError{*message, success ? 10000 : statusCode, {}};
    return std::nullopt;
}

void FBRequest::connect() {
    Ref<FBRequest> self(this);
    NSURLRequest request;
    request.HTTPMethod = method;
    request.maximumBodyLength = kMaximumAnswerLength;
    const OAuthParameters list(parameters.begin(), parameters.end());
    if (method == "POST") {
        request.URL = requestURL;
        request.HTTPBody = OAuth1Signer::formEncode(list);
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
    } else {
        // Methods other than POST carry the parameters in the query; without parameters the
        // question mark is left out too.
        request.URL = list.empty() ? requestURL : requestURL + "?" + OAuth1Signer::formEncode(list);
    }
    auto answer = std::make_shared<std::pair<int, std::string>>(0, std::string());
    auto target = [self]() -> FBRequestDelegate* { return dynamic_cast<FBRequestDelegate*>(self->delegate.get()); };
    auto loadingReported = std::make_shared<bool>(false);
    NSURLConnection::Events events;
    events.willSendRequest = [self, target, loadingReported](const std::string&, const HTTPHeaderFields&) {
        // The flag keeps the loading notice to one per connect, however often this event comes.
        if (*loadingReported)
            return;
        *loadingReported = true;
        if (auto d = target())
            d->requestLoading(*self);
    };
    events.didReceiveResponse = [answer](const NSHTTPURLResponse& response) {
        answer->first = response.statusCode;
        // A new response starts a new body, so bytes of an earlier one must not stay in front of
        // it.
        answer->second.clear();
    };
    events.didReceiveData = [answer](std::string_view piece) { answer->second.append(piece); };
    events.didFinish = [self, target, answer](const std::optional<NSError>& transportError) {
        FBRequestDelegate* d = target();
        // After a transport error the body may be partial, so it is not parsed.
        if (transportError) {
            if (d)
                d->requestDidFailWithError(*self, *transportError);
            return;
        }
        std::optional<NSError> error;
        auto result = parseAnswer(answer->first, answer->second, error);
        if (!d)
            return;
        if (result)
            d->requestDidLoad(*self, *result);
        else
            d->requestDidFailWithError(*self, *error);
    };
    NSURLConnection::start(request, std::move(events));
}
