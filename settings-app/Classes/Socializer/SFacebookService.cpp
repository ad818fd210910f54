/*
 * Runs the Facebook side of the social services: login, user data, friends and posts from the
 * Graph API. The request methods build a path and a handler and pass them to
 * executeRequestWithPath, which runs the operation, lets the handler turn the answer into entities
 * and reports to the caller's callbacks. Login goes through the Facebook object, whose outcome
 * arrives in the fbDid methods; these update the login details and save them. The application id
 * must be set before init, which copies it into the Facebook object that the other methods use.
 */
#include "SFacebookService.h"

#include <cstdio>
#include <memory>
#include <mutex>
#include <strings.h>

#include "Entities/Facebook/SFBPost.h"
#include "Entities/Facebook/SFBUser.h"
#include "Socializer Helpers/Facebook+Blocks.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "foundation/URLEncoding.h"

namespace {

// Guards the two texts below, which all service objects share; hold it for every read and write.
std::mutex settingsMutex;
std::string applicationId;
std::string logoHost = "http://www.example.com";

// The percent-encoded path segment for a user; throws when there is none.
std::string pathSegment(const std::optional<std::string>& key) {
    // Percent-encoding leaves dots as they are, so a path such as "../friends" could resolve to
    // "friends" and no longer name a user.
    if (!key || key->empty() || *key == "." || *key == "..")
        throwMissingUserInfo();
    return URLEncoding::encodeComponent(*key);
}

// Prefers the Id to the username and treats empty texts as absent. A user with no Id and the
// username "me", as fbDidLogin creates, gives "me".
std::optional<std::string> userKey(const SUser* user) {
    if (!user)
        return std::nullopt;
    if (user->Id() && !user->Id()->empty())
        return user->Id();
    if (user->username() && !user->username()->empty())
        return user->username();
    return std::nullopt;
}

// Two absent values do not match, so users who both lack an Id are not taken for the same one.
bool equalIgnoringCase(const std::optional<std::string>& a, const std::optional<std::string>& b) {
    return a && b && strcasecmp(a->c_str(), b->c_str()) == 0;
}

std::string wholeSeconds(double seconds) {
    char text[64];
    // Writes no fraction and no exponent: 1300000000.0 becomes "1300000000", and 12.7 is rounded
    // to "13".
    std::snprintf(text, sizeof text, "%.0f", seconds);
    return text;
}

}  // namespace

std::optional<std::string> requestMethodToString(int32_t requestMethod) {
    switch (requestMethod) {
    case kSRequestGET:
        return "GET";
    case kSRequestPOST:
        return "POST";
    case kSRequestDELETE:
        return "DELETE";
    default:
        // executeRequestWithPath passes an unknown method on as an empty text.
        return std::nullopt;
    }
}

const SServiceClass& SFacebookService::facebookClass() {
    // Built on the first call and shared from then on; the lambda in it makes a new service object
    // each time it is called.
    static const SServiceClass cls{kFacebookServiceIdentifier, "Facebook", std::nullopt, "SFacebookService",
                                   "SLoginDetails", [] { return Ref<SSocialNetworkService>(make<SFacebookService>()); },
                                   {}};
    return cls;
}

std::optional<std::string> SFacebookService::serviceLogoUrl() {
    std::lock_guard lock(settingsMutex);
    return aURL(logoHost + "/wp-content/uploads/2011/09/facebook-logo.png");
}

// Affects services initialised afterwards; an existing Facebook object keeps the id it was made
// with.
void SFacebookService::setApplicationId(const std::string& appId) {
    std::lock_guard lock(settingsMutex);
    applicationId = appId;
}

void SFacebookService::setLogoHost(const std::string& host) {
    std::lock_guard lock(settingsMutex);
    logoHost = host;
}

const std::vector<std::string>& SFacebookService::loginPermissions() {
    static const std::vector<std::string> kPermissions = {"email", "read_stream", "publish_stream", "offline_access"};
    return kPermissions;
}

void SFacebookService::init() {
    std::string appId;
    {
        // The id is copied under the lock, so the Facebook object is built with the mutex free.
        std::lock_guard lock(settingsMutex);
        appId = applicationId;
    }
    _facebook = make<Facebook>(appId, this);
}

