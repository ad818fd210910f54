#pragma once
// The Twitter service (identifier 1001): the device's Twitter accounts as
// its login, and the REST and search reads and the follow request, each
// sent as a TWRequest signed with the device's first Twitter account.
//
// The hosts are settings (setRESTURL, setSearchURL: scheme and host). Every
// parameter value is text. Requests time out after 40 seconds unless told
// otherwise. An answer with an HTTP error status is an error and gives no
// result: the error its body reports ("error" or "errors": code 87333, the
// message as domain), else the status text with the status as code.
// Response handlers run on the request's thread; whatever they
// change of the login record or of a user is changed on the main thread
// (they wait for it there). Started, finished and login callbacks run on the
// main thread.
//
// Nothing waits on a thread for the person's answer to the device's access
// question: a login, and a request made with a record restored before this
// app could read the accounts, go on once the answer (or the wait bound) is
// in; the request is then signed when an account was read.
//
// A user's key is "screen_name" with the user name when non-empty, else
// "user_id" with the Id when non-empty; a user with neither is refused with
// std::invalid_argument("Missing user info") before anything is sent.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "SSocialNetworkService.h"
#include "STwitterLoginDetails.h"

struct STwitterAttachment {
    std::string data;
    std::string name;
    std::string type;
};

class STwitterService : public SSocialNetworkService {
    OBJECT_CLASS(STwitterService, SSocialNetworkService)
public:
    static constexpr int32_t kDefaultTimeout = 40;
    using Parameters = std::map<std::string, std::string>;
    using DataReceivedCallback = std::function<void(const std::string& piece, float progress)>;

    static const SServiceClass& twitterClass();
    static int32_t serviceIdentifier() { return kTwitterServiceIdentifier; }
    static std::string serviceName() { return "Twitter"; }
    static std::optional<std::string> serviceLogoUrl();
    static void setRESTURL(const std::string& url);
    static void setSearchURL(const std::string& url);
    static void setLogoHost(const std::string& host);
    static std::string RESTURL();
    static std::string searchURL();

    const SServiceClass& serviceClass() const override { return twitterClass(); }
    bool shouldLogin() const override;

    Ref<Object> executeRequestWithURL(const std::string& url, int32_t requestMethod, std::optional<Parameters> params,
                                      std::optional<std::vector<STwitterAttachment>> attachments,
                                      SStartedCallback started, SFinishedCallback finished, SResponseHandler handler);
    Ref<Object> executeRequestWithURL(const std::string& url, int32_t requestMethod, std::optional<Parameters> params,
                                      std::optional<std::vector<STwitterAttachment>> attachments,
                                      SStartedCallback started, SFinishedCallback finished, SResponseHandler handler,
                                      DataReceivedCallback dataReceived);
    Ref<Object> executeRequestWithURL(const std::string& url, int32_t timeout, int32_t requestMethod,
                                      std::optional<Parameters> params,
                                      std::optional<std::vector<STwitterAttachment>> attachments,
                                      SStartedCallback started, SFinishedCallback finished, SResponseHandler handler,
                                      DataReceivedCallback dataReceived);
    Ref<Object> executeFeedsRequest(const std::string& url, Parameters params, SStartedCallback started,
                                    SFinishedCallback finished);

    void login(SLoginCallback callback) override;
    void logout(SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getLoginUserInfo(SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getUserInfo(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> addUserAsFriendOrFollower(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getFriends(Ref<SUser> user, std::optional<std::string> page, SStartedCallback started,
                           SFinishedCallback finished) override;
    Ref<Object> searchUsers(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex, int32_t pageCount,
                            SStartedCallback started, SFinishedCallback finished) override;
    std::optional<std::string> getSinceIdForPosts(const SPost::PostList& posts) const override;
    std::optional<std::string> getBeforeIdForPosts(const SPost::PostList& posts) const override;
    Ref<Object> searchPosts(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex,
                            int32_t pageCount, std::optional<std::string> sinceId,
                            std::optional<std::string> beforeId, SStartedCallback started,
                            SFinishedCallback finished) override;
    Ref<Object> getHomeFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                             std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                             SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getUserFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                             std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                             SStartedCallback started, SFinishedCallback finished) override;

private:
    // Refills the user from the answer; with `archiveWhenLoggedIn`, a refilled
    // login user replaces the record's user and the service is archived.
    SResult refillUser(const SAnswerData& data, Ref<SUser> user, bool archiveWhenLoggedIn,
                       std::optional<NSError>& error);
    Ref<Object> requestUser(const std::string& path, int32_t method, Ref<SUser> user, bool archiveWhenLoggedIn,
                            SStartedCallback started, SFinishedCallback finished);
    Parameters feedParameters(const SUser* user, int32_t pageIndex, int32_t pageCount,
                              const std::optional<std::string>& sinceId,
                              const std::optional<std::string>& beforeId) const;
};
