/*
 * Runs HTTP requests through libcurl and turns curl's callbacks into the four reports of Events.
 * performTransfer does the work on the calling thread: it sets up one curl handle, and a Transfer
 * on its stack gathers header lines into a response head, counts body bytes and hides the answers
 * of followed redirections. perform calls it directly; start calls it on a worker with wrappers
 * that post each report to the main run loop unless cancelled. sendSynchronousRequest collects the
 * reports of perform into one answer, and sendAsynchronousRequest runs that on a worker and posts
 * the result.
 */
#include "net/NSURLConnection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

#include "foundation/NSThread.h"
#include "foundation/RunLoop.h"
#include "systemconfiguration/SCNetworkReachability.h"

namespace {

// A long because curl_easy_setopt takes its value as a variadic argument and reads a long there. A
// sixth redirection ends the transfer with CURLE_TOO_MANY_REDIRECTS, reported as -1007.
constexpr long kMaxRedirections = 5;
constexpr int kNotConnectedToInternet = -1009;

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    // Sizes are compared first because this form of std::equal reads as many characters of b as a
    // has. The unsigned char parameters keep bytes above 127 from reaching tolower as negative
    // values, which is undefined.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

std::string trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return std::string(text);
}

int errorCodeFor(CURLcode code) {
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return -1001;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        return -1004;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE:
        return -1202;
    case CURLE_TOO_MANY_REDIRECTS:
        return -1007;
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return -1002;
    default:
        return -1;
    }
}

// One transfer's state, reached from curl's callbacks.
struct Transfer {
    const NSURLConnection::Events* events;
    const NSURLConnection::Cancellation* cancellation = nullptr;
    // Address of the request now being answered; onDebug moves it on at a redirection, so head.URL
    // names the final address.
    std::string url;
    HTTPHeaderFields requestFields;
    NSHTTPURLResponse head;
    bool inHead = false;
    // True from the end of a followed 3xx head until the next request's header goes out; onBody
    // drops what arrives in between.
    bool redirecting = false;
    bool follows = true;
    long long maximumBodyLength = 0;
    long long bodyLength = 0;
    bool tooLong = false;

    // Called once per header line, line break included. A status line starts a fresh head, the
    // empty line ends it, and fields between are appended in order, repeated names kept. "HTTP/1.1
    // 404 Not Found" gives 404, the number after the first space.
    void headerLine(std::string_view line) {
        std::string text = trimmed(line);
        if (text.rfind("HTTP/", 0) == 0) {
            head = NSHTTPURLResponse{};
            head.URL = url;
            auto space = text.find(' ');
            head.statusCode = space == std::string::npos ? 0 : std::atoi(text.c_str() + space + 1);
            inHead = true;
            return;
        }
        // Lines after a head's end, such as the trailers of a chunked body, are not taken as
        // fields.
        if (!inHead)
            return;
        if (text.empty()) {
            inHead = false;
            auto location = head.valueForHTTPHeaderField("Location");
            // A 3xx without Location, such as a plain 304, is an ordinary response, and so is
            // every 3xx when redirections are not followed.
            redirecting = follows && head.statusCode >= 300 && head.statusCode < 400 && location.has_value();
            // 1xx heads (100 Continue) are not responses of their own.
            if (head.statusCode >= 200 && !redirecting) {
                if (events->didReceiveResponse)
                    events->didReceiveResponse(head);
                bodyLength = 0;
                // The response is reported first, then the announced length is checked. An unknown
                // length is -1 and never too long here, so onBody counts the bytes as well.
                tooLong = maximumBodyLength > 0 && head.expectedContentLength() > maximumBodyLength;
            }
            return;
        }
        auto colon = text.find(':');
        if (colon != std::string::npos)
            head.allHeaderFields.emplace_back(trimmed(std::string_view(text).substr(0, colon)),
                                              trimmed(std::string_view(text).substr(colon + 1)));
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->headerLine(std::string_view(data, size * count));
        // A shorter count than given ends the transfer.
        return t->tooLong ? 0 : size * count;
    }
    static int onProgress(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        return t->cancellation && t->cancellation->isCancelled() ? 1 : 0;
    }
    static size_t onBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        if (t->cancellation && t->cancellation->isCancelled())
            return 0;
        if (t->redirecting)
            return size * count;
        t->bodyLength += static_cast<long long>(size * count);
        // With a limit of 10, pieces of 6 and 5 bytes deliver the first and stop at 11; a body of
        // exactly 10 passes.
        if (t->maximumBodyLength > 0 && t->bodyLength > t->maximumBodyLength) {
            t->tooLong = true;
            return 0;
        }
        if (t->events->didReceiveData)
            t->events->didReceiveData(std::string_view(data, size * count));
        return size * count;
    }
};