void SFacebookService::initWithCoder(NSKeyedUnarchiver& coder) {
    SSocialNetworkService::initWithCoder(coder);
    // Hands the restored token and expiry to the Facebook object, which is used unchecked and so
    // must already exist. Without stored details it is left as it is.
    if (Ref<SLoginDetails> details = loginDetails()) {
        _facebook->setAccessToken(details->accessToken());
        _facebook->setExpirationDate(details->accessExpiration());
    }
}

void SFacebookService::save() const { saveToFile(facebookClass(), *this); }

Ref<Object> SFacebookService::executeRequestWithPath(const std::string& path, int32_t requestMethod,
                                                     std::optional<Parameters> params, const void*,
                                                     SStartedCallback started, SFinishedCallback finished,
                                                     SResponseHandler handler) {
    // The callbacks hold the service weakly, so a running request does not keep it alive. If it is
    // gone, started and finished are still delivered and only the list of active requests is left
    // alone.
    WeakRef<SFacebookService> weakSelf(this);
    // The answer may overtake the loading notice on the main queue: started
    // still comes first, and a request that has ended is not added.
    struct Progress {
        bool startedDelivered = false;
        bool ended = false;
    };
    auto progress = std::make_shared<Progress>();
    // Can run twice, once from the main queue and once from the completion; the flag lets only the
    // first run call started.
    auto deliverStarted = [progress, started] {
        if (progress->startedDelivered)
            return;
        progress->startedDelivered = true;
        if (started)
            started(kFacebookServiceIdentifier);
    };
    auto onStarted = [weakSelf, progress, deliverStarted](FBRequestOperation& operation) {
        // Adding the operation after its completion would leave it in the active list, as its
        // removal has already been tried.
        if (progress->ended)
            return;
        if (Ref<SFacebookService> self = weakSelf.lock())
            self->addActiveRequest(&operation);
        // If the completion runs before this posted call, it delivers started itself, then
        // finished; the posted call later finds the flag set and does nothing.
        RunLoop::main().post(deliverStarted);
    };
    auto onCompletion = [weakSelf, progress, deliverStarted, finished, handler](
                            FBRequestOperation& operation, const SJSON* result, const std::optional<NSError>& sdkError) {
        progress->ended = true;
        // A copy, because the handler may set an error of its own, for example when the answer
        // cannot be turned into entities; finished receives the changed copy.
        std::optional<NSError> error = sdkError;
        SResult made;
        // The handler also runs after a failed request, so it must check the error and the JSON
        // pointer itself.
        if (handler)
            made = handler(kFacebookServiceIdentifier, &operation, SAnswerData{result, nullptr}, nullptr, error);
        // Removed before finished is called, so that callback no longer finds this request among
        // the active ones.
        if (Ref<SFacebookService> self = weakSelf.lock())
            self->removeActiveRequest(&operation);
        deliverStarted();
        if (finished)
            finished(kFacebookServiceIdentifier, error, made);
    };
    auto operation = FacebookBlocks::requestWithGraphPath(*_facebook, path, params.value_or(Parameters{}),
                                                          requestMethodToString(requestMethod).value_or(""),
                                                          std::move(onStarted), std::move(onCompletion));
    operation->start();
    return operation;
}

void SFacebookService::login(SLoginCallback callback) {
    // Stored before authorize, so it is in place whenever the outcome arrives. There is room for
    // one callback, and a new login replaces one still waiting.
    _loginCallback = std::move(callback);
    _facebook->authorize(loginPermissions());
}

// Drops the token and the login details in memory; fbDidLogout does the saving.
void SFacebookService::logout(SStartedCallback, SFinishedCallback) {
    _facebook->setAccessToken(std::nullopt);
    _facebook->setExpirationDate(std::nullopt);
    _facebook->logout();
    setLoginDetails(nullptr);
}

