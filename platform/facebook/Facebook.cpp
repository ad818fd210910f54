/*
 * Keeps a login session and builds the addresses for its login page and its Graph and REST calls.
 * A login goes from authorize through the runtime to authorizeWithFBAppAuth, which hands an
 * address to the installed login dialog; the address that comes back is posted to the main run
 * loop, where finishLogin stores the token or reports the failure. The request methods differ in
 * how they form the address and all meet in openURL, which adds the common parameters and starts
 * the request. Hosts and login dialog are shared by the whole process behind one mutex, while
 * token, expiry and permissions belong to each session.
 */
#include "facebook/Facebook.h"

#include <mutex>

#include "foundation/NSDate.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "runtime/Messaging.h"
#include "twitter/OAuth1Signer.h"

namespace {

// Every access takes the mutex. The hosts are stored without a trailing slash, since the paths
// joined to them begin with one.
struct Settings {
    std::mutex mutex;
    std::string graph = "https://graph.facebook.com";
    std::string rest = "https://api.facebook.com";
    std::string dialog = "https://m.facebook.com";
    Facebook::LoginDialog loginDialog;
};

Settings& settings() {
    static Settings s;
    return s;
}

constexpr const char* kRedirectURL = "fbconnect://success";

// The parameters of a redirect URL's fragment and query.
std::map<std::string, std::string> redirectParameters(const std::string& url) {
    std::map<std::string, std::string> out;
    const auto start = url.find_first_of("?#");
    if (start == std::string::npos)
        return out;
    std::string rest = url.substr(start + 1);
    // Query and fragment become one list: "?a=1#b=2" is read as "a=1&b=2" and gives both entries.
    for (char& c : rest)
        if (c == '#' || c == '?')
            c = '&';
    size_t pos = 0;
    // After the last pair pos is one past the size, which ends the loop; a trailing "&" costs one
    // more round with an empty pair, which is skipped.
    while (pos <= rest.size()) {
        size_t end = rest.find('&', pos);
        if (end == std::string::npos)
            end = rest.size();
        const std::string pair = rest.substr(pos, end - pos);
        const size_t eq = pair.find('=');
        // Only the first "=" splits. A pair without one is kept with an empty value, and a
        // repeated name keeps its last value.
        if (!pair.empty())
            out[pair.substr(0, eq)] = eq == std::string::npos ? "" : pair.substr(eq + 1);
        pos = end + 1;
    }
    return out;
}

}  // namespace

void Facebook::registerMethods(Class& cls) {
    bool ok = cls.addMethod("authorize:", IMP::of([](Object* self, std::vector<std::string> permissions) {
        auto* session = dynamic_cast<Facebook*>(self);
        if (!session)
            return;
        // The list must be in place before the login starts, because authorizeWithFBAppAuth builds
        // the scope from it.
        session->setPermissions(std::move(permissions));
        session->authorizeWithFBAppAuth(true, true);
    }));
    (void)ok;
}

Facebook::Facebook(std::string appId, Object* sessionDelegate)
    : applicationId(std::move(appId)), delegate(sessionDelegate) {}

void Facebook::setGraphURL(const std::string& url) {
    std::lock_guard lock(settings().mutex);
    settings().graph = url;
}

void Facebook::setRestURL(const std::string& url) {
    std::lock_guard lock(settings().mutex);
    settings().rest = url;
}

void Facebook::setDialogURL(const std::string& url) {
    std::lock_guard lock(settings().mutex);
    settings().dialog = url;
}

std::string Facebook::graphURL() {
    std::lock_guard lock(settings().mutex);
    return settings().graph;
}

void Facebook::setLoginDialog(LoginDialog dialog) {
    std::lock_guard lock(settings().mutex);
    settings().loginDialog = std::move(dialog);
}

bool Facebook::isSessionValid() const {
    // A token set without an expiry does not count as valid, and neither does one whose expiry is
    // exactly now.
    return token && expiry && *expiry > NSDate::timeIntervalSince1970Now();
}

FBSessionDelegate* Facebook::sessionDelegate() const { return dynamic_cast<FBSessionDelegate*>(delegate.get()); }

void Facebook::authorize(const std::vector<std::string>& permissions) {
    send<void>(this, "authorize:", permissions);
}