void globalInit() {
    // Workers may get here at the same time; call_once makes the others wait until curl's global
    // set-up is done.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::optional<std::string> NSHTTPURLResponse::valueForHTTPHeaderField(const std::string& name) const {
    for (const auto& [field, value] : allHeaderFields)
        if (equalsIgnoringCase(field, name))
            return value;
    return std::nullopt;
}

long long NSHTTPURLResponse::expectedContentLength() const {
    std::optional<std::string> text = valueForHTTPHeaderField("Content-Length");
    // At most 18 digits are accepted, since any such number fits a long long and std::stoll cannot
    // throw; a sign or a list like "5, 5" gives -1.
    if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos || text->size() > 18)
        return -1;
    return std::stoll(*text);
}

std::string NSHTTPURLResponse::localizedStringForStatusCode(int statusCode) {
    static const std::map<int, const char*> kTexts = {
        {400, "bad request"}, {401, "unauthorized"}, {403, "forbidden"}, {404, "not found"},
        {405, "method not allowed"}, {408, "request timed out"}, {429, "too many requests"},
        {500, "internal server error"}, {502, "bad gateway"}, {503, "service unavailable"},
        {504, "gateway timed out"},
    };
    auto it = kTexts.find(statusCode);
    if (it != kTexts.end())
        return it->second;
    if (statusCode >= 200 && statusCode < 300)
        return "no error";
    if (statusCode >= 300 && statusCode < 400)
        return "redirected";
    if (statusCode >= 400 && statusCode < 500)
        return "client error";
    return "server error";
}

namespace {

void performTransfer(const NSURLRequest& request, const NSURLConnection::Events& events,
                     const NSURLConnection::Cancellation* cancellation) {
    globalInit();
    Transfer transfer{&events, cancellation, request.URL, request.allHTTPHeaderFields, {}};
    transfer.follows = request.followsRedirects;
    transfer.maximumBodyLength = request.maximumBodyLength;
    auto finish = [&](const std::optional<NSError>& error) {
        if (events.didFinish)
            events.didFinish(error);
    };
    // A phone without a network fails every request at once, before any name
    // is looked up or any socket opened.
    std::optional<std::uint32_t> reachability = SCNetworkReachability::flagsForDefaultRoute();
    // An unknown reachability counts as offline too. didFinish is then the only report;
    // willSendRequest does not run.
    if (!reachability || !(*reachability & kSCNetworkReachabilityFlagsReachable)) {
        finish(NSError{"NSURLErrorDomain", kNotConnectedToInternet,
                       {{"NSLocalizedDescription", "The Internet connection appears to be offline."}}});
        return;
    }
    std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) {
        finish(NSError{"NSURLErrorDomain", -1, {{"NSLocalizedDescription", "cannot start a transfer"}}});
        return;
    }
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, request.URL.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // The redirection list is set apart so that a Location cannot lead to another scheme; a
    // refused scheme comes back as -1002.
    curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    // Transfers run on several threads, and signals raised by curl for its timeouts would be
    // process-wide.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, request.followsRedirects ? 1L : 0L);
    curl_easy_setopt(c, CURLOPT_MAXREDIRS, kMaxRedirections);
    // Seconds to milliseconds, so 60 becomes 60000; zero or less leaves curl's default of no
    // limit.
    if (request.timeoutInterval > 0)
        curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutInterval * 1000));
    if (request.HTTPMethod == "POST") {
        curl_easy_setopt(c, CURLOPT_POST, 1L);
        // curl keeps this pointer without copying, so the request must stay unchanged until
        // curl_easy_perform returns. The explicit size lets a body contain NUL bytes.
        curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.HTTPBody.data());
        curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
    } else if (request.HTTPMethod != "GET") {
        curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.HTTPMethod.c_str());
        if (!request.HTTPBody.empty()) {
            curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.HTTPBody.data());
            curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.HTTPBody.size()));
        }
    }
    curl_slist* fields = nullptr;
    for (const auto& [name, value] : request.allHTTPHeaderFields)
        fields = curl_slist_append(fields, (name + ": " + value).c_str());
    // Without this curl would wait for a "100 Continue" before a larger body.
    fields = curl_slist_append(fields, "Expect:");
    // curl does not copy the list, so it must live until the transfer ends.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> fieldList(fields, curl_slist_free_all);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, fields);
    curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
    if (cancellation) {
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    }
    // Each redirection is a new request: report it before it goes out.
    struct Redirects {
        Transfer* transfer;
        static int onDebug(CURL* handle, curl_infotype type, char*, size_t, void* self) {
            auto* t = static_cast<Redirects*>(self)->transfer;
            if (type == CURLINFO_HEADER_OUT && t->redirecting) {
                char* now = nullptr;
                curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &now);
                t->url = now ? now : t->url;
                t->redirecting = false;
                if (t->events->willSendRequest)
                    t->events->willSendRequest(t->url, t->requestFields);
            }
            return 0;
        }
    } redirects{&transfer};
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &Redirects::onDebug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &redirects);
    // curl calls the debug function only in verbose mode.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);

    if (events.willSendRequest)
        events.willSendRequest(request.URL, request.allHTTPHeaderFields);
    const CURLcode code = curl_easy_perform(c);
    // Checked before code: stopping in a callback makes curl return a write error, which would
    // otherwise be reported as -1.
    if (transfer.tooLong) {
        finish(NSError{"NSURLErrorDomain", NSURLErrorDataLengthExceedsMaximum,
                       {{"NSLocalizedDescription", "resource exceeds maximum size"}}});
        return;
    }
    if (code != CURLE_OK) {
        finish(NSError{"NSURLErrorDomain", errorCodeFor(code), {{"NSLocalizedDescription", curl_easy_strerror(code)}}});
        return;
    }
    // HTTP errors such as 404 arrive here as well, their responses having been reported already.
    finish(std::nullopt);
}

}  // namespace

