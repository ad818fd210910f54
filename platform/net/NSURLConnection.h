#pragma once
// HTTP through libcurl.
//
// http and https only; TLS peers are always verified (certificate chain and
// host name) and no setting turns that off. A transfer runs on the calling
// thread (perform, for code that is already on a worker) or on a worker
// thread of its own whose every report is posted to the main run loop
// (sendAsynchronousRequest, start). Redirections are followed, at most 5,
// unless the request says otherwise.
// Transport failures come back as NSError values in "NSURLErrorDomain" with
// the device's codes (-1001 timed out, -1004 cannot connect, -1202 bad
// certificate, -1103 a body over the request's maximumBodyLength, -1 other);
// an HTTP error status is a response, not a failure.
// When the device root says the phone has no network (SCNetworkReachability
// without its Reachable flag), every request fails at once with -1009 (not
// connected), before any name is looked up or any socket opened.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/NSError.h"
#include "net/NSURLRequest.h"

inline constexpr int NSURLErrorDataLengthExceedsMaximum = -1103;

class NSURLConnection {
public:
    // The reports of one transfer, in order: willSendRequest before the first
    // request and before each redirection; then per response head
    // didReceiveResponse, then didReceiveData for each piece of its body;
    // finally didFinish exactly once (with the error on failure). Any may be
    // empty.
    struct Events {
        std::function<void(const std::string& url, const HTTPHeaderFields& fields)> willSendRequest;
        std::function<void(const NSHTTPURLResponse& response)> didReceiveResponse;
        std::function<void(std::string_view piece)> didReceiveData;
        std::function<void(const std::optional<NSError>& error)> didFinish;
    };

    // Runs the transfer on the calling thread.
    static void perform(const NSURLRequest& request, const Events& events);

    // Runs the transfer on a worker thread; every report runs on the main
    // run loop, in order. The answer stops it: after cancel() on the main
    // thread no further report runs, and the worker gives the transfer up at
    // curl's next progress call (within about a second). It may be ignored.
    class Cancellation {
    public:
        void cancel() { cancelled.store(true); }
        bool isCancelled() const { return cancelled.load(); }

    private:
        std::atomic<bool> cancelled{false};
    };
    static std::shared_ptr<Cancellation> start(const NSURLRequest& request, Events events);

    using CompletionHandler =
        std::function<void(const NSHTTPURLResponse& response, const std::string& body, const std::optional<NSError>& error)>;
    // The whole answer on the calling thread.
    static void sendSynchronousRequest(const NSURLRequest& request, const CompletionHandler& handler);
    // The whole answer, handed to the main run loop.
    static void sendAsynchronousRequest(const NSURLRequest& request, CompletionHandler handler);
};