Ref<Object> SFacebookService::getUserInfo(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished) {
    // Throws for a null user or one without a usable key before any request is made, so the
    // handler can use the user unchecked.
    const std::string path = pathSegment(userKey(user.get()));
    WeakRef<SFacebookService> weakSelf(this);
    auto handler = [weakSelf, user](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                                    std::optional<NSError>& error) -> SResult {
        Ref<SFacebookService> self = weakSelf.lock();
        if (!data.json || error || !self)
            return {};
        // Updates the caller's own user object, which is also the one returned in the result.
        self->updateEntityWithJsonElement(data.json, *user, error);
        Ref<SLoginDetails> details = self->loginDetails();
        if (details && details->user()) {
            // The same user by name or, failing that, by Id (a renamed user).
            const SUser& loggedIn = *details->user();
            // Compared after the update. When the request came from getLoginUserInfo, both sides
            // are the same object, so its first username "me" does not get in the way; if there is
            // no username, the Ids decide.
            if (equalIgnoringCase(loggedIn.username(), user->username()) ||
                equalIgnoringCase(loggedIn.Id(), user->Id())) {
                details->setUser(user);
                self->save();
            }
        }
        return {user, std::nullopt};
    };
    return executeRequestWithPath(path, kSRequestGET, std::nullopt, nullptr, std::move(started), std::move(finished),
                                  handler);
}

Ref<Object> SFacebookService::getLoginUserInfo(SStartedCallback started, SFinishedCallback finished) {
    Ref<SLoginDetails> details = loginDetails();
    // Without login details the user is null, and getUserInfo throws.
    return getUserInfo(details ? details->user() : nullptr, std::move(started), std::move(finished));
}

Ref<Object> SFacebookService::getFriends(Ref<SUser> user, std::optional<std::string>, SStartedCallback started,
                                         SFinishedCallback finished) {
    const std::string path = pathSegment(userKey(user.get())) + "/friends";
    WeakRef<SFacebookService> weakSelf(this);
    auto handler = [weakSelf](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                              std::optional<NSError>& error) -> SResult {
        Ref<SFacebookService> self = weakSelf.lock();
        if (!data.json || error || !self)
            return {};
        // The friends are in the "data" member of the answer; they go in the list part of the
        // result, and the single entity stays null.
        return {nullptr, self->deserializeJsonElement<SFBUser>(aVariantValue(data.json, "data"), error)};
    };
    return executeRequestWithPath(path, kSRequestGET, std::nullopt, nullptr, std::move(started), std::move(finished),
                                  handler);
}

std::optional<std::string> SFacebookService::getSinceIdForPosts(const SPost::PostList& posts) const {
    // Lists are newest first, so the front post gives the lower bound for newer posts: dates 300,
    // 200 and 100 give "300". An empty list or an undated front post gives "0".
    return wholeSeconds(posts.empty() ? 0 : posts.front()->creationDate().value_or(0));
}

std::optional<std::string> SFacebookService::getBeforeIdForPosts(const SPost::PostList& posts) const {
    // The last post is the oldest, so the same dates give "100", the upper bound for older posts.
    return wholeSeconds(posts.empty() ? 0 : posts.back()->creationDate().value_or(0));
}

Ref<Object> SFacebookService::requestPosts(const std::string& path, std::optional<std::string> query,
                                           int32_t pageCount, const std::optional<std::string>& sinceId,
                                           const std::optional<std::string>& beforeId, SStartedCallback started,
                                           SFinishedCallback finished) {
    Parameters params;
    // Tests presence, not content: searchPosts sends "q" even when it is empty, while the feeds
    // pass no query and leave it out.
    if (query)
        params["q"] = *query;
    if (sinceId && !sinceId->empty())
        params["since"] = *sinceId;
    if (beforeId && !beforeId->empty())
        params["until"] = *beforeId;
    // A negative count leaves the limit to the server; zero is sent as it is.
    if (pageCount >= 0)
        params["limit"] = aInt(pageCount);
    WeakRef<SFacebookService> weakSelf(this);
    auto handler = [weakSelf](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                              std::optional<NSError>& error) -> SResult {
        Ref<SFacebookService> self = weakSelf.lock();
        if (!data.json || error || !self)
            return {};
        return {nullptr, self->deserializeJsonElement<SFBPost>(aVariantValue(data.json, "data"), error)};
    };
    return executeRequestWithPath(path, kSRequestGET, params, nullptr, std::move(started), std::move(finished),
                                  handler);
}