void NSURLConnection::perform(const NSURLRequest& request, const Events& events) {
    performTransfer(request, events, nullptr);
}

std::shared_ptr<NSURLConnection::Cancellation> NSURLConnection::start(const NSURLRequest& request, Events events) {
    auto cancellation = std::make_shared<Cancellation>();
    NSThread::detachNewThread([request, events = std::move(events), cancellation] {
        // A report posted before cancel() may run after it: each one looks again.
        auto onMain = [cancellation](auto fn) {
            RunLoop::main().post([cancellation, fn = std::move(fn)] {
                if (!cancellation->isCancelled())
                    fn();
            });
        };
        // These wrappers run on the worker during performTransfer and may capture by reference;
        // what they post outlives them, so it owns copies, including the bytes of curl's reused
        // buffer. Empty events post nothing.
        Events posted;
        if (events.willSendRequest)
            posted.willSendRequest = [&](const std::string& url, const HTTPHeaderFields& fields) {
                onMain([f = events.willSendRequest, url, fields] { f(url, fields); });
            };
        if (events.didReceiveResponse)
            posted.didReceiveResponse = [&](const NSHTTPURLResponse& response) {
                onMain([f = events.didReceiveResponse, response] { f(response); });
            };
        if (events.didReceiveData)
            posted.didReceiveData = [&](std::string_view piece) {
                onMain([f = events.didReceiveData, bytes = std::string(piece)] { f(bytes); });
            };
        // When a cancel aborts the transfer, performTransfer still calls this with an error, but
        // the posted report sees the flag and is dropped.
        posted.didFinish = [&](const std::optional<NSError>& error) {
            if (events.didFinish)
                onMain([f = events.didFinish, error] { f(error); });
        };
        performTransfer(request, posted, cancellation.get());
    });
    return cancellation;
}

void NSURLConnection::sendSynchronousRequest(const NSURLRequest& request, const CompletionHandler& handler) {
    NSHTTPURLResponse response;
    std::string body;
    Events events;
    events.didReceiveResponse = [&](const NSHTTPURLResponse& head) {
        response = head;
        body.clear();
    };
    events.didReceiveData = [&](std::string_view piece) { body.append(piece); };
    // On failure the handler gets whatever had arrived: offline that is status 0 and an empty
    // body, after a broken transfer perhaps a partial one.
    events.didFinish = [&](const std::optional<NSError>& error) {
        if (handler)
            handler(response, body, error);
    };
    perform(request, events);
}

void NSURLConnection::sendAsynchronousRequest(const NSURLRequest& request, CompletionHandler handler) {
    NSThread::detachNewThread([request, handler = std::move(handler)] {
        sendSynchronousRequest(request, [&](const NSHTTPURLResponse& response, const std::string& body,
                                            const std::optional<NSError>& error) {
            // response and body are locals of the synchronous call, so the posted task takes
            // copies.
            if (handler)
                RunLoop::main().post([handler, response, body, error] { handler(response, body, error); });
        });
    });
}
