/*
 * Talks to Twitter's REST and search APIs: builds the parameters of an operation, sends the
 * request and turns the answer into users or posts. Operations that send a request end in the
 * executeRequestWithURL that takes a timeout, which waits for the login record to know its
 * accounts, performs the request, gives the body to the operation's handler and posts the finished
 * callback to the main thread. Handlers run on the request's thread, so those that change a user
 * or the login record do so through performAndWait on the main loop. The hosts are shared by all
 * instances behind one mutex.
 */
#include "STwitterService.h"

#include <mutex>
#include <strings.h>

#include "Entities/Twitter/STwitterPost.h"
#include "Entities/Twitter/STwitterUser.h"
#include "foundation/NSJSONSerialization.h"
#include "foundation/NSLog.h"
#include "foundation/RunLoop.h"
#include "twitter/TWRequest.h"

namespace {

struct Hosts {
    std::mutex mutex;
    std::string rest = "https://api.twitter.com";
    std::string search = "https://search.twitter.com";
    std::string logo = "http://www.example.com";
};

// Built at first use, which C++ makes thread-safe. Callers lock its mutex before touching a host,
// and the getters return copies, so a string stays valid after the lock is gone.
Hosts& hosts() {
    static Hosts h;
    return h;
}

// Adds the user's key; throws when the user has neither name nor Id.
void addUserKey(STwitterService::Parameters& params, const SUser* user) {
    if (user && user->username() && !user->username()->empty())
        params["screen_name"] = *user->username();
    else if (user && user->Id() && !user->Id()->empty())
        params["user_id"] = *user->Id();
    else
        throwMissingUserInfo();
}

// The error of an answer with an HTTP error status: the error its body
// reports, as for any answer; a body that reports none gives the status.
NSError statusError(const NSHTTPURLResponse& response, const std::string& body) {
    // A body that is not JSON is no failure of its own here, so the parser's error is dropped.
    // With status 404, an object whose "error" is "Not found" gives code 87333 and the domain "Not
    // found"; an empty body gives code 404 and the text for that status.
    std::optional<NSError> malformed;
    const auto value = NSJSONSerialization::JSONObjectWithData(body, NSJSONSerialization::kNone, malformed);
    if (value && SSocialNetworkService::isErrorElement(&*value))
        return SSocialNetworkService::jsonErrorOf(*value);
    return NSError{NSHTTPURLResponse::localizedStringForStatusCode(response.statusCode), response.statusCode, {}};
}

}  // namespace

const SServiceClass& STwitterService::twitterClass() {
    // One shared instance: the mutex inside cannot be copied, so callers must reach it by
    // reference to take the same lock. The two class names are what an archive records, so changed
    // names would no longer match archives already written.
    static const SServiceClass cls{kTwitterServiceIdentifier, "Twitter", std::nullopt, "STwitterService",
                                   "STwitterLoginDetails", [] { return Ref<SSocialNetworkService>(make<STwitterService>()); },
                                   {}};
    return cls;
}

std::optional<std::string> STwitterService::serviceLogoUrl() {
    std::lock_guard lock(hosts().mutex);
    return aURL(hosts().logo + "/images/twitter%20logo.png");
}

void STwitterService::setRESTURL(const std::string& url) {
    std::lock_guard lock(hosts().mutex);
    hosts().rest = url;
}

void STwitterService::setSearchURL(const std::string& url) {
    std::lock_guard lock(hosts().mutex);
    hosts().search = url;
}

void STwitterService::setLogoHost(const std::string& host) {
    std::lock_guard lock(hosts().mutex);
    hosts().logo = host;
}

std::string STwitterService::RESTURL() {
    std::lock_guard lock(hosts().mutex);
    return hosts().rest;
}

std::string STwitterService::searchURL() {
    std::lock_guard lock(hosts().mutex);
    return hosts().search;
}

// A record whose user has a name counts as logged in even when no device account was read, as
// after a restore without access. Otherwise a login is needed unless there is a default account.
bool STwitterService::shouldLogin() const {
    auto details = dynamicRef<STwitterLoginDetails>(loginDetails());
    if (details && details->user() && details->user()->username() && !details->user()->username()->empty())
        return false;
    return !details || !details->defaultAccount();
}

Ref<Object> STwitterService::executeRequestWithURL(const std::string& url, int32_t requestMethod,
                                                   std::optional<Parameters> params,
                                                   std::optional<std::vector<STwitterAttachment>> attachments,
                                                   SStartedCallback started, SFinishedCallback finished,
                                                   SResponseHandler handler) {
    return executeRequestWithURL(url, kDefaultTimeout, requestMethod, std::move(params), std::move(attachments),
                                 std::move(started), std::move(finished), std::move(handler), nullptr);
}