Ref<Object> SFacebookService::searchPosts(std::optional<std::string> query, int32_t, int32_t, int32_t pageCount,
                                          std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                          SStartedCallback started, SFinishedCallback finished) {
    return requestPosts("search", query.value_or(""), pageCount, sinceId, beforeId, std::move(started),
                        std::move(finished));
}

Ref<Object> SFacebookService::getUserFeeds(Ref<SUser> user, int32_t, int32_t pageCount,
                                           std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                           SStartedCallback started, SFinishedCallback finished) {
    // Unlike getHomeFeeds, this throws when the user has no usable key.
    return requestPosts(pathSegment(userKey(user.get())) + "/posts", std::nullopt, pageCount, sinceId, beforeId,
                        std::move(started), std::move(finished));
}

Ref<Object> SFacebookService::getHomeFeeds(Ref<SUser> user, int32_t, int32_t pageCount,
                                           std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                           SStartedCallback started, SFinishedCallback finished) {
    // The home feed never refuses: a user without a key the path can carry
    // reads the logged-in user's own.
    std::optional<std::string> key = userKey(user.get());
    // Covers the cases pathSegment throws for, as userKey has already turned an empty key into an
    // absent one.
    if (!key || *key == "." || *key == "..")
        key = "me";
    return requestPosts(pathSegment(key) + "/home", std::nullopt, pageCount, sinceId, beforeId, std::move(started),
                        std::move(finished));
}

void SFacebookService::finishLogin(const std::optional<NSError>& error) {
    // Moved out and cleared before the call, so it runs once, and a login started from inside it
    // can store a new callback that is not wiped afterwards.
    SLoginCallback callback = std::move(_loginCallback);
    _loginCallback = nullptr;
    if (callback)
        callback(kFacebookServiceIdentifier, error, loginDetails());
    // Saving comes last, so changes the callback makes to the login details are stored too.
    save();
}

void SFacebookService::fbDidLogin() {
    Ref<SLoginDetails> details = loginDetails();
    if (!details) {
        details = make<SLoginDetails>();
        auto user = createSEntity<SFBUser>(nullptr);
        // With no Id yet, userKey falls back to this name, so getLoginUserInfo asks for the path
        // "me" and fills in the real user.
        user->setUsername("me");
        details->setUser(user);
        setLoginDetails(details);
    }
    // Details that already exist keep their user; only the token and expiry are renewed.
    details->setAccessToken(_facebook->accessToken());
    details->setAccessExpiration(_facebook->expirationDate());
    finishLogin(std::nullopt);
}

void SFacebookService::fbDidExtendToken(const std::string& accessToken, double expiresAt) {
    Ref<SLoginDetails> details = loginDetails();
    if (!details) {
        details = make<SLoginDetails>();
        auto user = createSEntity<SFBUser>(nullptr);
        user->setId("me");
        user->setUsername("me");
        details->setUser(user);
        setLoginDetails(details);
    }
    // Takes the token and expiry from the arguments, where fbDidLogin reads them from the Facebook
    // object.
    details->setAccessToken(accessToken);
    details->setAccessExpiration(expiresAt);
    finishLogin(std::nullopt);
}

void SFacebookService::fbDidNotLogin(bool cancelled) {
    // Only the token and expiry are cleared; the details and their user stay for a later login.
    if (Ref<SLoginDetails> details = loginDetails()) {
        details->setAccessToken(std::nullopt);
        details->setAccessExpiration(std::nullopt);
    }
    // The code tells the callback the two cases apart: 5 for a cancelled login, 2 for any other
    // failure.
    finishLogin(cancelled ? NSError{"FB Did not login (Cancelled)", 5, {}} : NSError{"FB Did not login", 2, {}});
}

void SFacebookService::fbDidLogout() {
    setLoginDetails(nullptr);
    // A login callback still waiting is dropped without being called.
    _loginCallback = nullptr;
    save();
}

// Ends in the same state as a logout: the whole login details go, not just the token, and that is
// saved.
void SFacebookService::fbSessionInvalidated() {
    setLoginDetails(nullptr);
    _loginCallback = nullptr;
    save();
}