void Facebook::authorizeWithFBAppAuth(bool tryFBAppAuth, bool trySafariAuth) {
    // Both switches only add a log line; the login goes on to the dialog either way.
    if (tryFBAppAuth)
        NSLog("Facebook: trying the Facebook app for the login; not installed here");
    if (trySafariAuth)
        NSLog("Facebook: trying the browser for the login; not available here");
    LoginDialog dialog;
    std::string dialogBase;
    {
        // Copied under the lock and used after its release: a dialog that calls one of the setters
        // would otherwise wait for a mutex its own thread holds.
        std::lock_guard lock(settings().mutex);
        dialog = settings().loginDialog;
        dialogBase = settings().dialog;
    }
    std::string scope;
    // "email" and "read_stream" give "email,read_stream"; an empty list gives an empty scope.
    for (const auto& p : permissionList)
        scope += (scope.empty() ? "" : ",") + p;
    const std::string url = dialogBase + "/dialog/oauth?" +
                            OAuth1Signer::formEncode({{"client_id", applicationId},
                                                      {"redirect_uri", kRedirectURL},
                                                      {"type", "user_agent"},
                                                      {"display", "touch"},
                                                      {"scope", scope}});
    if (!dialog) {
        NSLog("Facebook: no login dialog can be shown");
        // The failure takes the same way as a real answer, so the delegate is told from the run
        // loop. The address has no token, and finishLogin reports it as not cancelled.
        RunLoop::main().post([self = Ref<Facebook>(this)] { self->finishLogin("fbconnect://success?error=no_dialog"); });
        return;
    }
    // The captured reference keeps the session alive until the dialog has answered, and the post
    // allows finish to be called from another thread.
    dialog(url, [self = Ref<Facebook>(this)](const std::string& redirect) {
        RunLoop::main().post([self, redirect] { self->finishLogin(redirect); });
    });
}

void Facebook::finishLogin(const std::string& redirectURL) {
    auto params = redirectParameters(redirectURL);
    FBSessionDelegate* d = sessionDelegate();
    auto tokenIt = params.find("access_token");
    // A login needs both the expected beginning and a token that is not empty. On failure an
    // earlier token and expiry stay as they were.
    if (redirectURL.rfind(kRedirectURL, 0) != 0 || tokenIt == params.end() || tokenIt->second.empty()) {
        // A closed dialog and a refusal by the person count as cancelled; "error=login_failed"
        // does not.
        const bool cancelled = redirectURL.empty() || params["error_reason"] == "user_denied";
        if (d)
            d->fbDidNotLogin(cancelled);
        return;
    }
    token = tokenIt->second;
    // A missing expires_in reads as empty text, which atoll turns into 0 and so into
    // kDistantFuture; "3600" gives an expiry one hour from now.
    const long long seconds = std::atoll(params["expires_in"].c_str());
    expiry = seconds > 0 ? NSDate::timeIntervalSince1970Now() + static_cast<double>(seconds) : kDistantFuture;
    if (d)
        d->fbDidLogin();
}

void Facebook::logout() {
    // Cleared before the notice, so the delegate already sees a session that is not valid. The
    // permissions stay.
    token.reset();
    expiry.reset();
    if (FBSessionDelegate* d = sessionDelegate())
        d->fbDidLogout();
}

Ref<FBRequest> Facebook::openURL(const std::string& url, FBRequest::Parameters params, const std::string& httpMethod,
                                 Object* requestDelegate) {
    params["format"] = "json";
    params["sdk"] = "ios";
    // These entries replace the caller's own, but without a valid session an "access_token" passed
    // by the caller is sent unchanged.
    if (isSessionValid())
        params["access_token"] = *token;
    auto request = make<FBRequest>(url, std::move(params), httpMethod.empty() ? "GET" : httpMethod, requestDelegate);
    request->connect();
    return request;
}

Ref<FBRequest> Facebook::requestWithParams(FBRequest::Parameters params, Object* requestDelegate) {
    // Copied out before params is moved on; the count check keeps the lookup from adding an empty
    // entry.
    const std::string method = params.count("method") ? params["method"] : "";
    if (method.empty()) {
        NSLog("Facebook: a REST request needs a \"method\"");
        // No request exists here, so the delegate gets no notice and the caller must check for
        // null.
        return nullptr;
    }
    return requestWithMethodName(method, std::move(params), "GET", requestDelegate);
}

Ref<FBRequest> Facebook::requestWithMethodName(const std::string& methodName, FBRequest::Parameters params,
                                               const std::string& httpMethod, Object* requestDelegate) {
    std::string rest;
    {
        std::lock_guard lock(settings().mutex);
        rest = settings().rest;
    }
    // The method name is one segment of the path and is therefore encoded; a Graph path is joined
    // as it stands, so "me/feed" keeps its slash.
    return openURL(rest + "/method/" + OAuth1Signer::percentEncode(methodName), std::move(params), httpMethod,
                   requestDelegate);
}

Ref<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath, Object* requestDelegate) {
    return requestWithGraphPath(graphPath, {}, "GET", requestDelegate);
}

Ref<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath, FBRequest::Parameters params,
                                              Object* requestDelegate) {
    return requestWithGraphPath(graphPath, std::move(params), "GET", requestDelegate);
}

Ref<FBRequest> Facebook::requestWithGraphPath(const std::string& graphPath, FBRequest::Parameters params,
                                              const std::string& httpMethod, Object* requestDelegate) {
    return openURL(graphURL() + "/" + graphPath, std::move(params), httpMethod, requestDelegate);
}

Ref<FBDialog> Facebook::dialog(const std::string& action, FBDialog::Parameters params,
                               WeakProtocol<FBDialogDelegate> dialogDelegate) {
    return FBDialog::show(action, std::move(params), dialogDelegate);
}