Ref<Object> STwitterService::executeRequestWithURL(const std::string& url, int32_t requestMethod,
                                                   std::optional<Parameters> params,
                                                   std::optional<std::vector<STwitterAttachment>> attachments,
                                                   SStartedCallback started, SFinishedCallback finished,
                                                   SResponseHandler handler, DataReceivedCallback dataReceived) {
    return executeRequestWithURL(url, kDefaultTimeout, requestMethod, std::move(params), std::move(attachments),
                                 std::move(started), std::move(finished), std::move(handler), std::move(dataReceived));
}

Ref<Object> STwitterService::executeRequestWithURL(const std::string& url, int32_t timeout, int32_t requestMethod,
                                                   std::optional<Parameters> params,
                                                   std::optional<std::vector<STwitterAttachment>> attachments,
                                                   SStartedCallback started, SFinishedCallback finished,
                                                   SResponseHandler handler, DataReceivedCallback dataReceived) {
    auto request = make<TWRequest>(url, params.value_or(Parameters{}), static_cast<TWRequestMethod>(requestMethod));
    // Zero or a negative timeout falls back to the default, so 0 gives kDefaultTimeout while 15
    // stays 15.
    request->setTimeoutInterval(timeout > 0 ? timeout : kDefaultTimeout);
    for (const auto& part : attachments.value_or(std::vector<STwitterAttachment>{}))
        request->addMultiPartData(part.data, part.name, part.type);
    // Registered before any waiting, so hasActiveRequests already counts a request that still
    // waits for the accounts. It is taken off again once its answer has been handled.
    addActiveRequest(request.get());
    // Posted before the request can be performed, so the started callback is queued ahead of the
    // finished one.
    RunLoop::main().post([started] {
        if (started)
            started(kTwitterServiceIdentifier);
    });
    Ref<STwitterService> self(this);
    auto details = dynamicRef<STwitterLoginDetails>(loginDetails());
    // The record keeps `send` until its accounts are known: no reference back.
    auto send = [self, request, record = WeakRef<STwitterLoginDetails>(details), finished, handler, dataReceived] {
        // The account is looked up here and not when the request was made, because it may have
        // arrived only in between. Without a record or an account the request goes out with none
        // set.
        if (Ref<STwitterLoginDetails> known = record.lock())
            if (Ref<ACAccount> account = known->defaultAccount())
                request->setAccount(account);
        // Only a plain pointer to the request is captured, so that the request cannot keep itself
        // alive through its own handler. The pointer must not be used after removeActiveRequest,
        // which may drop a reference to it.
        request->performRequestWithHandler([self, request = request.get(), finished, handler, dataReceived](
                                               const std::string& body, const NSHTTPURLResponse& response,
                                               const std::optional<NSError>& transportError) {
            std::optional<NSError> error = transportError;
            // A transport failure wins over the status. The handler runs after failures too: after
            // a transport failure it gets no bytes, after an HTTP error status it gets the bytes
            // together with an error, which is why the handlers in this class test both.
            if (!error && !response.isSuccess())
                error = statusError(response, body);
            SResult result;
            if (handler) {
                SAnswerData data;
                if (!transportError)
                    data.bytes = &body;
                result = handler(kTwitterServiceIdentifier, request, data, &response, error);
            }
            self->removeActiveRequest(request);
            RunLoop::main().post([finished, error, result] {
                if (finished)
                    finished(kTwitterServiceIdentifier, error, result);
            });
        });
    };
    // A record restored before this app could read the accounts asks for them
    // now; the request waits for the answer (on no thread) to be signed.
    if (details)
        details->whenAccountsKnown(std::move(send));
    else
        send();
    return request;
}

Ref<Object> STwitterService::executeFeedsRequest(const std::string& url, Parameters params, SStartedCallback started,
                                                 SFinishedCallback finished) {
    Ref<STwitterService> self(this);
    auto handler = [self](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                          std::optional<NSError>& error) -> SResult {
        if (!data.bytes || error)
            return {};
        auto list = self->deserializeJsonData<STwitterPost>(*data.bytes, error);
        if (!list)
            return {};
        SPost::PostList posts;
        for (const auto& entity : *list)
            posts.push_back(dynamicRef<SPost>(entity));
        sortPostsByDate(posts);
        return {nullptr, std::vector<Ref<SEntity>>(posts.begin(), posts.end())};
    };
    return executeRequestWithURL(url, kSRequestGET, std::move(params), std::nullopt, std::move(started),
                                 std::move(finished), handler);
}

