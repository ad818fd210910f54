#pragma once
// The Facebook service (identifier 1000): login and logout through the
// Facebook client session, and Graph reads of a user, a user's friends, a
// post search, a user's posts and the home feed, each answer turned into
// entities. Everything runs on the main thread.
//
// A user's key in a Graph path is the Id when non-empty, else the user name
// when non-empty; it is percent-encoded, and a user with neither, or whose
// key is "." or "..", is refused with std::invalid_argument("Missing user
// info") before anything is sent. The home feed never refuses: for such a
// user it asks for "me".

#include <map>
#include <optional>
#include <string>

#include "SSocialNetworkService.h"
#include "Socializer Helpers/FBRequestOperation.h"
#include "facebook/Facebook.h"

class SFacebookService : public SSocialNetworkService, public FBSessionDelegate {
    OBJECT_CLASS(SFacebookService, SSocialNetworkService)
public:
    static const SServiceClass& facebookClass();
    static int32_t serviceIdentifier() { return kFacebookServiceIdentifier; }
    static std::string serviceName() { return "Facebook"; }
    static std::optional<std::string> serviceLogoUrl();
    // The application identifier and the logo's host (build settings).
    static void setApplicationId(const std::string& appId);
    static void setLogoHost(const std::string& host);
    static const std::vector<std::string>& loginPermissions();

    const SServiceClass& serviceClass() const override { return facebookClass(); }
    void init() override;
    void initWithCoder(NSKeyedUnarchiver& coder) override;

    using Parameters = std::map<std::string, std::string>;
    Ref<Object> executeRequestWithPath(const std::string& path, int32_t requestMethod,
                                       std::optional<Parameters> params, const void* attachments,
                                       SStartedCallback started, SFinishedCallback finished, SResponseHandler handler);

    void login(SLoginCallback callback) override;
    void logout(SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getLoginUserInfo(SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getUserInfo(Ref<SUser> user, SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getFriends(Ref<SUser> user, std::optional<std::string> page, SStartedCallback started,
                           SFinishedCallback finished) override;
    std::optional<std::string> getSinceIdForPosts(const SPost::PostList& posts) const override;
    std::optional<std::string> getBeforeIdForPosts(const SPost::PostList& posts) const override;
    Ref<Object> searchPosts(std::optional<std::string> query, int32_t resultsType, int32_t pageIndex,
                            int32_t pageCount, std::optional<std::string> sinceId,
                            std::optional<std::string> beforeId, SStartedCallback started,
                            SFinishedCallback finished) override;
    Ref<Object> getUserFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                             std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                             SStartedCallback started, SFinishedCallback finished) override;
    Ref<Object> getHomeFeeds(Ref<SUser> user, int32_t pageIndex, int32_t pageCount,
                             std::optional<std::string> sinceId, std::optional<std::string> beforeId,
                             SStartedCallback started, SFinishedCallback finished) override;

    // Session notices.
    void fbDidLogin() override;
    void fbDidExtendToken(const std::string& accessToken, double expiresAt) override;
    void fbDidNotLogin(bool cancelled) override;
    void fbDidLogout() override;
    void fbSessionInvalidated() override;

    Facebook* facebook() const { return _facebook.get(); }

private:
    Ref<Object> requestPosts(const std::string& path, std::optional<std::string> query, int32_t pageCount,
                             const std::optional<std::string>& sinceId, const std::optional<std::string>& beforeId,
                             SStartedCallback started, SFinishedCallback finished);
    void finishLogin(const std::optional<NSError>& error);
    void save() const;

    Ref<Facebook> _facebook;
    SLoginCallback _loginCallback;
};

// "GET", "POST", "DELETE" for 0, 1, 2; nothing for any other code.
std::optional<std::string> requestMethodToString(int32_t requestMethod);