// Replaces the login record at once, before access is known, so a refused login does not bring
// back the old one. The new record is saved in either case, and the callback gets the service's
// record along with any error.
void STwitterService::login(SLoginCallback callback) {
    auto details = make<STwitterLoginDetails>();
    details->init();
    setLoginDetails(details);
    Ref<STwitterService> self(this);
    // The record stores this closure while it waits, so the closure takes the record weakly; a
    // strong reference would make the record hold itself.
    details->whenAccountsKnown([self, record = WeakRef<STwitterLoginDetails>(details), callback] {
        Ref<STwitterLoginDetails> known = record.lock();
        std::optional<NSError> error;
        if (!known || !known->isSessionValid())
            error = NSError{"Login not granted. Please enter your details in Settings->Twitter", 505, {}};
        saveToFile(twitterClass(), *self);
        RunLoop::main().post([self, callback, error] {
            if (callback)
                callback(kTwitterServiceIdentifier, error, self->loginDetails());
        });
    });
}

void STwitterService::logout(SStartedCallback started, SFinishedCallback finished) {
    Ref<STwitterService> self(this);
    auto handler = [self](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                          std::optional<NSError>& error) -> SResult {
        // The record is dropped only after an answer without an error. Waiting for the main thread
        // puts that change before the posting of the finished callback.
        if (data.bytes && !error)
            RunLoop::main().performAndWait([&] { self->setLoginDetails(nullptr); });
        return {};
    };
    executeRequestWithURL(RESTURL() + "/1/account/end_session.json", kSRequestGET, std::nullopt, std::nullopt,
                          std::move(started), std::move(finished), handler);
}

// Updates the very SUser the caller passed instead of making a new one, so others holding it see
// the new values. A body that does not parse leaves the user untouched and returns it beside the
// error.
SResult STwitterService::refillUser(const SAnswerData& data, Ref<SUser> user, bool archiveWhenLoggedIn,
                                    std::optional<NSError>& error) {
    if (!data.bytes || error)
        return {};
    auto value = parseAnswer("updateEntityWithJsonData", *data.bytes, error);
    if (value) {
        // Users and the record belong to the main thread.
        RunLoop::main().performAndWait([&] {
            updateEntityWithJsonElement(&*value, *user, error);
            Ref<SLoginDetails> details = loginDetails();
            if (!archiveWhenLoggedIn || !details || !details->user())
                return;
            const auto& mine = details->user()->username();
            const auto& theirs = user->username();
            // The fetched user is archived only when it is the logged-in one. Twitter names ignore
            // case, so NewsDesk and newsdesk are the same user; a missing name on either side does
            // not match.
            if (mine && theirs && strcasecmp(mine->c_str(), theirs->c_str()) == 0) {
                details->setUser(user);
                saveToFile(twitterClass(), *this);
            }
        });
    }
    return {user, std::nullopt};
}

Ref<Object> STwitterService::requestUser(const std::string& path, int32_t method, Ref<SUser> user,
                                         bool archiveWhenLoggedIn, SStartedCallback started,
                                         SFinishedCallback finished) {
    Parameters params{{"include_entities", "1"}};
    // Throws std::invalid_argument before a request exists when the user is null or has neither
    // name nor Id, so no callback runs then. Past this point the handler can rely on a user being
    // there.
    addUserKey(params, user.get());
    Ref<STwitterService> self(this);
    auto handler = [self, user, archiveWhenLoggedIn](int32_t, Object*, const SAnswerData& data,
                                                     const NSHTTPURLResponse*, std::optional<NSError>& error) {
        return self->refillUser(data, user, archiveWhenLoggedIn, error);
    };
    return executeRequestWithURL(RESTURL() + path, method, params, std::nullopt, std::move(started),
                                 std::move(finished), handler);
}

Ref<Object> STwitterService::getLoginUserInfo(SStartedCallback started, SFinishedCallback finished) {
    Ref<SLoginDetails> details = loginDetails();
    // Without a record or a user this passes null, which ends in the exception of addUserKey
    // rather than in a finished callback.
    return getUserInfo(details ? details->user() : nullptr, std::move(started), std::move(finished));
}

Ref<Object> STwitterService::getUserInfo(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished) {
    return requestUser("/1/users/show.json", kSRequestGET, std::move(user), true, std::move(started),
                       std::move(finished));
}

Ref<Object> STwitterService::addUserAsFriendOrFollower(Ref<SUser> user, SStartedCallback started,
                                                       SFinishedCallback finished) {
    return requestUser("/1/friendships/create.json", kSRequestPOST, std::move(user), false, std::move(started),
                       std::move(finished));
}

namespace {

// Shared by getFriends and searchUsers. An array gives one user per item, another element a single
// user made from the whole body; a body that fails to parse gives an empty result with the error
// set.
SResponseHandler usersHandler(Ref<STwitterService> self) {
    return [self](int32_t, Object*, const SAnswerData& data, const NSHTTPURLResponse*,
                  std::optional<NSError>& error) -> SResult {
        if (!data.bytes || error)
            return {};
        auto list = self->deserializeJsonData<STwitterUser>(*data.bytes, error);
        return list ? SResult{nullptr, std::move(list)} : SResult{};
    };
}

}  // namespace

Ref<Object> STwitterService::getFriends(Ref<SUser> user, std::optional<std::string> page, SStartedCallback started,
                                        SFinishedCallback finished) {
    Parameters params;
    addUserKey(params, user.get());
    // Minus one is Twitter's cursor for the first page, used for a missing and for an empty page.
    params["cursor"] = page && !page->empty() ? *page : "-1";
    return executeRequestWithURL(RESTURL() + "/1/friends/ids.json", kSRequestGET, params, std::nullopt,
                                 std::move(started), std::move(finished), usersHandler(Ref<STwitterService>(this)));
}

Ref<Object> STwitterService::searchUsers(std::optional<std::string> query, int32_t, int32_t pageIndex,
                                         int32_t pageCount, SStartedCallback started, SFinishedCallback finished) {
    Parameters params{{"q", query.value_or("")},
                      {"per_page", aInt(pageCount)},
                      {"page", aInt(pageIndex)},
                      {"include_entities", "1"}};
    return executeRequestWithURL(RESTURL() + "/1/users/search.json", kSRequestGET, params, std::nullopt,
                                 std::move(started), std::move(finished), usersHandler(Ref<STwitterService>(this)));
}

// Posts are expected newest first, the order the merge by date keeps: with Ids 30, 20 and 10 the
// since Id is 30 and the before Id, taken from the back, is 10. An empty list gives none, which
// leaves the parameter out of a request.
std::optional<std::string> STwitterService::getSinceIdForPosts(const SPost::PostList& posts) const {
    return posts.empty() ? std::nullopt : posts.front()->Id();
}

std::optional<std::string> STwitterService::getBeforeIdForPosts(const SPost::PostList& posts) const {
    return posts.empty() ? std::nullopt : posts.back()->Id();
}

Ref<Object> STwitterService::searchPosts(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex,
                                         int32_t pageCount, std::optional<std::string> sinceId,
                                         std::optional<std::string> beforeId, SStartedCallback started,
                                         SFinishedCallback finished) {
    Parameters params{{"q", query.value_or("")},
                      {"rpp", aInt(pageCount)},
                      {"page", aInt(pageIndex)},
                      {"include_entities", "1"},
                      {"include_rts", "1"}};
    if (sinceId && !sinceId->empty())
        params["since_id"] = *sinceId;
    if (beforeId && !beforeId->empty())
        params["max_id"] = *beforeId;
    // Another type leaves result_type out and the choice to Twitter: 2 sends recent, 0 sends
    // nothing.
    static const std::map<int32_t, const char*> kResultTypes = {{3, "popular"}, {2, "recent"}, {1, "mixed"}};
    if (auto type = kResultTypes.find(resultsType); type != kResultTypes.end())
        params["result_type"] = type->second;
    return executeFeedsRequest(searchURL() + "/search.json", params, std::move(started), std::move(finished));
}

// Builds what both timelines share. Negative counts and indexes mean not given: a count of 20 with
// index -1 sends count=20 and no page, while 0 is sent as it is. A user without a name adds no
// screen_name and raises nothing, unlike addUserKey.
STwitterService::Parameters STwitterService::feedParameters(const SUser* user, int32_t pageIndex, int32_t pageCount,
                                                            const std::optional<std::string>& sinceId,
                                                            const std::optional<std::string>& beforeId) const {
    Parameters params{{"include_entities", "1"}, {"include_rts", "1"}};
    if (user && user->username())
        params["screen_name"] = *user->username();
    if (pageCount >= 0)
        params["count"] = aInt(pageCount);
    if (pageIndex >= 0)
        params["page"] = aInt(pageIndex);
    if (sinceId && !sinceId->empty())
        params["since_id"] = *sinceId;
    if (beforeId && !beforeId->empty())
        params["max_id"] = *beforeId;
    return params;
}

Ref<Object> STwitterService::getHomeFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                                          std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                          SStartedCallback started, SFinishedCallback finished) {
    // A null user is allowed here; the request then names nobody and rests on the account that
    // signs it.
    return executeFeedsRequest(RESTURL() + "/1/statuses/home_timeline.json",
                               feedParameters(user.get(), pageIndex, pageCount, sinceId, beforeId), std::move(started),
                               std::move(finished));
}

Ref<Object> STwitterService::getUserFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                                          std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                                          SStartedCallback started, SFinishedCallback finished) {
    return executeFeedsRequest(RESTURL() + "/1/statuses/user_timeline.json",
                               feedParameters(user.get(), pageIndex, pageCount, sinceId, beforeId), std::move(started),
                               std::move(finished));
}
